#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// How far the questions have come: its children draw the track. A screen reader meets it as a
// progress bar with a value, `value` of `maximum` from 0 ("2 of 5"), named and described by the
// Accessible properties it carries.
class QuestionProgress : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
public:
    explicit QuestionProgress(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal value() const { return m_value; }
    void setValue(qreal value);
    [[nodiscard]] qreal maximum() const { return m_maximum; }
    void setMaximum(qreal maximum);

signals:
    void valueChanged();
    void maximumChanged();

private:
    qreal m_value = 0;
    qreal m_maximum = 0;
};

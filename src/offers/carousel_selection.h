#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Position of the offer a carousel shows, in that carousel's sequence of distinct offers
// (`Deposits.selection` and `Credits.selection`). Starts at 0; kept for
// the whole run, whatever the feeds or the profile do.
class SelectedOfferIndex : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
    // The selected position (0 before any carousel was shown).
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
public:
    using QObject::QObject;

    [[nodiscard]] int value() const { return m_value; }
    void setValue(int value);

signals:
    void valueChanged();

private:
    int m_value = 0;
};

// Whether the offer carousels still turn by themselves (`autoPlay` of both offer domains).
// Invariant: it starts on and, once off, stays off for the rest of the run.
class AutoPlayNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
    // Whether autoplay is on. Writing true once it is off changes nothing.
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool value() const { return m_value; }
    void setValue(bool value);
    // Turns autoplay off for good.
    Q_INVOKABLE void stop() { setValue(false); }

signals:
    void valueChanged();

private:
    bool m_value = true;
};

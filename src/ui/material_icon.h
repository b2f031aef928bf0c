#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// One icon of the Material Icons font by name (see FontRegistry's table), `size` wide and high.
// Icons the font only has filled, such as "settings_outline", are drawn as the outline of the
// filled glyph, inside its shape, with a stroke of size / 16 (1.5 at the usual 24).
class MaterialIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Icon name, e.g. "lightbulb_outline". An unknown name draws nothing.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Colour of the glyph.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Edge length of the icon's square; also its implicit width and height. Default 24.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // False when `name` is not in the icon table.
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

public:
    explicit MaterialIcon(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal size() const { return m_size; }
    void setSize(qreal size);
    [[nodiscard]] bool valid() const;

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    qreal m_size = 24;
};

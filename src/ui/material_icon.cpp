/*
 * Draws one glyph of the icon font as a vector path. Each setter ignores an unchanged value;
 * otherwise it stores the new one, emits its signal and requests a repaint. paint() and valid()
 * both look the name up in FontRegistry when called, so no glyph is kept between calls.
 */
#include "ui/material_icon.h"

#include "theme/font_registry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

MaterialIcon::MaterialIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void MaterialIcon::setName(const QString &name) {
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void MaterialIcon::setColor(const QColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void MaterialIcon::setSize(qreal size) {
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

bool MaterialIcon::valid() const {
    return FontRegistry::iconGlyph(m_name).has_value();
}

void MaterialIcon::paint(QPainter *painter) {
    const std::optional<IconGlyph> glyph = FontRegistry::iconGlyph(m_name);
    if (!glyph || m_size <= 0)
        return;
    QFont font(FontRegistry::iconFamily());
    // Pixel sizes are whole numbers and must be above zero: a size of 0.4 would round to 0, so it
    // is raised to 1.
    font.setPixelSize(qMax(1, qRound(m_size)));
    const QFontMetricsF metrics(font);
    // The font's glyphs fill its em square; centre that square in the item.
    const qreal left = (width() - m_size) / 2;
    // addText() places text by its baseline. With height 40, ascent 22 and descent 2, the baseline
    // is (40 - 24) / 2 + 22 = 30.
    const qreal baseline = (height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(left, baseline, font, QString(QChar(glyph->codePoint)));

    painter->setRenderHint(QPainter::Antialiasing);
    if (!glyph->outlined) {
        painter->fillPath(path, m_color);
        return;
    }
    // Keep only the inner half of a double-width stroke, so the outline stays inside the glyph.
    const qreal stroke = m_size / 16;
    painter->setClipPath(path);
    painter->setPen(QPen(m_color, 2 * stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

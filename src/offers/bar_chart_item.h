#pragma once

#include "offers/bar_chart_model.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The bars of a BarChartModel drawn as one item: a page of offers added to a chart of thousands
// costs one repaint, not an item per bar, and a repaint costs the chart's area, however many bars
// share its pixels. A bar whose height or colour changes moves to the new look over 150 ms; new
// bars appear as they are.
//
// A screen reader meets the item as a list whose children are the bars, each named by its
// tooltip text and pressed like a touch (barPressed), and told which bar is current.
class BarChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BarChartModel *bars READ bars WRITE setBars NOTIFY barsChanged REQUIRED)
    // The bar the screen reader is told is current (the one whose tooltip shows); -1 for none.
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    static constexpr int animationMs = 150;

    explicit BarChartItem(QQuickItem *parent = nullptr);

    [[nodiscard]] BarChartModel *bars() const { return m_model; }
    void setBars(BarChartModel *model);
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    void paint(QPainter *painter) override;

    // The bars a screen reader lists: the placeholder of an empty chart is not one.
    [[nodiscard]] int accessibleBarCount() const;
    [[nodiscard]] QString accessibleBarName(int index) const;
    // Bar `index` as drawn now, in this item's coordinates.
    [[nodiscard]] QRectF barRect(int index) const;
    void pressBar(int index);

signals:
    void barsChanged();
    void currentIndexChanged();
    // A screen reader pressed bar `index`.
    void barPressed(int index);

private:
    struct Look {
        qreal y = 0;
        qreal height = 0;
        QColor color;
    };
    void follow();
    void appended(const QModelIndex &parent, int first, int last);
    // Bar `index` as drawn `t` of the way (0 to 1) through the running move.
    [[nodiscard]] Look shown(qsizetype index, qreal t) const;
    // The look `t` of the way (0 to 1) from `from` to `to`.
    [[nodiscard]] static Look between(const Look &from, const Look &to, qreal t);
    [[nodiscard]] qreal progress() const;

    QPointer<BarChartModel> m_model;
    QList<Look> m_from;        // where each bar's move started (as long as the model's bar list)
    QList<Look> m_lastTargets; // where each bar was going when the model last changed
    QElapsedTimer m_clock;
    QTimer m_frames;
    // One pixel column of the chart: rows top to bottom (exclusive) in a premultiplied colour.
    struct Column {
        int top = 0;
        int bottom = 0;
        QRgb color = 0;
    };
    QList<Column> m_columns; // paint()'s spans, kept for the next paint
    QImage m_canvas;         // what paint() fills, kept for the next paint
    int m_current = -1;
};

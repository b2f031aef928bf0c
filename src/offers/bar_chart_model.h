#pragma once

#include "offers/offer_chart_values.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The bars of an offer chart laid out in its area, one row per bar with one role per drawn
// field: barY, barHeight, barColor, tooltip, placeholder.
//
// Layout: entry i of the series is the bar from 0 to y + 0.1 (so a value of 0 still shows a
// sliver); the vertical range follows the data. Bars are 20 wide on a wide window (at least 1024
// wide) and 12 on a narrower one, their groups centred horizontally 16 apart; when that does not
// fit the width, bars and gaps shrink together so every bar stays inside. An empty series is one
// invisible placeholder bar of height 0 that has no tooltip. A change of the series keeps rows
// that stay (so a view can animate their height and colour) and adds or removes rows at the end.
//
// The bars form one row centred as a whole: bar i sits at rowLeft + i * barStep, shownBarWidth
// wide. Those three are properties of the model, not of each row, so a longer series (a page
// appended to the list) inserts rows and moves the row, and a row changes only when its own
// height, colour or tooltip does.
class BarChartModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The series drawn (Deposits.series or Credits.series).
    Q_PROPERTY(OfferChartSeries *series READ series WRITE setSeries NOTIFY seriesChanged REQUIRED)
    // Width of the window the chart is in: decides the size class.
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    // Size of the chart area.
    Q_PROPERTY(qreal chartWidth READ chartWidth WRITE setChartWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal chartHeight READ chartHeight WRITE setChartHeight NOTIFY layoutChanged)
    // The dark theme is shown: bars take each entry's lightColor instead of its color.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY layoutChanged)
    // Colour of the placeholder bar of an empty series (on-surface-variant).
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor NOTIFY layoutChanged)
    // The window counts as wide (at least 1024 points).
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    // Width to height of the chart area: 4 on a wide window, 25 / 9 on a narrow one.
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY layoutChanged)
    // Width of a bar when every bar fits: 20 wide, 12 narrow.
    Q_PROPERTY(qreal barWidth READ barWidth NOTIFY layoutChanged)
public:
    enum Role { BarYRole = Qt::UserRole + 1, BarHeightRole, BarColorRole, TooltipRole, PlaceholderRole };

    struct Bar {
        qreal x = 0, y = 0, width = 0, height = 0;
        QColor color;
        QString tooltip;
        bool placeholder = false;
        [[nodiscard]] bool operator==(const Bar &) const = default;
        // Same height, colour and tooltip: what a row shows apart from its place in the row.
        [[nodiscard]] bool sameLook(const Bar &other) const {
            return y == other.y && height == other.height && color == other.color &&
                   tooltip == other.tooltip && placeholder == other.placeholder;
        }
    };

    static constexpr qreal wideFrom = 1024;
    static constexpr qreal groupSpace = 16;
    static constexpr qreal yOffset = 0.1;

    explicit BarChartModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] OfferChartSeries *series() const { return m_series; }
    void setSeries(OfferChartSeries *series);
    [[nodiscard]] qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    [[nodiscard]] qreal chartWidth() const { return m_width; }
    void setChartWidth(qreal width);
    [[nodiscard]] qreal chartHeight() const { return m_height; }
    void setChartHeight(qreal height);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    [[nodiscard]] bool wide() const { return m_windowWidth >= wideFrom; }
    [[nodiscard]] qreal aspectRatio() const { return wide() ? 4.0 : 25.0 / 9.0; }
    [[nodiscard]] qreal barWidth() const { return wide() ? 20 : 12; }
    [[nodiscard]] const QList<Bar> &bars() const { return m_bars; }
    // Left edge of the first bar, distance from one bar's left edge to the next, and the width
    // of every bar as laid out (bars shrink when they do not all fit); rowChanged says they moved.
    [[nodiscard]] qreal rowLeft() const { return m_bars.isEmpty() ? 0 : m_bars.first().x; }
    [[nodiscard]] qreal barStep() const { return m_bars.size() < 2 ? 0 : m_bars.at(1).x - m_bars.at(0).x; }
    [[nodiscard]] qreal shownBarWidth() const { return m_bars.isEmpty() ? 0 : m_bars.first().width; }

    // The row and the vertical range of `values` in a `width` x `height` area, and bar `index`
    // of it.
    struct Frame {
        qreal left = 0, width = 0, gap = 0, top = 0, bottom = 0, height = 0;
        [[nodiscard]] Bar bar(const OfferChartValue &value, qsizetype index, bool dark) const;
    };
    [[nodiscard]] static Frame frame(const QList<OfferChartValue> &values, qreal width, qreal height,
                                     qreal barWidth);
    // The bars of `values` in a `width` x `height` area.
    [[nodiscard]] static QList<Bar> layout(const QList<OfferChartValue> &values, qreal width, qreal height,
                                           qreal barWidth, bool dark, const QColor &placeholderColor);

    // Tooltip text of bar `index`; empty for the placeholder or an index out of range.
    Q_INVOKABLE [[nodiscard]] QString tooltipAt(int index) const;
    // Top-left of a `bubbleWidth` x `bubbleHeight` tooltip for bar `index`: centred above the
    // bar, 16 from its top, then moved inside the chart area.
    Q_INVOKABLE [[nodiscard]] QPointF tooltipPosition(int index, qreal bubbleWidth, qreal bubbleHeight) const;
    // The bar the arrow keys go to from `current` by `delta` (clamped to the bars; the first bar
    // from none); -1 when no bar has a tooltip.
    Q_INVOKABLE [[nodiscard]] int step(int current, int delta) const;
    // The bar at `x` in the chart, counting `slack` points either side of each bar as its own
    // (the nearer bar where two overlap); -1 for none or the placeholder.
    Q_INVOKABLE [[nodiscard]] int indexAt(qreal x, qreal slack) const;
    // The bar shown after the pointer left bar `left` while `current` was shown.
    Q_INVOKABLE [[nodiscard]] static int afterLeaving(int current, int left) {
        return current == left ? -1 : current;
    }

signals:
    void seriesChanged();
    void layoutChanged();
    void rowChanged();

private:
    struct Area {
        qreal width = 0, height = 0, barWidth = 0;
        bool dark = false;
        [[nodiscard]] bool operator==(const Area &) const = default;
    };
    void relayout();
    [[nodiscard]] bool onlyAppends(const QList<OfferChartValue> &values, const Frame &next) const;

    QPointer<OfferChartSeries> m_series;
    qreal m_windowWidth = 0;
    qreal m_width = 0;
    qreal m_height = 0;
    bool m_dark = false;
    QColor m_placeholderColor;
    QList<Bar> m_bars;
    // What the bars were laid out from.
    QList<OfferChartValue> m_values;
    Frame m_frame;
    Area m_laidOut;
};

/*
 * Turns a series of chart values into bar rectangles and publishes them as rows of a list model. A
 * new series, changed values or a new size, theme or colour ends in relayout(), which measures the
 * row with frame(), then either extends the present bars or computes a full set with layout() and
 * patches the rows. It keeps the values, frame and area it used, because the next pass compares
 * against them. Tooltip, pointer and keyboard lookups read the same bars, so they agree with the
 * last layout.
 */
#include "offers/bar_chart_model.h"

#include "core/watched_input.h"
#include "offers/offer_card_data.h"

#include <algorithm>

BarChartModel::BarChartModel(QObject *parent)
    : QAbstractListModel(parent) {}

int BarChartModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_bars.size());
}

QVariant BarChartModel::data(const QModelIndex &index, int role) const {
    // Refuses a row out of range or an index with a parent, so the at() below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bar &bar = m_bars.at(index.row());
    switch (role) {
    case BarYRole:
        return bar.y;
    case BarHeightRole:
        return bar.height;
    case BarColorRole:
        return bar.color;
    case TooltipRole:
        return bar.tooltip;
    case PlaceholderRole:
        return bar.placeholder;
    default:
        return {};
    }
}

QHash<int, QByteArray> BarChartModel::roleNames() const {
    return {{BarYRole, QByteArrayLiteral("barY")},
            {BarHeightRole, QByteArrayLiteral("barHeight")},
            {BarColorRole, QByteArrayLiteral("barColor")},
            {TooltipRole, QByteArrayLiteral("tooltip")},
            {PlaceholderRole, QByteArrayLiteral("placeholder")}};
}

void BarChartModel::setSeries(OfferChartSeries *series) {
    if (!setWatchedInput(m_series, series, this, &OfferChartSeries::valuesChanged, &BarChartModel::relayout))
        return;
    emit seriesChanged();
    relayout();
}

// layoutChanged goes out before the rows change: wide, aspectRatio and barWidth depend only on the
// stored window width and are already current. A window going from 1100 to 1200 keeps barWidth at
// 20, so bars already shown stay as they are.
#define QV_SETTER(Name, member, Type)                                                                        \
    void BarChartModel::Name(Type value) {                                                                   \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        emit layoutChanged();                                                                                \
        relayout();                                                                                          \
    }
QV_SETTER(setWindowWidth, m_windowWidth, qreal)
QV_SETTER(setChartWidth, m_width, qreal)
QV_SETTER(setChartHeight, m_height, qreal)
QV_SETTER(setDark, m_dark, bool)
QV_SETTER(setPlaceholderColor, m_placeholderColor, const QColor &)
#undef QV_SETTER

BarChartModel::Frame BarChartModel::frame(const QList<OfferChartValue> &values, qreal width, qreal height,
                                           qreal barWidth) {
    const auto n = qreal(values.size());
    // top and bottom start at 0, so the zero line stays in range even when the values are all
    // positive or all negative.
    Frame f{0, barWidth, groupSpace, 0, 0, height};
    if (n * f.width + (n - 1) * f.gap > width && width > 0) {
        // Too many bars for the width: shrink bars and gaps in proportion.
        const qreal scale = width / (n * f.width + (n - 1) * f.gap);
        // Ten bars of 20 with gaps of 16 need 344; in a width of 172 they become 10 and 8, and
        // left comes out as 0.
        f.width *= scale;
        f.gap *= scale;
    }
    f.left = (width - (n * f.width + (n - 1) * f.gap)) / 2;
    for (const OfferChartValue &v : values) {
        f.top = std::max(f.top, v.y + yOffset);
        f.bottom = std::min(f.bottom, v.y + yOffset);
    }
    return f;
}

BarChartModel::Bar BarChartModel::Frame::bar(const OfferChartValue &v, qsizetype index, bool dark) const {
    // A range of 0, when every offset value is 0, would otherwise divide by zero.
    const qreal range = top - bottom > 0 ? top - bottom : 1;
    // Pixels grow downwards: with top 4, bottom 0 and height 200, a value of 0 is drawn from 0.1,
    // at pixel 195, down to 200.
    const auto toPixel = [&](qreal value) { return height * (top - value) / range; };
    const qreal zero = toPixel(0);
    const qreal end = toPixel(v.y + yOffset);
    return Bar{left + qreal(index) * (width + gap), std::min(end, zero), width, std::abs(zero - end),
               dark ? v.lightColor : v.color, v.tooltip, false};
}

QList<BarChartModel::Bar> BarChartModel::layout(const QList<OfferChartValue> &values, qreal width,
                                                qreal height, qreal barWidth, bool dark,
                                                const QColor &placeholderColor) {
    if (values.isEmpty())
        return {Bar{(width - barWidth) / 2, height, barWidth, 0, placeholderColor, QString(), true}};
    const Frame f = frame(values, width, height, barWidth);
    QList<Bar> bars;
    bars.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        bars.append(f.bar(values.at(i), i, dark));
    return bars;
}

// Whether the bars laid out from `m_values` stay as they look when the series becomes `values`:
// the same area, theme and vertical range, and the same values at the head.
bool BarChartModel::onlyAppends(const QList<OfferChartValue> &values, const Frame &next) const {
    // A new highest or lowest value rescales every bar, so the range must match exactly. After a
    // placeholder m_values is empty, which forces a full layout and so picks up a new placeholder
    // colour.
    if (values.size() < m_values.size() || m_values.isEmpty() || m_bars.size() != m_values.size() ||
        m_laidOut != Area{m_width, m_height, barWidth(), m_dark} || next.top != m_frame.top ||
        next.bottom != m_frame.bottom)
        return false;
    // Lists on one buffer share their entries, so the comparison one by one can be skipped.
    if (values.constData() == m_values.constData())
        return true;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const OfferChartValue &a = m_values.at(i);
        const OfferChartValue &b = values.at(i);
        if (a.y != b.y || a.color != b.color || a.lightColor != b.lightColor || !sameText(a.tooltip, b.tooltip))
            return false;
    }
    return true;
}

void BarChartModel::relayout() {
    const QList<OfferChartValue> values = m_series ? m_series->values() : QList<OfferChartValue>();
    // Taken before m_bars changes, since these accessors read it; the end of the pass compares
    // them with the new row.
    const qreal left = rowLeft(), step = barStep(), width = shownBarWidth();
    const Frame next = frame(values, m_width, m_height, barWidth());
    if (onlyAppends(values, next)) {
        // A further page: the bars shown keep their look and move with the row; new ones are added.
        const qsizetype old = m_bars.size();
        // x and width have no role, so moving the bars needs no dataChanged; rowChanged reports it
        // below.
        for (qsizetype i = 0; i < old; ++i) {
            m_bars[i].x = next.left + qreal(i) * (next.width + next.gap);
            m_bars[i].width = next.width;
        }
        if (values.size() > old) {
            beginInsertRows({}, int(old), int(values.size() - 1));
            for (qsizetype i = old; i < values.size(); ++i)
                m_bars.append(next.bar(values.at(i), i, m_dark));
            endInsertRows();
        }
    } else {
        const QList<Bar> bars = layout(values, m_width, m_height, barWidth(), m_dark, m_placeholderColor);
        const qsizetype old = m_bars.size();
        // Going from the placeholder to three bars keeps row 0 and reports it as changed, then
        // inserts rows 1 and 2.
        const qsizetype kept = std::min(old, bars.size());
        if (old > bars.size()) {
            beginRemoveRows({}, int(bars.size()), int(old - 1));
            m_bars.resize(bars.size());
            endRemoveRows();
        }
        // Places are the row's; a kept bar changes only when what it shows does.
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < kept; ++i) {
            if (!m_bars.at(i).sameLook(bars.at(i))) {
                first = first < 0 ? i : first;
                last = i;
            }
            // Copied even when the look is the same, because x and width may differ.
            m_bars[i] = bars.at(i);
        }
        // One span covers all changes: if rows 2 and 5 differ, rows 2 to 5 are reported.
        if (first >= 0)
            emit dataChanged(index(int(first)), index(int(last)));
        if (bars.size() > old) {
            beginInsertRows({}, int(old), int(bars.size() - 1));
            // The first `old` bars were already copied above, so this only adds the announced
            // rows.
            m_bars = bars;
            endInsertRows();
        }
    }
    // Stored only now, because onlyAppends() needs the previous state.
    m_values = values;
    m_frame = next;
    m_laidOut = {m_width, m_height, barWidth(), m_dark};
    if (rowLeft() != left || barStep() != step || shownBarWidth() != width)
        emit rowChanged();
}

QString BarChartModel::tooltipAt(int index) const {
    return index >= 0 && index < m_bars.size() ? m_bars.at(index).tooltip : QString();
}

QPointF BarChartModel::tooltipPosition(int index, qreal bubbleWidth, qreal bubbleHeight) const {
    if (index < 0 || index >= m_bars.size())
        return {};
    const Bar &bar = m_bars.at(index);
    const qreal x = bar.x + bar.width / 2 - bubbleWidth / 2;
    const qreal y = bar.y - groupSpace - bubbleHeight;
    // The inner max keeps the upper bound from going below 0, which std::clamp requires; a bubble
    // wider than the chart lands at 0.
    return {std::clamp(x, 0.0, std::max(0.0, m_width - bubbleWidth)),
            std::clamp(y, 0.0, std::max(0.0, m_height - bubbleHeight))};
}

int BarChartModel::indexAt(qreal x, qreal slack) const {
    if (m_bars.isEmpty() || m_bars.first().placeholder)
        return -1;
    // A single bar has a step of 0; 1 avoids the division by zero, and the clamp then picks bar 0.
    const qreal unit = barStep() > 0 ? barStep() : 1;
    const qreal width = shownBarWidth();
    // The nearest bar by its centre, then whether x is within it and its slack.
    const qreal fromFirst = x - rowLeft() - width / 2;
    // With rowLeft 10, width 20 and step 36, x = 43 gives 23 / 36, which rounds to bar 1; that bar
    // starts at 46, so a slack of 4 accepts it.
    const int nearest = std::clamp(int(std::lround(fromFirst / unit)), 0, int(m_bars.size() - 1));
    const Bar &bar = m_bars.at(nearest);
    return x >= bar.x - slack && x <= bar.x + bar.width + slack ? nearest : -1;
}

int BarChartModel::step(int current, int delta) const {
    const int count = int(m_bars.size());
    if (count == 0 || m_bars.first().placeholder)
        return -1;
    // With no current bar, delta is ignored, even a negative one.
    if (current < 0)
        return 0;
    return std::clamp(current + delta, 0, count - 1);
}

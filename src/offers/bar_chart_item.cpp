#include "offers/bar_chart_item.h"

#include "ui/quick_item_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <mutex>

namespace {

QColor mix(const QColor &from, const QColor &to, qreal t) {
    if (t >= 1 || from == to)
        return to;
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// One bar as a screen reader meets it: a list item named by its tooltip, pressed like a touch.
class BarAccessible : public AccessiblePart, public QAccessibleActionInterface {
public:
    BarAccessible(BarChartItem *chart, int index)
        : m_chart(chart)
        , m_index(index) {}
    [[nodiscard]] bool isValid() const override { return m_chart && m_index < m_chart->accessibleBarCount(); }
    [[nodiscard]] QWindow *window() const override { return m_chart ? m_chart->window() : nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override {
        return m_chart ? QAccessible::queryAccessibleInterface(m_chart) : nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_chart->accessibleBarName(m_index) : QString();
    }
    [[nodiscard]] QRect rect() const override {
        return isValid() ? screenRect(m_chart, m_chart->barRect(m_index)) : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        s.focused = s.selected = isValid() && m_chart->currentIndex() == m_index;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && isValid())
            m_chart->pressBar(m_index);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<BarChartItem> m_chart;
    int m_index;
};

// The chart as a list of its bars. Its own name and role come from the QML Accessible
// properties the item carries; its children are made on request and kept by Qt's registry
// (one per bar asked for).
class ChartAccessible : public QuickItemAccessible {
public:
    explicit ChartAccessible(BarChartItem *chart)
        : QuickItemAccessible(chart) {}
    [[nodiscard]] BarChartItem *chart() const { return static_cast<BarChartItem *>(object()); }
    [[nodiscard]] int childCount() const override { return chart()->accessibleBarCount(); }
    [[nodiscard]] QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (m_bars.size() <= index)
            m_bars.append(0);
        if (!m_bars.at(index) || !QAccessible::accessibleInterface(m_bars.at(index)))
            m_bars[index] = QAccessible::registerAccessibleInterface(new BarAccessible(chart(), index));
        return QAccessible::accessibleInterface(m_bars.at(index));
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
        for (qsizetype i = 0; i < m_bars.size(); ++i)
            if (m_bars.at(i) && QAccessible::accessibleInterface(m_bars.at(i)) == child)
                return int(i);
        return -1;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *bar = child(i); bar && bar->rect().contains(x, y))
                return bar;
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface *focusChild() const override {
        return chart()->hasActiveFocus() ? child(chart()->currentIndex()) : nullptr;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::List; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = chart()->activeFocusOnTab();
        s.focused = chart()->hasActiveFocus();
        s.invisible = !chart()->isVisible();
        return s;
    }

private:
    mutable QList<QAccessible::Id> m_bars;
};

QAccessibleInterface *chartInterface(const QString &key, QObject *object) {
    if (key == QLatin1String("BarChartItem"))
        if (auto *chart = qobject_cast<BarChartItem *>(object))
            return new ChartAccessible(chart);
    return nullptr;
}

} // namespace

BarChartItem::BarChartItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(chartInterface); });
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        if (progress() >= 1)
            m_frames.stop();
        update();
    });
}

void BarChartItem::setBars(BarChartModel *model) {
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_from.clear();
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &BarChartItem::follow);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { follow(); });
        connect(m_model, &QAbstractItemModel::dataChanged, this, &BarChartItem::follow);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &BarChartItem::appended);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BarChartItem::follow);
        // The row moved: the bars keep their looks.
        connect(m_model, &BarChartModel::rowChanged, this, [this] { update(); });
        follow();
    }
    emit barsChanged();
}

void BarChartItem::setCurrentIndex(int index) {
    if (m_current == index)
        return;
    m_current = index;
    emit currentIndexChanged();
    if (index >= 0 && hasActiveFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

BarChartItem::Look BarChartItem::between(const Look &from, const Look &to, qreal t) {
    return {from.y + (to.y - from.y) * t, from.height + (to.height - from.height) * t,
            mix(from.color, to.color, t)};
}

qreal BarChartItem::progress() const {
    return m_clock.isValid() ? std::min<qreal>(1, qreal(m_clock.elapsed()) / animationMs) : 1;
}

BarChartItem::Look BarChartItem::shown(qsizetype index, qreal t) const {
    const BarChartModel::Bar &to = m_model->bars().at(index);
    if (index >= m_from.size() || t >= 1)
        return {to.y, to.height, to.color};
    return between(m_from.at(index), {to.y, to.height, to.color}, t);
}

// Bars added at the end appear as they are; the others go on as they were.
void BarChartItem::appended(const QModelIndex &, int first, int last) {
    if (!m_model || m_from.size() != first || m_lastTargets.size() != first) {
        follow();
        return;
    }
    const QList<BarChartModel::Bar> &bars = m_model->bars();
    for (qsizetype i = first; i <= last && i < bars.size(); ++i) {
        const Look look{bars.at(i).y, bars.at(i).height, bars.at(i).color};
        m_from.append(look);
        m_lastTargets.append(look);
    }
    update();
}

// The model changed: every bar starts from where it is drawn now towards its new look; bars
// that are new start at their look.
void BarChartItem::follow() {
    if (!m_model)
        return;
    const QList<BarChartModel::Bar> &bars = m_model->bars();
    bool moves = false;
    QList<Look> from;
    from.reserve(bars.size());
    const qreal t = progress();
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const BarChartModel::Bar &to = bars.at(i);
        Look now{to.y, to.height, to.color};
        if (i < m_from.size() && m_lastTargets.size() > i)
            now = between(m_from.at(i), m_lastTargets.at(i), t);
        moves = moves || now.y != to.y || now.height != to.height || now.color != to.color;
        from.append(now);
    }
    m_from = std::move(from);
    m_lastTargets.clear();
    m_lastTargets.reserve(bars.size());
    for (const BarChartModel::Bar &bar : bars)
        m_lastTargets.append({bar.y, bar.height, bar.color});
    if (moves) {
        m_clock.start();
        m_frames.start();
    }
    update();
}

// Rounded to whole device pixels, two bars never share a pixel column (the gap between them is
// never negative), so the chart is one span per column: paint() gathers the spans, then fills the
// image row by row. A chart of thousands of bars narrower than a pixel costs what its area costs,
// not a fill call per bar and per line.
void BarChartItem::paint(QPainter *painter) {
    if (!m_model || !painter->device())
        return;
    const QList<BarChartModel::Bar> &bars = m_model->bars();
    const qreal t = progress();
    const QTransform toDevice = painter->transform();
    if (toDevice.type() > QTransform::TxScale) { // turned or sheared: bar by bar
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const Look look = shown(i, t);
            if (look.height > 0 && bars.at(i).width > 0)
                painter->fillRect(QRectF(bars.at(i).x, look.y, bars.at(i).width, look.height), look.color);
        }
        return;
    }
    const int width = painter->device()->width();
    const int height = painter->device()->height();
    if (width <= 0 || height <= 0)
        return;
    m_columns.fill(Column{}, width);
    int from = height, to = 0; // the rows any bar covers
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const BarChartModel::Bar &bar = bars.at(i);
        const int left = std::max(0, qRound(bar.x * toDevice.m11() + toDevice.dx()));
        const int right = std::min(width, qRound((bar.x + bar.width) * toDevice.m11() + toDevice.dx()));
        if (right <= left) // narrower than a pixel and covering no pixel's centre
            continue;
        const Look look = shown(i, t);
        const int top = std::max(0, qRound(look.y * toDevice.m22() + toDevice.dy()));
        const int bottom = std::min(height, qRound((look.y + look.height) * toDevice.m22() + toDevice.dy()));
        if (bottom <= top || look.color.alpha() == 0)
            continue;
        std::fill(m_columns.begin() + left, m_columns.begin() + right,
                  Column{top, bottom, qPremultiply(look.color.rgba())});
        from = std::min(from, top);
        to = std::max(to, bottom);
    }
    if (m_canvas.size() != QSize(width, height))
        m_canvas = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    uchar *const bits = m_canvas.bits(); // once: each call checks whether the image is shared
    const qsizetype stride = m_canvas.bytesPerLine();
    const Column *columns = m_columns.constData();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        if (y < from || y >= to) {
            std::fill_n(line, width, QRgb(0));
            continue;
        }
        // Without branches: y is inside [top, bottom) exactly when y - top, taken unsigned, is
        // below bottom - top.
        for (int x = 0; x < width; ++x)
            line[x] = columns[x].color &
                      (0u - QRgb(uint(y - columns[x].top) < uint(columns[x].bottom - columns[x].top)));
    }
    painter->save();
    painter->resetTransform();
    // The item's own fill (transparent) is under it: the canvas replaces it, a plain copy.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(0, 0), m_canvas);
    painter->restore();
}

int BarChartItem::accessibleBarCount() const {
    if (!m_model || m_model->bars().isEmpty() || m_model->bars().first().placeholder)
        return 0;
    return int(m_model->bars().size());
}

QString BarChartItem::accessibleBarName(int index) const {
    return m_model ? m_model->tooltipAt(index) : QString();
}

QRectF BarChartItem::barRect(int index) const {
    if (!m_model || index < 0 || index >= m_model->bars().size())
        return {};
    const BarChartModel::Bar &bar = m_model->bars().at(index);
    const Look look = shown(index, progress());
    return {bar.x, look.y, bar.width, look.height};
}

void BarChartItem::pressBar(int index) {
    emit barPressed(index);
}

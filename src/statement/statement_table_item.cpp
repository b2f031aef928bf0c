/*
 * Draws the cells of a statement that are in view and offers the same cells to a screen reader. A
 * change of source, font or spacing goes through measure(), which rebuilds the column geometry and
 * ends in reset(), where the laid-out texts are dropped; scrolling or resizing goes only to
 * shownCellsChanged(). Painting and the accessible classes both take the range in view from
 * firstShownRow(), shownRowCount() and their column counterparts, and positions from cellRect(),
 * so what is read out matches what is drawn. The accessible classes are reached through a factory
 * that the first item installs.
 */
#include "statement/statement_table_item.h"

#include "profile/info_notifier.h"
#include "statement/csv_table_model.h"
#include "statement/statement_view_model.h"
#include "ui/quick_item_accessible.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// How many laid-out cell texts are kept: a few screens' worth.
constexpr qsizetype keptTexts = 4000;

// The row fills the high 32 bits and the column the low ones: row 2, column 3 gives 0x200000003. A
// key with all bits set would need row and column -1, which leaves that value free to mean "not
// found" in indexOfChild().
quint64 cellKey(int row, int column) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// One cell in view as a screen reader meets it: named by its text, at its place on screen.
class CellAccessible : public AccessiblePart {
public:
    CellAccessible(StatementTableItem *table, int row, int column)
        : m_table(table)
        , m_row(row)
        , m_column(column) {}
    // Validity follows the view: a cell scrolled out turns invalid, with no name and an empty
    // rectangle, and the same object is valid again once its position is scrolled back in.
    [[nodiscard]] bool isValid() const override {
        return m_table && m_column >= m_table->firstShownColumn() &&
               m_column < m_table->firstShownColumn() + m_table->shownColumnCount() &&
               m_row >= m_table->firstShownRow() &&
               m_row < m_table->firstShownRow() + m_table->shownRowCount();
    }
    [[nodiscard]] QWindow *window() const override { return m_table ? m_table->window() : nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override {
        return m_table ? QAccessible::queryAccessibleInterface(m_table) : nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_table->cellText(m_row, m_column) : QString();
    }
    [[nodiscard]] QRect rect() const override {
        return isValid() ? screenRect(m_table, m_table->cellRect(m_row, m_column)) : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Cell; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !isValid();
        return s;
    }

private:
    QPointer<StatementTableItem> m_table;
    int m_row;
    int m_column;
};

// The table as a screen reader meets it: its cells in view, row by row. Its name comes from the
// QML Accessible properties the item carries. A cell's interface is made when asked for and kept in
// Qt's registry until the rows change.
class TableAccessible : public QuickItemAccessible {
public:
    explicit TableAccessible(StatementTableItem *table)
        : QuickItemAccessible(table)
        , m_reset(QObject::connect(table, &StatementTableItem::cellsReset, table, [this] { dropCells(); })) {}
    // This class is not a QObject, so the connection does not end with it by itself. Left in
    // place, the next cellsReset would call dropCells() on a deleted object.
    ~TableAccessible() override {
        QObject::disconnect(m_reset);
        dropCells();
    }
    [[nodiscard]] StatementTableItem *table() const { return static_cast<StatementTableItem *>(object()); }
    [[nodiscard]] int childCount() const override {
        return table()->shownRowCount() * table()->shownColumnCount();
    }
    // Children are numbered row by row within the view. With 5 columns shown from column 2 and
    // rows shown from row 10, index 7 is row 10 + 1 and column 2 + 2, so cell (11, 4).
    [[nodiscard]] QAccessibleInterface *child(int index) const override {
        const int columns = table()->shownColumnCount();
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        const int row = table()->firstShownRow() + index / columns;
        const int column = table()->firstShownColumn() + index % columns;
        const quint64 key = cellKey(row, column);
        QAccessible::Id id = m_cells.value(key);
        // An id of 0 means the cell was not asked for yet. A kept id may also have lost its
        // interface in Qt's registry, and then a new one is made under the same key.
        if (!id || !QAccessible::accessibleInterface(id)) {
            id = QAccessible::registerAccessibleInterface(new CellAccessible(table(), row, column));
            m_cells.insert(key, id);
        }
        return QAccessible::accessibleInterface(id);
    }
    // The reverse of child(): cell (11, 4) of its example gives (11 - 10) * 5 + 4 - 2 = 7. m_cells
    // also keeps cells that were scrolled out, so a known cell is still checked against the view
    // and gives -1 outside it.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        const quint64 key = m_cells.key(id, ~quint64(0));
        const int row = int(key >> 32);
        const int column = int(key & 0xffffffffu);
        const int firstColumn = table()->firstShownColumn();
        if (key == ~quint64(0) || row < table()->firstShownRow() ||
            row >= table()->firstShownRow() + table()->shownRowCount() || column < firstColumn ||
            column >= firstColumn + table()->shownColumnCount())
            return -1;
        return (row - table()->firstShownRow()) * table()->shownColumnCount() + column - firstColumn;
    }
    // Asks the cells in turn, registering those not made yet on the way to the hit. A point in the
    // spacing between two columns lies in no cell.
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *cell = child(i); cell && cell->rect().contains(x, y))
                return cell;
        return nullptr;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Table; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !table()->isVisible();
        return s;
    }

private:
    void dropCells() {
        for (const QAccessible::Id id : std::as_const(m_cells))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    QMetaObject::Connection m_reset;
    mutable QHash<quint64, QAccessible::Id> m_cells;
};

// Qt calls this with a class name and the object; null tells it that this factory has nothing for
// that class.
QAccessibleInterface *tableInterface(const QString &key, QObject *object) {
    if (key == QLatin1String("StatementTableItem"))
        if (auto *table = qobject_cast<StatementTableItem *>(object))
            return new TableAccessible(table);
    return nullptr;
}

} // namespace

StatementTableItem::StatementTableItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    // The list of factories belongs to the whole process, so one installation serves every item.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(tableInterface); });
}

void StatementTableItem::setRows(StatementViewModel *rows) {
    if (m_rows == rows)
        return;
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    if (m_rows) {
        // A reset of the rows, such as a new order, keeps the measured widths; only a new source
        // has the columns measured again.
        connect(m_rows, &QAbstractItemModel::modelReset, this, &StatementTableItem::reset);
        connect(m_rows, &StatementViewModel::sourceChanged, this, &StatementTableItem::measure);
    }
    measure();
    emit rowsChanged();
}

void StatementTableItem::setFont(const QFont &font) {
    if (m_font == font)
        return;
    m_font = font;
    measure();
}

void StatementTableItem::setHeadingFont(const QFont &font) {
    if (m_headingFont == font)
        return;
    m_headingFont = font;
    measure();
}

void StatementTableItem::setColor(const QColor &color) {
    if (m_color == color)
        return;
    // The colour is applied by the pen in paint() and is not part of the kept texts, so a redraw
    // is enough.
    m_color = color;
    emit colorChanged();
    update();
}

void StatementTableItem::setColumnSpacing(qreal spacing) {
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    measure();
}

void StatementTableItem::setViewX(qreal x) {
    if (m_viewX == x)
        return;
    m_viewX = x;
    emit viewChanged();
    shownCellsChanged();
}

void StatementTableItem::setViewY(qreal y) {
    if (m_viewY == y)
        return;
    m_viewY = y;
    emit viewChanged();
    shownCellsChanged();
}

void StatementTableItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        shownCellsChanged();
}

// Draws again and tells a screen reader that other cells are in view.
void StatementTableItem::shownCellsChanged() {
    emit shownColumnsChanged();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
}

qreal StatementTableItem::contentWidth() const {
    return m_lefts.isEmpty() ? 0 : m_lefts.last();
}

qreal StatementTableItem::contentHeight() const {
    return m_rows ? m_rows->rowCount() * m_rowHeight : 0;
}

// A column is as wide as its widest cell (the longest text, which every row's cells fit) or its
// heading and sort arrow; an empty column keeps a sliver so it is not taken for a hidden one.
void StatementTableItem::measure() {
    const QFontMetricsF cells(m_font);
    const QFontMetricsF headings(m_headingFont);
    m_rowHeight = std::ceil(cells.height()) + 2 * cellPadding;
    m_headingHeight = std::ceil(headings.height()) + 2 * cellPadding;
    m_headings.clear();
    m_widths.clear();
    m_numeric.clear();
    m_lefts = {0};
    const CsvTableModel *source = m_rows ? m_rows->source() : nullptr;
    const int columns = source ? source->columnCount() : 0;
    const QList<bool> numeric = m_rows ? m_rows->numericColumns() : QList<bool>();
    for (int column = 0; column < columns; ++column) {
        const QString heading = source->headerText(column);
        // A column with neither text nor heading comes to 20 + 2 = 22.
        const qreal width = std::max({cells.horizontalAdvance(source->widestText(column)),
                                      headings.horizontalAdvance(heading) + headingArrowRoom, qreal(8)}) +
                            2;
        m_headings << heading;
        m_widths << std::ceil(width);
        m_numeric << numeric.value(column);
        // Spacing goes between columns but not after the last one. Widths of 100 and 60 with a
        // spacing of 20 give the edges 0, 120 and 180, the last being the content width.
        m_lefts << m_lefts.last() + m_widths.last() + (column + 1 < columns ? m_spacing : 0);
    }
    // Called once all lists are filled, as its signals make readers fetch the new geometry, and
    // texts laid out in the old font must go.
    reset();
}

void StatementTableItem::reset() {
    m_texts.clear();
    emit layoutChanged();
    // Lets TableAccessible drop its cells before shownCellsChanged() sends the screen reader back
    // to the table.
    emit cellsReset();
    shownCellsChanged();
}

qreal StatementTableItem::columnLeft(int column) const {
    return m_lefts.value(column);
}

bool StatementTableItem::numeric(int column) const {
    return m_numeric.value(column);
}

int StatementTableItem::firstShownRow() const {
    if (!m_rows || m_rowHeight <= 0)
        return 0;
    // With rows 45 high, a viewY of 100 starts at row 2. A negative viewY is held at row 0, and
    // one past the end gives rowCount(), which leaves shownRowCount() at 0.
    return std::clamp(int(std::floor(m_viewY / m_rowHeight)), 0, m_rows->rowCount());
}

int StatementTableItem::shownRowCount() const {
    if (!m_rows || m_rowHeight <= 0 || height() <= 0)
        return 0;
    // The row after the last one in view: a view 200 high at viewY 100 ends at 300 / 45, rounded
    // up to 7, so rows 2 to 6 are shown.
    const int last = std::min(m_rows->rowCount(), int(std::ceil((m_viewY + height()) / m_rowHeight)));
    return std::max(0, last - firstShownRow());
}

int StatementTableItem::firstShownColumn() const {
    if (m_widths.isEmpty())
        return 0;
    // m_lefts holds each column's left edge, then the table's right edge.
    const auto past = std::upper_bound(m_lefts.cbegin(), m_lefts.cend() - 1, m_viewX);
    return std::max(0, int(past - m_lefts.cbegin()) - 1);
}

int StatementTableItem::shownColumnCount() const {
    if (m_widths.isEmpty() || width() <= 0)
        return 0;
    const int first = firstShownColumn();
    int end = first;
    while (end < columnCount() && columnLeft(end) < m_viewX + width())
        ++end;
    return end - first;
}

QString StatementTableItem::cellText(int row, int column) const {
    if (!m_rows)
        return {};
    return m_rows->data(m_rows->index(row, column), Qt::DisplayRole).toString();
}

QRectF StatementTableItem::cellRect(int row, int column) const {
    // Not clipped to the view: row 2 of height 45 at viewY 100 has its top at -10.
    return {columnLeft(column) - m_viewX, row * m_rowHeight - m_viewY, m_widths.value(column), m_rowHeight};
}

QRectF StatementTableItem::textRect(int row, int column) const {
    const QRectF cell = cellRect(row, column);
    const qreal width =
        std::min(cell.width(), QFontMetricsF(m_font).horizontalAdvance(cellText(row, column)));
    const qreal left = numeric(column) ? cell.right() - width : cell.left();
    return {left, cell.top() + cellPadding, width, cell.height() - 2 * cellPadding};
}

// The reference points into m_texts and holds only until the next call, which may insert or clear;
// paint() draws each text before asking for another.
const QStaticText &StatementTableItem::laidOut(int row, int column) {
    const quint64 key = cellKey(row, column);
    auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return *found;
    if (m_texts.size() >= keptTexts)
        m_texts.clear();
    QStaticText text(cellText(row, column));
    // Without this, a cell holding something like "<b>" could be taken for rich text instead of
    // being drawn as written.
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), m_font);
    return *m_texts.insert(key, text);
}

void StatementTableItem::paint(QPainter *painter) {
    const int first = firstShownRow();
    const int count = shownRowCount();
    if (count == 0)
        return;
    painter->setFont(m_font);
    painter->setPen(m_color);
    // The line is centred in its row.
    const qreal textTop = (m_rowHeight - QFontMetricsF(m_font).height()) / 2;
    const int firstColumn = firstShownColumn();
    for (int column = firstColumn; column < firstColumn + shownColumnCount(); ++column) {
        // Only the left and right edges are used, and they are the same for each row, so one box
        // serves the whole column.
        const QRectF box = cellRect(first, column);
        for (int row = first; row < first + count; ++row) {
            const QStaticText &text = laidOut(row, column);
            const qreal left = numeric(column) ? box.right() - text.size().width() : box.left();
            painter->drawStaticText(QPointF(left, row * m_rowHeight - m_viewY + textTop), text);
        }
    }
}

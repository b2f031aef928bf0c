/*
 * Presents a CSV table's data rows filtered by a text and sorted by one column, with a footer that
 * counts and sums them. A new or reset source goes through readSource, which classifies the
 * columns, and then arrangeRows, which filters into m_matching, orders into m_rows and sums. A new
 * filter starts at arrangeRows and a new sort at orderRows, so neither repeats the earlier steps.
 * Data begins at table row 1, so source row r is table row r + 1. Each rebuild runs inside a model
 * reset, because the views' indexes stop being valid.
 */
#include "statement/statement_view_model.h"

#include "profile/info_notifier.h"
#include "statement/csv_number.h"
#include "statement/csv_table_model.h"
#include "statement/statement_glance.h"

#include <QLatin1StringView>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {
// A sum shows at most this many fractional digits.
constexpr int maximumSumDecimals = 6;

// The fractional digits of a real's text form ("12.25" has 2; "1e-7" is shown with 6 at most).
int fractionalDigits(double value) {
    char buffer[csvnumber::maximumTextLength];
    const int length = csvnumber::formatReal(value, buffer);
    const std::string_view text(buffer, size_t(length));
    const size_t point = text.find('.');
    // An exponent has to be caught before the digits are counted: "1.5e-7" would otherwise give 4,
    // for "5e-7".
    if (text.find('e') != std::string_view::npos)
        return maximumSumDecimals;
    if (point == std::string_view::npos)
        return 0;
    // A whole real ("42.0") adds no digits to the sum.
    const int digits = int(text.size() - point - 1);
    return text.substr(point + 1) == "0" ? 0 : std::min(digits, maximumSumDecimals);
}
} // namespace

StatementViewModel::StatementViewModel(QObject *parent) : QAbstractProxyModel(parent) {}

void StatementViewModel::setSource(CsvTableModel *source) {
    if (m_source == source)
        return;
    // Without this, later resets of the old source would still rebuild this model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    beginResetModel();
    m_source = source;
    QAbstractProxyModel::setSourceModel(source);
    if (m_source) {
        // The source's reset is wrapped in one of this model's own, which closes only after
        // readSource has rebuilt the row maps for the new table.
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
            readSource();
            endResetModel();
            emit sourceChanged();
            emit sortChanged();
            emit rowsChanged();
        });
    }
    readSource();
    endResetModel();
    emit sourceChanged();
    // headingNames is notified through sortChanged, and readSource may have dropped the sort
    // column.
    emit sortChanged();
    emit rowsChanged();
}

// Column kinds come from all rows, not only the matching ones, so a new filter leaves them alone.
// filterTextChanged goes out before the rows are rebuilt; rowsChanged tells when the count and
// footer are current.
void StatementViewModel::setFilterText(const QString &text) {
    if (m_filter == text)
        return;
    m_filter = text;
    emit filterTextChanged();
    rearrange();
}

void StatementViewModel::sortBy(int column) {
    if (column < 0 || column >= columnCount())
        return;
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_ascending = true;
    } else if (m_ascending) {
        m_ascending = false;
    } else {
        m_sortColumn = -1;
    }
    reorder();
    emit sortChanged();
}

void StatementViewModel::clearSort() {
    if (m_sortColumn < 0)
        return;
    // m_ascending can keep its value, since sortBy sets it to true whenever it takes a new column.
    m_sortColumn = -1;
    reorder();
    emit sortChanged();
}

void StatementViewModel::rearrange() {
    beginResetModel();
    arrangeRows();
    endResetModel();
    emit rowsChanged();
}

void StatementViewModel::reorder() {
    // The same rows in another order: the count and the sums stay.
    beginResetModel();
    orderRows();
    endResetModel();
}

// Scans each column until a filled text settles it or the rows run out. Cells 12.25, 7 and an
// empty field make a number column with 2 decimals; 7 followed by "abc" is plain text; a text as
// the first filled cell leaves the date question to columnKind. The callers keep the model reset
// open around this.
void StatementViewModel::readSource() {
    const CsvTable empty;
    const CsvTable &table = m_source ? m_source->table() : empty;
    const int columns = m_source ? m_source->columnCount() : 0;
    m_kinds.assign(size_t(columns), ColumnKind::Text);
    m_maybeDates.assign(size_t(columns), false);
    m_decimals.assign(size_t(columns), 0);
    if (m_sortColumn >= columns)
        m_sortColumn = -1;
    for (int column = 0; column < columns; ++column) {
        bool numbers = true;
        bool dates = true;
        bool filled = false;
        bool decided = false;
        int decimals = 0;
        for (qsizetype row = 1; row < table.rowCount() && (numbers || dates) && !decided; ++row) {
            // A row may have fewer cells than there are columns; a missing cell rules nothing out.
            if (column >= table.rowLength(row))
                continue;
            switch (table.kind(row, column)) {
            case CsvCellKind::Absent:
                continue;
            case CsvCellKind::Text:
                // An empty field is stored as "null"; like an empty text it is no value.
                if (const QStringView text = table.text(row, column).trimmed(); text.isEmpty() || text == u"null")
                    continue;
                // Numbers are ruled out. Whether the column holds dates (in the order they show)
                // only matters to sorting by it, so it is decided, on all its cells at once, when
                // the rows are first sorted by it (unless a number before has ruled dates out).
                numbers = false;
                // The break leaves only the switch, so this flag is what ends the row loop.
                decided = true;
                break;
            case CsvCellKind::Integer:
                dates = false;
                break;
            case CsvCellKind::Real:
                dates = false;
                // Most amounts have no more digits than the column's count so far: then it stays.
                if (decimals < maximumSumDecimals &&
                    !csvnumber::hasAtMostFractionalDigits(table.real(row, column), decimals))
                    decimals = std::max(decimals, fractionalDigits(table.real(row, column)));
                break;
            }
            filled = true;
        }
        // A column without filled cells still has numbers set; filled keeps it a text column
        // instead of one that sums to 0.
        if (filled && numbers)
            m_kinds[size_t(column)] = ColumnKind::Number;
        else if (filled && dates)
            m_maybeDates[size_t(column)] = true;
        m_decimals[size_t(column)] = decimals;
    }
    arrangeRows();
}

void StatementViewModel::arrangeRows() {
    const int sourceRows = m_source ? m_source->rowCount() : 0;
    m_matching.clear();
    m_matching.reserve(size_t(sourceRows));
    for (int row = 0; row < sourceRows; ++row)
        if (m_filter.isEmpty() || rowMatches(row + 1))
            m_matching.push_back(row);
    // Ordering comes before summing because the footer counts m_rows.
    orderRows();
    sumColumns();
}

// m_matching is copied rather than sorted, so a return to file order needs no new filtering. With
// 4 source rows and m_rows {3, 0}, m_shownAt becomes {1, -1, -1, 0}.
void StatementViewModel::orderRows() {
    m_rows = m_matching;
    if (m_sortColumn >= 0)
        sortRows();
    m_shownAt.assign(m_source ? size_t(m_source->rowCount()) : 0, -1);
    for (size_t at = 0; at < m_rows.size(); ++at)
        m_shownAt[size_t(m_rows[at])] = int(at);
}

// Takes a table row, not a source row. Numbers are searched in their text form, so "2.2" finds
// 12.25, and "nul" finds an absent cell.
bool StatementViewModel::rowMatches(qsizetype row) const {
    const CsvTable &table = m_source->table();
    char buffer[csvnumber::maximumTextLength];
    for (qsizetype column = 0; column < table.rowLength(row); ++column) {
        switch (table.kind(row, column)) {
        case CsvCellKind::Text:
            if (table.text(row, column).contains(m_filter, Qt::CaseInsensitive))
                return true;
            break;
        case CsvCellKind::Integer:
            if (QLatin1StringView(buffer, csvnumber::formatInteger(table.integer(row, column), buffer))
                    .contains(m_filter, Qt::CaseInsensitive))
                return true;
            break;
        case CsvCellKind::Real:
            if (QLatin1StringView(buffer, csvnumber::formatReal(table.real(row, column), buffer))
                    .contains(m_filter, Qt::CaseInsensitive))
                return true;
            break;
        case CsvCellKind::Absent: // shown as "null"
            if (QLatin1StringView("null").contains(m_filter, Qt::CaseInsensitive))
                return true;
            break;
        }
    }
    return false;
}

void StatementViewModel::sortRows() {
    const CsvTable &table = m_source->table();
    const qsizetype column = m_sortColumn;
    // This call may turn the column from text to date, so it has to come before the date order is
    // read.
    const ColumnKind kind = columnKind(int(column));
    const glance::DateOrder order =
        kind == ColumnKind::Date ? glance::dateOrderOf(table, column) : glance::DateOrder{};
    // One key per source row; rows without one (empty cells) go last in either direction.
    std::vector<double> values;
    // Texts compare by their case-folded forms, folded once per row rather than per comparison.
    std::vector<QString> texts;
    // Keys are stored by source row, not by position in m_rows, so the comparisons still find them
    // while rows move.
    std::vector<bool> keyed(size_t(m_source->rowCount()), false);
    if (kind == ColumnKind::Text)
        texts.resize(keyed.size());
    else
        values.resize(keyed.size());
    for (int row : m_rows) {
        const qsizetype tableRow = row + 1;
        if (column >= table.rowLength(tableRow) || table.kind(tableRow, column) == CsvCellKind::Absent)
            continue;
        switch (kind) {
        case ColumnKind::Number: {
            const CsvCellKind cell = table.kind(tableRow, column);
            if (cell != CsvCellKind::Integer && cell != CsvCellKind::Real)
                continue; // an empty text
            const double value =
                cell == CsvCellKind::Integer ? double(table.integer(tableRow, column)) : table.real(tableRow, column);
            // NaN compares false with every number, which would break the strict ordering
            // std::stable_sort relies on.
            if (std::isnan(value))
                continue;
            values[size_t(row)] = value;
            break;
        }
        case ColumnKind::Date: {
            const std::optional<QDate> date = glance::readDate(table.text(tableRow, column), order);
            if (!date)
                continue;
            // Julian days are consecutive whole numbers, so later dates get larger keys.
            values[size_t(row)] = double(date->toJulianDay());
            break;
        }
        case ColumnKind::Text:
            texts[size_t(row)] = table.textForm(tableRow, column).toCaseFolded();
            if (texts[size_t(row)].isEmpty())
                continue;
            break;
        }
        // Each continue in the switch skips this line, which is what leaves a row without a key.
        keyed[size_t(row)] = true;
    }
    const auto end = std::stable_partition(m_rows.begin(), m_rows.end(), [&](int row) { return keyed[size_t(row)]; });
    const bool ascending = m_ascending;
    if (kind == ColumnKind::Text) {
        // Descending swaps the comparison instead of reversing the result, so equal keys keep file
        // order in both directions.
        std::stable_sort(m_rows.begin(), end, [&](int a, int b) {
            return ascending ? texts[size_t(a)] < texts[size_t(b)] : texts[size_t(b)] < texts[size_t(a)];
        });
    } else {
        std::stable_sort(m_rows.begin(), end, [&](int a, int b) {
            return ascending ? values[size_t(a)] < values[size_t(b)] : values[size_t(a)] > values[size_t(b)];
        });
    }
}

// Fills m_sums, then builds a footer such as "2 of 3 rows · Sum of Amount: 1,234.50". The row
// count is worked out last and put in front.
void StatementViewModel::sumColumns() {
    const int columns = int(m_kinds.size());
    m_sums.assign(size_t(columns), 0.0);
    QStringList parts;
    if (m_source && !m_source->empty()) {
        const CsvTable &table = m_source->table();
        for (int column = 0; column < columns; ++column) {
            if (m_kinds[size_t(column)] != ColumnKind::Number)
                continue;
            // Kahan summation, so a long column of cents adds up to what it shows.
            double sum = 0;
            double carry = 0;
            // In file order, so the sum does not depend on how the rows are sorted.
            for (int row : m_matching) {
                const qsizetype tableRow = row + 1;
                if (column >= table.rowLength(tableRow))
                    continue;
                const CsvCellKind kind = table.kind(tableRow, column);
                if (kind != CsvCellKind::Integer && kind != CsvCellKind::Real)
                    continue;
                const double value =
                    kind == CsvCellKind::Integer ? double(table.integer(tableRow, column)) : table.real(tableRow, column);
                // carry is what the last addition added too much, so it is taken off the next
                // value. With 1e16, 1 and 1, the first 1 leaves the sum at 1e16 and carry at -1;
                // then y is 2 and the sum reaches 1e16 + 2. Simplifying these lines by algebra
                // would make carry 0 and lose that.
                const double y = value - carry;
                const double t = sum + y;
                carry = (t - sum) - y;
                sum = t;
            }
            // Stored before the footer part is built, because sumText reads it back.
            m_sums[size_t(column)] = sum;
            // Both values go into one arg() call, so a "%2" inside a heading is not replaced.
            parts << tr("Sum of %1: %2").arg(m_source->headerText(column), sumText(column));
        }
    }
    const int total = m_source ? m_source->rowCount() : 0;
    const int shown = int(m_rows.size());
    if (shown == total)
        parts.prepend(total == 1 ? tr("1 row") : tr("%1 rows").arg(total));
    else
        parts.prepend(total == 1 ? tr("%1 of 1 row").arg(shown) : tr("%1 of %2 rows").arg(shown).arg(total));
    m_footer = parts.join(QStringLiteral(" · "));
}

QString StatementViewModel::sumText(int column) const {
    if (column < 0 || size_t(column) >= m_kinds.size() || m_kinds[size_t(column)] != ColumnKind::Number)
        return {};
    // A fixed locale, so 1234.5 with 2 decimals reads "1,234.50" whatever the system's settings.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const int decimals = m_decimals[size_t(column)];
    double sum = m_sums[size_t(column)];
    const double scale = std::pow(10.0, decimals);
    // Rounding first lets the zero test catch tiny negatives: -0.001 with 2 decimals scales to
    // -0.1, rounds to -0 and is shown as "0.00".
    sum = std::round(sum * scale) / scale;
    if (sum == 0)
        sum = 0; // no "-0"
    return locale.toString(sum, 'f', decimals);
}

QStringList StatementViewModel::headingNames() const {
    QStringList names;
    // columnCount() is 0 without a source, so the body can rely on m_source.
    for (int column = 0; column < columnCount(); ++column) {
        const QString heading = m_source->headerText(column);
        if (column != m_sortColumn)
            names << heading;
        else
            names << (m_ascending ? tr("%1, sorted ascending") : tr("%1, sorted descending")).arg(heading);
    }
    return names;
}

QList<bool> StatementViewModel::numericColumns() const {
    QList<bool> numeric;
    for (ColumnKind kind : m_kinds)
        numeric << (kind == ColumnKind::Number);
    return numeric;
}

// The flag is cleared before the cells are read, so the date check runs at most once per column
// until readSource sets it again. The only change made here is from text to date, which leaves
// numericColumns as it was.
StatementViewModel::ColumnKind StatementViewModel::columnKind(int column) {
    if (column < 0 || size_t(column) >= m_kinds.size())
        return ColumnKind::Text;
    if (m_maybeDates[size_t(column)] && m_source) {
        m_maybeDates[size_t(column)] = false;
        if (glance::isDateColumn(m_source->table(), column))
            m_kinds[size_t(column)] = ColumnKind::Date;
    }
    return m_kinds[size_t(column)];
}

QModelIndex StatementViewModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex StatementViewModel::parent(const QModelIndex &) const {
    return {};
}

int StatementViewModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// m_source becomes null when the source is destroyed, and the count is then 0 even if m_kinds
// still has entries.
int StatementViewModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() || !m_source ? 0 : int(m_kinds.size());
}

QModelIndex StatementViewModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!m_source || !proxyIndex.isValid() || proxyIndex.row() >= int(m_rows.size()))
        return {};
    return m_source->index(m_rows[size_t(proxyIndex.row())], proxyIndex.column());
}

// m_shownAt saves a search through m_rows; a filtered out row has -1 there and gives an invalid
// index.
QModelIndex StatementViewModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid() || size_t(sourceIndex.row()) >= m_shownAt.size())
        return {};
    const int at = m_shownAt[size_t(sourceIndex.row())];
    return at < 0 ? QModelIndex() : index(at, sourceIndex.column());
}

QVariant StatementViewModel::data(const QModelIndex &index, int role) const {
    // This also checks the row and column against rowCount and columnCount. The latter is 0
    // without a source, so m_kinds and m_source can be used below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == NumericRole)
        return m_kinds[size_t(index.column())] == ColumnKind::Number;
    return m_source->data(mapToSource(index), role);
}

QVariant StatementViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_source)
        return {};
    // Rows are numbered by shown position, so the numbers run from 1 whatever the sort or filter.
    // Columns are not rearranged, so their section goes to the source unchanged.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    return m_source->headerData(section, orientation, role);
}

QHash<int, QByteArray> StatementViewModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}, {NumericRole, "numeric"}};
}

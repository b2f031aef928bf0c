/*
 * Holds statement cells in two shapes: free-standing values, and a table that packs its cells into
 * parallel kind and payload arrays beside row ends and one shared text buffer. A table is built
 * front to back: appendRow() opens a row, and the append functions then extend the last one, so a
 * cell needs an open row before it. Reading goes the other way, from row and column to an index,
 * then to a payload that is decoded by its kind. Both shapes take number text from csvnumber, so a
 * cell has the same text form in either.
 */
#include "statement/csv_table.h"

#include "statement/csv_number.h"

#include <QDebug>

#include <cmath>
#include <limits>

// CsvValue

CsvValue CsvValue::text(QString text) {
    CsvValue value;
    value.m_kind = CsvCellKind::Text;
    value.m_text = std::move(text);
    return value;
}

CsvValue CsvValue::integer(qint64 integer) {
    CsvValue value;
    value.m_kind = CsvCellKind::Integer;
    value.m_integer = integer;
    return value;
}

CsvValue CsvValue::real(double real) {
    CsvValue value;
    value.m_kind = CsvCellKind::Real;
    value.m_real = real;
    return value;
}

QString CsvValue::textForm() const {
    char buffer[csvnumber::maximumTextLength];
    switch (m_kind) {
    case CsvCellKind::Absent:
        return QStringLiteral("null");
    case CsvCellKind::Text:
        return m_text;
    case CsvCellKind::Integer:
        // The format call fills buffer and returns the length. Arguments are evaluated before the
        // call, so fromLatin1 sees the finished digits and needs no terminator.
        return QString::fromLatin1(buffer, csvnumber::formatInteger(m_integer, buffer));
    case CsvCellKind::Real:
        return QString::fromLatin1(buffer, csvnumber::formatReal(m_real, buffer));
    }
    return {};
}

namespace {

// Whether a whole number and a real have the same value, without rounding the whole number.
bool sameNumber(qint64 integer, double real) {
    // 2^63 is exactly representable; every integral double in [-2^63, 2^63) is a qint64.
    constexpr double limit = 9223372036854775808.0;
    // The comparison is negated so that NaN, for which both comparisons are false, is rejected
    // too. The range test must precede the cast below, because casting a double outside the qint64
    // range is undefined.
    if (!(real >= -limit && real < limit) || std::trunc(real) != real)
        return false;
    // Compares as integers: 9007199254740993 converted to double would round to 9007199254740992.0
    // and wrongly equal it.
    return qint64(real) == integer;
}

bool isNumber(CsvCellKind kind) {
    return kind == CsvCellKind::Integer || kind == CsvCellKind::Real;
}

} // namespace

bool CsvValue::sameValue(const CsvValue &other) const {
    if (isNumber(m_kind) && isNumber(other.m_kind)) {
        if (m_kind == CsvCellKind::Integer && other.m_kind == CsvCellKind::Integer)
            return m_integer == other.m_integer;
        if (m_kind == CsvCellKind::Real && other.m_kind == CsvCellKind::Real)
            return m_real == other.m_real || (std::isnan(m_real) && std::isnan(other.m_real));
        return m_kind == CsvCellKind::Integer ? sameNumber(m_integer, other.m_real)
                                              : sameNumber(other.m_integer, m_real);
    }
    // At least one side is not a number here, so the text "42" never equals the integer 42. Past
    // this test both are absent or both are text.
    if (m_kind != other.m_kind)
        return false;
    return m_kind == CsvCellKind::Absent || m_text == other.m_text;
}

bool CsvValue::operator==(const CsvValue &other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case CsvCellKind::Absent:
        return true;
    case CsvCellKind::Text:
        return m_text == other.m_text;
    case CsvCellKind::Integer:
        return m_integer == other.m_integer;
    case CsvCellKind::Real:
        // Comparing bits makes a NaN equal to its own copy, while NaNs with different bit patterns
        // differ here although sameValue() matches them.
        return std::bit_cast<quint64>(m_real) == std::bit_cast<quint64>(other.m_real);
    }
    return false;
}

QString CsvValue::toString() const {
    switch (m_kind) {
    case CsvCellKind::Absent:
        return QStringLiteral("Absent");
    case CsvCellKind::Text: {
        QString escaped = m_text;
        // Backslashes go first. Done later, the ones added for quotes and line breaks would be
        // doubled again.
        escaped.replace(u'\\', QLatin1String("\\\\"))
            .replace(u'"', QLatin1String("\\\""))
            .replace(u'\n', QLatin1String("\\n"))
            .replace(u'\r', QLatin1String("\\r"));
        return QStringLiteral("Text(\"%1\")").arg(escaped);
    }
    case CsvCellKind::Integer:
        return QStringLiteral("Integer(%1)").arg(textForm());
    case CsvCellKind::Real:
        return QStringLiteral("Real(%1)").arg(textForm());
    }
    return {};
}

QDebug operator<<(QDebug debug, const CsvValue &value) {
    // Restores the caller's quoting setting on return; noquote() keeps QDebug from quoting and
    // escaping the finished form a second time.
    QDebugStateSaver saver(debug);
    debug.noquote() << value.toString();
    return debug;
}

// CsvTable

QStringView CsvTable::text(qsizetype row, qsizetype column) const {
    const Cell c = cell(row, column);
    // Only a text payload holds an offset and a length, so the kind is tested before the buffer is
    // sliced.
    return c.kind == CsvCellKind::Text ? cellText(c) : QStringView();
}

qint64 CsvTable::integer(qsizetype row, qsizetype column) const {
    const Cell c = cell(row, column);
    // Undoes the cast in appendInteger(). Other kinds also give 0, so kind() is needed to tell
    // them from a stored 0.
    return c.kind == CsvCellKind::Integer ? std::bit_cast<qint64>(c.payload) : 0;
}

double CsvTable::real(qsizetype row, qsizetype column) const {
    const Cell c = cell(row, column);
    return c.kind == CsvCellKind::Real ? std::bit_cast<double>(c.payload) : 0.0;
}

// Static, so the caller resolves the text view. The text is copied into the value, which can
// therefore outlive the table.
CsvValue CsvTable::toValue(const Cell &cell, QStringView text) {
    switch (cell.kind) {
    case CsvCellKind::Absent:
        return {};
    case CsvCellKind::Text:
        return CsvValue::text(text.toString());
    case CsvCellKind::Integer:
        return CsvValue::integer(std::bit_cast<qint64>(cell.payload));
    case CsvCellKind::Real:
        return CsvValue::real(std::bit_cast<double>(cell.payload));
    }
    return {};
}

CsvValue CsvTable::value(qsizetype row, qsizetype column) const {
    const Cell c = cell(row, column);
    return toValue(c, c.kind == CsvCellKind::Text ? cellText(c) : QStringView());
}

QList<CsvValue> CsvTable::row(qsizetype row) const {
    QList<CsvValue> values;
    const qsizetype length = rowLength(row);
    values.reserve(length);
    for (qsizetype column = 0; column < length; ++column)
        values.append(value(row, column));
    return values;
}

QString CsvTable::textForm(qsizetype row, qsizetype column) const {
    const Cell c = cell(row, column);
    // Text is copied straight from the buffer; the other kinds go through a temporary value, whose
    // textForm() does the formatting.
    return c.kind == CsvCellKind::Text ? cellText(c).toString() : toValue(c, {}).textForm();
}

qsizetype CsvTable::textFormLength(qsizetype row, qsizetype column) const {
    char buffer[csvnumber::maximumTextLength];
    switch (kind(row, column)) {
    case CsvCellKind::Text:
        return text(row, column).size();
    case CsvCellKind::Integer:
        return csvnumber::formatInteger(integer(row, column), buffer);
    case CsvCellKind::Real:
        return csvnumber::formatReal(real(row, column), buffer);
    case CsvCellKind::Absent:
        break;
    }
    return 4; // "null"
}

void CsvTable::appendRow() {
    Q_ASSERT(m_kinds.size() <= std::numeric_limits<quint32>::max());
    // The new row ends where it begins, and pushCell() moves that end. With two cells stored, the
    // row starts as [2, 2) and one append makes it [2, 3).
    m_rowEnds.push_back(quint32(m_kinds.size()));
}

void CsvTable::appendText(QStringView text) {
    Q_ASSERT(m_text.size() + text.size() <= std::numeric_limits<quint32>::max());
    // The offset must be taken before the append moves the end. With 4 characters stored, "Amazon"
    // gets offset 4 and length 6.
    const qsizetype offset = m_text.size();
    m_text.append(text);
    pushCell({CsvCellKind::Text, textPayload(offset, text.size())});
}

void CsvTable::append(const CsvValue &value) {
    switch (value.kind()) {
    case CsvCellKind::Absent:
        appendAbsent();
        break;
    case CsvCellKind::Text:
        appendText(value.toText());
        break;
    case CsvCellKind::Integer:
        appendInteger(value.toInteger());
        break;
    case CsvCellKind::Real:
        appendReal(value.toReal());
        break;
    }
}

void CsvTable::reserve(qsizetype textLength, qsizetype cells, qsizetype rows) {
    m_text.reserve(textLength);
    m_kinds.reserve(size_t(cells));
    m_payloads.reserve(size_t(cells));
    m_rowEnds.reserve(size_t(rows));
}

void CsvTable::squeeze() {
    m_text.squeeze();
    // Shrinking copies, so only when at least half the room is unused.
    if (m_kinds.capacity() > 2 * m_kinds.size()) {
        // Both arrays hold one entry per cell, so one test decides for both. Room for 1000 cells
        // with 400 used is given up; with 600 used it stays.
        m_kinds.shrink_to_fit();
        m_payloads.shrink_to_fit();
    }
    if (m_rowEnds.capacity() > 2 * m_rowEnds.size())
        m_rowEnds.shrink_to_fit();
}

CsvTable CsvTable::project(std::span<const qsizetype> columns, qsizetype rowLimit) const {
    CsvTable result;
    const qsizetype rows = rowLimit < 0 ? rowCount() : std::min(rowLimit, rowCount());
    result.m_rowEnds.reserve(size_t(rows));
    for (qsizetype r = 0; r < rows; ++r) {
        // Added even when none of the columns exist in this row, so row numbers stay the same as
        // in the source.
        result.appendRow();
        const qsizetype length = rowLength(r);
        for (const qsizetype column : columns) {
            // Skipped positions leave no gap: columns 0, 5, 1 on a three-cell row give two cells,
            // from 0 and 1. A repeated column is copied each time.
            if (column < 0 || column >= length)
                continue;
            const Cell c = cell(r, column);
            // A text payload points into this table's buffer, so the text is appended anew to get
            // an offset in the result. Other payloads are complete in themselves and are copied as
            // they are.
            if (c.kind == CsvCellKind::Text)
                result.appendText(cellText(c));
            else
                result.pushCell(c);
        }
    }
    return result;
}

CsvTable CsvTable::fromRows(const QList<QList<CsvValue>> &rows) {
    CsvTable table;
    for (const auto &row : rows) {
        // An empty inner list still becomes an empty row, so toRows() gives back the same rows.
        table.appendRow();
        for (const auto &value : row)
            table.append(value);
    }
    return table;
}

QList<QList<CsvValue>> CsvTable::toRows() const {
    QList<QList<CsvValue>> rows;
    rows.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r)
        rows.append(row(r));
    return rows;
}

qsizetype CsvTable::memoryUsage() const {
    // Counts the table object itself and reserved but unused room, so squeeze() can lower the
    // figure.
    return qsizetype(sizeof(CsvTable) + m_kinds.capacity() * sizeof(CsvCellKind) +
                     m_payloads.capacity() * sizeof(quint64) + m_rowEnds.capacity() * sizeof(quint32) +
                     size_t(m_text.capacity()) * sizeof(char16_t));
}

bool CsvTable::operator==(const CsvTable &other) const {
    // Equal row ends also mean equal cell counts, which keeps other.cellAt(i) in range below.
    if (m_rowEnds != other.m_rowEnds)
        return false;
    for (qsizetype i = 0; i < cellCount(); ++i) {
        const Cell a = cellAt(i);
        const Cell b = other.cellAt(i);
        if (a.kind != b.kind)
            return false;
        // Texts are compared by characters, since equal texts can lie at different offsets in the
        // two buffers. Other payloads are compared as bits.
        if (a.kind == CsvCellKind::Text ? cellText(a) != other.cellText(b) : a.payload != b.payload)
            return false;
    }
    return true;
}

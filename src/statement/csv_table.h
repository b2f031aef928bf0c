#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <bit>
#include <span>
#include <vector>

class QDebug;

// What a statement cell holds. Absent is what an empty unquoted field reads as; it is distinct from
// the empty text.
enum class CsvCellKind : quint8 { Absent, Text, Integer, Real };

// One cell as a free-standing value: for selections, for building tables and for tests.
class CsvValue {
public:
    CsvValue() = default; // absent
    [[nodiscard]] static CsvValue text(QString text);
    [[nodiscard]] static CsvValue integer(qint64 value);
    [[nodiscard]] static CsvValue real(double value);

    [[nodiscard]] CsvCellKind kind() const { return m_kind; }
    [[nodiscard]] bool isAbsent() const { return m_kind == CsvCellKind::Absent; }
    // The text of a text cell; empty for the other kinds.
    [[nodiscard]] const QString &toText() const { return m_text; }
    [[nodiscard]] qint64 toInteger() const { return m_integer; }
    [[nodiscard]] double toReal() const { return m_real; }

    // What the writer writes and every screen shows: the text itself, decimal digits, the shortest
    // round-trip real ("42.0", "1e+21", "NaN", "-0.0"), or "null" for an absent cell.
    [[nodiscard]] QString textForm() const;

    // Equality of the column selection: texts equal when they are the same text; numbers when they
    // have the same value, whole or real (42 equals 42.0, 0.0 equals -0.0); absent cells equal each other.
    // NaN equals NaN here, so a "NaN" header column can be selected like any other.
    [[nodiscard]] bool sameValue(const CsvValue &other) const;

    // Identity: same kind and the same text, integer or real bits (so -0.0 differs from 0.0).
    [[nodiscard]] bool operator==(const CsvValue &other) const;

    // Diagnostic form: Text("Amazon"), Integer(42), Real(-45.5), Absent.
    [[nodiscard]] QString toString() const;

private:
    CsvCellKind m_kind = CsvCellKind::Absent;
    qint64 m_integer = 0;
    double m_real = 0.0;
    QString m_text;
};

// A statement table: an ordered list of rows, each an ordered list of cells. Rows may differ in length.
// A cell takes 9 bytes (kind and payload arrays); the texts of all text cells share one buffer, so a
// table read from a 1 MB statement is a handful of allocations.
class CsvTable {
public:
    CsvTable() = default;

    [[nodiscard]] qsizetype rowCount() const { return qsizetype(m_rowEnds.size()); }
    [[nodiscard]] bool isEmpty() const { return m_rowEnds.empty(); }
    [[nodiscard]] qsizetype cellCount() const { return qsizetype(m_kinds.size()); }
    [[nodiscard]] qsizetype rowLength(qsizetype row) const { return rowEnd(row) - rowBegin(row); }

    [[nodiscard]] CsvCellKind kind(qsizetype row, qsizetype column) const { return cell(row, column).kind; }
    // The text of a text cell, valid while the table lives unchanged; empty for the other kinds.
    [[nodiscard]] QStringView text(qsizetype row, qsizetype column) const;
    [[nodiscard]] qint64 integer(qsizetype row, qsizetype column) const;
    [[nodiscard]] double real(qsizetype row, qsizetype column) const;
    [[nodiscard]] CsvValue value(qsizetype row, qsizetype column) const;
    [[nodiscard]] QList<CsvValue> row(qsizetype row) const;
    // The cell's text form (see CsvValue::textForm).
    [[nodiscard]] QString textForm(qsizetype row, qsizetype column) const;
    // The length of the cell's text form, without building it.
    [[nodiscard]] qsizetype textFormLength(qsizetype row, qsizetype column) const;

    // Building: appendRow() starts an empty row; the append functions add a cell to the last row.
    void appendRow();
    void appendAbsent() { pushCell({CsvCellKind::Absent, 0}); }
    void appendText(QStringView text);
    void appendInteger(qint64 value) { pushCell({CsvCellKind::Integer, std::bit_cast<quint64>(value)}); }
    void appendReal(double value) { pushCell({CsvCellKind::Real, std::bit_cast<quint64>(value)}); }
    void append(const CsvValue &value);
    // Room for this many text characters, cells and rows, so reading does not reallocate.
    void reserve(qsizetype textLength, qsizetype cells, qsizetype rows);
    // Returns room kept by reserve() and not used to the allocator.
    void squeeze();

    // The first `rowLimit` rows (all when negative), each reduced to its cells at `columns`, in the order
    // given. A position at or beyond a row's end is left out of that row.
    [[nodiscard]] CsvTable project(std::span<const qsizetype> columns, qsizetype rowLimit = -1) const;

    [[nodiscard]] static CsvTable fromRows(const QList<QList<CsvValue>> &rows);
    [[nodiscard]] QList<QList<CsvValue>> toRows() const;

    // Bytes held by the table's buffers (their capacities), for memory figures.
    [[nodiscard]] qsizetype memoryUsage() const;

    // Same rows of identical cells (CsvValue::operator==).
    [[nodiscard]] bool operator==(const CsvTable &other) const;

private:
    // One cell as stored: its kind and 64 bits of payload. Invariant: a text cell's payload is the offset of
    // its text in m_text (high 32 bits) and its length (low 32 bits); a number's is its qint64 or the IEEE
    // 754 pattern of its double; an absent cell's is 0.
    struct Cell {
        CsvCellKind kind;
        quint64 payload;
    };

    [[nodiscard]] static quint64 textPayload(qsizetype offset, qsizetype length) {
        return quint64(offset) << 32 | quint64(length);
    }
    [[nodiscard]] qsizetype rowBegin(qsizetype row) const {
        return row == 0 ? 0 : qsizetype(m_rowEnds[size_t(row) - 1]);
    }
    [[nodiscard]] qsizetype rowEnd(qsizetype row) const { return qsizetype(m_rowEnds[size_t(row)]); }
    [[nodiscard]] Cell cellAt(qsizetype index) const {
        return {m_kinds[size_t(index)], m_payloads[size_t(index)]};
    }
    [[nodiscard]] Cell cell(qsizetype row, qsizetype column) const { return cellAt(rowBegin(row) + column); }
    [[nodiscard]] QStringView cellText(const Cell &cell) const {
        return QStringView(m_text).sliced(qsizetype(cell.payload >> 32),
                                          qsizetype(cell.payload & 0xFFFFFFFFu));
    }
    void pushCell(const Cell &cell) {
        m_kinds.push_back(cell.kind);
        m_payloads.push_back(cell.payload);
        ++m_rowEnds.back();
    }
    [[nodiscard]] static CsvValue toValue(const Cell &cell, QStringView text);

    friend class CsvReader;
    friend class CsvWriter;

    // Cells of all rows, in order, as two parallel arrays (9 bytes a cell).
    std::vector<CsvCellKind> m_kinds;
    std::vector<quint64> m_payloads;
    // Invariant: row i holds cells [m_rowEnds[i - 1], m_rowEnds[i]) (from 0 for row 0); non-decreasing.
    std::vector<quint32> m_rowEnds;
    QString m_text;
};

QDebug operator<<(QDebug debug, const CsvValue &value);

Q_DECLARE_METATYPE(CsvValue)
Q_DECLARE_METATYPE(CsvTable)

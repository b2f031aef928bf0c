#include "services/csv/csv_service.h"

#include "services/csv/csv_number.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t doubleQuote = u'"';
constexpr char16_t apostrophe = u'\'';
constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';

// Detection of the delimiter and the line end: each the candidate that occurs first.
CsvDialect detectDelimiterAndLineEnd(const char16_t *begin, const char16_t *end) {
    CsvDialect dialect;
    for (const char16_t *p = begin; p < end; ++p) {
        if (*p == u',' || *p == u';') {
            dialect.delimiter = *p;
            break;
        }
    }
    const char16_t *lf = std::find(begin, end, lineFeed);
    dialect.crlf = lf == end || (lf > begin && lf[-1] == carriageReturn);
    return dialect;
}

} // namespace

// One pass over the text. The quote character can be left undecided: until the first field that opens
// with a double quote or an apostrophe, splitting does not depend on it, and that field decides it. This
// gives the same result as detecting it beforehand with CSVService::detect().
class CsvReader {
public:
    CsvReader(CsvTable &table, const char16_t *begin, const char16_t *end, char16_t delimiter, char16_t quote)
        : m_table(table)
        , m_end(end)
        , m_p(begin)
        , m_delimiter(delimiter)
        , m_quote(quote) {}

    template<bool Crlf> void run() {
        if (m_p == m_end)
            return;
        m_table.appendRow();
        for (;;) {
            const Ending ending = field<Crlf>();
            if (ending == Ending::Text || (ending == Ending::Row && m_p == m_end))
                return;
            if (ending == Ending::Row)
                m_table.appendRow();
        }
    }

private:
    enum class Ending { Field, Row, Text };

    template<bool Crlf> Ending field() {
        if (m_p < m_end) {
            const char16_t first = *m_p;
            if (m_quote == 0 && (first == doubleQuote || first == apostrophe))
                m_quote = first;
            if (m_quote != 0 && first == m_quote)
                return quoted<Crlf>();
        }
        return unquoted<Crlf>();
    }

    // Runs to the next delimiter, line end or the end of the text.
    template<bool Crlf> Ending unquoted() {
        const char16_t *start = m_p;
        const char16_t *q = m_p;
        const char16_t delimiter = m_delimiter;
        while (q < m_end) {
            const char16_t c = *q;
            if (c == delimiter)
                break;
            // With CR LF line ends a bare LF is ordinary; the CR must belong to this field.
            if (c == lineFeed && (!Crlf || (q > start && q[-1] == carriageReturn)))
                break;
            ++q;
        }
        if (q == m_end) {
            addUnquoted(start, q);
            m_p = q;
            return Ending::Text;
        }
        if (*q == delimiter) {
            addUnquoted(start, q);
            m_p = q + 1;
            return Ending::Field;
        }
        addUnquoted(start, Crlf ? q - 1 : q);
        m_p = q + 1;
        return Ending::Row;
    }

    // m_p is at the opening quote. Two quotes in a row stand for one; a single quote closes the quoting,
    // and a character after it other than a delimiter or line end is kept and resumes the quoting.
    template<bool Crlf> Ending quoted() {
        QString &pool = m_table.m_text;
        const qsizetype offset = pool.size();
        const char16_t quote = m_quote;
        const char16_t *segment = m_p + 1;
        const char16_t *q = segment;
        for (;;) {
            q = std::find(q, m_end, quote);
            pool.append(reinterpret_cast<const QChar *>(segment), q - segment);
            if (q == m_end) {
                // Never closed, or characters after the last closing quote: it counts as unquoted.
                m_p = q;
                addUnclosed(offset);
                return Ending::Text;
            }
            if (q + 1 < m_end && q[1] == quote) {
                pool.append(QChar(quote));
                q += 2;
                segment = q;
                continue;
            }
            const char16_t *after = q + 1;
            if (after == m_end) {
                m_p = after;
                addQuoted(offset);
                return Ending::Text;
            }
            if (*after == m_delimiter) {
                m_p = after + 1;
                addQuoted(offset);
                return Ending::Field;
            }
            if (!Crlf && *after == lineFeed) {
                m_p = after + 1;
                addQuoted(offset);
                return Ending::Row;
            }
            if (Crlf && *after == carriageReturn && after + 1 < m_end && after[1] == lineFeed) {
                m_p = after + 2;
                addQuoted(offset);
                return Ending::Row;
            }
            segment = after;
            q = after + 1;
        }
    }

    void addUnquoted(const char16_t *begin, const char16_t *end) {
        if (begin == end) {
            m_table.appendAbsent();
            return;
        }
        const csvnumber::ParsedNumber number = csvnumber::parse(begin, end);
        switch (number.kind) {
        case csvnumber::NumberKind::Integer:
            m_table.appendInteger(number.integer);
            return;
        case csvnumber::NumberKind::Real:
            m_table.appendReal(number.real);
            return;
        case csvnumber::NumberKind::NotANumber:
            break;
        }
        QString &pool = m_table.m_text;
        const auto offset = quint64(pool.size());
        pool.append(reinterpret_cast<const QChar *>(begin), end - begin);
        m_table.pushCell({CsvCellKind::Text, quint32(end - begin), offset});
    }

    // The field's text is pool[offset..].
    void addQuoted(qsizetype offset) {
        m_table.pushCell({CsvCellKind::Text, quint32(m_table.m_text.size() - offset), quint64(offset)});
    }

    void addUnclosed(qsizetype offset) {
        QString &pool = m_table.m_text;
        const auto *text = reinterpret_cast<const char16_t *>(pool.constData());
        const csvnumber::ParsedNumber number = csvnumber::parse(text + offset, text + pool.size());
        if (number.kind == csvnumber::NumberKind::NotANumber && pool.size() > offset) {
            addQuoted(offset);
            return;
        }
        pool.truncate(offset);
        if (number.kind == csvnumber::NumberKind::Integer)
            m_table.appendInteger(number.integer);
        else if (number.kind == csvnumber::NumberKind::Real)
            m_table.appendReal(number.real);
        else
            m_table.appendAbsent();
    }

    CsvTable &m_table;
    const char16_t *const m_end;
    const char16_t *m_p;
    const char16_t m_delimiter;
    // 0 while undecided.
    char16_t m_quote;
};

namespace {

CsvTable readText(QStringView text, char16_t delimiter, char16_t quote, bool crlf) {
    CsvTable table;
    if (text.isEmpty())
        return table;
    // Every text cell is at most as long as the characters it was read from.
    table.reserve(text.size(), 0);
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    CsvReader reader(table, begin, begin + text.size(), delimiter, quote);
    if (crlf)
        reader.run<true>();
    else
        reader.run<false>();
    table.squeezeText();
    return table;
}

} // namespace

const CSVService &CSVService::instance() {
    static const CSVService service;
    return service;
}

CsvDialect CSVService::detect(QStringView text) {
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *end = begin + text.size();
    CsvDialect dialect = detectDelimiterAndLineEnd(begin, end);
    bool opensField = true;
    for (const char16_t *p = begin; p < end; ++p) {
        const char16_t c = *p;
        if (opensField && (c == doubleQuote || c == apostrophe)) {
            dialect.quote = c;
            break;
        }
        opensField = c == dialect.delimiter ||
                     (c == lineFeed && (!dialect.crlf || (p > begin && p[-1] == carriageReturn)));
    }
    return dialect;
}

CsvTable CSVService::read(QStringView text, const CsvDialect &dialect) {
    return readText(text, dialect.delimiter, dialect.quote, dialect.crlf);
}

CsvTable CSVService::convertToList(QStringView text) const {
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const CsvDialect dialect = detectDelimiterAndLineEnd(begin, begin + text.size());
    return readText(text, dialect.delimiter, 0, dialect.crlf);
}

CsvTable CSVService::convertStoredToList(QStringView text) const {
    return read(text, storedDialect);
}

// Writes into a buffer sized for the longest possible output, then trims it.
class CsvWriter {
public:
    static QString write(const CsvTable &table) {
        if (table.isEmpty())
            return {};
        // Upper bound: a text cell doubles at most every character and adds two quotes; a number is at
        // most maximumTextLength; one separator per cell and per row.
        qsizetype bound = table.rowCount();
        for (const CsvTable::Cell &cell : table.m_cells)
            bound += 1 + (cell.kind == CsvCellKind::Text ? 2 * qsizetype(cell.length) + 2
                                                         : csvnumber::maximumTextLength);
        QString out(bound, Qt::Uninitialized);
        auto *const begin = reinterpret_cast<char16_t *>(out.data());
        char16_t *w = begin;
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            if (r > 0)
                *w++ = u'\n';
            const qsizetype first = table.rowBegin(r);
            const qsizetype last = table.rowEnd(r);
            for (qsizetype i = first; i < last; ++i) {
                if (i > first)
                    *w++ = u',';
                w = writeCell(table, table.m_cells[size_t(i)], w);
            }
        }
        out.truncate(w - begin);
        out.squeeze();
        return out;
    }

private:
    static char16_t *writeCell(const CsvTable &table, const CsvTable::Cell &cell, char16_t *w) {
        char number[csvnumber::maximumTextLength];
        int length = 0;
        switch (cell.kind) {
        case CsvCellKind::Text:
            return writeText(table.cellText(cell), w);
        case CsvCellKind::Absent:
            for (const char c : {'n', 'u', 'l', 'l'})
                *w++ = char16_t(c);
            return w;
        case CsvCellKind::Integer:
            length = csvnumber::formatInteger(std::bit_cast<qint64>(cell.bits), number);
            break;
        case CsvCellKind::Real:
            length = csvnumber::formatReal(std::bit_cast<double>(cell.bits), number);
            break;
        }
        for (int i = 0; i < length; ++i)
            *w++ = char16_t(number[i]);
        return w;
    }

    static char16_t *writeText(QStringView text, char16_t *w) {
        const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
        const auto *end = begin + text.size();
        const bool needsQuotes = std::any_of(
            begin, end, [](char16_t c) { return c == u',' || c == doubleQuote || c == lineFeed; });
        if (!needsQuotes) {
            std::memcpy(w, begin, size_t(text.size()) * sizeof(char16_t));
            return w + text.size();
        }
        *w++ = doubleQuote;
        for (const char16_t *p = begin; p < end; ++p) {
            if (*p == doubleQuote)
                *w++ = doubleQuote;
            *w++ = *p;
        }
        *w++ = doubleQuote;
        return w;
    }
};

QString CSVService::convertToCSV(const CsvTable &table) const {
    return CsvWriter::write(table);
}

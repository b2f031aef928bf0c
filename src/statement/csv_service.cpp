#include "statement/csv_service.h"

#include "statement/csv_number.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t doubleQuote = u'"';
constexpr char16_t apostrophe = u'\'';
constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';

#if defined(__SSE2__)
// Bit i*2 and i*2+1 set for each of the 8 characters at p equal to `a` or `b`.
int matches(const char16_t *p, __m128i a, __m128i b) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, a), _mm_cmpeq_epi16(chunk, b)));
}
#endif

// The first position in [p, end) holding `a` or `b`, or `end`. Eight characters at a time where it can.
inline const char16_t *findEither(const char16_t *p, const char16_t *end, char16_t a, char16_t b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    for (; end - p >= 8; p += 8) {
        if (const int mask = matches(p, va, vb))
            return p + qCountTrailingZeroBits(unsigned(mask)) / 2;
    }
#endif
    while (p < end && *p != a && *p != b)
        ++p;
    return p;
}

// Whether [p, end) holds a comma, a double quote or a line feed: what makes the writer quote a text.
bool needsQuotes(const char16_t *p, const char16_t *end) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi16(short(u','));
    const __m128i quote = _mm_set1_epi16(short(doubleQuote));
    const __m128i lf = _mm_set1_epi16(short(lineFeed));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, comma), _mm_cmpeq_epi16(chunk, quote)),
                         _mm_cmpeq_epi16(chunk, lf));
        if (_mm_movemask_epi8(hits))
            return true;
    }
#endif
    for (; p < end; ++p) {
        if (*p == u',' || *p == doubleQuote || *p == lineFeed)
            return true;
    }
    return false;
}

struct Counts {
    qsizetype lineFeeds = 0;
    qsizetype delimiters = 0;
};

// How many line feeds and delimiters [p, end) holds.
Counts countLineFeedsAndDelimiters(const char16_t *p, const char16_t *end, char16_t delimiter) {
    Counts counts;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(short(lineFeed));
    const __m128i d = _mm_set1_epi16(short(delimiter));
    const __m128i ones = _mm_set1_epi16(1);
    auto sum = [&](__m128i lanes) {
        alignas(16) qint32 parts[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(parts), _mm_madd_epi16(lanes, ones));
        return qsizetype(parts[0]) + parts[1] + parts[2] + parts[3];
    };
    while (end - p >= 8) {
        // A 16-bit lane counts at most one match per chunk, so 4096 chunks cannot overflow it.
        const char16_t *blockEnd = p + std::min<qsizetype>((end - p) / 8, 4096) * 8;
        __m128i lineFeeds = _mm_setzero_si128();
        __m128i delimiters = _mm_setzero_si128();
        for (; p < blockEnd; p += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lineFeeds = _mm_sub_epi16(lineFeeds, _mm_cmpeq_epi16(chunk, lf));
            delimiters = _mm_sub_epi16(delimiters, _mm_cmpeq_epi16(chunk, d));
        }
        counts.lineFeeds += sum(lineFeeds);
        counts.delimiters += sum(delimiters);
    }
#endif
    for (; p < end; ++p) {
        counts.lineFeeds += *p == lineFeed;
        counts.delimiters += *p == delimiter;
    }
    return counts;
}

// Detection of the delimiter and the line end: each the candidate that occurs first.
CsvDialect detectDelimiterAndLineEnd(const char16_t *begin, const char16_t *end) {
    CsvDialect dialect;
    if (const char16_t *p = findEither(begin, end, u',', u';'); p < end)
        dialect.delimiter = *p;
    const char16_t *lf = findEither(begin, end, lineFeed, lineFeed);
    dialect.crlf = lf == end || (lf > begin && lf[-1] == carriageReturn);
    return dialect;
}

} // namespace

// Splits the text in one pass. The quote character can be left undecided: until the first field that
// opens with a double quote or an apostrophe, splitting does not depend on it, and that field decides it.
// This gives the same result as detecting it beforehand with CSVService::detect().
class CsvReader {
public:
    CsvReader(CsvTable &table, const char16_t *begin, const char16_t *end, char16_t delimiter, char16_t quote,
              CsvFieldFilter *filter)
        : m_table(table)
        , m_pool(nullptr)
        , m_begin(begin)
        , m_end(end)
        , m_p(begin)
        , m_delimiter(delimiter)
        , m_quote(quote)
        , m_filter(filter) {
        m_table.m_text.resize(end - begin);
        m_pool = reinterpret_cast<char16_t *>(m_table.m_text.data());
    }

    // Gives the text buffer its final length.
    void finish() { m_table.m_text.truncate(m_poolSize); }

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
        m_fieldStart = m_p;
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
        const char16_t delimiter = m_delimiter;
        const char16_t *q = findEither(start, m_end, delimiter, lineFeed);
        // With CR LF line ends a bare LF is ordinary; the CR must belong to this field.
        if constexpr (Crlf) {
            while (q < m_end && *q == lineFeed && !(q > start && q[-1] == carriageReturn))
                q = findEither(q + 1, m_end, delimiter, lineFeed);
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
        const qsizetype offset = m_poolSize;
        const char16_t quote = m_quote;
        const char16_t *segment = m_p + 1;
        const char16_t *q = segment;
        for (;;) {
            q = findEither(q, m_end, quote, quote);
            appendToPool(segment, q);
            if (q == m_end) {
                // Never closed, or characters after the last closing quote: it counts as unquoted.
                m_p = q;
                addUnclosed(offset);
                return Ending::Text;
            }
            if (q + 1 < m_end && q[1] == quote) {
                m_pool[m_poolSize++] = quote;
                q += 2;
                segment = q;
                continue;
            }
            const char16_t *after = q + 1;
            if (after == m_end) {
                m_p = after;
                addQuoted(offset, after);
                return Ending::Text;
            }
            if (*after == m_delimiter) {
                m_p = after + 1;
                addQuoted(offset, after);
                return Ending::Field;
            }
            if (!Crlf && *after == lineFeed) {
                m_p = after + 1;
                addQuoted(offset, after);
                return Ending::Row;
            }
            if (Crlf && *after == carriageReturn && after + 1 < m_end && after[1] == lineFeed) {
                m_p = after + 2;
                addQuoted(offset, after);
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
        if (m_filter && filtered(begin, end, end))
            return;
        const csvnumber::ParsedNumber number = csvnumber::parse(begin, end);
        switch (number.kind) {
        case csvnumber::NumberKind::Integer:
            m_table.appendInteger(number.integer());
            return;
        case csvnumber::NumberKind::Real:
            m_table.appendReal(number.real());
            return;
        case csvnumber::NumberKind::NotANumber:
            break;
        }
        const qsizetype offset = m_poolSize;
        appendToPool(begin, end);
        m_table.pushCell({CsvCellKind::Text, CsvTable::textPayload(offset, end - begin)});
    }

    // The field's text is pool[offset..]; its quotes end before `sourceEnd`.
    void addQuoted(qsizetype offset, const char16_t *sourceEnd) {
        if (!filteredInPool(offset, sourceEnd))
            addPoolText(offset);
    }

    void addPoolText(qsizetype offset) {
        m_table.pushCell({CsvCellKind::Text, CsvTable::textPayload(offset, m_poolSize - offset)});
    }

    void addUnclosed(qsizetype offset) {
        if (filteredInPool(offset, m_end))
            return;
        const csvnumber::ParsedNumber number = csvnumber::parse(m_pool + offset, m_pool + m_poolSize);
        if (number.kind == csvnumber::NumberKind::NotANumber && m_poolSize > offset) {
            addPoolText(offset);
            return;
        }
        m_poolSize = offset;
        if (number.kind == csvnumber::NumberKind::Integer)
            m_table.appendInteger(number.integer());
        else if (number.kind == csvnumber::NumberKind::Real)
            m_table.appendReal(number.real());
        else
            m_table.appendAbsent();
    }

    // Shows the field read into pool[offset..] to the filter; true when it was replaced.
    bool filteredInPool(qsizetype offset, const char16_t *sourceEnd) {
        if (!m_filter || m_poolSize == offset)
            return false;
        const qsizetype length = m_poolSize - offset;
        m_poolSize = offset;
        if (filtered(m_pool + offset, m_pool + offset + length, sourceEnd))
            return true;
        m_poolSize = offset + length;
        return false;
    }

    // Shows the field [begin, end) to the filter. When it is replaced, appends the replacement as a text
    // cell and returns true. [begin, end) may lie in the pool at m_poolSize (a quoted field): the
    // replacement, never longer, is copied over it only after the filter has looked.
    bool filtered(const char16_t *begin, const char16_t *end, const char16_t *sourceEnd) {
        const qsizetype row = m_table.rowCount() - 1;
        const CsvField field{row,
                             m_table.rowLength(row),
                             QStringView(begin, end),
                             m_fieldStart - m_begin,
                             sourceEnd - m_begin};
        m_replacement.clear();
        if (!m_filter->replace(field, m_replacement) || m_replacement.size() > end - begin)
            return false;
        const qsizetype offset = m_poolSize;
        const auto *text = reinterpret_cast<const char16_t *>(m_replacement.utf16());
        std::memmove(m_pool + m_poolSize, text, size_t(m_replacement.size()) * sizeof(char16_t));
        m_poolSize += m_replacement.size();
        m_table.pushCell({CsvCellKind::Text, CsvTable::textPayload(offset, m_replacement.size())});
        return true;
    }

    void appendToPool(const char16_t *begin, const char16_t *end) {
        std::memcpy(m_pool + m_poolSize, begin, size_t(end - begin) * sizeof(char16_t));
        m_poolSize += end - begin;
    }

    CsvTable &m_table;
    // The table's text buffer, sized to the whole text: every text cell is at most as long as the
    // characters it was read from, so writing into it never overruns. Trimmed to m_poolSize by finish().
    char16_t *m_pool;
    qsizetype m_poolSize = 0;
    const char16_t *const m_begin;
    const char16_t *const m_end;
    const char16_t *m_p;
    // Where the field being read starts (its opening quote, if any).
    const char16_t *m_fieldStart = nullptr;
    const char16_t m_delimiter;
    // 0 while undecided.
    char16_t m_quote;
    // Shown every non-empty field before the number rule; none for a plain read.
    CsvFieldFilter *const m_filter;
    QString m_replacement;
};

namespace {

CsvTable readText(QStringView text, char16_t delimiter, char16_t quote, bool crlf,
                  CsvFieldFilter *filter = nullptr) {
    CsvTable table;
    if (text.isEmpty())
        return table;
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *end = begin + text.size();
    // Room for the most cells and rows the text can give (one more than its delimiters and line feeds), so
    // that reading never moves what it has built. Untouched room costs no memory and squeeze() returns it.
    const Counts counts = countLineFeedsAndDelimiters(begin, end, delimiter);
    table.reserve(0, counts.lineFeeds + counts.delimiters + 1, counts.lineFeeds + 1);
    CsvReader reader(table, begin, end, delimiter, quote, filter);
    if (crlf)
        reader.run<true>();
    else
        reader.run<false>();
    reader.finish();
    table.squeeze();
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

CsvTable CSVService::read(QStringView text, const CsvDialect &dialect, CsvFieldFilter &filter) {
    return readText(text, dialect.delimiter, dialect.quote, dialect.crlf, &filter);
}

CsvTable CSVService::convertToList(QStringView text) const {
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const CsvDialect dialect = detectDelimiterAndLineEnd(begin, begin + text.size());
    return readText(text, dialect.delimiter, 0, dialect.crlf);
}

CsvTable CSVService::convertToList(QStringView text, CsvFieldFilter &filter) const {
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const CsvDialect dialect = detectDelimiterAndLineEnd(begin, begin + text.size());
    return readText(text, dialect.delimiter, 0, dialect.crlf, &filter);
}

CsvTable CSVService::convertStoredToList(QStringView text) const {
    return read(text, storedDialect);
}

// Two passes: the first measures the exact output (formatting reals once, into a side buffer), the
// second writes it into a string allocated once at that size.
class CsvWriter {
public:
    static QString write(const CsvTable &table) {
        if (table.isEmpty())
            return {};
        CsvWriter writer(table);
        const qsizetype length = writer.measure();
        QString out(length, Qt::Uninitialized);
        char16_t *end = writer.write(reinterpret_cast<char16_t *>(out.data()));
        Q_ASSERT(end == reinterpret_cast<char16_t *>(out.data()) + length);
        Q_UNUSED(end);
        return out;
    }

private:
    explicit CsvWriter(const CsvTable &table)
        : m_table(table)
        , m_quoted(size_t(table.cellCount())) {}

    // Length of the output; remembers which texts need quotes and keeps the reals' text forms.
    qsizetype measure() {
        qsizetype length = m_table.rowCount() - 1; // line feeds
        char number[csvnumber::maximumTextLength];
        for (qsizetype r = 0; r < m_table.rowCount(); ++r)
            length += std::max<qsizetype>(m_table.rowLength(r) - 1, 0); // commas
        for (qsizetype i = 0; i < m_table.cellCount(); ++i) {
            const CsvTable::Cell cell = m_table.cellAt(i);
            switch (cell.kind) {
            case CsvCellKind::Text: {
                const QStringView text = m_table.cellText(cell);
                const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
                const bool quoted = needsQuotes(begin, begin + text.size());
                m_quoted[size_t(i)] = quoted;
                length += text.size() + (quoted ? 2 + text.count(QChar(doubleQuote)) : 0);
                break;
            }
            case CsvCellKind::Absent:
                length += 4;
                break;
            case CsvCellKind::Integer:
                length += csvnumber::formatInteger(std::bit_cast<qint64>(cell.payload), number);
                break;
            case CsvCellKind::Real: {
                const int size = csvnumber::formatReal(std::bit_cast<double>(cell.payload), number);
                m_reals.append(number, size);
                m_reals.push_back('\0');
                length += size;
                break;
            }
            }
        }
        return length;
    }

    char16_t *write(char16_t *w) {
        const char *real = m_reals.data();
        for (qsizetype r = 0; r < m_table.rowCount(); ++r) {
            if (r > 0)
                *w++ = lineFeed;
            const qsizetype first = m_table.rowBegin(r);
            const qsizetype last = m_table.rowEnd(r);
            for (qsizetype i = first; i < last; ++i) {
                if (i > first)
                    *w++ = u',';
                const CsvTable::Cell cell = m_table.cellAt(i);
                switch (cell.kind) {
                case CsvCellKind::Text:
                    w = writeText(m_table.cellText(cell), m_quoted[size_t(i)], w);
                    break;
                case CsvCellKind::Absent:
                    w = writeAscii("null", 4, w);
                    break;
                case CsvCellKind::Integer: {
                    char number[csvnumber::maximumTextLength];
                    w = writeAscii(number,
                                   csvnumber::formatInteger(std::bit_cast<qint64>(cell.payload), number), w);
                    break;
                }
                case CsvCellKind::Real: {
                    const auto size = std::strlen(real);
                    w = writeAscii(real, int(size), w);
                    real += size + 1;
                    break;
                }
                }
            }
        }
        return w;
    }

    static char16_t *writeAscii(const char *text, int length, char16_t *w) {
        for (int i = 0; i < length; ++i)
            *w++ = char16_t(text[i]);
        return w;
    }

public:
    static char16_t *writeText(QStringView text, bool quoted, char16_t *w) {
        const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
        if (!quoted) {
            std::memcpy(w, p, size_t(text.size()) * sizeof(char16_t));
            return w + text.size();
        }
        *w++ = doubleQuote;
        for (const char16_t *end = p + text.size(); p < end; ++p) {
            if (*p == doubleQuote)
                *w++ = doubleQuote;
            *w++ = *p;
        }
        *w++ = doubleQuote;
        return w;
    }

private:
    const CsvTable &m_table;
    // Per cell: whether a text cell is written between quotes.
    std::vector<bool> m_quoted;
    // The reals' text forms in cell order, each ended by a NUL.
    std::string m_reals;
};

QString CSVService::convertToCSV(const CsvTable &table) const {
    return CsvWriter::write(table);
}

QString CSVService::writtenText(QStringView text) {
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    if (!needsQuotes(begin, begin + text.size()))
        return text.toString();
    QString out(text.size() + 2 + text.count(QChar(doubleQuote)), Qt::Uninitialized);
    CsvWriter::writeText(text, true, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

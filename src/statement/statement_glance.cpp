/*
 * Finds which columns of a statement table hold dates, amounts and descriptions, then adds the
 * rows up by month and by description. detectColumns() judges a column by how many of its filled
 * cells parse, and summarize() reads the rows with the columns it is given. Both rest on the same
 * parsers: splitDate() with dateOf() for dates, and readAmount() with readMagnitude() for amounts
 * in whole cents. A date order or decimal mark is settled for the whole column before its cells
 * are interpreted, because a single 03/04/2024 or 1,234 can be read two ways. Row 0 holds the
 * headings, so scans of the data start at row 1.
 */
#include "statement/statement_glance.h"

#include "statement/csv_number.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

namespace glance {
namespace {

// The three numbers of a date and what stood between them.
// At most four digits a part, so the parts of a column's every date fit in little memory.
struct DateParts {
    std::array<quint16, 3> value{};
    // Kept beside the values because the length decides the meaning: four digits in the first part
    // mark an ISO date, and two digits in the last part a short year. The value alone cannot tell
    // 24 from 0024.
    std::array<quint8, 3> digits{};
    QChar separator;
};

bool isDateSeparator(QChar c) {
    return c == u'/' || c == u'-' || c == u'.';
}

// Only takes the text apart; whether the numbers form a real date is left to dateOf(), so
// 99/99/2024 passes here. Both separators must be the same mark, which refuses 14/03-2024.
std::optional<DateParts> splitDate(QStringView text) {
    text = text.trimmed();
    DateParts parts;
    qsizetype at = 0;
    for (int part = 0; part < 3; ++part) {
        int value = 0;
        int digits = 0;
        // The test against 128 keeps out the digits of other scripts, which isDigit() accepts but
        // which subtracting '0' would turn into a wrong value.
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) {
            // Stopping at a fifth digit keeps each value at 9999 or less, so the casts to quint16
            // and quint8 below lose nothing. A date without separators, such as 20240314, also
            // ends here.
            if (++digits > 4)
                return std::nullopt;
            value = value * 10 + (text[at].unicode() - u'0');
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        parts.value[size_t(part)] = quint16(value);
        parts.digits[size_t(part)] = quint8(digits);
        if (part == 2)
            break;
        if (at >= text.size() || !isDateSeparator(text[at]))
            return std::nullopt;
        if (part == 0)
            parts.separator = text[at];
        else if (text[at] != parts.separator)
            return std::nullopt;
        ++at;
    }
    // A time may follow the date ("2024-03-14 10:15", "2024-03-14T10:15:00Z"); a dotted date may
    // end in a dot ("14.03.2024.").
    if (at < text.size() && !(text[at] == u' ' || text[at] == u'T' ||
                              (text[at] == u'.' && at + 1 == text.size())))
        return std::nullopt;
    return parts;
}

std::optional<QDate> dateOf(const DateParts &p, DateOrder order) {
    int year = 0;
    int month = 0;
    int day = 0;
    // A four-digit first part fixes the order by itself, so `order` is not consulted in this
    // branch.
    if (p.digits[0] == 4) { // ISO: year, month, day
        year = p.value[0];
        month = p.value[1];
        day = p.value[2];
        if (p.digits[1] > 2 || p.digits[2] > 2)
            return std::nullopt;
    } else {
        if (p.digits[0] > 2 || p.digits[1] > 2 || (p.digits[2] != 2 && p.digits[2] != 4))
            return std::nullopt;
        // A dot overrides the requested order: 03.04.2024 is 3 April even under MonthFirst.
        // orderShownBy() counts dotted dates as day first for the same reason, and the two have to
        // agree.
        const bool dayFirst = order == DateOrder::DayFirst || p.separator == u'.';
        day = dayFirst ? p.value[0] : p.value[1];
        month = dayFirst ? p.value[1] : p.value[0];
        year = p.digits[2] == 2 ? 2000 + p.value[2] : p.value[2];
    }
    // QDate makes the calendar check, leap years included: 29 February is valid in 2024 and
    // invalid in 2023.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isMinus(QChar c) {
    // U+2212 is the typographic minus sign, accepted beside the plain hyphen.
    return c == u'-' || c == QChar(0x2212);
}

bool isGroupingSpace(QChar c) {
    // Besides the plain space, these are the no-break space and the narrow no-break space.
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A currency code at either end of an amount: three capital letters ("EUR", "USD").
bool isCurrencyCode(QStringView text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= u'A' && c <= u'Z';
           });
}

qint64 addSaturating(qint64 a, qint64 b) {
    qint64 sum = 0;
    // An overflow needs two operands of the same sign, so the sign of `b` alone tells which limit
    // was passed. Totals then stay at that limit instead of wrapping round to the other sign.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Reads the digits of an unsigned amount: groups of three after the first when separated, then
// the fractional part after `mark`. At most 13 whole digits, so sums of a large statement fit.
std::optional<qint64> readMagnitude(QStringView core, DecimalMark mark) {
    const QChar decimal = mark == DecimalMark::Comma ? u',' : u'.';
    const QChar grouping = mark == DecimalMark::Comma ? u'.' : u',';
    qint64 whole = 0;
    int wholeDigits = 0;
    int groupDigits = 0;
    bool grouped = false;
    qsizetype at = 0;
    for (; at < core.size(); ++at) {
        const QChar c = core[at];
        if (c.isDigit() && c.unicode() < 128) {
            // Thirteen digits times 100 is just under 10^15, far inside qint64, so neither the
            // multiplication below nor a later negation can overflow. Leading zeros count towards
            // the limit too.
            if (++wholeDigits > 13)
                return std::nullopt;
            whole = whole * 10 + (c.unicode() - u'0');
            ++groupDigits;
        } else if (c == grouping || c == u'\'' || isGroupingSpace(c)) {
            // A separator stands between digits and closes a group of three (the first may be shorter).
            if (groupDigits == 0 || (grouped && groupDigits != 3) || groupDigits > 3)
                return std::nullopt;
            // From here on each group must have exactly three digits: 1,234,567 passes, while
            // 12,34,567 stops at its second comma because the group before it has two.
            grouped = true;
            groupDigits = 0;
        } else if (c == decimal) {
            break;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no separator after it to trigger the check in the loop, so it is tested
    // here. With a point as the decimal mark, 1,23 is therefore no amount rather than 123.
    if (grouped && groupDigits != 3)
        return std::nullopt;
    qint64 cents = whole * 100;
    int fractionDigits = 0;
    if (at < core.size()) { // the fractional part
        int hundredths = 0;
        bool roundUp = false;
        for (++at; at < core.size(); ++at) {
            const QChar c = core[at];
            if (!c.isDigit() || c.unicode() >= 128)
                return std::nullopt;
            const int digit = c.unicode() - u'0';
            // The first two decimals are the cents and the third alone decides the rounding: 0.285
            // gives 28 and rounds up to 29, 0.2849 stays at 28. Further decimals must still be
            // digits but change nothing.
            if (fractionDigits < 2)
                hundredths = hundredths * 10 + digit;
            else if (fractionDigits == 2)
                roundUp = digit >= 5;
            ++fractionDigits;
        }
        // A single decimal stands for tenths: 12.5 has 5 here and needs 50 to become 1250 cents.
        if (fractionDigits == 1)
            hundredths *= 10;
        // Adding to the total lets the rounding carry into the whole part: 0.999 is 99 + 1 = 100
        // cents.
        cents += hundredths + (roundUp ? 1 : 0);
    }
    // Refuses an empty text or a lone decimal mark. One side may be missing, so both ".5" (50
    // cents) and "5." (500 cents) are amounts.
    if (wholeDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    return cents;
}

// How often the cells of `column` read as dates with the column's order, and out of how many
// non-empty cells.
struct Reading {
    qsizetype hits = 0;
    qsizetype filled = 0;
    bool fractions = false; // an amount with a fractional part or a negative one

    // At least four in five filled cells must read, in integers to avoid rounding: 4 of 5 gives 20
    // >= 20 and passes, 3 of 4 gives 15 >= 16 and fails. The test for hits keeps out a column with
    // no filled cells, where 0 >= 0 would hold.
    [[nodiscard]] bool mostly() const { return hits > 0 && hits * 5 >= filled * 4; }
};

// An empty cell; also "null", the text form an empty field is stored with.
bool isBlank(const CsvTable &table, qsizetype row, qsizetype column) {
    // Rows may be shorter than the heading row. This test comes before table.kind(), so a cell
    // past the end of its row is not asked for.
    if (column >= table.rowLength(row))
        return true;
    const CsvCellKind kind = table.kind(row, column);
    if (kind != CsvCellKind::Text)
        return kind == CsvCellKind::Absent;
    const QStringView text = table.text(row, column).trimmed();
    return text.isEmpty() || text == u"null";
}

// Whether a date with these parts reads day first: the order dateOrderOf counts it for, if any.
std::optional<DateOrder> orderShownBy(const DateParts &parts) {
    // An ISO date reads the same under either order, so it gives no vote. Neither does 03/04/2024,
    // where both numbers could be the month.
    if (parts.digits[0] == 4)
        return std::nullopt;
    if (parts.separator == u'.' || parts.value[0] > 12)
        return DateOrder::DayFirst;
    if (parts.value[1] > 12)
        return DateOrder::MonthFirst;
    return std::nullopt;
}

// How the filled cells of `column` read as dates in the column's order (as dateOrderOf finds it).
// Each cell is split once; its date is checked once the order is known. With `untilMiss` the count
// stops at the first filled cell that cannot be a date.
Reading datesIn(const CsvTable &table, qsizetype column, bool untilMiss = false) {
    // The parts are stored because the order depends on the whole column: a 14/03/2024 in the last
    // row can change how the first row is read. Dates are therefore validated in a second loop,
    // without splitting the texts again.
    std::vector<DateParts> dates;
    qsizetype dayFirst = 0;
    qsizetype monthFirst = 0;
    Reading reading;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        if (isBlank(table, row, column))
            continue;
        ++reading.filled;
        // A number cell counts as filled but cannot be a date, so it lowers the column's share of
        // hits.
        const std::optional<DateParts> parts = table.kind(row, column) == CsvCellKind::Text
                                                   ? splitDate(table.text(row, column))
                                                   : std::nullopt;
        if (!parts) {
            // `hits` is still 0 here while `filled` is at least 1, which is what makes
            // isDateColumn() answer false after an early stop.
            if (untilMiss)
                return reading;
            continue;
        }
        if (const std::optional<DateOrder> order = orderShownBy(*parts))
            ++(*order == DateOrder::DayFirst ? dayFirst : monthFirst);
        // Memory is reserved at the first date found, so a column without dates allocates nothing.
        if (dates.empty())
            dates.reserve(size_t(table.rowCount() - row));
        dates.push_back(*parts);
    }
    const DateOrder order = dayFirst > monthFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
    for (const DateParts &parts : dates)
        if (dateOf(parts, order))
            ++reading.hits;
    return reading;
}

Reading amountsIn(const CsvTable &table, qsizetype column) {
    const DecimalMark mark = decimalMarkOf(table, column);
    Reading reading;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        if (isBlank(table, row, column))
            continue;
        ++reading.filled;
        const std::optional<qint64> cents = cellAmount(table, row, column, mark);
        if (!cents)
            continue;
        ++reading.hits;
        // Detection uses this to prefer money over plain numbers: -500 cents or 1250 cents sets
        // it, while 1200 cents, a whole 12, does not.
        if (*cents < 0 || *cents % 100 != 0)
            reading.fractions = true;
    }
    return reading;
}

// Lower-case headings compared with words of a few languages.
bool headedAs(const QString &heading, std::initializer_list<const char16_t *> words) {
    // Matches anywhere inside the heading, so "value date" is found by both "date" and "value".
    // The words are lower case and the heading has to be lower-cased before the call, as
    // detectColumns() does.
    return std::any_of(words.begin(), words.end(), [&](const char16_t *word) {
        return heading.contains(QStringView(word));
    });
}

const std::initializer_list<const char16_t *> dateWords = {u"date", u"datum", u"fecha", u"data", u"buchungstag",
                                                           u"valuta"};
const std::initializer_list<const char16_t *> debitWords = {u"debit", u"débit", u"withdraw", u"money out",
                                                            u"paid out", u"outflow", u"soll", u"ausgang",
                                                            u"cargo", u"uscite"};
const std::initializer_list<const char16_t *> creditWords = {u"credit", u"crédit", u"deposit", u"money in",
                                                             u"paid in", u"inflow", u"haben", u"eingang",
                                                             u"abono", u"entrate"};
const std::initializer_list<const char16_t *> amountWords = {u"amount", u"betrag", u"montant", u"importe",
                                                             u"importo", u"bedrag", u"umsatz", u"value"};
const std::initializer_list<const char16_t *> balanceWords = {u"balance", u"saldo", u"solde", u"kontostand"};
// The order is a ranking: detectColumns() tries the first word on all free columns before the next
// word, so a "Description" column wins over a "Name" column standing to its left.
const std::initializer_list<const char16_t *> descriptionWords = {
    u"description", u"payee", u"merchant", u"beschreibung", u"verwendungszweck", u"empfänger",
    u"libellé", u"libelle", u"concepto", u"descripción", u"details", u"narrative", u"memo", u"name"};

} // namespace

std::optional<QDate> readDate(QStringView text, DateOrder order) {
    const std::optional<DateParts> parts = splitDate(text);
    return parts ? dateOf(*parts, order) : std::nullopt;
}

// Cells that show an order vote, and the larger count wins; a tie or no votes gives month first.
// datesIn() makes the same count, so a change to the voting must be made in both, or a column
// could be accepted under one order and summed under another.
DateOrder dateOrderOf(const CsvTable &table, qsizetype column) {
    qsizetype dayFirst = 0;
    qsizetype monthFirst = 0;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        if (column >= table.rowLength(row) || table.kind(row, column) != CsvCellKind::Text)
            continue;
        const std::optional<DateParts> parts = splitDate(table.text(row, column));
        if (const std::optional<DateOrder> order = parts ? orderShownBy(*parts) : std::nullopt)
            ++(*order == DateOrder::DayFirst ? dayFirst : monthFirst);
    }
    return dayFirst > monthFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
}

bool isDateColumn(const CsvTable &table, qsizetype column) {
    const Reading dates = datesIn(table, column, true);
    return dates.filled > 0 && dates.hits == dates.filled;
}

// Peels one mark off an end per pass until nothing more comes off, so signs, symbols and codes may
// come in varying order: "-$12.50", "$-12.50" and "12.50- USD" all give -1250. What remains must
// be a bare number, which readMagnitude() checks.
std::optional<qint64> readAmount(QStringView text, DecimalMark mark) {
    text = text.trimmed();
    bool negative = false;
    bool signSeen = false;
    int open = 0;
    int close = 0;
    // Signs, parentheses, currency symbols and codes around the number.
    for (bool changed = true; changed && !text.isEmpty();) {
        changed = false;
        const QChar first = text.front();
        const QChar last = text.back();
        if (isMinus(first) || first == u'+' || isMinus(last) || last == u'+') {
            // A second sign refuses the text, so "-5-" is no amount instead of having one sign win
            // over the other.
            if (signSeen)
                return std::nullopt;
            signSeen = true;
            const bool atFront = isMinus(first) || first == u'+';
            negative = isMinus(atFront ? first : last);
            text = atFront ? text.sliced(1) : text.chopped(1);
            changed = true;
        } else if (first == u'(' || last == u')') {
            if (first == u'(') {
                ++open;
                text = text.sliced(1);
            } else {
                ++close;
                text = text.chopped(1);
            }
            changed = true;
        } else if (first.category() == QChar::Symbol_Currency) {
            text = text.sliced(1);
            changed = true;
        } else if (last.category() == QChar::Symbol_Currency) {
            text = text.chopped(1);
            changed = true;
        } else if (text.size() > 3 && isCurrencyCode(text.first(3)) && !text[3].isLetter()) {
            // The character next to the code must not be a letter, so a longer word is not cut:
            // "EUR 5" loses its code, while "EURO 5" stays whole and then fails as a number.
            text = text.sliced(3);
            changed = true;
        } else if (text.size() > 3 && isCurrencyCode(text.last(3)) && !text[text.size() - 4].isLetter()) {
            text = text.chopped(3);
            changed = true;
        }
        text = text.trimmed();
    }
    // Parentheses must come as one matching pair and already mean negative, so a sign beside them
    // is refused: "(5)" is -500, while "(5", "((5))" and "(-5)" are no amounts.
    if (open != close || open > 1 || (open == 1 && signSeen))
        return std::nullopt;
    std::optional<qint64> cents = readMagnitude(text, mark);
    if (cents && (negative || open == 1))
        *cents = -*cents;
    return cents;
}

std::optional<qint64> cellAmount(const CsvTable &table, qsizetype row, qsizetype column, DecimalMark mark) {
    if (column < 0 || column >= table.rowLength(row))
        return std::nullopt;
    switch (table.kind(row, column)) {
    case CsvCellKind::Absent:
        return std::nullopt;
    case CsvCellKind::Text:
        return readAmount(table.text(row, column), mark);
    case CsvCellKind::Integer: {
        const qint64 value = table.integer(row, column);
        // The same limit of thirteen digits as in readMagnitude(), so number cells and text cells
        // have equal range and the multiplication cannot overflow.
        if (value > 9'999'999'999'999 || value < -9'999'999'999'999)
            return std::nullopt;
        return value * 100;
    }
    case CsvCellKind::Real: {
        // The shortest text that reads back as the real, so 0.285 counts as 29 cents as written;
        // formed on the stack, as this runs for every number cell of a statement.
        char digits[csvnumber::maximumTextLength];
        // Multiplying the real by 100 would bring in binary error, as 0.285 is stored only
        // approximately. The digits go through the text parser instead, with a point whatever
        // `mark` the column's texts use.
        const int length = csvnumber::formatReal(table.real(row, column), digits);
        char16_t text[csvnumber::maximumTextLength];
        std::copy(digits, digits + length, text);
        return readAmount(QStringView(text, length), DecimalMark::Point);
    }
    }
    return std::nullopt;
}

// Cells vote and the comma must win outright; a tie or no votes gives the point. The votes come
// from the last mark with one or two digits after it, so 1.234,56 votes comma, while 1,234 could
// be a thousands group and does not vote.
DecimalMark decimalMarkOf(const CsvTable &table, qsizetype column) {
    qsizetype comma = 0;
    qsizetype point = 0;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        if (column >= table.rowLength(row))
            continue;
        if (table.kind(row, column) == CsvCellKind::Real) {
            ++point;
            continue;
        }
        if (table.kind(row, column) != CsvCellKind::Text)
            continue;
        const QStringView text = table.text(row, column);
        // lastIndexOf() gives -1 for a mark that does not occur, so the maximum is the last mark
        // of either kind. The test below then drops texts without a mark and those with no digit
        // before it.
        const qsizetype mark = std::max(text.lastIndexOf(u','), text.lastIndexOf(u'.'));
        if (mark < 1 || !text[mark - 1].isDigit())
            continue;
        qsizetype digits = 0;
        while (mark + 1 + digits < text.size() && text[mark + 1 + digits].isDigit())
            ++digits;
        if (digits == 1 || digits == 2)
            ++(text[mark] == u',' ? comma : point);
    }
    return comma > point ? DecimalMark::Comma : DecimalMark::Point;
}

Columns detectColumns(const CsvTable &table) {
    Columns found;
    if (table.isEmpty())
        return found;
    // The heading row sets the width, so cells beyond it in longer data rows are not considered.
    const qsizetype width = table.rowLength(0);
    QStringList headings;
    for (qsizetype column = 0; column < width; ++column)
        headings << table.textForm(0, column).toLower();

    qsizetype bestDates = 0;
    for (qsizetype column = 0; column < width; ++column) {
        const Reading dates = datesIn(table, column);
        if (!dates.mostly())
            continue;
        // More hits win outright. On a tie a date heading replaces a column without one; otherwise
        // the leftmost column stays.
        const bool better = dates.hits > bestDates ||
                            (dates.hits == bestDates && found.date >= 0 &&
                             headedAs(headings[column], dateWords) && !headedAs(headings[found.date], dateWords));
        if (better) {
            bestDates = dates.hits;
            found.date = column;
        }
    }

    QList<qsizetype> amounts;
    QList<bool> signedOrFractional;
    for (qsizetype column = 0; column < width; ++column) {
        // The date column is settled first so that it cannot be picked again as an amount.
        if (column == found.date)
            continue;
        const Reading reading = amountsIn(table, column);
        if (reading.mostly()) {
            amounts << column;
            signedOrFractional << reading.fractions;
        }
    }
    const auto firstHeaded = [&](std::initializer_list<const char16_t *> words, qsizetype except) {
        for (qsizetype column : amounts)
            if (column != except && headedAs(headings[column], words))
                return column;
        return qsizetype(-1);
    };
    const qsizetype debit = firstHeaded(debitWords, -1);
    // Passing `debit` as the exception stops one column headed "Debit/Credit" from filling both
    // roles. Without a second column there is no pair, and the search for a single amount column
    // below applies.
    const qsizetype credit = firstHeaded(creditWords, debit);
    if (debit >= 0 && credit >= 0) {
        found.amount = credit;
        found.moneyOut = debit;
    } else {
        found.amount = firstHeaded(amountWords, -1);
        // Without an amount heading: a column of signed or fractional amounts before one of whole
        // numbers (a reference), never a balance.
        for (int pass = 0; pass < 2 && found.amount < 0; ++pass)
            for (qsizetype i = 0; i < amounts.size() && found.amount < 0; ++i)
                if ((pass == 1 || signedOrFractional[i]) && !headedAs(headings[amounts[i]], balanceWords))
                    found.amount = amounts[i];
    }

    const auto used = [&](qsizetype column) {
        return column == found.date || column == found.amount || column == found.moneyOut;
    };
    for (const char16_t *word : descriptionWords) {
        for (qsizetype column = 0; column < width && found.description < 0; ++column)
            if (!used(column) && headings[column].contains(QStringView(word)))
                found.description = column;
        if (found.description >= 0)
            break;
    }
    if (found.description < 0) { // the column of the longest texts
        qsizetype longest = 0;
        for (qsizetype column = 0; column < width; ++column) {
            if (used(column))
                continue;
            // Adds up the text of all data rows, so the column with the most characters in total
            // wins, not the one with the longest single cell. Number cells add nothing, and
            // without any text the description stays -1.
            qsizetype length = 0;
            for (qsizetype row = 1; row < table.rowCount(); ++row)
                if (column < table.rowLength(row) && table.kind(row, column) == CsvCellKind::Text)
                    length += table.text(row, column).size();
            if (length > longest) {
                longest = length;
                found.description = column;
            }
        }
    }
    return found;
}

Summary summarize(const CsvTable &table, const Columns &columns) {
    Summary summary;
    if (table.rowCount() < 2 || columns.date < 0 || columns.amount < 0)
        return summary;
    // The order and the marks are found once before the loop, since each call scans a whole
    // column. The two money columns get separate marks.
    const DateOrder order = dateOrderOf(table, columns.date);
    const DecimalMark amountMark = decimalMarkOf(table, columns.amount);
    const DecimalMark outMark = columns.moneyOut >= 0 ? decimalMarkOf(table, columns.moneyOut) : amountMark;
    std::map<int, Month> months;
    QHash<QString, qint64> spent;
    for (qsizetype row = 1; row < table.rowCount(); ++row) {
        std::optional<QDate> date;
        if (columns.date < table.rowLength(row) && table.kind(row, columns.date) == CsvCellKind::Text)
            date = readDate(table.text(row, columns.date), order);
        qint64 in = 0;
        qint64 out = 0;
        bool amounted = false;
        if (const std::optional<qint64> amount = cellAmount(table, row, columns.amount, amountMark)) {
            amounted = true;
            // With a separate money-out column the sign is dropped on both sides; otherwise the
            // sign decides the direction. A zero amount adds nothing but still marks the row as
            // having an amount.
            if (columns.moneyOut >= 0)
                in = *amount < 0 ? -*amount : *amount;
            else if (*amount > 0)
                in = *amount;
            else
                out = -*amount;
        }
        if (columns.moneyOut >= 0) {
            if (const std::optional<qint64> debit = cellAmount(table, row, columns.moneyOut, outMark)) {
                amounted = true;
                out = addSaturating(out, *debit < 0 ? -*debit : *debit);
            }
        }
        // A row needs a date and at least one readable amount; either money column will do, so a
        // row with only its debit cell filled is counted.
        if (!date || !amounted) {
            ++summary.skipped;
            continue;
        }
        ++summary.counted;
        // Numbers the months without gaps, so the map's key order is by date across years: March
        // 2024 is 2024 * 12 + 2 = 24290 and January 2025 is 24300.
        Month &month = months[date->year() * 12 + date->month() - 1];
        month.year = date->year();
        month.month = date->month();
        month.in = addSaturating(month.in, in);
        month.out = addSaturating(month.out, out);
        if (out > 0) {
            const bool described = columns.description >= 0 && columns.description < table.rowLength(row) &&
                                   table.kind(row, columns.description) != CsvCellKind::Absent;
            // simplified() trims the text and collapses runs of white space, so descriptions that
            // differ only in spacing share one total. Rows without a description are gathered
            // under the empty string.
            const QString description =
                described ? table.textForm(row, columns.description).simplified() : QString();
            qint64 &total = spent[description];
            total = addSaturating(total, out);
        }
    }
    for (const auto &[key, month] : months)
        summary.months << month;
    for (auto it = spent.cbegin(); it != spent.cend(); ++it)
        summary.largestOut << Spender{it.key(), it.value()};
    // QHash has no fixed iteration order. Descriptions are unique keys, so comparing them on equal
    // totals gives the same list on each run, including which entries survive the cut to five.
    std::sort(summary.largestOut.begin(), summary.largestOut.end(), [](const Spender &a, const Spender &b) {
        return a.out != b.out ? a.out > b.out : a.description < b.description;
    });
    if (summary.largestOut.size() > 5)
        summary.largestOut.resize(5);
    return summary;
}

} // namespace glance

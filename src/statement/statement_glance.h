#pragma once

#include "statement/csv_table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Reading dates and money amounts out of a statement table as exports write them, and summing a
// statement by month: what the month at a glance shows. Pure functions of the table; nothing here
// leaves the machine.
namespace glance {

// How a date of three numbers separated by "/", "-" or "." is read. ISO dates (a four-digit year
// first) read the same under every order.
enum class DateOrder : quint8 {
    MonthFirst, // 03/14/2024
    DayFirst,   // 14/03/2024, 14.03.2024
};

// The date in `text` (white space around it allowed): "2024-03-14" or "2024/03/14" (ISO), else
// day, month and year by `order` with "/", "-" or "." between them; a dotted date is always read
// day first. A two-digit year is taken as 20yy. An impossible date (02/30/2024) is no date.
[[nodiscard]] std::optional<QDate> readDate(QStringView text, DateOrder order);

// The order that reads the dates of `column` (data rows, after the header): day first when a
// slash or dash date has a first number above 12 or the column's dates are dotted, month first
// otherwise (also when every date reads either way).
[[nodiscard]] DateOrder dateOrderOf(const CsvTable &table, qsizetype column);

// Whether `column` has filled cells (data rows; an empty cell or "null" is not filled) and every
// one of them is a text that reads as a date in the column's order.
[[nodiscard]] bool isDateColumn(const CsvTable &table, qsizetype column);

// Which mark separates the fractional part of an amount written as text.
enum class DecimalMark : quint8 { Point, Comma };

// The amount in `text` in hundredths (cents), rounded half away from zero: digits with an optional
// fractional part after `mark` and thousands separators (the other mark, spaces, apostrophes); a
// leading or trailing minus, or parentheses around it, for a negative amount; a currency symbol or
// code around it is ignored. Anything else (no digit, two signs, letters in the number) is no amount.
[[nodiscard]] std::optional<qint64> readAmount(QStringView text, DecimalMark mark);

// A cell's amount in cents: a number cell as it is, a text cell read with `mark`; an absent or
// empty cell is no amount.
[[nodiscard]] std::optional<qint64> cellAmount(const CsvTable &table, qsizetype row, qsizetype column,
                                               DecimalMark mark);

// The mark `column`'s text amounts use: a comma when some text cell ends in a comma followed by one
// or two digits ("12,50", "1.234,5") and no text cell reads as a point decimal the same way.
[[nodiscard]] DecimalMark decimalMarkOf(const CsvTable &table, qsizetype column);

// The columns a glance reads. `moneyOut` is the debit column of a debit/credit pair, in which case
// `amount` is the credit column; -1 when the statement has one signed amount column.
struct Columns {
    qsizetype date = -1;
    qsizetype amount = -1;
    qsizetype moneyOut = -1;
    qsizetype description = -1;

    [[nodiscard]] bool operator==(const Columns &) const = default;
};

// The columns of `table` (its first row the headings) a glance reads by default: the date column
// is the one whose cells most often read as dates (a "date" heading wins ties); a debit/credit
// pair is taken by its headings ("Debit"/"Credit", "Soll"/"Haben", "Withdrawal"/"Deposit", ...);
// otherwise the amount is the column headed like an amount, else the first other column whose
// cells read as amounts, skipping balances. The description is headed like one, else the text
// column with the longest texts. Each is -1 when none fits.
[[nodiscard]] Columns detectColumns(const CsvTable &table);

// Money in and out of one month, in cents; `out` is positive.
struct Month {
    int year = 0;
    int month = 0;
    qint64 in = 0;
    qint64 out = 0;

    [[nodiscard]] bool operator==(const Month &) const = default;
};

// A description and the money out of the rows it names, in cents.
struct Spender {
    QString description;
    qint64 out = 0;

    [[nodiscard]] bool operator==(const Spender &) const = default;
};

struct Summary {
    // The months that have at least one counted row, oldest first.
    QList<Month> months;
    // The five descriptions with the most money out, largest first (ties by description), only
    // those with money out.
    QList<Spender> largestOut;
    // Data rows counted, and those left out (no date or no amount in the chosen columns).
    qsizetype counted = 0;
    qsizetype skipped = 0;
};

// Sums the data rows of `table` by month with the given columns. With one amount column a positive
// amount is money in and a negative one money out; with a debit/credit pair the credit cell is
// money in and the debit cell money out (its sign ignored: exports write debits either way).
[[nodiscard]] Summary summarize(const CsvTable &table, const Columns &columns);

} // namespace glance

#pragma once

#include "statement/csv_service.h"
#include "statement/csv_table.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <map>

// Card numbers and IBANs in statement cells, and column headers that name such numbers.
//
// A card number is 13 to 19 digits whose Luhn check holds, written together or in groups joined by
// single spaces or dashes; digits that touch it (a longer run) make it no card number, so a 20-digit
// reference is left alone. An IBAN is two letters, two check digits and up to 30 letters or digits,
// 15 to 34 characters in all, written together or in groups joined by single spaces, whose ISO 13616
// check (mod 97) holds. Each is masked to its last four characters: "•••• 4821".
namespace sensitivecells {

// The masked form of a number ending in `lastFour`.
[[nodiscard]] QString maskedForm(QStringView lastFour);

// Whether `digits` (ASCII digits only) pass the Luhn check.
[[nodiscard]] bool luhnValid(QStringView digits);
// Whether `compact` (letters and digits, no spaces) is an IBAN: two letters, two check digits other than
// 00, 01 and 99, 15 to 34 characters, and the mod-97 remainder 1.
[[nodiscard]] bool ibanValid(QStringView compact);

// Masks every card number and IBAN in `text`. Returns how many it masked; `masked` receives the text
// with them masked, and is left untouched when there are none.
qsizetype mask(QStringView text, QString &masked);

// Why a column's header makes it start unticked in the column editor.
enum class ColumnReason : quint8 { None, CardNumber, AccountNumber, Iban, Reference };

// What the header text names, in English, German, French, Spanish, Italian, Dutch or Portuguese:
// "Card number", "Kartennummer", "Numéro de carte", "Account #", "Kontonummer", "número de cuenta",
// "IBAN", "Referenz", "Mandatsreferenz"... Headers that name the account or card by something else
// than its number ("Account name", "Card member", "Kontostand") name none.
[[nodiscard]] ColumnReason headerReason(QStringView header);
// The sentence shown beside such a column; empty for None.
[[nodiscard]] QString reasonText(ColumnReason reason);

// How many cells were masked, per column (from 0, in file order).
struct MaskCounts {
    std::map<qsizetype, qsizetype> perColumn;

    [[nodiscard]] qsizetype total() const;
    [[nodiscard]] bool isEmpty() const { return perColumn.empty(); }
};

// A reader's filter that masks card numbers and IBANs in every field and counts the masked cells.
class CellMasker : public CsvFieldFilter {
public:
    bool replace(const CsvField &field, QString &replacement) override;
    [[nodiscard]] const MaskCounts &counts() const { return m_counts; }

private:
    MaskCounts m_counts;
};

// A chosen statement read as CSVService::convertToList() reads it, its card numbers and IBANs masked
// before any field is read as a number. `counts` receives what was masked.
[[nodiscard]] CsvTable readMasked(QStringView text, MaskCounts &counts);

// The stored statement `stored` with its card numbers and IBANs masked. Only the fields holding one are
// written anew (as the writer writes a text cell); every other character stays as it was. Returns
// `stored` itself when there is nothing to mask; `cells` receives how many cells were masked.
[[nodiscard]] QString maskStored(const QString &stored, qsizetype *cells = nullptr);

} // namespace sensitivecells

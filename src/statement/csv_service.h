#pragma once

#include "statement/csv_table.h"

#include <QString>
#include <QStringView>

// The conventions a text is read with.
struct CsvDialect {
    char16_t delimiter = u',';
    char16_t quote = u'"';
    // Line end: CR LF when true, LF alone otherwise.
    bool crlf = true;

    [[nodiscard]] bool operator==(const CsvDialect &) const = default;
};

// One field as the reader met it, before the number rule: what a CsvFieldFilter is shown.
struct CsvField {
    qsizetype row = 0;    // from 0
    qsizetype column = 0; // from 0, in the row
    // The field's characters: quotes removed and doubled quotes made single.
    QStringView text;
    // Where the field stands in the text read, its quotes included: [sourceBegin, sourceEnd).
    qsizetype sourceBegin = 0;
    qsizetype sourceEnd = 0;
};

// Looks at every non-empty field while a text is read, before any field is read as a number, and may
// have it read as another text instead (a field read as a number would already have lost digits).
class CsvFieldFilter {
public:
    virtual ~CsvFieldFilter() = default;
    // Returns true and sets `replacement` when the field is to be read as the text `replacement`.
    // Invariant: a replacement is never longer than field.text (the reader keeps every text cell in
    // a buffer the size of the text read); a longer one is ignored.
    virtual bool replace(const CsvField &field, QString &replacement) = 0;
};

// The one place where statement text becomes a table and a table becomes text again. Stateless: it holds
// a fixed reading and a fixed writing convention that callers cannot change, and every call depends only
// on its argument.
//
// Reading is lenient and guesses the conventions of the text (statements come from many banks); writing
// always uses comma, double quote and LF, so every stored statement has those conventions. The exact
// output of the writer is what gets stored and what the assistant is shown: it must not change.
class CSVService {
public:
    // The single shared instance, made on first use.
    [[nodiscard]] static const CSVService &instance();

    // Reads a statement chosen by the user. Detects, from the whole text, the delimiter (comma or
    // semicolon), the line end (CR LF or LF, from the first line feed) and the quote character (double
    // quote or apostrophe, from the first of them that opens a field), then splits it into rows of cells:
    // quoted fields are text, empty unquoted fields absent, and other unquoted fields numbers where the
    // number rule accepts them, text otherwise. Never fails; the empty text gives no rows.
    [[nodiscard]] CsvTable convertToList(QStringView text) const;
    // The same, with every non-empty field shown to `filter` first.
    [[nodiscard]] CsvTable convertToList(QStringView text, CsvFieldFilter &filter) const;

    // Reads a stored statement with the writer's conventions (comma, double quote, LF) and no detection,
    // so a stored text cell with an apostrophe or a semicolon cannot re-split the rows.
    [[nodiscard]] CsvTable convertStoredToList(QStringView text) const;

    // Writes rows joined by LF (none after the last), cells by commas, each as its text form; a text form
    // with a comma, a double quote or a line feed is put in double quotes with its double quotes doubled.
    // Never fails; no rows give the empty text.
    [[nodiscard]] QString convertToCSV(const CsvTable &table) const;

    // The conventions convertToList() reads `text` with. The quote character is the first double quote or
    // apostrophe that opens a field: at the start of the text, after a delimiter or after a line end.
    [[nodiscard]] static CsvDialect detect(QStringView text);

    // Reads `text` with the given conventions.
    [[nodiscard]] static CsvTable read(QStringView text, const CsvDialect &dialect);
    [[nodiscard]] static CsvTable read(QStringView text, const CsvDialect &dialect, CsvFieldFilter &filter);

    // A text cell as the writer writes it: verbatim, or between double quotes (each double quote
    // doubled) when it holds a comma, a double quote or a line feed.
    [[nodiscard]] static QString writtenText(QStringView text);

    // The stored statement's conventions.
    static constexpr CsvDialect storedDialect{u',', u'"', false};

private:
    CSVService() = default;
};

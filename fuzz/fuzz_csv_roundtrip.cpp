// Read, write, read again with the stored conventions. Checks what writing keeps:
// - whole numbers and reals come back identical; absent cells as the text "null"; empty texts as
//   absent cells; a text that had to be quoted comes back as the same text;
// - a last row holding only the empty text is left out; no other row is lost;
// - after two rounds the text no longer changes.
#include "fuzz_input.h"
#include "statement/csv_service.h"

namespace {

bool needsQuotes(const QString &text) {
    return text.contains(u',') || text.contains(u'"') || text.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = fuzzText(data, size);
    const CSVService &csv = CSVService::instance();

    const CsvTable first = csv.convertToList(text);
    const CsvTable second = csv.convertStoredToList(csv.convertToCSV(first));

    qsizetype rows = first.rowCount();
    if (rows > 0 && first.rowLength(rows - 1) == 1 && first.value(rows - 1, 0) == CsvValue::text({}))
        --rows;
    FUZZ_CHECK(second.rowCount() == rows);
    for (qsizetype r = 0; r < rows; ++r) {
        if (first.rowLength(r) == 1 && first.value(r, 0) == CsvValue::text({})) {
            FUZZ_CHECK(second.rowLength(r) == 1 && second.value(r, 0).isAbsent());
            continue;
        }
        FUZZ_CHECK(second.rowLength(r) == first.rowLength(r));
        for (qsizetype c = 0; c < first.rowLength(r); ++c) {
            const CsvValue before = first.value(r, c);
            const CsvValue after = second.value(r, c);
            switch (before.kind()) {
            case CsvCellKind::Absent:
                FUZZ_CHECK(after == CsvValue::text(QStringLiteral("null")));
                break;
            case CsvCellKind::Integer:
            case CsvCellKind::Real:
                FUZZ_CHECK(after == before);
                break;
            case CsvCellKind::Text:
                if (before.toText().isEmpty())
                    FUZZ_CHECK(after.isAbsent());
                else if (needsQuotes(before.toText()))
                    FUZZ_CHECK(after == before);
                else
                    FUZZ_CHECK(after == before || after.kind() == CsvCellKind::Integer ||
                               after.kind() == CsvCellKind::Real);
                break;
            }
        }
    }

    const CsvTable third = csv.convertStoredToList(csv.convertToCSV(second));
    const QString settled = csv.convertToCSV(third);
    const CsvTable fourth = csv.convertStoredToList(settled);
    FUZZ_CHECK(fourth == third);
    FUZZ_CHECK(csv.convertToCSV(fourth) == settled);
    return 0;
}

// Reading any text: no crash, no undefined behaviour, and these invariants:
// - choosing the quote character while reading gives the same table as detecting it first;
// - the empty text, and only it, gives no rows; every row has a cell; rows come from line feeds;
// - every number cell's text form reads back as the identical cell.
#include "fuzz_input.h"
#include "statement/csv_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = fuzzText(data, size);
    const CSVService &csv = CSVService::instance();

    const CsvTable table = csv.convertToList(text);
    FUZZ_CHECK(table == CSVService::read(text, CSVService::detect(text)));
    FUZZ_CHECK(table.isEmpty() == text.isEmpty());
    FUZZ_CHECK(table.rowCount() <= text.count(u'\n') + 1);
    FUZZ_CHECK(table.cellCount() <= text.size() + 1);

    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        FUZZ_CHECK(table.rowLength(r) >= 1);
        for (qsizetype c = 0; c < table.rowLength(r); ++c) {
            const CsvValue value = table.value(r, c);
            FUZZ_CHECK(value.textForm() == table.textForm(r, c));
            if (value.kind() == CsvCellKind::Text) {
                FUZZ_CHECK(value.toText().size() <= text.size());
            } else if (value.kind() != CsvCellKind::Absent) {
                const CsvTable back = csv.convertStoredToList(value.textForm());
                FUZZ_CHECK(back.rowCount() == 1 && back.rowLength(0) == 1 && back.value(0, 0) == value);
            }
        }
    }

    const CsvTable stored = csv.convertStoredToList(text);
    FUZZ_CHECK(stored.isEmpty() == text.isEmpty());
    return 0;
}

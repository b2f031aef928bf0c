// Masking card numbers and IBANs while a 1,000,000-byte statement is read, beside the codec's plain
// read of the same text, and the rewrite of a stored statement. Each input runs both ways:
//
//   typical           an export with a grouped card number in every row and an IBAN in some
//                     descriptions (every row has a number to mask)
//   no_numbers        the same shape without card numbers: only the quick test of each cell
//   worst_groups      every cell is seven 4-digit groups that never pass the Luhn check: every run
//                     of groups is tried
//   worst_ibans       every cell opens like an IBAN whose check fails
//
//   bench_masking [benchmark flags]
#include "statement/csv_service.h"
#include "statement/sensitive_cells.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr qsizetype statementBytes = 1'000'000;

// Rows from `row(i)` until the text reaches `bytes`.
template<class Row> QString build(Row row) {
    QString text = QStringLiteral("Date,Description,Amount,Card number,Memo\n");
    for (int i = 0; text.size() < statementBytes; ++i)
        text += row(i);
    text.truncate(text.lastIndexOf(u'\n', statementBytes - 1) + 1);
    return text;
}

const QString &typical() {
    static const QString text = build([](int i) {
        const QString memo = i % 4 == 0 ? QStringLiteral("Rent DE89 3704 0044 0532 0130 00") : QStringLiteral("Groceries");
        return QStringLiteral("%1/%2/2024,WHOLE FOODS MKT #%3 SEATTLE WA,-%4.%5,4111 1111 1111 1111,%6\n")
            .arg(i % 12 + 1).arg(i % 28 + 1).arg(10000 + i % 9000).arg(i % 500).arg(i % 90 + 10).arg(memo);
    });
    return text;
}

const QString &noNumbers() {
    static const QString text = build([](int i) {
        return QStringLiteral("%1/%2/2024,WHOLE FOODS MKT #%3 SEATTLE WA,-%4.%5,VISA ending 1111,Groceries\n")
            .arg(i % 12 + 1).arg(i % 28 + 1).arg(10000 + i % 9000).arg(i % 500).arg(i % 90 + 10);
    });
    return text;
}

const QString &worstGroups() {
    static const QString text = build([](int) {
        const QString cell = QStringLiteral("1234 5678 9012 3456 7890 1234 5670");
        return QStringList(5, cell).join(u',') + u'\n';
    });
    return text;
}

const QString &worstIbans() {
    static const QString text = build([](int) {
        const QString cell = QStringLiteral("DE88 3704 0044 0532 0130 00 AB12 CD34");
        return QStringList(5, cell).join(u',') + u'\n';
    });
    return text;
}

void BM_Read(benchmark::State &state, const QString &(*text)()) {
    const QString &input = text();
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVService::instance().convertToList(input));
    state.SetBytesProcessed(state.iterations() * input.size());
}

void BM_ReadMasked(benchmark::State &state, const QString &(*text)()) {
    const QString &input = text();
    sensitivecells::MaskCounts counts;
    for (auto _ : state)
        benchmark::DoNotOptimize(sensitivecells::readMasked(input, counts));
    state.counters["masked_cells"] = double(counts.total());
    state.SetBytesProcessed(state.iterations() * input.size());
}

// The stored form of `text` (what Settings checks and rewrites).
void BM_MaskStored(benchmark::State &state, const QString &(*text)()) {
    const QString stored = CSVService::instance().convertToCSV(CSVService::instance().convertToList(text()));
    qsizetype cells = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sensitivecells::maskStored(stored, &cells));
    state.counters["masked_cells"] = double(cells);
}

void BM_ReadStored(benchmark::State &state, const QString &(*text)()) {
    const QString stored = CSVService::instance().convertToCSV(CSVService::instance().convertToList(text()));
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVService::instance().convertStoredToList(stored));
}

} // namespace

#define MASKING_PAIR(name, input)                                                                      \
    BENCHMARK_CAPTURE(BM_Read, name, input)->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(BM_ReadMasked, name, input)->Unit(benchmark::kMillisecond)

MASKING_PAIR(typical, &typical);
MASKING_PAIR(no_numbers, &noNumbers);
MASKING_PAIR(worst_groups, &worstGroups);
MASKING_PAIR(worst_ibans, &worstIbans);
BENCHMARK_CAPTURE(BM_ReadStored, typical, &typical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskStored, typical, &typical)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Throughput of the statement CSV codec on a generated 1,000,000-byte statement (date, description,
// amount, balance, category), its scaling with twice the rows, and 1 MB worst cases.
//
//   bench_csv [benchmark flags]            runs the benchmarks; QUORVANE_BENCH_STATEMENT=FILE reads the
//                                          statement from FILE instead of generating it
//   bench_csv --write-statement=FILE       writes the generated statement (for bench/csv/run.sh)
//   bench_csv --memory                     prints the table's size and the peak heap of reading it
#include "heap_counter.h"
#include "statement/csv_service.h"
#include "statement/statement_file.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr qsizetype statementBytes = 1'000'000;

// A deterministic statement of exactly `bytes` bytes, about 100 bytes a row. Some descriptions are
// quoted (they hold commas) and some hold apostrophes, as real exports do.
QByteArray generateStatement(qsizetype bytes) {
    // Written as they appear in an export: those with a comma or a quote are quoted whole.
    static const char *const merchants[] = {
        "AMAZON MKTPLACE PMTS AMZN.COM/BILL WA",  "Baker's Dozen Bakery PORTLAND OR",
        "McDonald's F4412 SPRINGFIELD IL",        "\"Shop, Inc ONLINE ORDER 800-555-0199",
        "SHELL OIL 57444213001 HOUSTON TX",       "NETFLIX.COM 866-579-7172 LOS GATOS CA",
        "WHOLE FOODS MKT #10234 SEATTLE WA",      "Trader Joe's #552 CAMBRIDGE MA",
        "UBER *TRIP HELP.UBER.COM SAN FRANCISCO", "\"Payroll, ACME \"\"Corp\"\" DIRECT DEPOSIT PPD",
    };
    static const char *const categories[] = {"Shopping",  "Food & Dining", "Gas & Fuel", "Entertainment",
                                             "Groceries", "Travel",        "Income",     "Bills & Utilities"};
    QByteArray text("Date,Description,Amount,Balance,Category\n");
    quint32 state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    long long balanceCents = 1'234'567;
    char row[256];
    for (;;) {
        const quint32 n = next();
        const char *merchant = merchants[n / 7 % std::size(merchants)];
        const long long amountCents = (n % 2 == 0 ? -1 : 1) * static_cast<long long>(n % 250'000);
        balanceCents += amountCents;
        const int length = std::snprintf(
            row, sizeof row, "%02u/%02u/2024,%s REF#%06u CARD 4821%s,%s%lld.%02lld,%s%lld.%02lld,%s\n",
            n % 12 + 1, n / 12 % 28 + 1, merchant, next() % 1'000'000, merchant[0] == '"' ? "\"" : "",
            amountCents < 0 ? "-" : "", std::llabs(amountCents) / 100, std::llabs(amountCents) % 100,
            balanceCents < 0 ? "-" : "", std::llabs(balanceCents) / 100, std::llabs(balanceCents) % 100,
            categories[n / 5 % std::size(categories)]);
        if (text.size() + length + 128 > bytes)
            break;
        text.append(row, length);
    }
    // One last row padded to the exact size.
    const QByteArray start("12/31/2024,YEAR END ADJUSTMENT ");
    const QByteArray end(",0.0,0.0,Other\n");
    text += start + QByteArray(bytes - text.size() - start.size() - end.size(), 'X') + end;
    return text;
}

QString statementText() {
    const QByteArray path = qgetenv("QUORVANE_BENCH_STATEMENT");
    if (path.isEmpty())
        return QString::fromUtf8(generateStatement(statementBytes));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path.constData());
        std::exit(1);
    }
    return decodeStatement(file.readAll()).text;
}

const QString &statement() {
    static const QString text = statementText();
    return text;
}

// The statement with its data rows twice: twice the rows, the same header.
const QString &doubledStatement() {
    static const QString text = [] {
        const QString &once = statement();
        const qsizetype bodyStart = once.indexOf(u'\n') + 1;
        return once + once.mid(bodyStart);
    }();
    return text;
}

void reportSize(benchmark::State &state, const QString &text) {
    const qsizetype bytes = text.toUtf8().size();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["input_bytes"] = double(bytes);
}

// 1 MB inputs that stress one path each.
QString makeWorstCase(int which) {
    switch (which) {
    case 0: // one quoted field
        return u'"' + QString(statementBytes - 2, u'a') + u'"';
    case 1: // only commas: 1,000,001 empty fields
        return QString(statementBytes, u',');
    case 2: // only line feeds: 1,000,000 rows of one absent cell
        return QString(statementBytes, u'\n');
    case 3: { // only numbers
        QString text;
        text.reserve(statementBytes);
        const QString row = QStringLiteral("123456,-45.5,7.25e3,0x1F,-0.001,9007199254740993,1e-7,42\n");
        while (text.size() + row.size() <= statementBytes)
            text += row;
        return text + QString(statementBytes - text.size(), u'7');
    }
    default: // a quoted field of doubled quotes
        return u'"' + QString(statementBytes - 2, u'"') + u'"';
    }
}

template<int Which> const QString &worstCase() {
    static const QString text = makeWorstCase(Which);
    return text;
}

void BM_ConvertToList(benchmark::State &state, const QString &(*text)()) {
    const QString &input = text();
    qsizetype rows = 0;
    qsizetype cells = 0;
    for (auto _ : state) {
        CsvTable table = CSVService::instance().convertToList(input);
        rows = table.rowCount();
        cells = table.cellCount();
        benchmark::DoNotOptimize(table);
    }
    reportSize(state, input);
    state.counters["rows"] = double(rows);
    state.counters["cells"] = double(cells);
}
BENCHMARK_CAPTURE(BM_ConvertToList, statement, &statement)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToList, doubled_rows, &doubledStatement)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToList, worst_quoted_field, &worstCase<0>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertToList, worst_only_commas, &worstCase<1>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertToList, worst_only_line_feeds, &worstCase<2>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertToList, worst_only_numbers, &worstCase<3>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertToList, worst_doubled_quotes, &worstCase<4>)->Unit(benchmark::kMillisecond);

// What opening a chosen file costs after reading its bytes: strict decoding, then reading the table.
void BM_DecodeAndConvertToList(benchmark::State &state) {
    const QByteArray bytes = statement().toUtf8();
    for (auto _ : state) {
        CsvTable table = CSVService::instance().convertToList(decodeStatement(bytes).text);
        benchmark::DoNotOptimize(table);
    }
    reportSize(state, statement());
}
BENCHMARK(BM_DecodeAndConvertToList)->Unit(benchmark::kMicrosecond);

void BM_ConvertToCSV(benchmark::State &state, const QString &(*text)()) {
    const CsvTable table = CSVService::instance().convertToList(text());
    QString written;
    for (auto _ : state) {
        written = CSVService::instance().convertToCSV(table);
        benchmark::DoNotOptimize(written);
    }
    reportSize(state, written);
}
BENCHMARK_CAPTURE(BM_ConvertToCSV, statement, &statement)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToCSV, doubled_rows, &doubledStatement)->Unit(benchmark::kMicrosecond);

int writeStatement(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    const QByteArray content = generateStatement(statementBytes);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int printMemory() {
    const QString &input = statement();
    heapcounter::start();
    const CsvTable table = CSVService::instance().convertToList(input);
    heapcounter::stop();
    std::printf("{\"input_utf16_bytes\": %lld, \"rows\": %lld, \"cells\": %lld, \"table_bytes\": %lld, "
                "\"peak_heap_bytes_while_reading\": %zu}\n",
                static_cast<long long>(input.size() * 2), static_cast<long long>(table.rowCount()),
                static_cast<long long>(table.cellCount()), static_cast<long long>(table.memoryUsage()),
                heapcounter::peak());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    constexpr const char writeFlag[] = "--write-statement=";
    if (argc == 2 && std::strncmp(argv[1], writeFlag, std::strlen(writeFlag)) == 0)
        return writeStatement(argv[1] + std::strlen(writeFlag));
    if (argc == 2 && std::strcmp(argv[1], "--memory") == 0)
        return printMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

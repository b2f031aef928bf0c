// The column editor on a 1,000,000-byte statement: opening it, one toggle and "Import", each beside the
// codec's own read of the same bytes; and a toggle on a 10-row file for comparison.
#include "app/app_services.h"
#include "backend/key_value_storage.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"
#include "statement/csv_edit_model.h"
#include "statement/csv_service.h"
#include "statement/statement_draft.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A statement of `rows` rows after the header, cut or padded to exactly `size` bytes when size > 0.
QByteArray statement(int rows, qsizetype size = 0) {
    QByteArray content("Date,Description,Amount,Category,Balance\n");
    for (int row = 0; size > 0 ? content.size() < size : row < rows; ++row)
        content +=
            QByteArray("12/24/2024,\"Amazon, Inc\",-45.50,Shopping,") + QByteArray::number(1000 + row) + '\n';
    if (size > 0) {
        content.truncate(content.lastIndexOf('\n', size - 1) + 1);
        content += QByteArray(size - content.size(), 'x');
    }
    return content;
}

const QByteArray &megabyte() {
    static const QByteArray content = statement(0, 1'000'000);
    return content;
}

// Opens `content` in `editor` the way the screen does: as a draft the editor is handed the id of.
void openDraft(CsvEditModel &editor, StatementDraft &draft, const QByteArray &content) {
    editor.setDraft(&draft);
    editor.setDraftId(draft.open(StatementFile{QStringLiteral("statement.csv"), content.size(), content}));
}

void codecRead(benchmark::State &state) {
    for (auto _ : state) {
        const DecodedStatement decoded = decodeStatement(megabyte());
        benchmark::DoNotOptimize(CSVService::instance().convertToList(decoded.text));
    }
    state.SetBytesProcessed(state.iterations() * megabyte().size());
}

void openEditor(benchmark::State &state) {
    StatementDraft draft;
    for (auto _ : state) {
        CsvEditModel editor;
        openDraft(editor, draft, megabyte());
        benchmark::DoNotOptimize(editor.ready());
    }
    state.SetBytesProcessed(state.iterations() * megabyte().size());
}

// One toggle per iteration: the Description column off, then on again, alternately.
void toggle(benchmark::State &state, const QByteArray &content) {
    StatementDraft draft;
    CsvEditModel editor;
    openDraft(editor, draft, content);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.toggleColumn(1));
}

void toggleMegabyte(benchmark::State &state) {
    toggle(state, megabyte());
}

void toggleTenRows(benchmark::State &state) {
    static const QByteArray content = statement(9);
    toggle(state, content);
}

// "Import": the kept columns written and stored in the profile (one durable transaction).
void import(benchmark::State &state) {
    QTemporaryDir dir;
    AppServices services(AppServices::Config{dir.path(), std::make_unique<MemoryKeyValueStorage>()});
    services.store().initialize(dir.path());
    InfoNotifier profile(services.store(), services.errors());
    StatementDraft draft;
    CsvEditModel editor;
    openDraft(editor, draft, megabyte());
    editor.toggleColumn(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.importInto(&profile));
    state.SetBytesProcessed(state.iterations() * megabyte().size());
}

} // namespace

BENCHMARK(codecRead)->Unit(benchmark::kMillisecond);
BENCHMARK(openEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(toggleMegabyte)->Unit(benchmark::kMicrosecond);
BENCHMARK(toggleTenRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(import)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

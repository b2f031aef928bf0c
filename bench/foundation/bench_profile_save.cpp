// Time of one profile save (publish + durable write) holding a 1,000,000-byte statement.
#include "app/app_container.h"
#include "app/app_services.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Builds the services and container over a temporary store, then times only the repeated profile
// updates; setup and teardown fall outside the measured loop.
static void BM_ProfileSave1MBStatement(benchmark::State &state) {
    // Declared first and so destroyed last: the directory outlives the services and container
    // built on it.
    QTemporaryDir dir;
    AppServices services({dir.path(), std::make_unique<MemoryKeyValueStorage>()});
    services.store().initialize(dir.path());
    AppContainer container(services);
    InfoNotifier *info = container.infoProvider();
    // Two different statements so every save changes the record.
    const QString a = QString(1000000, u'a');
    const QString b = QString(1000000, u'b');
    bool flip = false;
    for (auto _ : state) {
        // Toggled before the update, so the first iteration sets a, the second b, the third a
        // again.
        flip = !flip;
        info->setState([&](InfoState s) {
            s.name = QStringLiteral("Ada");
            // QString shares its data implicitly, so this assignment itself copies none of the
            // million characters.
            s.statementCsv = flip ? a : b;
            return s;
        });
    }
}
BENCHMARK(BM_ProfileSave1MBStatement)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

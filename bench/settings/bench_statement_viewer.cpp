// Opening the statement viewer on a stored 1,000,000-byte statement, beside the codec's own read
// of the same text in the same run, and the number of cells a screen reader meets in view; sorting
// the viewer's rows by each kind of column; the month at a glance of the same statement.
//
//   bench_statement_viewer [benchmark flags]
//
// The column editor's case: a column unticked (and ticked again) in the editor of the same text
// chosen as a file, until the next frame, beside the same on a file of ten rows.
//
// "open" runs from pressing "View" on the settings screen (the real MainApp, offscreen) until the
// viewer's table holds its cells; "open to frame" until the first frame showing them. Each open
// follows a read of the same statement by the codec, the anchor. After the benchmarks it prints
// the medians and their ratio to that read, and the cells in view for statements of 1x and 2x the
// rows. Run with --benchmark_repetitions=5 for medians over five runs.
#include "app/app_container.h"
#include "app/app_services.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "core/offline_network.h"
#include "core/store_service.h"
#include "navigation/router.h"
#include "profile/info_notifier.h"
#include "statement/csv_service.h"
#include "statement/csv_edit_model.h"
#include "statement/csv_table_model.h"
#include "statement/statement_draft.h"
#include "statement/statement_glance.h"
#include "statement/statement_view_model.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

// A stored statement (the writer's form) of exactly `bytes` bytes when `bytes` allows it: rows of
// date, description (some quoted: they hold a comma), amount, balance and category, the last row
// padded to the size.
QString generateStatement(qsizetype bytes) {
    static const char *const merchants[] = {"AMAZON MKTPLACE PMTS", "Baker's Dozen Bakery",
                                            "Shop, Inc ONLINE", "SHELL OIL 57444213001",
                                            "WHOLE FOODS MKT #10234"};
    QString text = QStringLiteral("Date,Description,Amount,Balance,Category");
    quint32 state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    double balance = 12345.67;
    for (;;) {
        const quint32 n = next();
        const double amount = (n % 2 ? -1.0 : 1.0) * double(n % 250'000) / 100.0;
        balance += amount;
        CsvTable row;
        row.appendRow();
        row.appendText(QStringLiteral("%1/%2/2024")
                           .arg(n % 12 + 1, 2, 10, QChar(u'0'))
                           .arg(n / 12 % 28 + 1, 2, 10, QChar(u'0')));
        row.appendText(
            QStringLiteral("%1 REF#%2").arg(QLatin1String(merchants[n / 7 % 5])).arg(next() % 1'000'000));
        row.appendReal(amount);
        row.appendReal(balance);
        row.appendText(QStringLiteral("Shopping"));
        const QString line = u'\n' + CSVService::instance().convertToCSV(row);
        if (text.size() + line.size() + 64 > bytes) {
            // The last row's category takes up the remaining bytes.
            row = CsvTable();
            row.appendRow();
            row.appendText(QStringLiteral("12/31/2024"));
            row.appendText(QStringLiteral("PADDING"));
            row.appendReal(0.5);
            row.appendReal(balance);
            const QString head = CSVService::instance().convertToCSV(row) + u',';
            text +=
                u'\n' + head + QString(std::max<qsizetype>(1, bytes - text.size() - 1 - head.size()), u'x');
            return text;
        }
        text += line;
    }
}

QString accessibleName(QQuickItem *item) {
    const QQmlProperty property(item, QStringLiteral("Accessible.name"), qmlContext(item));
    return property.isValid() ? property.read().toString() : QString();
}

QQuickItem *findByName(QQuickItem *root, const QString &name) {
    if (!root || !root->isVisible())
        return nullptr;
    if (accessibleName(root) == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findByName(child, name))
            return found;
    return nullptr;
}

QQuickItem *itemNamed(QQuickItem *root, const QString &objectName) {
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, objectName))
            return found;
    return nullptr;
}

// The cells a screen reader meets in the viewer's table: those in view.
int cellsAlive(QQuickItem *cells) {
    if (!cells)
        return -1;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(cells);
    return table ? table->childCount() : -1;
}

template<class Pred> bool waitFor(Pred pred, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The real MainApp on a temporary store whose profile holds `statement`, on the settings screen.
struct App {
    QTemporaryDir dir;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    explicit App(const QString &statement) {
        services = std::make_unique<AppServices>(
            AppServices::Config{dir.path(), std::make_unique<MemoryKeyValueStorage>()});
        services->store().initialize(services->storeDirectory());
        container = std::make_unique<AppContainer>(*services);
        AppContainer::setInstance(container.get());
        container->infoProvider()->setState([&](InfoState s) {
            s.name = QStringLiteral("Ben");
            s.accountType = SupabaseCustomerType::personal;
            s.hasBankAccount = true;
            s.bankAccounts = BankAccounts::liability;
            s.bankAccountTypeLevel5 = BankAccountTypeLevel5::creditCard;
            s.accountName = QStringLiteral("Card");
            s.statementCsv = statement;
            return s;
        });
        engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        container->routerProvider()->go(QStringLiteral("SettingsPage"));
        waitFor([this] { return findByName(window->contentItem(), QStringLiteral("View")) != nullptr; });
    }
    ~App() {
        engine.reset();
        AppContainer::setInstance(nullptr);
        container.reset();
    }

    QQuickItem *table() const { return itemNamed(window->contentItem(), QStringLiteral("statementCells")); }

    // The settings screen's "View" button. A timed open finds it before the clock starts: finding
    // it is the bench's work, not the app's.
    QQuickItem *viewButton() const { return findByName(window->contentItem(), QStringLiteral("View")); }
    // Presses "View" (`view`, or the button found now) and waits until the viewer's table holds
    // cells (and, with `toFrame`, until a frame showing them was drawn). Returns the cells in view.
    int openViewer(bool toFrame, QQuickItem *view = nullptr) {
        bool framed = false;
        QMetaObject::Connection frames;
        if (!view)
            view = viewButton();
        QMetaObject::invokeMethod(view, "clicked");
        waitFor([this] {
            QQuickItem *t = table();
            return t && t->isVisible() && cellsAlive(t) > 0;
        });
        if (toFrame) {
            frames = QObject::connect(window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
            window->update();
            waitFor([&framed] { return framed; });
            QObject::disconnect(frames);
        }
        return cellsAlive(table());
    }
    // Presses the heading of that name in the open viewer and waits for the first frame after it.
    void pressHeading(const QString &name) {
        bool framed = false;
        QQuickItem *heading = findByName(window->contentItem(), name);
        QMetaObject::Connection frames =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
        QMetaObject::invokeMethod(heading, "clicked");
        window->update();
        waitFor([&framed] { return framed; });
        QObject::disconnect(frames);
    }
    void closeViewer() {
        container->routerProvider()->pop();
        waitFor([this] { return table() == nullptr; });
        // The closed page is deleted later, when the app's event loop next runs; the loop here
        // runs nested and would keep every closed page (and its table) alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QString &statement() {
    static QString text = generateStatement(1'000'000);
    return text;
}

std::unique_ptr<App> g_app;

App &app() {
    if (!g_app)
        g_app = std::make_unique<App>(statement());
    return *g_app;
}

std::vector<double> readTimes;

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The codec's read of the statement, timed.
double codecRead() {
    QElapsedTimer t;
    t.start();
    CsvTable table = CSVService::instance().convertStoredToList(statement());
    benchmark::DoNotOptimize(table);
    return double(t.nsecsElapsed()) / 1e9;
}

// The codec's read repeated back to back.
void BM_CodecRead(benchmark::State &state) {
    for (auto _ : state) {
        const double s = codecRead();
        readTimes.push_back(s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(state.iterations() * statement().toUtf8().size());
}
BENCHMARK(BM_CodecRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Opens, each alternating with the anchor: the codec reads the same statement right before.
// Cold: both start with the allocator's free memory handed back to the system, as a first open
// finds it. Warm: each runs on the memory the other has just freed. (A read repeated back to back
// finds its memory mapped and cached, which no open does.)
struct OpenSeries {
    std::vector<double> reads, opens;
};
OpenSeries coldOpens, warmOpens, coldFrames;

void openBenchmark(benchmark::State &state, bool toFrame, bool cold, OpenSeries &series) {
    App &a = app();
    a.openViewer(toFrame); // the viewer's component is compiled once per run
    a.closeViewer();
    int cells = 0;
    for (auto _ : state) {
        if (cold)
            malloc_trim(0);
        series.reads.push_back(codecRead());
        QQuickItem *button = a.viewButton();
        if (cold)
            malloc_trim(0);
        QElapsedTimer t;
        t.start();
        cells = a.openViewer(toFrame, button);
        const double s = double(t.nsecsElapsed()) / 1e9;
        series.opens.push_back(s);
        state.SetIterationTime(s);
        a.closeViewer();
    }
    state.counters["cells_in_view"] = cells;
}
void BM_OpenViewer(benchmark::State &state) {
    openBenchmark(state, false, true, coldOpens);
}
BENCHMARK(BM_OpenViewer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_OpenViewerWarm(benchmark::State &state) {
    openBenchmark(state, false, false, warmOpens);
}
BENCHMARK(BM_OpenViewerWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The same screen on a statement of 20 rows: what opening costs whatever the statement's size.
void BM_OpenViewerSmall(benchmark::State &state) {
    App small(statement().first(statement().indexOf(u'\n', 2000)));
    small.openViewer(false);
    small.closeViewer();
    for (auto _ : state) {
        QQuickItem *button = small.viewButton();
        QElapsedTimer t;
        t.start();
        small.openViewer(false, button);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        small.closeViewer();
    }
    AppContainer::setInstance(g_app.get() ? g_app->container.get() : nullptr);
}
BENCHMARK(BM_OpenViewerSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenViewerToFrame(benchmark::State &state) {
    openBenchmark(state, true, true, coldFrames);
}
BENCHMARK(BM_OpenViewerToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Sorting the rows of the 1 MB statement by one column, without a view: the model's own work.
// Columns: 0 dates, 1 text (descriptions, nearly all different: the worst), 2 numbers.
void BM_SortRows(benchmark::State &state) {
    CsvTableModel table;
    table.setTable(CSVService::instance().convertStoredToList(statement()));
    StatementViewModel rows;
    rows.setSource(&table);
    const int column = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows.sortBy(column); // ascending
        rows.sortBy(column); // descending
        state.SetIterationTime(double(t.nsecsElapsed()) / 2e9);
        rows.clearSort();
    }
}
BENCHMARK(BM_SortRows)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A heading pressed in the open viewer until the first frame showing the sorted rows, on the
// description column (the slowest to sort).
void BM_SortViewerToFrame(benchmark::State &state) {
    App &a = app();
    a.openViewer(true);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        a.pressHeading(QStringLiteral("Description")); // ascending
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        a.pressHeading(QStringLiteral("Description, sorted ascending"));
        a.pressHeading(QStringLiteral("Description, sorted descending")); // back to the file's order
    }
    a.closeViewer();
}
BENCHMARK(BM_SortViewerToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

std::vector<double> toggleTimes, smallToggleTimes;

// The column editor on `text` chosen as a file; each iteration unticks the description column
// and ticks it again, timing each until the next frame.
void toggleBenchmark(benchmark::State &state, const QString &text, std::vector<double> &times) {
    App &a = app();
    const QByteArray bytes = text.toUtf8();
    const int draft = a.container->statementDraft()->open({QStringLiteral("statement.csv"), bytes.size(), bytes});
    a.container->routerProvider()->push(QStringLiteral("CSVEditPage"), draft);
    QQuickItem *page = nullptr;
    waitFor([&] { return (page = itemNamed(a.window->contentItem(), QStringLiteral("CSVEditPage"))) != nullptr; });
    auto *editor = page ? page->findChild<CsvEditModel *>() : nullptr;
    waitFor([&] { return editor && editor->property("ready").toBool(); });
    const auto toggle = [&] {
        bool framed = false;
        const QMetaObject::Connection frames =
            QObject::connect(a.window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
        QElapsedTimer t;
        t.start();
        editor->toggleColumn(1);
        a.window->update();
        waitFor([&framed] { return framed; });
        QObject::disconnect(frames);
        return double(t.nsecsElapsed()) / 1e9;
    };
    toggle(); // the first change of the page builds what a change needs
    toggle();
    for (auto _ : state) {
        const double untick = toggle();
        const double tick = toggle();
        times.push_back(untick);
        times.push_back(tick);
        state.SetIterationTime((untick + tick) / 2);
    }
    a.container->routerProvider()->pop();
    waitFor([&] { return itemNamed(a.window->contentItem(), QStringLiteral("CSVEditPage")) == nullptr; });
}
void BM_ToggleColumn(benchmark::State &state) {
    toggleBenchmark(state, statement(), toggleTimes);
}
BENCHMARK(BM_ToggleColumn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// The same on the first ten rows: what a toggle costs whatever the file's size.
void BM_ToggleColumnSmall(benchmark::State &state) {
    qsizetype end = 0;
    for (int line = 0; line <= 10; ++line)
        end = statement().indexOf(u'\n', end + 1);
    toggleBenchmark(state, statement().first(end), smallToggleTimes);
}
BENCHMARK(BM_ToggleColumnSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A statement of `bytes` bytes that makes the month at a glance work hardest: every column is read
// as dates and as amounts (twelve columns of written amounts with signs, parentheses and thousands
// separators), and every description differs.
QString glanceWorstStatement(qsizetype bytes) {
    QString text = QStringLiteral("Date,A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12,Description");
    for (int n = 0; text.size() < bytes; ++n) {
        text += QStringLiteral("\n%1/%2/2024").arg(n % 12 + 1).arg(n % 28 + 1);
        for (int column = 0; column < 12; ++column)
            text += n % 2 ? QStringLiteral(",\"(1,%1.%2)\"").arg(n % 1000, 3, 10, QChar(u'0')).arg(column + 10)
                          : QStringLiteral(",\"-%1,%2.5\"").arg(n % 90 + 1).arg(n % 1000, 3, 10, QChar(u'0'));
        text += QStringLiteral(",Payee %1").arg(n);
    }
    return text.first(text.lastIndexOf(u'\n'));
}

// The month at a glance as its page computes it: read the stored text, find the columns, sum by
// month. Arg 0: the generated 1 MB statement; arg 1: the worst statement of the same size.
void BM_Glance(benchmark::State &state) {
    static const QString worst = glanceWorstStatement(1'000'000);
    const QString &text = state.range(0) == 0 ? statement() : worst;
    qsizetype months = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const CsvTable table = CSVService::instance().convertStoredToList(text);
        const glance::Summary summary = glance::summarize(table, glance::detectColumns(table));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        months = summary.months.size();
        benchmark::DoNotOptimize(summary);
    }
    state.counters["months"] = double(months);
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_Glance)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nstatement: %lld bytes, %lld rows; codec read back to back %.2f ms\n",
                qint64(statement().toUtf8().size()),
                qint64(CSVService::instance().convertStoredToList(statement()).rowCount()), median(readTimes) * 1e3);
    const auto report = [](const char *what, const OpenSeries &series) {
        if (series.opens.empty())
            return;
        const double read = median(series.reads) * 1e3;
        const double open = median(series.opens) * 1e3;
        std::printf("median %s %.2f ms, codec read alternated with it %.2f ms (%.2fx)\n", what, open, read,
                    open / read);
    };
    report("open viewer, cold", coldOpens);
    report("open viewer, warm", warmOpens);
    report("open to first frame, cold", coldFrames);
    const double toggle = median(toggleTimes) * 1e3;
    const double smallToggle = median(smallToggleTimes) * 1e3;
    std::printf("median column toggle to next frame: 1 MB %.2f ms, 10 rows %.2f ms (%.2fx)\n", toggle, smallToggle,
                smallToggle > 0 ? toggle / smallToggle : 0.0);
    std::printf("cells in view: 1x rows %d", app().openViewer(false));
    g_app.reset();
    {
        App twice(statement() + u'\n' + statement().sliced(statement().indexOf(u'\n') + 1));
        std::printf(", 2x rows %d\n", twice.openViewer(false));
    }
    benchmark::Shutdown();
    return 0;
}

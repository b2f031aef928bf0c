// The insights chat view under long streamed replies, measured in the real root view against the
// local backend's assistant. For each shape of reply:
//   - the reply streams in chunks (1 ms apart) into the chat: the CPU time of this process from
//     the question to the reply shown in full ("total"), and the longest stretch of main-thread
//     CPU time during which the window could not answer ("worst stall": a chunk's work, or a
//     frame's, whichever is longer; a frame is due every 16 ms);
//   - the same text fed to a MarkdownText in a list that follows its end, one chunk per frame:
//     the CPU time of each chunk up to its frame, reported for the chunk that reaches 2 KB, the
//     one that reaches 10 KB, the last one and the worst one, and the total up to the text shown
//     in full;
//   - the anchor, alternated with them: one render of the same final text in a fresh MarkdownText
//     of the same width in the same window, up to its first frame with the text in full;
//   - for the very large replies, the growth of the resident memory while the reply streams.
// CPU times leave out the raster pass of the offscreen software renderer (RasterClock), which a
// GPU runs on the render thread; the stalls include it.
// Each figure is the median of the runs. Targets: worst chunk and worst stall <= 16 ms and total
// <= 4x one render for the 20 KB shapes, one render <= 50 ms; no stall over 100 ms and memory
// growth <= 100 MB for the large ones. Then the bubble delegates alive in a 200-entry
// conversation.
// The 20 KB totals are judged on the chat line: the fed line waits for a frame after every chunk,
// and 500 frames of the window alone (the blank shape's fed total) already cost several times one
// render, whatever the view does. The blank shape streams in the same 500 chunks as the others,
// so its chat total is the chat's own cost of a reply (the transfer on the network thread, the
// stream's parsing, the conversation's and the list's updates, the bubble's bindings, the frames
// of the reply's progress), and "over blank" what the Markdown view adds to it.
//
// With QV_TRACE set, every main-thread event that takes over 40 ms of CPU (or QV_TRACE ms) is
// printed, and every stall over 40 ms, each with the time it ended (what a stall is made of).
// Run from the build tree: bench/bench_insights_chat [--runs N] [--render-only] [case...], with the
// cases blank, paragraph, list, table, code, blocks, nested, oneline, emoji, entries (default: all
// of them; "blank" streams blank lines, the chat's cost without Markdown, to set the others against);
// --render-only measures the one render alone, --chat-only the chat line alone (for profiling them).
#include "app/app_container.h"
#include "assistant/conversation_notifier.h"
#include "backend_sign_in.h"
#include "core/offline_network.h"
#include "local_backend.h"
#include "profile/info_notifier.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <typeinfo>

namespace {
constexpr int kEntries = 200;

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The resident memory, from /proc/self/statm (kept open).
double residentMb() {
    static const int fd = open("/proc/self/statm", O_RDONLY);
    char buffer[128] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    long pages = 0;
    long resident = 0;
    if (n <= 0 || std::sscanf(buffer, "%ld %ld", &pages, &resident) != 2)
        return 0;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Every 2 ms, from another thread: posts a ping to the main thread stamped with the main thread's
// CPU clock, and every 10 ms samples the resident memory. The main thread's CPU time between a
// ping's posting and its handling is time in which the window could not have answered anything.
// Its own CPU time is kept apart, to be left out of the totals.
class StallMonitor : public QThread {
public:
    explicit StallMonitor(QObject *mainObject)
        : m_main(mainObject) {
        pthread_getcpuclockid(pthread_self(), &m_mainClock);
    }
    ~StallMonitor() override {
        m_stop = true;
        wait();
    }
    void restart() {
        m_worst = 0;
        m_peakMb = residentMb();
        m_baseMb = m_peakMb.load();
    }
    [[nodiscard]] double worstMs() const { return m_worst; }
    [[nodiscard]] double growthMb() const { return m_peakMb - m_baseMb; }
    [[nodiscard]] double ownCpuMs() const { return m_ownCpuMs; }

protected:
    void run() override {
        for (int tick = 0; !m_stop; ++tick) {
            const double posted = clockMs(m_mainClock);
            QMetaObject::invokeMethod(
                m_main,
                [this, posted] {
                    const double stall = clockMs(m_mainClock) - posted;
                    if (m_trace && stall > 40)
                        std::fprintf(stderr, "%.0f stall %.1f ms\n", clockMs(CLOCK_MONOTONIC), stall);
                    m_worst = std::max(m_worst, stall);
                },
                Qt::QueuedConnection);
            if (tick % 5 == 0) {
                const double mb = residentMb();
                if (mb > m_peakMb)
                    m_peakMb = mb;
            }
            m_ownCpuMs = clockMs(CLOCK_THREAD_CPUTIME_ID);
            QThread::usleep(2000);
        }
    }

private:
    QObject *m_main;
    clockid_t m_mainClock{};
    double m_worst = 0; // touched on the main thread only
    const bool m_trace = qEnvironmentVariableIsSet("QV_TRACE");
    std::atomic<double> m_peakMb{0};
    std::atomic<double> m_baseMb{0};
    std::atomic<double> m_ownCpuMs{0};
    std::atomic<bool> m_stop{false};
};

// The CPU time the scene graph spends drawing frames, from beforeRendering to afterRendering on
// the thread that draws. Offscreen, the software renderer rasterizes every frame on the main
// thread; on a GPU that pass runs on the render thread, so the figures leave it out.
class RasterClock {
public:
    explicit RasterClock(QQuickWindow *window) {
        QObject::connect(
            window, &QQuickWindow::beforeRendering, window,
            [this] { m_start = clockMs(CLOCK_THREAD_CPUTIME_ID); }, Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [this] { m_total = m_total + (clockMs(CLOCK_THREAD_CPUTIME_ID) - m_start); },
            Qt::DirectConnection);
    }
    [[nodiscard]] double ms() const { return m_total; }

private:
    double m_start = 0;
    std::atomic<double> m_total{0};
};

// Text of `size` characters made of `unit(i)` for i = 0, 1, 2, ...
template<typename Unit> QString repeated(qsizetype size, Unit unit) {
    QString text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
        text += unit(i);
    return text;
}

// One paragraph of formatted sentences, no line break.
QString paragraph(qsizetype size) {
    QString text = repeated(size, [](int i) {
        return QStringLiteral("In month %1 your spending on **groceries** rose by *%2%*, while `rent` stayed "
                              "flat; see the [budget](https://example.com/budget/%1) :moneybag:. ")
            .arg(i)
            .arg(i % 17);
    });
    text.truncate(text.lastIndexOf(QStringLiteral(". "), size) + 1);
    return text;
}

// One bulleted list, a detail under every fifth item.
QString list(qsizetype size) {
    return repeated(size,
                    [](int i) {
                        QString item =
                            QStringLiteral("- Item %1: **Dining** at *Blue Bottle*, $%2.50 (`ref-%1`)\n")
                                .arg(i)
                                .arg(i % 90);
                        if (i % 5 == 4)
                            item += QStringLiteral("  - paid by card, refunded in part\n");
                        return item;
                    })
        .trimmed();
}

QString table(qsizetype size) {
    const QString head = QStringLiteral("| Date | Description | Category | Amount |\n|---|---|---|---:|\n");
    return (head + repeated(size - head.size(),
                            [](int i) {
                                return QStringLiteral(
                                           "| 2024-%1-%2 | Coffee at **Blue Bottle** | Dining | $%3.50 |\n")
                                    .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                    .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                    .arg(i % 90);
                            }))
        .trimmed();
}

QString code(qsizetype size) {
    return QStringLiteral("```python\n") +
           repeated(size - 14,
                    [](int i) {
                        return QStringLiteral(
                                   "total_%1 = sum(row.amount for row in rows if row.month == %2)\n")
                            .arg(i)
                            .arg(i % 12);
                    }) +
           QStringLiteral("```");
}

// Paragraphs, a bulleted and a numbered list, a table and a code block, repeated.
QString blocks(qsizetype size) {
    QString text;
    for (int section = 0; text.size() < size; ++section) {
        text += QStringLiteral("## Part %1 :moneybag:\n\n").arg(section);
        text += QStringLiteral("Your spending in this period was **steady**, with a few *larger* items and a "
                               "`recurring` subscription. Saving a little more each month adds up over "
                               "the years, so here is a summary of what I found.\n\n");
        text += QStringLiteral("- Groceries: $412\n- Transport: $96\n- Dining out: $188\n\n");
        text +=
            QStringLiteral("1. Move $200 to savings\n2. Cancel the unused plan\n3. Review in a month\n\n");
        text += QStringLiteral("| Category | Amount | Share |\n|---|---:|---:|\n| Rent | $1,450 | 48% |\n"
                               "| Food | $600 | 20% |\n| Other | $970 | 32% |\n\n");
        text += QStringLiteral("```python\ntotal = sum(row.amount for row in rows)\nprint(total)\n```\n\n");
    }
    text.truncate(size);
    const qsizetype cut = text.lastIndexOf(u' ');
    return text.first(cut) + QString(size - cut, u'.');
}

// Lists nested three deep, one after the other.
QString nested(qsizetype size) {
    return repeated(size,
                    [](int i) {
                        return QStringLiteral(
                                   "- Account %1\n  - Checking, opened 2019\n    - Balance $%2 on the 1st\n")
                            .arg(i)
                            .arg(i % 1000);
                    })
        .trimmed();
}

// One line of words.
QString oneLine(qsizetype size) {
    return repeated(size, [](int i) { return QStringLiteral("word%1 ").arg(i % 1000); }).trimmed();
}

// Lines holding a space: nothing to show, so streaming it costs what the chat costs without
// Markdown (the reply's transfer, the conversation's updates, the bubble's bindings). The
// backend cuts a reply at spaces, so this one streams in as many chunks as the others.
QString blank(qsizetype size) {
    return QStringLiteral(" \n").repeated(size / 2);
}

// Emoji short codes, 100 to a paragraph.
QString emoji(qsizetype count) {
    static const char *const names[] = {
        ":smile:", ":moneybag:", ":tada:", ":heart:", ":chart_with_upwards_trend:"};
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        text += QLatin1String(names[i % 5]);
        text += i % 100 == 99 ? QStringLiteral("\n\n") : QStringLiteral(" ");
    }
    return text.trimmed();
}

struct Shape {
    const char *name;
    QString text;
    int chunks;
    bool large;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until the window has drawn a frame.
void waitForFrame(QQuickWindow *window) {
    bool drawn = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    if (!QTest::qWaitFor([&] { return drawn; }, 30000))
        std::fprintf(stderr, "no frame drawn\n");
    QObject::disconnect(c);
}

// The Markdown views under `item`, in tree order.
void markdownViews(QQuickItem *item, QList<QQuickItem *> &out) {
    if (item->metaObject()->indexOfProperty("laidOut") >= 0 &&
        item->metaObject()->indexOfProperty("piece") >= 0)
        out << item;
    for (QQuickItem *child : item->childItems())
        markdownViews(child, out);
}

// Waits until `view` shows its text in full (views without that property: one frame).
void waitShown(QQuickWindow *window, QQuickItem *view) {
    if (view && view->metaObject()->indexOfProperty("laidOut") >= 0)
        if (!QTest::qWaitFor([view] { return view->property("laidOut").toBool(); }, 600000))
            std::fprintf(stderr, "the text was not laid out\n");
    waitForFrame(window);
}

// With QV_TRACE set: the longest single events handled on the main thread (CPU time), to find
// what a stall is made of.
class TracingApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        // Other threads (the QML loader's, the network's) hold no stall of the window.
        if (!m_trace || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        const bool top = m_depth++ == 0;
        const double start = top ? clockMs(CLOCK_THREAD_CPUTIME_ID) : 0;
        const bool result = QGuiApplication::notify(receiver, event);
        --m_depth;
        if (top) {
            const double ms = clockMs(CLOCK_THREAD_CPUTIME_ID) - start;
            if (ms > m_threshold)
                std::fprintf(stderr, "%.0f long event %.1f ms: %s type %d (%s)\n", clockMs(CLOCK_MONOTONIC),
                             ms, receiver->metaObject()->className(), int(event->type()),
                             typeid(*event).name());
        }
        return result;
    }

private:
    bool m_trace = qEnvironmentVariableIsSet("QV_TRACE");
    // QV_TRACE=<ms> sets the threshold; 40 ms otherwise.
    double m_threshold = qEnvironmentVariableIntValue("QV_TRACE") > 1
                             ? qEnvironmentVariableIntValue("QV_TRACE")
                             : 40;
    int m_depth = 0;
};

int bubblesAlive(QQuickItem *item) {
    int n = QString::fromLatin1(item->metaObject()->className()).startsWith(u"ChatBubble_QMLTYPE") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += bubblesAlive(child);
    return n;
}
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QUORVANE_LOCAL_BACKEND"))
        qputenv("QUORVANE_LOCAL_BACKEND", QUORVANE_LOCAL_BACKEND_PATH);
    TracingApplication application(argc, argv);

    int runs = 5;
    bool renderOnly = false;
    bool chatOnly = false;
    QStringList cases;
    const QStringList args = application.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--runs" && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == u"--render-only")
            renderOnly = true;
        else if (args[i] == u"--chat-only")
            chatOnly = true;
        else
            cases << args[i];
    }
    const auto wanted = [&](const char *name) {
        return cases.isEmpty() || cases.contains(QLatin1String(name));
    };

    LocalBackend backend;
    if (!backend.start())
        return 1;
    backend.exportEnvironment();
    TestApp app;
    if (!signInToLocalBackend(app.services(), backend))
        return 1;
    app.container().infoProvider()->setState([](InfoState s) {
        s.name = QStringLiteral("Ada");
        s.accountType = SupabaseCustomerType::personal;
        s.hasBankAccount = false;
        s.bankAccounts = BankAccounts::asset;
        s.bankAccountType = BankAccountType::checking;
        return s;
    });
    QQmlApplicationEngine engine;
    prepareQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
    QQuickWindow *window = ui::mainWindow(engine);
    if (!window || !ui::waitForName(window, QStringLiteral("Message to the assistant"))) {
        std::fprintf(stderr, "the chat view did not show\n");
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    ConversationNotifier *conversation = app.container().conversationProvider();
    StallMonitor monitor(window);
    monitor.start();
    const RasterClock raster(window);
    // The process's CPU time but the monitor's and the raster pass's.
    const auto workMs = [&] { return processCpuMs() - monitor.ownCpuMs() - raster.ms(); };

    // The shapes, made only when wanted.
    QList<Shape> shapes;
    const auto add = [&](const char *name, QString (*make)(qsizetype), qsizetype size, int chunks,
                         bool large) {
        if (wanted(name))
            shapes.append({name, make(size), chunks, large});
    };
    add("blank", blank, 20000, 500, false);
    add("paragraph", paragraph, 20000, 500, false);
    add("list", list, 20000, 500, false);
    add("table", table, 20000, 500, false);
    add("code", code, 20000, 500, false);
    add("blocks", blocks, 20000, 500, false);
    add("nested", nested, 6500000, 10, true);
    add("oneline", oneLine, 5000000, 10, true);
    add("emoji", emoji, 100000, 10, true);
    const qreal bubbleWidth = window->width() * 0.75 - 16;

    // Streams `shape` as the reply to a new question: its CPU time, worst stall and memory growth.
    struct Stream {
        double total = 0, stall = 0, growthMb = 0;
    };
    const auto stream = [&](const Shape &shape) -> std::optional<Stream> {
        // The model the engine starts with answers, so the figures are those of one streamed reply.
        backend.control({{"geminiReply", shape.text},
                         {"geminiChunks", shape.chunks},
                         {"geminiChunkDelayMs", 1},
                         {"geminiRetiredModels", QJsonArray()}});
        waitForFrame(window);
        monitor.restart();
        const double start = workMs();
        conversation->sendMessage(QStringLiteral("Question %1").arg(conversation->state().size()));
        if (!QTest::qWaitFor([conversation] { return !conversation->replying(); }, 600000))
            return std::nullopt;
        QList<QQuickItem *> views;
        markdownViews(window->contentItem(), views);
        QQuickItem *last = nullptr;
        for (QQuickItem *view : std::as_const(views))
            if (view->property("text").toString() == shape.text)
                last = view;
        waitShown(window, last);
        const Stream result{workMs() - start, monitor.worstMs(), monitor.growthMb()};
        if (conversation->state().last().text() != shape.text) {
            std::fprintf(stderr, "%s: the reply arrived as %lld characters\n", shape.name,
                         qint64(conversation->state().last().text().size()));
            return std::nullopt;
        }
        return result;
    };
    // Feeds `shape` to a MarkdownText in a list that keeps its end in view, as the chat does, one
    // chunk per frame: the CPU time from each chunk to its frame, and the total up to the text
    // shown in full.
    struct Feed {
        QList<double> chunks; // by chunk
        double total = 0;
        double rasterPerChunk = 0; // left out of the others
    };
    const auto feed = [&](const Shape &shape) -> std::optional<Feed> {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvane\n"
                          "Flickable {\n"
                          "    property alias maxWidth: view.maxWidth\n"
                          "    readonly property bool laidOut: view.laidOut\n"
                          "    clip: true\n"
                          "    contentWidth: width\n"
                          "    contentHeight: view.height\n"
                          "    contentY: Math.max(0, contentHeight - height)\n"
                          "    MarkdownText { id: view; text: \"\" }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> list(component.createWithInitialProperties(
            {{"maxWidth", bubbleWidth}, {"width", bubbleWidth}, {"height", window->height()}}));
        auto *item = qobject_cast<QQuickItem *>(list.get());
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return std::nullopt;
        }
        item->setParentItem(window->contentItem());
        // The text goes to the view's own property, as a C++ binding source would hand it over.
        QList<QQuickItem *> views;
        markdownViews(item, views);
        if (views.size() != 1)
            return std::nullopt;
        QQuickItem *view = views.first();
        waitForFrame(window);
        Feed result;
        const double rasterStart = raster.ms();
        for (int chunk = 1; chunk <= shape.chunks; ++chunk) {
            const qsizetype end = shape.text.size() * chunk / shape.chunks;
            const double start = workMs();
            view->setProperty("text", shape.text.first(end));
            waitForFrame(window);
            result.chunks << workMs() - start;
            result.total += result.chunks.last();
        }
        result.rasterPerChunk = (raster.ms() - rasterStart) / shape.chunks;
        const double start = workMs();
        if (!QTest::qWaitFor([item] { return item->property("laidOut").toBool(); }, 600000))
            std::fprintf(stderr, "the text was not laid out\n");
        waitForFrame(window);
        result.total += workMs() - start;
        list.reset();
        waitForFrame(window);
        return result;
    };
    // The cost of the chunk that brings the text to `size` characters.
    const auto chunkAt = [](const Shape &shape, const Feed &fed, qsizetype size) {
        const qsizetype index = (size * shape.chunks + shape.text.size() - 1) / shape.text.size() - 1;
        return fed.chunks.value(std::clamp<qsizetype>(index, 0, fed.chunks.size() - 1));
    };

    // The anchor: one render of the same text in a fresh view, up to its first full frame.
    const auto render = [&](const Shape &shape) -> std::optional<double> {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvane\nMarkdownText {}", QUrl());
        waitForFrame(window);
        const double start = workMs();
        std::unique_ptr<QObject> rendered(
            component.createWithInitialProperties({{"text", shape.text}, {"maxWidth", bubbleWidth}}));
        auto *item = qobject_cast<QQuickItem *>(rendered.get());
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return std::nullopt;
        }
        item->setParentItem(window->contentItem());
        (void)item->implicitHeight();
        waitShown(window, item);
        const double cpu = workMs() - start;
        rendered.reset();
        waitForFrame(window);
        return cpu;
    };

    double blankTotal = -1; // the chat's own cost, once the blank shape ran
    for (const Shape &shape : std::as_const(shapes)) {
        QList<double> totals, stalls, renders, growths;
        QList<double> at2k, at10k, lastChunks, worstChunks, worstAt, fedTotals, rasters;
        for (int run = 0; run < runs; ++run) {
            if (!renderOnly) {
                const std::optional<Stream> streamed = stream(shape);
                if (!streamed)
                    return 1;
                totals << streamed->total;
                stalls << streamed->stall;
                growths << streamed->growthMb;
                if (chatOnly)
                    continue;
                const std::optional<Feed> fed = feed(shape);
                if (!fed)
                    return 1;
                at2k << chunkAt(shape, *fed, 2000);
                at10k << chunkAt(shape, *fed, 10000);
                lastChunks << fed->chunks.last();
                const auto worst = std::max_element(fed->chunks.cbegin(), fed->chunks.cend());
                worstChunks << *worst;
                worstAt << (worst - fed->chunks.cbegin() + 1) * shape.text.size() / shape.chunks / 1000.0;
                fedTotals << fed->total;
                rasters << fed->rasterPerChunk;
            }
            const std::optional<double> rendered = render(shape);
            if (!rendered)
                return 1;
            renders << *rendered;
        }
        if (renderOnly) {
            std::printf("%-9s one render %7.1f ms\n", shape.name, median(renders));
            continue;
        }
        if (chatOnly) {
            std::printf("%-9s chat: worst stall %7.1f ms, total %8.1f ms, memory growth %.0f MB\n", shape.name,
                        median(stalls), median(totals), median(growths));
            continue;
        }
        const double total = median(totals);
        const double one = median(renders);
        std::printf(
            "%-9s %7.0f KB in %3d chunks, fed: chunk at 2 KB %6.1f ms, at 10 KB %6.1f ms, last %6.1f ms, "
            "worst %6.1f ms (at %.0f KB), total %8.1f ms (%5.2fx one render); raster pass left out: %5.1f ms a "
            "chunk\n",
            shape.name, shape.text.size() / 1000.0, shape.chunks, median(at2k), median(at10k),
            median(lastChunks), median(worstChunks), median(worstAt), median(fedTotals), median(fedTotals) / one,
            median(rasters));
        std::printf(
            "%-9s %7.0f KB in %3d chunks, chat: worst stall %7.1f ms, total %8.1f ms, one render %7.1f ms, "
            "total/render %5.2f",
            shape.name, shape.text.size() / 1000.0, shape.chunks, median(stalls), total, one, total / one);
        if (qstrcmp(shape.name, "blank") == 0)
            blankTotal = total;
        else if (blankTotal >= 0 && !shape.large)
            std::printf(", over blank %7.1f ms (%5.2fx one render)", total - blankTotal,
                        (total - blankTotal) / one);
        if (shape.large)
            std::printf(", memory growth %.0f MB", median(growths));
        std::printf("\n");
        std::fflush(stdout);
    }

    if (wanted("entries")) {
        backend.control({{"geminiReply", QStringLiteral("A short answer with **bold** text.")},
                         {"geminiChunks", 1},
                         {"geminiChunkDelayMs", 0}});
        while (conversation->state().size() < kEntries) {
            conversation->sendMessage(QStringLiteral("Question %1").arg(conversation->state().size()));
            if (!QTest::qWaitFor([conversation] { return !conversation->replying(); }, 60000))
                return 1;
        }
        waitForFrame(window);
        QTest::qWait(500);
        std::printf("entries %lld, bubble delegates alive: %d\n", qint64(conversation->state().size()),
                    bubblesAlive(window->contentItem()));
    }
    return 0;
}

// Rankings benchmark (run by hand, never by CTest):
//   1. scrolls every deposit category of the sample catalogue to its end in the expanded list
//      and compares the logo decodes with the distinct logo texts loaded;
//   2. resident memory of the app showing a category with 1,000 deposits, all loaded, beside the
//      same app showing an empty category, in one run;
//   3. "See all" on a category of 200 deposits, each with its own 4096 x 4096 PNG logo, scrolled
//      a screen at a time to its end: peak resident memory, the worst frame (longest gap between
//      two frames) and the longest time the window's thread did not answer;
//   4. "See all" on a category of 2,000 deposits, paged to its end one page at a time: at about
//      100, 250, 500, 1,000 and 2,000 offers loaded, the window thread's CPU time from asking for
//      a page to the next frame, and the wall time from the rows reaching the list to that frame
//      (list and chart included), each the median of the page reaching the mark and the four
//      before it; resident memory after the first page and with every offer loaded.
// Needs QUORVANE_LOCAL_BACKEND (the local-backend binary) and QUORVANE_SAMPLE_CATALOGUE.
// Arguments: "logos" runs only the third part, "pages" only the fourth.
#include "../../tests/catalogue/catalogue_harness.h"
#include "app/app_container.h"
#include "core/offline_network.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_categories.h"
#include "offers/offer_logo_cache.h"
#include "ui_helpers.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <functional>

namespace {
QTextStream out(stdout);

double residentMiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Peak resident memory since the last resetPeak(), in MiB.
double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeak() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A distinct 4096 x 4096 PNG logo as a data URL: a colour of its own with a band of another.
QString largeLogo(int i) {
    QImage image(4096, 4096, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 1024 + (i % 16) * 128, 4096, 512),
                     QColor::fromHsv((i * 37 + 180) % 360, 200, 120));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(90); // light compression: quick to write, still far below 1 MB
    writer.write(image);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The sample catalogue plus `count` personal deposits in "savings" (copies of the sample's rows
// with their own ids and names, sharing the sample's logos unless `logo` gives each its own).
bool writeLargeCatalogue(const QString &path, int count, const std::function<QString(int)> &logo = {}) {
    QFile in(QStringLiteral(QUORVANE_SAMPLE_CATALOGUE));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray tables = root.value(QStringLiteral("tables")).toArray();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        QJsonObject table = tables[t].toObject();
        if (table.value(QStringLiteral("name")).toString() != QLatin1String("Deposit"))
            continue;
        const QJsonArray sample = table.value(QStringLiteral("rows")).toArray();
        QJsonArray rows;
        for (const QJsonValue &row : sample)
            if (row.toObject().value(QStringLiteral("offerCategory")).toString() != QLatin1String("savings"))
                rows.append(row);
        for (int i = 0; i < count; ++i) {
            QJsonObject row = sample[i % sample.size()].toObject();
            row.insert(QStringLiteral("id"), QStringLiteral("bench-%1").arg(i));
            row.insert(QStringLiteral("offerCategory"), QStringLiteral("savings"));
            row.insert(QStringLiteral("targetCustomer"), QStringLiteral("personal"));
            row.insert(QStringLiteral("offerName"), QStringLiteral("Bench Savings %1 - online").arg(i));
            row.insert(QStringLiteral("offerAPY"), 5.0 * (count - i) / count); // best first, never below 0
            if (logo)
                row.insert(QStringLiteral("imageExternalUrl"), logo(i));
            rows.append(row);
        }
        table.insert(QStringLiteral("rows"), rows);
        tables[t] = table;
    }
    root.insert(QStringLiteral("tables"), tables);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) > 0;
}

struct Screen {
    std::unique_ptr<CatalogueHarness> harness;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    explicit Screen(const LocalBackend &backend) {
        harness = std::make_unique<CatalogueHarness>(backend, personalProfile());
        engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*engine);
        engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        window = ui::mainWindow(*engine);
        harness->container().routerProvider()->go(QStringLiteral("RankingsPage"));
    }
    [[nodiscard]] DepositNotifier *feed() const { return harness->container().depositProvider(); }

    bool settle() const {
        return QTest::qWaitFor([this] { return feed()->hasCurrentData() && !feed()->pageLoading(); }, 20000);
    }
    bool choose(const QString &category) const {
        feed()->setCategory(category);
        return QTest::qWaitFor([&] { return feed()->currentCategory() == category; }, 20000) && settle();
    }
    bool openList() const {
        harness->container().routerProvider()->push(QStringLiteral("DepositExpandedPage"));
        return ui::waitForName(window, QStringLiteral("Offers"), 10000) != nullptr;
    }
    // Scrolls the list a screen at a time, as a reader would, until its end shows.
    static void scrollThrough(QQuickItem *list) {
        list->setProperty("contentY", list->property("originY").toReal());
        while (!list->property("atYEnd").toBool()) {
            list->setProperty("contentY", list->property("contentY").toReal() + list->height() * 0.9);
            QTest::qWait(5);
        }
    }
    // Scrolls the list to its end until the category is exhausted; `step` scrolls a screen at a
    // time, otherwise it jumps to the end.
    bool scrollToTheEnd(bool step) const {
        QQuickItem *list = ui::findByName(window->contentItem(), QStringLiteral("Offers"));
        if (!list)
            return false;
        feed()->pagedOffers()->setFetchMoreDebounce(0);
        while (!feed()->exhausted()) {
            const int before = feed()->pagedOffers()->count();
            if (step)
                scrollThrough(list);
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            if (!QTest::qWaitFor(
                    [&] { return feed()->pagedOffers()->count() > before || feed()->exhausted(); }, 20000))
                return false;
            if (!settle())
                return false;
        }
        if (step)
            scrollThrough(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(20);
        return true;
    }
};

int decodesWhileScrolling() {
    LocalBackend backend;
    if (!backend.start())
        return 1;
    Screen screen(backend);
    if (!screen.window || !screen.settle() || !screen.openList())
        return 1;
    QElapsedTimer timer;
    timer.start();
    int offers = 0;
    for (const QVariant &info :
         screen.harness->container().depositCategoriesProvider()->distinctCategories()) {
        const QString category = info.value<OfferCategoryInfo>().name;
        if (!screen.choose(category) || !screen.scrollToTheEnd(true))
            return 1;
        offers += screen.feed()->pagedOffers()->count();
    }
    QSet<QString> texts;
    for (const auto &[category, rows] : screen.feed()->state().valueOrPrevious()->offersMap())
        for (const SupabaseDeposit &d : rows)
            texts.insert(d.imageExternalUrl);
    out << "scrolled " << offers << " deposit offers in every category in " << timer.elapsed() << " ms\n"
        << "logo decodes in this run: " << OfferLogoCache::instance().decodeCount()
        << ", distinct logo texts: " << texts.size() << Qt::endl;
    return 0;
}

int memoryWithManyOffers(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.json"));
    if (!writeLargeCatalogue(path, count))
        return 1;
    LocalBackend backend(LocalBackend::Credentials{}, {QStringLiteral("--data"), path});
    if (!backend.start())
        return 1;
    Screen screen(backend);
    if (!screen.window || !screen.settle() || !screen.openList() ||
        !screen.choose(QStringLiteral("businessSavings")))
        return 1;
    QTest::qWait(200);
    const double none = residentMiB();
    QElapsedTimer timer;
    timer.start();
    if (!screen.choose(QStringLiteral("savings")) || !screen.scrollToTheEnd(false))
        return 1;
    const qint64 ms = timer.elapsed();
    QTest::qWait(200);
    const double loaded = residentMiB();
    out << "offers loaded: " << screen.feed()->pagedOffers()->count() << " in " << ms << " ms\n"
        << "resident memory: " << none << " MiB with none, " << loaded << " MiB with them: +"
        << (loaded - none) << " MiB" << Qt::endl;
    return 0;
}
// Frames and the window thread's answers while something runs: the longest gap between two
// frames, and the longest a 4 ms timer on the window's thread waited past its time.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QQuickWindow *window) {
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastFrame >= 0)
                m_worstFrame = std::max(m_worstFrame, now - m_lastFrame);
            m_lastFrame = now;
            ++m_frames;
        });
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(4);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worstStall = std::max(m_worstStall, now - m_lastBeat - 4'000'000);
            m_lastBeat = now;
        });
        m_clock.start();
        m_lastBeat = m_clock.nsecsElapsed();
        m_beat.start();
    }
    [[nodiscard]] double worstFrameMs() const { return double(m_worstFrame) / 1e6; }
    [[nodiscard]] double worstStallMs() const { return double(m_worstStall) / 1e6; }
    [[nodiscard]] int frames() const { return m_frames; }

private:
    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_lastFrame = -1;
    qint64 m_lastBeat = 0;
    qint64 m_worstFrame = 0;
    qint64 m_worstStall = 0;
    int m_frames = 0;
};

int seeAllWithLargeLogos(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logos.json"));
    QElapsedTimer timer;
    timer.start();
    if (!writeLargeCatalogue(path, count, largeLogo))
        return 1;
    out << "catalogue with " << count << " distinct 4096 x 4096 logos written in " << timer.elapsed()
        << " ms (" << QFileInfo(path).size() / 1024 << " KiB)" << Qt::endl;
    LocalBackend backend(LocalBackend::Credentials{}, {QStringLiteral("--data"), path});
    if (!backend.start())
        return 1;
    Screen screen(backend);
    if (!screen.window || !screen.settle() || !screen.openList() ||
        !screen.choose(QStringLiteral("businessSavings")))
        return 1;
    QTest::qWait(200);
    const int decodesBefore = OfferLogoCache::instance().decodeCount();
    resetPeak();
    const double before = peakMiB();
    QQuickItem *list = ui::findByName(screen.window->contentItem(), QStringLiteral("Offers"));
    if (!list)
        return 1;
    FrameWatch watch(screen.window);
    timer.restart();
    if (!screen.choose(QStringLiteral("savings")))
        return 1;
    screen.feed()->pagedOffers()->setFetchMoreDebounce(0);
    // A reader scrolling a screen at a time, a little faster than the logos arrive.
    list->setProperty("contentY", list->property("originY").toReal());
    while ((!list->property("atYEnd").toBool() || !screen.feed()->exhausted()) && timer.elapsed() < 600'000) {
        list->setProperty("contentY", list->property("contentY").toReal() + list->height() * 0.9);
        QTest::qWait(100);
    }
    QTest::qWait(3000); // the last screen's logos
    const qint64 ms = timer.elapsed();
    out << "See all with " << screen.feed()->pagedOffers()->count() << " offers scrolled in " << ms << " ms; "
        << watch.frames() << " frames\n"
        << "peak resident memory: " << before << " MiB before, " << peakMiB() << " MiB while scrolling\n"
        << "worst frame: " << watch.worstFrameMs()
        << " ms; longest the window did not answer: " << watch.worstStallMs() << " ms\n"
        << "logo decodes: " << OfferLogoCache::instance().decodeCount() - decodesBefore << Qt::endl;
    return 0;
}
// CPU time the calling thread has used, in nanoseconds.
qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int pagesAsTheListGrows(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.json"));
    if (!writeLargeCatalogue(path, count))
        return 1;
    LocalBackend backend(LocalBackend::Credentials{}, {QStringLiteral("--data"), path});
    if (!backend.start())
        return 1;
    Screen screen(backend);
    if (!screen.window || !screen.settle() || !screen.openList() || !screen.choose(QStringLiteral("savings")))
        return 1;
    OfferListModel *list = screen.feed()->pagedOffers();
    list->setFetchMoreDebounce(0);
    QTest::qWait(200);
    const double firstPage = residentMiB();
    QElapsedTimer clock;
    clock.start();
    qint64 landed = -1;
    QObject::connect(list, &QAbstractItemModel::rowsInserted, list, [&] {
        if (landed < 0)
            landed = clock.nsecsElapsed();
    });
    // One page's figures are noisy on a busy machine: each mark reports the median of the five
    // pages that bring the list to it.
    struct Page {
        int loaded = 0;
        double cpuMs = 0;
        double wallMs = 0;
    };
    QList<Page> pages;
    while (!screen.feed()->exhausted()) {
        landed = -1;
        QSignalSpy frames(screen.window, &QQuickWindow::frameSwapped);
        const qint64 cpu = threadCpuNs();
        screen.feed()->fetchMore();
        if (!QTest::qWaitFor([&] { return landed >= 0 || screen.feed()->exhausted(); }, 20000))
            return 1;
        const qint64 framesBefore = frames.count();
        if (landed >= 0 && !QTest::qWaitFor([&] { return frames.count() > framesBefore; }, 5000))
            return 1;
        const qint64 frameAt = clock.nsecsElapsed();
        const qint64 used = threadCpuNs() - cpu;
        if (!screen.settle())
            return 1;
        if (landed >= 0)
            pages.append({list->count(), double(used) / 1e6, double(frameAt - landed) / 1e6});
    }
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
    };
    out << "offers loaded | window thread CPU, ask to frame | rows to frame (medians of 5 pages)\n";
    for (const int mark : {100, 250, 500, 1000, 2000}) {
        const auto reached = std::find_if(pages.begin(), pages.end(), [&](const Page &p) { return p.loaded >= mark; });
        if (reached == pages.end())
            break;
        QList<double> cpu, wall; // the page reaching the mark and the four before it
        for (auto p = std::max(pages.begin(), reached - 4); p <= reached; ++p) {
            cpu.append(p->cpuMs);
            wall.append(p->wallMs);
        }
        out << reached->loaded << " | " << median(cpu) << " ms | " << median(wall) << " ms\n";
    }
    QTest::qWait(200);
    const double all = residentMiB();
    out << "resident memory: " << firstPage << " MiB after the first page, " << all << " MiB with "
        << list->count() << " offers: +" << (all - firstPage) << " MiB" << Qt::endl;
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (app.arguments().contains(QStringLiteral("logos")))
        return seeAllWithLargeLogos(200);
    if (app.arguments().contains(QStringLiteral("pages")))
        return pagesAsTheListGrows(2000);
    if (const int failed = decodesWhileScrolling())
        return failed;
    if (const int failed = memoryWithManyOffers(1000))
        return failed;
    if (const int failed = seeAllWithLargeLogos(200))
        return failed;
    return pagesAsTheListGrows(2000);
}

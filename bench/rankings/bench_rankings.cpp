// Rankings benchmark (run by hand, never by CTest):
//   1. scrolls every deposit category of the sample catalogue to its end in the expanded list
//      and compares the logo decodes with the distinct logo texts loaded;
//   2. resident memory of the app showing a category with 1,000 deposits, all loaded, beside the
//      same app showing an empty category, in one run.
// Needs QUORVANE_LOCAL_BACKEND (the local-backend binary) and QUORVANE_SAMPLE_CATALOGUE.
#include "../../tests/catalogue/catalogue_harness.h"
#include "app/app_container.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_categories.h"
#include "offers/offer_logo_cache.h"
#include "ui_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <malloc.h>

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

// The sample catalogue plus `count` personal deposits in "savings" (copies of the sample's rows
// with their own ids and names, sharing the sample's logos).
bool writeLargeCatalogue(const QString &path, int count) {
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
            row.insert(QStringLiteral("offerAPY"), 5.0 - i * 0.004);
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
        engine->addImportPath(QStringLiteral("qrc:/"));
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
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (const int failed = decodesWhileScrolling())
        return failed;
    return memoryWithManyOffers(1000);
}

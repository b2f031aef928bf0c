#include "../catalogue/catalogue_harness.h"
#include "app/app_container.h"
#include "core/offline_network.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_categories.h"
#include "offers/offer_chart_values.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "ui_helpers.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <QWheelEvent>

#include <memory>

namespace {
// The link every personal "ira" deposit carries in this test's catalogue.
const QString kScriptLink = QStringLiteral("javascript:alert(document.cookie)");
// The links of the two best personal "healthSavings" deposits: one that reads as ".../exe.png",
// and one with credentials.
const QString kMirroredLink = QStringLiteral(u"https://good-bank.example/\u202Egnp.exe");
const QString kCredentialsLink = QStringLiteral("http://user:pass@host.example/");
// The best personal "installmentSavings" deposit has a logo text of 9 MB (more than a page used to
// be allowed to hold).
const QString kHugeLogoOffer = QStringLiteral("Huge Logo Savings");

// Records what the system would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void record(const QUrl &url) { opened.append(url); }
};

// The sample catalogue with the personal "ira" deposits pointing at a script link, the two best
// personal "healthSavings" ones at the links above, and the huge logo above.
bool writeCatalogue(const QString &path) {
    QFile in(QStringLiteral(QUORVANE_SAMPLE_CATALOGUE));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray tables = root.value(QStringLiteral("tables")).toArray();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        QJsonObject table = tables[t].toObject();
        if (table.value(QStringLiteral("name")).toString() != QLatin1String("Deposit"))
            continue;
        QJsonArray rows = table.value(QStringLiteral("rows")).toArray();
        int healthLinks = 0;
        bool hugeLogo = false;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QJsonObject row = rows[r].toObject();
            const QString category = row.value(QStringLiteral("offerCategory")).toString();
            const bool personal =
                row.value(QStringLiteral("targetCustomer")).toString() == QLatin1String("personal");
            if (category == QLatin1String("ira") && personal)
                row.insert(QStringLiteral("website"), kScriptLink);
            if (category == QLatin1String("healthSavings") && personal && healthLinks < 2) {
                row.insert(QStringLiteral("website"), healthLinks == 0 ? kMirroredLink : kCredentialsLink);
                row.insert(QStringLiteral("offerAPY"), 9.9 - healthLinks);
                ++healthLinks;
            }
            if (category == QLatin1String("installmentSavings") && personal && !hugeLogo) {
                row.insert(QStringLiteral("offerName"), kHugeLogoOffer);
                row.insert(QStringLiteral("offerAPY"), 9.9);
                row.insert(QStringLiteral("imageExternalUrl"),
                           QStringLiteral("data:image/png;base64,") + QString(9 * 1024 * 1024, u'A'));
                hugeLogo = true;
            }
            rows[r] = row;
        }
        table.insert(QStringLiteral("rows"), rows);
        tables[t] = table;
    }
    root.insert(QStringLiteral("tables"), tables);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(root).toJson()) > 0;
}

// Offer logos shown on screen that the image provider delivered.
int shownLogos(QQuickItem *item) {
    if (!item || !item->isVisible())
        return 0;
    int n =
        item->inherits("QQuickImage") && item->property("status").toInt() == 1 &&
                item->property("source").toUrl().toString().startsWith(QLatin1String("image://offerlogo/"))
            ? 1
            : 0;
    for (QQuickItem *child : item->childItems())
        n += shownLogos(child);
    return n;
}

// Offer cards shown on screen (items with the card's figure).
// A bar of the offer chart as a screen reader lists it, found by its name.
QAccessibleInterface *chartBar(QQuickItem *chart, const QString &name) {
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(chart);
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface *bar = list->child(i); bar->text(QAccessible::Name) == name)
            return bar;
    return nullptr;
}

// The colour drawn at a point of the screen.
QColor drawnColour(QQuickWindow *window, QPoint global) {
    const QImage image = window->grabWindow();
    return image.pixelColor(window->mapFromGlobal(global) * image.devicePixelRatio());
}

// The colour drawn at the middle of a chart bar.
QColor drawnColour(QQuickWindow *window, QAccessibleInterface *bar) {
    return drawnColour(window, bar->rect().center());
}

int shownCards(QQuickItem *item) {
    if (!item || !item->isVisible())
        return 0;
    int n = item->property("figureText").isValid() && ui::isShown(item) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += shownCards(child);
    return n;
}

QJsonObject restError(const QString &table, int times) {
    return {{QStringLiteral("restError"), QJsonObject{{QStringLiteral("table"), table},
                                                      {QStringLiteral("status"), 500},
                                                      {QStringLiteral("code"), QStringLiteral("XX000")},
                                                      {QStringLiteral("message"), QStringLiteral("injected")},
                                                      {QStringLiteral("times"), times}}}};
}
} // namespace

class TstRankingsScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalBackend> m_backend;
    UrlRecorder m_urls;

    // The real window on a profile of `accounts`, showing the rankings page.
    struct Screen {
        std::unique_ptr<CatalogueHarness> harness;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;
        [[nodiscard]] AppContainer &app() const { return harness->container(); }
        [[nodiscard]] QQuickItem *find(const QString &name) const {
            return ui::findByName(window->contentItem(), name);
        }
        [[nodiscard]] QQuickItem *wait(const QString &name, int ms = 10000) const {
            return ui::waitForName(window, name, ms);
        }
    };

    std::unique_ptr<Screen> open(BankAccounts accounts = BankAccounts::asset) {
        auto screen = std::make_unique<Screen>();
        InfoState profile = personalProfile();
        profile.bankAccounts = accounts;
        screen->harness = std::make_unique<CatalogueHarness>(*m_backend, profile);
        screen->engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*screen->engine);
        screen->engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        screen->window = ui::mainWindow(*screen->engine);
        if (screen->window)
            screen->app().routerProvider()->go(QStringLiteral("RankingsPage"));
        return screen;
    }

    // Waits until the deposit feed shows data and the page shows its cards.
    static bool depositsShown(const Screen &s) {
        OfferFeed *feed = s.app().depositProvider();
        return QTest::qWaitFor(
            [&] {
                return feed->hasCurrentData() &&
                       shownCards(s.window->contentItem()) == std::min(feed->offers()->count(), 2);
            },
            10000);
    }

    // Chooses the chip with `label` and waits for its category's data.
    // "See all" of the certificates of deposit (a first page of 11 and more to come), asking
    // for the next page 10 ms after the list's end shows; the full list, or null.
    static QQuickItem *openCdList(const Screen &s, OfferFeed *feed) {
        if (!depositsShown(s) || !choose(s, feed, QStringLiteral("Certificate of Deposit"), QStringLiteral("cd")))
            return nullptr;
        feed->pagedOffers()->setFetchMoreDebounce(10);
        if (!ui::press(s.wait(QStringLiteral("See all"))))
            return nullptr;
        return s.wait(QStringLiteral("Offers"));
    }

    static bool choose(const Screen &s, OfferFeed *feed, const QString &label, const QString &category) {
        QQuickItem *chip = s.wait(label);
        return chip && ui::press(chip) &&
               QTest::qWaitFor([&] { return feed->currentCategory() == category && !feed->pageLoading(); },
                               10000);
    }

    int depositRequests() const {
        return int(m_backend->requests(QStringLiteral("/rest/v1/Deposit")).size());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString catalogue = m_dir.filePath(QStringLiteral("catalogue.json"));
        QVERIFY(writeCatalogue(catalogue));
        m_backend = std::make_unique<LocalBackend>(LocalBackend::Credentials{},
                                                   QStringList{QStringLiteral("--data"), catalogue});
        QVERIFY(m_backend->start());
        m_backend->exportEnvironment();
        for (const char *scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "record");
    }
    void init() {
        QVERIFY(m_backend->reset());
        m_urls.opened.clear();
    }
    void cleanupTestCase() {
        for (const char *scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void assetShowsDepositsAndLiabilitySwitchesToCredits() {
        auto s = open(BankAccounts::asset);
        QVERIFY(s->window);
        QVERIFY(s->wait(QStringLiteral("Rankings")));
        QVERIFY(depositsShown(*s));
        const QString firstDeposit = s->app().depositProvider()->topOffers()->rows().first().title;
        QVERIFY(s->find(firstDeposit));

        s->harness->setProfile([&] {
            InfoState p = personalProfile();
            p.bankAccounts = BankAccounts::liability;
            return p;
        }());
        OfferFeed *credits = s->app().creditProvider();
        QTRY_VERIFY_WITH_TIMEOUT(credits->hasCurrentData(), 10000);
        const QString firstCredit = credits->topOffers()->rows().first().title;
        QVERIFY(s->wait(firstCredit));
        QVERIFY(!s->find(firstDeposit));
        QCOMPARE(shownCards(s->window->contentItem()), 2);
    }

    void creditCardsOpenTheirFullList() {
        auto s = open(BankAccounts::liability);
        OfferFeed *credits = s->app().creditProvider();
        QTRY_VERIFY_WITH_TIMEOUT(credits->hasCurrentData(), 10000);
        QTRY_COMPARE(shownCards(s->window->contentItem()), 2);
        QVERIFY(ui::press(s->wait(QStringLiteral("See all"))));
        QVERIFY(s->wait(QStringLiteral("Credits offers")));
        const OfferCardData first = credits->pagedOffers()->rows().first();
        QVERIFY(first.figureText.startsWith(QLatin1Char('$')));
        QVERIFY(s->wait(first.title));
        QCOMPARE(s->app().routerProvider()->location(), QStringLiteral("/rankings/expanded/credits"));
    }

    void unansweredProfileLeadsToTheQuestions() {
        auto s = open(BankAccounts::asset);
        s->harness->setProfile([] {
            InfoState p = personalProfile();
            p.bankAccounts.reset();
            return p;
        }());
        QQuickItem *button = s->wait(QStringLiteral("Answer the profile questions"));
        QVERIFY(button);
        QCOMPARE(shownCards(s->window->contentItem()), 0);
        QVERIFY(ui::press(button));
        QTRY_COMPARE(s->app().routerProvider()->location(), QStringLiteral("/info"));
    }

    void seeAllFollowsTheNumberOfOffers_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("seeAll");
        QTest::newRow("two offers") << "Business Checking"
                                    << "businessChecking" << 2 << false;
        QTest::newRow("seven offers") << "Reward Checking"
                                      << "rewardChecking" << 2 << true;
        QTest::newRow("no offers") << "Business Savings"
                                   << "businessSavings" << 0 << false;
    }
    void seeAllFollowsTheNumberOfOffers() {
        QFETCH(QString, chip);
        QFETCH(QString, category);
        QFETCH(int, cards);
        QFETCH(bool, seeAll);
        auto s = open();
        QVERIFY(depositsShown(*s));
        QVERIFY(s->find(QStringLiteral("See all"))); // checking: 10 offers
        QVERIFY(choose(*s, s->app().depositProvider(), chip, category));
        QTRY_COMPARE(shownCards(s->window->contentItem()), cards);
        QTRY_COMPARE(s->find(QStringLiteral("See all")) != nullptr, seeAll);
    }

    void chipChosenWhileItsCategoryLoads() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QVERIFY(choose(*s, feed, QStringLiteral("Certificate of Deposit"), QStringLiteral("cd")));
        QQuickItem *first = s->find(QStringLiteral("Checking"));
        QQuickItem *cd = s->find(QStringLiteral("Certificate of Deposit"));
        QQuickItem *savings = s->find(QStringLiteral("Savings"));
        QVERIFY(first && cd && savings);
        QVERIFY(cd->property("selected").toBool());

        QVERIFY(m_backend->control({{QStringLiteral("restDelayMs"), 800}}));
        QVERIFY(ui::press(savings));
        QTRY_VERIFY(feed->isLoading());
        QVERIFY(first->property("selected").toBool());
        QVERIFY(!cd->property("selected").toBool());
        QVERIFY(!savings->property("selected").toBool());
        QCOMPARE(shownCards(s->window->contentItem()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(savings->property("selected").toBool(), 10000);
        QVERIFY(!first->property("selected").toBool());
        QTRY_COMPARE(shownCards(s->window->contentItem()), 2);

        // Choosing the selected chip again asks for nothing.
        m_backend->markLog();
        QVERIFY(ui::press(savings));
        QTest::qWait(50);
        QCOMPARE(depositRequests(), 0);
    }

    void keyboardMovesAlongChipsAndBars() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QQuickItem *strip = s->wait(QStringLiteral("Categories"));
        QVERIFY(strip);
        strip->forceActiveFocus();
        QTest::keyClick(s->window, Qt::Key_Right); // Checking -> Savings
        QTest::keyClick(s->window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(feed->currentCategory(), QStringLiteral("savings"), 10000);

        QQuickItem *chart = s->find(QStringLiteral("Offer chart"));
        QVERIFY(chart);
        chart->forceActiveFocus();
        const QList<OfferChartValue> values = s->app().depositChartValues()->values();
        QTest::keyClick(s->window, Qt::Key_Right); // the first bar
        QTest::keyClick(s->window, Qt::Key_Right); // the second
        // The bubble shows the second bar's tooltip, and a screen reader is told that bar is current.
        QCOMPARE(ui::findAllByName(chart, values.at(1).tooltip).size(), 1);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), values.size());
        QVERIFY(list->focusChild());
        QCOMPARE(list->focusChild()->text(QAccessible::Name), values.at(1).tooltip);
    }

    void categoryListFailedOrLoadingShowsNoStrip_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("failed") << true;
        QTest::newRow("loading") << false;
    }
    void categoryListFailedOrLoadingShowsNoStrip() {
        QFETCH(bool, failed);
        if (failed)
            QVERIFY(m_backend->control(restError(QStringLiteral("DepositAvailableCategories"), -1)));
        else
            QVERIFY(m_backend->control({{QStringLiteral("restDelayMs"), 1500}}));
        auto s = open();
        QVERIFY(s->wait(QStringLiteral("Offer chart")));
        QVERIFY(!s->app().depositCategoriesProvider()->hasData());
        QVERIFY(!s->find(QStringLiteral("Categories")));
        QVERIFY(depositsShown(*s));
        QVERIFY(s->find(QStringLiteral("See all")));
        if (failed)
            QVERIFY(!s->find(QStringLiteral("Categories")));
        else
            QVERIFY(s->wait(QStringLiteral("Categories")));
    }

    void failedFeedOffersTryAgain() {
        QVERIFY(m_backend->control(restError(QStringLiteral("Deposit"), 1)));
        auto s = open();
        QVERIFY(s->wait(QStringLiteral("The offers could not be loaded.")));
        QCOMPARE(shownCards(s->window->contentItem()), 0);
        QVERIFY(ui::press(s->find(QStringLiteral("Try again"))));
        QVERIFY(depositsShown(*s));
        QVERIFY(!s->find(QStringLiteral("The offers could not be loaded.")));
    }

    void expandedListPagesToTheEnd() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QVERIFY(choose(*s, feed, QStringLiteral("Certificate of Deposit"), QStringLiteral("cd")));
        // The end of the list asks for the next page once; the indicator shows meanwhile.
        feed->pagedOffers()->setFetchMoreDebounce(10);
        QVERIFY(m_backend->control({{QStringLiteral("restDelayMs"), 400}}));
        m_backend->markLog();
        QVERIFY(ui::press(s->wait(QStringLiteral("See all"))));
        QQuickItem *list = s->wait(QStringLiteral("Offers"));
        QVERIFY(list);
        QVERIFY(s->find(QStringLiteral("Deposit Offers")));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(s->wait(QStringLiteral("Loading offers")));
        QTRY_COMPARE_WITH_TIMEOUT(feed->pagedOffers()->count(), 22, 10000);
        QTRY_VERIFY(!s->find(QStringLiteral("Loading offers")));
        const QStringList asked = loggedQueries(*m_backend, QStringLiteral("/rest/v1/Deposit"));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QLatin1String("offset=11")), qPrintable(asked.first()));

        QVERIFY(m_backend->reset());
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_COMPARE_WITH_TIMEOUT(feed->pagedOffers()->count(), 25, 10000);
        QVERIFY(feed->exhausted());

        // Exhausted: the end asks for nothing and shows nothing after the last card.
        m_backend->markLog();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(200);
        QCOMPARE(depositRequests(), 0);
        QVERIFY(!s->find(QStringLiteral("Loading offers")));
        QVERIFY(!s->find(QStringLiteral("No deposits offers found")));

        // Leaving and coming back shows the same offers without a request.
        QVERIFY(ui::press(s->find(QStringLiteral("Back"))));
        QVERIFY(ui::press(s->wait(QStringLiteral("See all"))));
        QVERIFY(s->wait(QStringLiteral("Offers")));
        QCOMPARE(feed->pagedOffers()->count(), 25);
        QTest::qWait(100);
        QCOMPARE(depositRequests(), 0);
    }

    // Keyboard alone: Tab reaches the list, Page Down and Home scroll it, and End brings its end
    // into view, which asks for the next page as scrolling there does.
    void expandedListScrollsByKeys() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QQuickItem *list = openCdList(*s, feed);
        QVERIFY(list);
        QCOMPARE(feed->pagedOffers()->count(), 11);
        for (int i = 0; i < 40 && !list->hasActiveFocus(); ++i)
            QTest::keyClick(s->window, Qt::Key_Tab);
        QVERIFY(list->hasActiveFocus());

        const auto contentY = [list] { return list->property("contentY").toReal(); };
        const qreal top = contentY();
        // The scroll keys reach the end of the first page (Page Down may already come near it):
        // one page more is asked for.
        m_backend->markLog();
        QTest::keyClick(s->window, Qt::Key_Down);
        QTRY_VERIFY(contentY() > top);
        QTest::keyClick(s->window, Qt::Key_PageDown);
        QTRY_VERIFY(contentY() > top + list->height() / 2);
        QTest::keyClick(s->window, Qt::Key_Home);
        QTRY_COMPARE(contentY(), top);

        for (int i = 0; i < 10 && feed->pagedOffers()->count() == 11; ++i) {
            QTest::keyClick(s->window, Qt::Key_End);
            QTest::qWait(50);
        }
        QTRY_COMPARE_WITH_TIMEOUT(feed->pagedOffers()->count(), 22, 10000);
        QCOMPARE(loggedQueries(*m_backend, QStringLiteral("/rest/v1/Deposit")).size(), 1);
        // The longer list's end is reached by End again.
        QTest::keyClick(s->window, Qt::Key_End);
        QTRY_VERIFY(list->property("atYEnd").toBool() || feed->pagedOffers()->count() > 22);
        // Alt+Left is the back key, never a scroll.
        QTest::keyClick(s->window, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(s->app().routerProvider()->location(), QStringLiteral("/rankings"));
    }

    // "See all" opens at its top (chart and chips in view) under an opaque header the cards never
    // cover, with a scroll bar; the chips turn with the wheel either way and fade at an edge
    // with more beyond it.
    void expandedListAndChipsAsAReaderMeetsThem() {
        auto s = open();
        s->window->resize(720, 560);
        QVERIFY(depositsShown(*s));
        QVERIFY(ui::press(s->wait(QStringLiteral("See all"))));
        QQuickItem *list = s->wait(QStringLiteral("Offers"));
        QVERIFY(list);
        const auto real = [](QQuickItem *item, const char *name) { return item->property(name).toReal(); };
        QVERIFY(list->clip());
        QTest::qWait(300);
        QCOMPARE(real(list, "contentY"), real(list, "originY"));
        QVERIFY(ui::findByName(list, QStringLiteral("Offer chart")));
        QVERIFY(real(list, "contentHeight") > list->height());
        QQuickItem *scrollBar = nullptr;
        for (QQuickItem *child : list->childItems())
            if (child->inherits("QQuickScrollBar"))
                scrollBar = child;
        QVERIFY(scrollBar);
        QVERIFY(scrollBar->isVisible());

        QQuickItem *chips = ui::findByName(list, QStringLiteral("Categories"));
        QVERIFY(chips);
        QTRY_VERIFY(real(chips, "contentWidth") > chips->width());
        QVERIFY(chips->property("atXBeginning").toBool());
        const QPointF middle(chips->width() / 2, chips->height() / 2);
        for (const QPoint delta : {QPoint(0, -120), QPoint(-120, 0)}) { // wheel, then sideways
            const qreal before = real(chips, "contentX");
            QWheelEvent wheel(chips->mapToScene(middle), chips->mapToGlobal(middle), QPoint(), delta,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(s->window, &wheel);
            QTRY_VERIFY(real(chips, "contentX") > before);
        }
        QVERIFY(!chips->property("atXBeginning").toBool());
    }

    void expandedListErrorRecoversAndEmptyCategory() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QQuickItem *list = openCdList(*s, feed);
        QVERIFY(list);
        QTest::qWait(50);
        QTRY_VERIFY(!feed->pageLoading());
        const int before = feed->pagedOffers()->count();
        QVERIFY(feed->hasMore());

        QVERIFY(m_backend->control(restError(QStringLiteral("Deposit"), 1)));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(s->wait(QStringLiteral("An error occurred while getting deposit offers")));
        QCOMPARE(feed->pagedOffers()->count(), 0); // cards come from current data only
        m_backend->markLog();
        QTest::qWait(100);
        QCOMPARE(depositRequests(), 0); // no asking while the error lasts

        QVERIFY(ui::press(s->find(QStringLiteral("Try again"))));
        QTRY_VERIFY_WITH_TIMEOUT(feed->pagedOffers()->count() > before, 10000);
        QVERIFY(!s->find(QStringLiteral("An error occurred while getting deposit offers")));

        QVERIFY(choose(*s, feed, QStringLiteral("Business Savings"), QStringLiteral("businessSavings")));
        QVERIFY(s->wait(QStringLiteral("No deposits offers found")));
        QCOMPARE(feed->pagedOffers()->count(), 0);
    }

    void linkDialogAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("click outside") << "outside" << false;
        QTest::newRow("open") << "Open" << true;
    }
    void linkDialogAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        auto s = open();
        QVERIFY(depositsShown(*s));
        const OfferCardData first = s->app().depositProvider()->topOffers()->rows().first();
        QVERIFY(ui::press(s->find(first.title)));
        QVERIFY(s->wait(QStringLiteral("This will open following link in your browser")));
        QVERIFY(s->find(first.link)); // the link itself, as plain text
        if (answer == QLatin1String("escape"))
            QTest::keyClick(s->window, Qt::Key_Escape);
        else if (answer == QLatin1String("outside"))
            QTest::mouseClick(s->window, Qt::LeftButton, Qt::NoModifier, QPoint(5, s->window->height() - 5));
        else
            QVERIFY(ui::press(s->find(answer)));
        QTRY_VERIFY(!s->find(QStringLiteral("This will open following link in your browser")));
        QTest::qWait(50);
        QCOMPARE(m_urls.opened, opens ? QList<QUrl>{QUrl(first.link)} : QList<QUrl>{});
    }

    void scriptLinkOpensNothing() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QVERIFY(choose(*s, feed, QStringLiteral("Individual Retirement"), QStringLiteral("ira")));
        const OfferCardData first = feed->topOffers()->rows().first();
        QCOMPARE(first.link, kScriptLink);
        QTRY_VERIFY(s->find(first.title));
        QVERIFY(ui::press(s->find(first.title)));
        QVERIFY(s->wait(kScriptLink));
        QVERIFY(ui::press(s->find(QStringLiteral("Open"))));
        QVERIFY(s->wait(QStringLiteral("This offer's link cannot be opened")));
        QVERIFY(m_urls.opened.isEmpty());
    }

    // The dialog shows the address as it opens, and a link with credentials opens nothing.
    void linkDialogShowsWhatOpens() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QVERIFY(choose(*s, feed, QStringLiteral("Health Savings"), QStringLiteral("healthSavings")));
        const QList<OfferCardData> rows = feed->topOffers()->rows();
        QCOMPARE(rows.at(0).link, kMirroredLink);
        QCOMPARE(rows.at(1).link, kCredentialsLink);

        QTRY_VERIFY(s->find(rows.at(0).title));
        QVERIFY(ui::press(s->find(rows.at(0).title)));
        QVERIFY(s->wait(QStringLiteral("https://good-bank.example/%E2%80%AEgnp.exe")));
        QVERIFY(ui::press(s->find(QStringLiteral("Open"))));
        QTRY_COMPARE(m_urls.opened.size(), 1);
        QCOMPARE(m_urls.opened.first().toEncoded(), QByteArray("https://good-bank.example/%E2%80%AEgnp.exe"));
        QTRY_VERIFY(!s->find(QStringLiteral("This will open following link in your browser")));

        QVERIFY(ui::press(s->find(rows.at(1).title)));
        QVERIFY(s->wait(kCredentialsLink));
        QVERIFY(ui::press(s->find(QStringLiteral("Open"))));
        QVERIFY(s->wait(QStringLiteral("This offer's link cannot be opened")));
        QCOMPARE(m_urls.opened.size(), 1);
    }

    // When no browser can be started (the offscreen platform has none), the dialog says so and
    // offers the link to copy.
    void failedOpeningOffersToCopyTheLink() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        const auto restore = qScopeGuard(
            [this] { QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "record"); });
        auto s = open();
        QVERIFY(depositsShown(*s));
        const OfferCardData first = s->app().depositProvider()->topOffers()->rows().first();
        QVERIFY(first.link.startsWith(QLatin1String("https://")));
        QVERIFY(ui::press(s->find(first.title)));
        QVERIFY(s->wait(QStringLiteral("This will open following link in your browser")));
        QVERIFY(ui::press(s->find(QStringLiteral("Open"))));
        QVERIFY(s->wait(
            QStringLiteral("The link could not be opened: no browser could be started. You can copy it "
                           "and paste it into your browser.")));
        QVERIFY(s->find(first.link));
        QVERIFY(ui::press(s->find(QStringLiteral("Copy link"))));
        QVERIFY(s->wait(QStringLiteral("The link was copied.")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(QUrl(first.link).toEncoded()));
        QTRY_VERIFY(!s->find(QStringLiteral("Copy link")));
    }

    // A 9 MB logo text takes the logo of its own card only: the page around it shows.
    void anOversizedLogoSpoilsOnlyItsCard() {
        auto s = open();
        OfferFeed *feed = s->app().depositProvider();
        QVERIFY(depositsShown(*s));
        QVERIFY(
            choose(*s, feed, QStringLiteral("Installment Savings"), QStringLiteral("installmentSavings")));
        QVERIFY(feed->hasCurrentData());
        QCOMPARE(feed->offers()->count(), 3);
        const QList<OfferCardData> rows = feed->topOffers()->rows();
        QCOMPARE(rows.first().title, kHugeLogoOffer);
        QVERIFY(rows.first().logoSource.isEmpty());
        QTRY_COMPARE(shownCards(s->window->contentItem()), 2);
        QTRY_COMPARE(ui::findAllByName(s->window->contentItem(), QStringLiteral("Logo unavailable")).size(),
                     1);
        QTRY_COMPARE(shownLogos(s->window->contentItem()), 1);
    }

    void chartBarsFollowTheWindowWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qreal>("barWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1023 wide") << 1023 << 12.0 << 25.0 / 9.0;
        QTest::newRow("1024 wide") << 1024 << 20.0 << 4.0;
    }
    void chartBarsFollowTheWindowWidth() {
        QFETCH(int, windowWidth);
        QFETCH(qreal, barWidth);
        QFETCH(qreal, ratio);
        auto s = open();
        QVERIFY(depositsShown(*s));
        s->window->setWidth(windowWidth);
        const QList<OfferChartValue> values = s->app().depositChartValues()->values();
        QCOMPARE(values.size(), 10);
        QQuickItem *chart = s->find(QStringLiteral("Offer chart"));
        QVERIFY(chart);
        QTRY_VERIFY(chartBar(chart, values.first().tooltip));
        QTRY_COMPARE(chartBar(chart, values.first().tooltip)->rect().width(), qRound(barWidth));
        QTRY_VERIFY(qAbs(chart->width() / chart->height() - ratio) < 0.01);
    }

    void darkThemeSwapsTheBarColours() {
        auto s = open();
        QVERIFY(depositsShown(*s));
        s->app().preferencesProvider()->setThemeMode(ThemeChoice::Light);
        const OfferChartValue first = s->app().depositChartValues()->values().first();
        QVERIFY(first.color != first.lightColor);
        QQuickItem *chart = s->find(QStringLiteral("Offer chart"));
        QVERIFY(chart);
        QTRY_VERIFY(chartBar(chart, first.tooltip));
        QAccessibleInterface *bar = chartBar(chart, first.tooltip);
        QTRY_COMPARE(drawnColour(s->window, bar).rgb(), first.color.rgb());
        // Nothing of it beside it, in the gap before the next bar.
        const QRect rect = bar->rect();
        QCOMPARE_NE(drawnColour(s->window, QPoint(rect.right() + 4, rect.center().y())).rgb(), first.color.rgb());
        // Nothing above a shorter bar.
        const OfferChartValue last = s->app().depositChartValues()->values().last();
        QVERIFY(last.y < first.y);
        QAccessibleInterface *shorter = chartBar(chart, last.tooltip);
        QVERIFY(shorter && shorter->rect().top() > rect.top() + 4);
        QTRY_COMPARE(drawnColour(s->window, shorter).rgb(), last.color.rgb());
        QCOMPARE_NE(drawnColour(s->window, QPoint(shorter->rect().center().x(), rect.top() + 2)).rgb(),
                    last.color.rgb());
        s->app().preferencesProvider()->setThemeMode(ThemeChoice::Dark);
        QTRY_COMPARE(drawnColour(s->window, bar).rgb(), first.lightColor.rgb());
    }

    void nullYieldShowsASliver() {
        auto s = open();
        QVERIFY(depositsShown(*s));
        const QList<OfferChartValue> values = s->app().depositChartValues()->values();
        const auto noYield = std::find_if(values.begin(), values.end(), [](const OfferChartValue &v) {
            return v.tooltip.startsWith(QLatin1String("0.0% APY\n"));
        });
        QVERIFY(noYield != values.end());
        QQuickItem *chart = s->find(QStringLiteral("Offer chart"));
        QVERIFY(chart);
        QTRY_VERIFY(chartBar(chart, noYield->tooltip));
        QAccessibleInterface *bar = chartBar(chart, noYield->tooltip);
        QTRY_VERIFY(bar->rect().height() > 0);
        // A screen reader's press on the bar shows its tooltip, as a touch does.
        QAccessibleActionInterface *actions = bar->actionInterface();
        QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(ui::findAllByName(chart, noYield->tooltip).size(), 1); // its tooltip bubble
        QQuickItem *bubble = ui::findByName(chart, noYield->tooltip);
        QVERIFY(ui::isShown(bubble));
        // The bubble stays inside the chart.
        QVERIFY(bubble->x() >= 0 && bubble->x() + bubble->width() <= chart->width() + 0.5);
        QVERIFY(bubble->y() >= 0 && bubble->y() + bubble->height() <= chart->height() + 0.5);
    }
};

QTEST_MAIN(TstRankingsScreens)
#include "tst_rankings_screens.moc"

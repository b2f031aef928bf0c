/*
 * Tests how offers become chart bars, each with a height, a tooltip and two colours. The first
 * tests call the series functions directly on states built from JSON fixtures, to pin down
 * formatting, fallback colours, which async states yield bars, and the memo. The last one runs
 * real feeds against the local backend and checks that the container's series objects change with
 * them through loading, category changes and paging.
 */
#include "app/app_container.h"
#include "catalogue_harness.h"
#include "local_backend.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_chart_values.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {
// Ends the whole run when the file cannot be opened. A file that opens but holds no JSON object
// gives an empty object instead, so the failure then appears where the row is decoded.
QJsonObject fixture(const char *name) {
    QFile file(qEnvironmentVariable("QUORVANE_TEST_DATA") + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QJsonDocument::fromJson(file.readAll()).object();
}

constexpr QRgb fallback = 0xFF445566;

// Two deposits in savings: a fine one, and one without a yield and with a colour that is no
// hexadecimal colour.
DepositState depositState() {
    // Calling value() straight away relies on the fixture row decoding without error; only the
    // yield is then set, to a known number.
    const SupabaseDeposit fine =
        SupabaseDeposit::fromJson(fixture("deposit_row.json")).value().copyWith([](SupabaseDeposit &d) {
            d.offerAPY = 4.5;
        });
    // Copied from the fine deposit, so whatever is not set here stays equal, including the id and
    // the light colour that depositBars() expects on both bars.
    const SupabaseDeposit odd = fine.copyWith([](SupabaseDeposit &d) {
        d.offerName = QStringLiteral("Plain Savings");
        d.offerAPY = std::nullopt;
        d.imageDarkColor = QStringLiteral("teal");
    });
    DepositState s;
    // The category chosen here must match the one the page is stored under, since a state showing
    // a category without a list yields no bars.
    s.category = SupabaseDepositsCategory::savings;
    return s.withPage(SupabaseDepositsCategory::savings, {fine, odd}, {0, false}, false);
}

CreditState creditState() {
    const SupabaseCredit card =
        SupabaseCredit::fromJson(fixture("credit_row.json")).value().copyWith([](SupabaseCredit &c) {
            c.estimatedEarning = 642.5;
        });
    CreditState s;
    s.category = SupabaseCreditCategory::travel;
    return s.withPage(SupabaseCreditCategory::travel, {card}, {0, false}, false);
}

// Waits for the first page and for any further page, so it serves after setCategory() as well as
// after fetchMore().
bool settled(OfferFeed *feed) {
    return QTest::qWaitFor([feed] { return !feed->isLoading() && !feed->isLoadingNextPage(); }, 10000);
}
} // namespace

class TestChartSeries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void depositBars();
    void creditBars();
    void whichDataEachSeriesFollows();
    void memoKeepsOnlyUnchangedBars();
    void seriesFollowFeeds();

private:
    LocalBackend m_backend;
};

void TestChartSeries::depositBars() {
    const QList<OfferChartValue> bars =
        depositChartSeries(AsyncValue<DepositState>::data(depositState()), fallback);
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars[0].y, 4.5);
    QCOMPARE(bars[0].tooltip, QStringLiteral("4.5% APY\nHigh Yield Savings - Online only"));
    QCOMPARE(bars[0].color, QColor::fromRgba(0xFF1A2B3C));      // imageDarkColor "#1a2b3c"
    QCOMPARE(bars[0].lightColor, QColor::fromRgba(0xFF8FD3FF)); // imageLightColor "#8fd3ff"
    // A missing yield still gives a bar, with height 0 and "0.0%" in the tooltip, so bars and
    // offers stay equal in number. "teal" cannot be read as hexadecimal, so that bar takes the
    // fallback colour.
    QCOMPARE(bars[1].y, 0.0);
    QCOMPARE(bars[1].tooltip, QStringLiteral("0.0% APY\nPlain Savings"));
    QCOMPARE(bars[1].color, QColor::fromRgba(fallback));
    QCOMPARE(bars[1].lightColor, QColor::fromRgba(0xFF8FD3FF));
}

void TestChartSeries::creditBars() {
    const QList<OfferChartValue> bars =
        creditChartSeries(AsyncValue<CreditState>::data(creditState()), fallback);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0].y, 642.5);
    // Only the tooltip is rounded: 642.5 is shown as $643, while the height above keeps the half.
    QCOMPARE(bars[0].tooltip, QStringLiteral("$643 Rewards\nSummit Travel Rewards Card"));
    QCOMPARE(bars[0].color, QColor::fromRgba(0x80002244));      // eight digits: alpha first
    QCOMPARE(bars[0].lightColor, QColor::fromRgba(0xFFFFB4D2)); // "FFB4D2"
}

void TestChartSeries::whichDataEachSeriesFollows() {
    using D = AsyncValue<DepositState>;
    using C = AsyncValue<CreditState>;
    const Failure failure{QStringLiteral("down"), QStringLiteral("XX000"), 500};
    // Deposits: the data, or the data a loading or error value kept.
    QCOMPARE(depositChartSeries(D::loading()).size(), 0);
    QCOMPARE(depositChartSeries(D::loading(depositState())).size(), 2);
    QCOMPARE(depositChartSeries(D::error(failure, depositState())).size(), 2);
    QCOMPARE(depositChartSeries(AsyncPaginating(depositState())).size(), 2);
    // The kept data showing a category without a list yet.
    QCOMPARE(depositChartSeries(D::loading(depositState().showing(SupabaseDepositsCategory::cd))).size(), 0);
    // Credit cards: current data only.
    QCOMPARE(creditChartSeries(C::data(creditState())).size(), 1);
    // Loading a further page still counts as current data, so the bar stays. The loading and error
    // values below hold the same card, yet give none.
    QCOMPARE(creditChartSeries(AsyncPaginating(creditState())).size(), 1);
    QCOMPARE(creditChartSeries(C::loading(creditState())).size(), 0);
    QCOMPARE(creditChartSeries(C::error(failure, creditState())).size(), 0);
}

// Bars made again from a memo equal bars made afresh, whether an offer stayed, changed in its
// place or was appended.
void TestChartSeries::memoKeepsOnlyUnchangedBars() {
    using D = AsyncValue<DepositState>;
    ChartSeriesMemo<SupabaseDeposit> memo;
    const DepositState first = depositState();
    // This first call also fills the memo, which the last comparison of the test then meets with a
    // changed list.
    QCOMPARE(depositChartSeries(D::data(first), fallback, &memo), depositChartSeries(D::data(first), fallback));
    QList<SupabaseDeposit> offers = first.deposits();
    // Only the yield changes, from none to 1.5, while the id and the position stay. A memo that
    // compared just those would bring back the old "0.0% APY" bar.
    offers[1] = offers[1].copyWith([](SupabaseDeposit &d) { d.offerAPY = 1.5; });
    offers.append(offers[0].copyWith([](SupabaseDeposit &d) {
        d.id = QStringLiteral("third");
        d.imageDarkColor = QStringLiteral("#000000");
    }));
    DepositState next;
    next.category = SupabaseDepositsCategory::savings;
    next = next.withPage(SupabaseDepositsCategory::savings, offers, {0, false}, false);
    // Made without the memo, this is the reference: one offer unchanged, one changed in its place
    // and one appended.
    const QList<OfferChartValue> fresh = depositChartSeries(D::data(next), fallback);
    QCOMPARE(fresh.size(), 3);
    QCOMPARE(fresh[1].tooltip, QStringLiteral("1.5% APY\nPlain Savings"));
    QCOMPARE(depositChartSeries(D::data(next), fallback, &memo), fresh);
}

void TestChartSeries::seriesFollowFeeds() {
    CatalogueHarness h(m_backend, personalProfile());
    OfferChartSeries *depositBars = h.container().depositChartValues();
    OfferChartSeries *creditBars = h.container().creditChartValues();
    OfferFeed *deposits = h.container().depositProvider();
    OfferFeed *credits = h.container().creditProvider();
    // No event loop has run since the feeds were created, so no page can have been delivered yet.
    QCOMPARE(depositBars->count(), 0); // first page loading
    QVERIFY(settled(deposits) && settled(credits));
    QCOMPARE(depositBars->count(), 10);
    QCOMPARE(creditBars->count(), 11);
    // The checking account paying no interest ranks last, as a bar of height 0.
    QCOMPARE(depositBars->values().last().y, 0.0);
    QVERIFY(depositBars->values().last().tooltip.startsWith(QLatin1String("0.0% APY\n")));
    QVERIFY(depositBars->values().first().y > 0);
    // The list offered to QML must hold the same bars as the typed one.
    QCOMPARE(depositBars->valuesVariant().first().value<OfferChartValue>(), depositBars->values().first());

    // Slows the answers down so that the loading state lasts long enough to be checked.
    QVERIFY(m_backend.control({{"restDelayMs", 300}}));
    deposits->setCategory(QStringLiteral("savings"));
    credits->setCategory(QStringLiteral("travel"));
    QVERIFY(deposits->isLoading() && credits->isLoading());
    // Both drop to 0 at once: savings has no list yet, and credit bars are not drawn from a
    // loading feed.
    QCOMPARE(depositBars->count(), 0);
    QCOMPARE(creditBars->count(), 0);
    QVERIFY(settled(deposits) && settled(credits));
    QCOMPARE(depositBars->count(), 11);
    QCOMPARE(creditBars->count(), 6);

    credits->setCategory(QStringLiteral("best"));
    // Compared without waiting, so these 11 bars must come from the list already loaded for this
    // category.
    QCOMPARE(creditBars->count(), 11);
    deposits->fetchMore();
    credits->fetchMore();
    QVERIFY(deposits->isLoadingNextPage() && credits->isLoadingNextPage());
    // Fetching a further page keeps the present bars; once it arrives, both series grow from 11 to
    // 14.
    QCOMPARE(depositBars->count(), 11);
    QCOMPARE(creditBars->count(), 11);
    QVERIFY(settled(deposits) && settled(credits));
    QCOMPARE(depositBars->count(), 14);
    QCOMPARE(creditBars->count(), 14);
    // Takes back the delay set above, as this class has no init() that resets the shared backend
    // between tests.
    QVERIFY(m_backend.reset());
}

QTEST_GUILESS_MAIN(TestChartSeries)
#include "tst_chart_series.moc"

/*
 * Drives the deposit and credit offer feeds against a local backend and checks paging, category
 * switches, rebuilds after profile changes, and failures. A typical test builds a harness with a
 * profile, picks the feed named by its data row, waits until it has settled, and then calls
 * setCategory or fetchMore. Results are read from three sides: the feed's list models, the lists
 * held in its state, and the queries the backend logged since the last markLog. The backend member
 * is shared by the tests and reset before each row, while two tests start their own backend on
 * special data.
 */
#include "app/app_container.h"
#include "catalogue_harness.h"
#include "local_backend.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// How each feed meets the sample catalogue for a personal customer.
struct FeedKind {
    QString path;         // table read path
    QString initial;      // first category of a personal profile with a checking account
    QString tenRows;      // a category with exactly 10 rows
    QString fourteenRows; // a category with 14 rows
    QString empty;        // a category with no rows
    QString other;        // one more category with rows
};

// A name other than "deposit" yields the credit entry. The entries are function statics, so tests
// may keep the returned reference.
const FeedKind &kindOf(const QString &name) {
    // The initial category is also the ten-row one for deposits but the fourteen-row one for
    // credits. Tests that switch to either must therefore allow for the switch being a no-op for
    // one kind.
    static const FeedKind deposit{"/rest/v1/Deposit", "checking",        "checking",
                                  "savings",          "businessSavings", "cd"};
    static const FeedKind credit{"/rest/v1/Credit", "best", "rewards", "best", "business", "travel"};
    return name == QLatin1String("deposit") ? deposit : credit;
}

// Casting one branch to the base class gives the conditional a single type to which the other
// branch converts.
OfferFeed *feedOf(AppContainer &c, const QString &kind) {
    return kind == QLatin1String("deposit") ? static_cast<OfferFeed *>(c.depositProvider())
                                            : c.creditProvider();
}

// Runs the event loop until neither a first nor a further page is loading, for at most ten
// seconds. It returns at once when nothing is loading, so a feed has to raise its loading flag
// within the call that starts the work. A failed load counts as settled too, which is why tests
// check for data or an error afterwards.
bool settled(OfferFeed *feed) {
    return QTest::qWaitFor([feed] { return !feed->isLoading() && !feed->isLoadingNextPage(); }, 10000);
}

// A catalogue in `dir` whose only deposits are `count` personal checking offers and whose only
// cards are `count` personal "best" cards, each set with two distinct figures, made from rows of
// the sample catalogue. Returns its path.
QString tiedCatalogue(const QTemporaryDir &dir, int count) {
    QFile sample(qEnvironmentVariable("QUORVANE_TEST_DATA") + "/../../../data/catalogue/catalogue.json");
    // QVERIFY ends a function with a bare return, which does not fit one returning a string, so
    // this helper aborts instead.
    if (!sample.open(QIODevice::ReadOnly))
        qFatal("cannot read the sample catalogue");
    QJsonObject catalogue = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonArray tables = catalogue.value("tables").toArray();
    for (QJsonValueRef tableRef : tables) {
        QJsonObject table = tableRef.toObject();
        const QString name = table.value("name").toString();
        // Other tables stay as they are in the sample.
        if (name != u"Deposit" && name != u"Credit")
            continue;
        const bool deposit = name == u"Deposit";
        // The first personal row of the wanted category serves as the pattern, so the copies have
        // all the fields the feed decodes and differ just in id and figure.
        QJsonObject model;
        for (const QJsonValue &row : table.value("rows").toArray()) {
            const QJsonObject r = row.toObject();
            if (r.value("targetCustomer").toString() == u"personal" &&
                (deposit ? r.value("offerCategory").toString() == u"checking"
                         : r.value("categories").toArray().contains(QJsonValue("best")))) {
                model = r;
                break;
            }
        }
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            QJsonObject r = model;
            // Two padded digits make text order match number order, as in tie-02 before tie-10,
            // for counts up to 100.
            r.insert("id", QStringLiteral("tie-%1").arg(i, 2, 10, QLatin1Char('0')));
            // Even numbers get 4.0 or 500 and odd ones 4.5 or 550, so half of the rows tie on each
            // figure.
            r.insert(deposit ? "offerAPY" : "estimatedEarning",
                     deposit ? 4.0 + i % 2 * 0.5 : 500.0 + i % 2 * 50);
            rows.append(r);
        }
        table.insert("rows", rows);
        // toObject returned a copy, so the changed table has to be assigned back through the
        // reference, and the array is likewise put back into the catalogue below.
        tableRef = table;
    }
    catalogue.insert("tables", tables);
    const QString path = dir.filePath("tied.json");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(catalogue).toJson()) < 0)
        qFatal("cannot write the tied catalogue");
    // The file is flushed and closed as it goes out of scope, before the caller can start a
    // backend on the path.
    return path;
}

// The ids of the offers a list shows, in order.
QStringList shownIds(const OfferListModel *list) {
    QStringList ids;
    // Reads through the model's role, as a view does, so the result reflects what the model
    // reports and not what the state holds.
    for (int row = 0; row < list->rowCount(); ++row)
        ids << list->data(list->index(row), OfferListModel::OfferIdRole).toString();
    return ids;
}

// The held lists in map order: "category:rows".
template<class State> QStringList heldLists(const AsyncValue<State> &value) {
    QStringList out;
    // Falls back to the earlier value while a load runs or after one failed. With neither, the
    // list stays empty; a category held without rows still appears, as "business:0".
    if (value.valueOrPrevious())
        for (const auto &[category, rows] : value.valueOrPrevious()->offersMap())
            out.append(enumName(category) + u':' + QString::number(rows.size()));
    return out;
}

// The two states have different types, so each branch picks its own template instance and both end
// as plain strings.
QStringList heldLists(AppContainer &c, const QString &kind) {
    return kind == QLatin1String("deposit") ? heldLists(c.depositProvider()->state())
                                            : heldLists(c.creditProvider()->state());
}

// Customer types of every row held, once each.
template<class State> QSet<SupabaseCustomerType> customersHeld(const AsyncValue<State> &value) {
    // Being a set, it lets a test compare with a single type and so prove that no row of an
    // earlier profile is left.
    QSet<SupabaseCustomerType> out;
    if (value.valueOrPrevious())
        for (const auto &[category, rows] : value.valueOrPrevious()->offersMap())
            for (const auto &offer : rows)
                out.insert(offer.targetCustomer);
    return out;
}

QSet<SupabaseCustomerType> customersHeld(AppContainer &c, const QString &kind) {
    return kind == QLatin1String("deposit") ? customersHeld(c.depositProvider()->state())
                                            : customersHeld(c.creditProvider()->state());
}

// Ids of every held offer once, category after category in map order.
template<class State> QStringList distinctIds(const AsyncValue<State> &value) {
    QStringList ids;
    if (value.valueOrPrevious())
        for (const auto &offer : distinctOffers(value.valueOrPrevious()->offersMap()))
            ids << offer.id;
    return ids;
}

// Gives the expected content of the strip, to be compared with what shownIds reads from its model.
QStringList distinctIds(AppContainer &c, const QString &kind) {
    return kind == QLatin1String("deposit") ? distinctIds(c.depositProvider()->state())
                                            : distinctIds(c.creditProvider()->state());
}

// Builds the exact query text expected for one page of 11 rows. The two kinds order their filters
// differently and match the category differently: deposits by equality, credits by array
// containment. For a credit page of "best" at offset 11 the filters read
// targetCustomer=eq.personal&categories=cs.{best}. The id as second sort key fixes the order of
// offers with equal figures, without which pages could overlap.
QString page(const QString &kind, const QString &category, const QString &customer, int offset) {
    const QString o = QStringLiteral("&offset=%1&limit=11").arg(offset);
    if (kind == QLatin1String("deposit"))
        return QStringLiteral(
                   "select=*&offerCategory=eq.%1&targetCustomer=eq.%2&order=offerAPY.desc.nullslast,id.asc")
                   .arg(category, customer) +
               o;
    return QStringLiteral("select=*&targetCustomer=eq.%1&categories=cs.{%2}&order=estimatedEarning.desc."
                          "nullslast,id.asc")
               .arg(customer, category) +
           o;
}
} // namespace

class TestOfferFeeds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row, not just once per test. Tests do not undo the delays they order,
    // so this is where the shared backend gets back to its starting state.
    void init() { QVERIFY(m_backend.reset()); }

    // Qt Test does not run a slot ending in _data as a test, so this one serves purely as the
    // table the others delegate to.
    void kinds_data();
    void exactQueries_data() { kinds_data(); }
    void exactQueries();
    void tenRowsThenEmptyPage_data() { kinds_data(); }
    void tenRowsThenEmptyPage();
    void elevenThenThreeRows_data() { kinds_data(); }
    void elevenThenThreeRows();
    void secondFetchMoreWhileLoadingAppendsOnce();
    void emptyFirstPage_data() { kinds_data(); }
    void emptyFirstPage();
    void switchingBackResumesWithoutRequest_data() { kinds_data(); }
    void switchingBackResumesWithoutRequest();
    void stripFollowsAListThatIsNotTheLast_data() { kinds_data(); }
    void stripFollowsAListThatIsNotTheLast();
    void switchingToShownCategoryChangesNothing_data() { kinds_data(); }
    void switchingToShownCategoryChangesNothing();
    void initialCategory_data();
    void initialCategory();
    void rebuildsOnlyOnWatchedValues();
    void categorySwitchWhilePageLoads_data() { kinds_data(); }
    void categorySwitchWhilePageLoads();
    void switchDuringFurtherPage_data() { kinds_data(); }
    void switchDuringFurtherPage();
    void profileChangeWhilePageLoads_data() { kinds_data(); }
    void profileChangeWhilePageLoads();
    void errorPageKeepsEarlierData_data() { kinds_data(); }
    void errorPageKeepsEarlierData();
    void failedCategorySwitch_data() { kinds_data(); }
    void failedCategorySwitch();
    void rowThatFailsToDecodeFailsItsPage_data() { kinds_data(); }
    void rowThatFailsToDecodeFailsItsPage();
    void requestWithoutAccountType_data() { kinds_data(); }
    void requestWithoutAccountType();
    void unknownCategoryName();
    void tiedOffersListedOnce_data() { kinds_data(); }
    void tiedOffersListedOnce();

private:
    // Outlives the harness of each test, which is a local object working against it.
    LocalBackend m_backend;
};

// If this check fails, Qt Test skips the remaining tests of the class.
void TestOfferFeeds::initTestCase() {
    QVERIFY(m_backend.start());
}

void TestOfferFeeds::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("deposit") << "deposit";
    QTest::newRow("credit") << "credit";
}

void TestOfferFeeds::exactQueries() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    // Marked before the harness exists, because building the feed already requests the first page.
    m_backend.markLog();
    CatalogueHarness h(m_backend, personalProfile());
    QVERIFY(h.ready());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    // Picks a category other than the initial one, so that a request is really sent: "savings" for
    // deposits and "rewards" for credits, whose initial "best" is the fourteen-row one.
    feed->setCategory(k.fourteenRows == k.initial ? k.tenRows : k.fourteenRows);
    QVERIFY(settled(feed));
    feed->fetchMore();
    QVERIFY(settled(feed));
    const QString second = k.fourteenRows == k.initial ? k.tenRows : k.fourteenRows;
    // The further page starts at 11 even for "rewards" with its 10 rows: the offset advances by
    // the page size, not by the rows received.
    QCOMPARE(loggedQueries(m_backend, k.path),
             (QStringList{page(kind, k.initial, "personal", 0), page(kind, second, "personal", 0),
                          page(kind, second, "personal", 11)}));

    // Every read carries the key and a valid session token.
    for (const QJsonObject &entry : m_backend.requests(k.path)) {
        const QJsonObject headers = entry.value("headers").toObject();
        QCOMPARE(headers.value("apikey").toString(), QStringLiteral("valid"));
        QCOMPARE(headers.value("authorization").toString(), QStringLiteral("Bearer valid"));
    }
}

void TestOfferFeeds::tenRowsThenEmptyPage() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    // Already the shown category for deposits, where this does nothing; credits switch from "best"
    // to "rewards".
    feed->setCategory(k.tenRows);
    QVERIFY(settled(feed));
    QCOMPARE(feed->offers()->count(), 10);
    // Ten rows are one short of the 11 asked for and still count as having more, whereas the tests
    // below show 3 rows or none ending a list.
    QVERIFY(feed->hasMore());
    QCOMPARE(feed->offset(), 0);

    m_backend.markLog();
    feed->fetchMore();
    // The flag must be up when fetchMore returns; the wait below would otherwise end before the
    // page arrives.
    QVERIFY(feed->isLoadingNextPage());
    QCOMPARE(feed->offers()->count(), 10); // the shown offers stay while the page loads
    QVERIFY(settled(feed));
    QCOMPARE(loggedQueries(m_backend, k.path), QStringList{page(kind, k.tenRows, "personal", 11)});
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->offers()->count(), 10);
    // The offset names the last page read, so it moves even though that page was empty.
    QCOMPARE(feed->offset(), 11);
    QVERIFY(!feed->hasMore());
    QVERIFY(feed->exhausted());

    // Nothing more is asked for.
    m_backend.markLog();
    feed->fetchMore();
    QVERIFY(!feed->isLoadingNextPage());
    // Gives a request sent by mistake time to reach the log before the log is found empty.
    QTest::qWait(100);
    QVERIFY(loggedQueries(m_backend, k.path).isEmpty());
}

void TestOfferFeeds::elevenThenThreeRows() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    feed->setCategory(k.fourteenRows);
    QVERIFY(settled(feed));
    QCOMPARE(feed->offers()->count(), 11);
    QVERIFY(feed->hasMore());

    // Attached after the first page has arrived, so the counts cover the further page alone.
    QSignalSpy inserted(feed->offers(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(feed->offers(), &QAbstractItemModel::modelReset);
    feed->fetchMore();
    QVERIFY(settled(feed));
    QCOMPARE(feed->offers()->count(), 14);
    QCOMPARE(feed->offset(), 11);
    QVERIFY(!feed->hasMore());
    // A further page is appended to the list views, not a reset of it.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    // For deposits "savings" comes after the initial "checking" in map order; for credits "best"
    // is the one list held. Either way the paged list is the last.
    QCOMPARE(heldLists(h.container(), kind).last(), k.fourteenRows + QStringLiteral(":14"));
}

void TestOfferFeeds::secondFetchMoreWhileLoadingAppendsOnce() {
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = h.container().depositProvider();
    QVERIFY(settled(feed));
    feed->setCategory(QStringLiteral("savings"));
    QVERIFY(settled(feed));
    // The delay keeps the first page under way when the second call is made.
    QVERIFY(m_backend.control({{"restDelayMs", 200}}));
    feed->fetchMore();
    feed->fetchMore();
    QVERIFY(settled(feed));
    // Leaves time for a second page to arrive. If its rows were appended again there would be 17
    // instead of 14, and if it asked for the page after, the offset would be 22.
    QTest::qWait(400);
    QCOMPARE(feed->offers()->count(), 14);
    QCOMPARE(feed->offset(), 11);
}

void TestOfferFeeds::emptyFirstPage() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    feed->setCategory(k.empty);
    QVERIFY(settled(feed));
    // An empty category is a loaded result, distinct from an error or from having no data.
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->currentCategory(), k.empty);
    QCOMPARE(feed->offers()->count(), 0);
    QVERIFY(!feed->hasMore());
    // The empty list is stored like any other.
    QCOMPARE(heldLists(h.container(), kind).last(), k.empty + QStringLiteral(":0"));
}

void TestOfferFeeds::switchingBackResumesWithoutRequest() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    const QString paged = k.fourteenRows;
    const QString unpaged = k.other;
    // Credits already show their paged category, and deposits have to switch to it first.
    if (feed->category() != paged) {
        feed->setCategory(paged);
        QVERIFY(settled(feed));
    }
    feed->fetchMore();
    QVERIFY(settled(feed));
    QCOMPARE(feed->offset(), 11);
    QVERIFY(!feed->hasMore());
    feed->setCategory(unpaged);
    QVERIFY(settled(feed));
    QCOMPARE(feed->offset(), 0);
    // The row count of this category is not fixed by the test, so it is noted here and compared
    // after the round trip.
    const int unpagedCount = feed->offers()->count();
    const bool unpagedHasMore = feed->hasMore();

    // Back and forth: the stored lists show at once, each with its own paging, and nothing is sent.
    m_backend.markLog();
    // No wait follows: the checks below hold only if the stored list and its paging are in place
    // when the call returns.
    feed->setCategory(paged);
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->currentCategory(), paged);
    QCOMPARE(feed->offers()->count(), 14);
    QCOMPARE(feed->offset(), 11);
    QVERIFY(!feed->hasMore());
    feed->fetchMore(); // this category is exhausted: no request
    feed->setCategory(unpaged);
    QCOMPARE(feed->offers()->count(), unpagedCount);
    QCOMPARE(feed->offset(), 0);
    QCOMPARE(feed->hasMore(), unpagedHasMore);
    QTest::qWait(100);
    QVERIFY(loggedQueries(m_backend, k.path).isEmpty());
}

// The strip lists every held offer in map order; a further page of a list that other lists
// follow puts its offers before theirs, and a page of the last list adds them at the end.
void TestOfferFeeds::stripFollowsAListThatIsNotTheLast() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    // Ends on the fourteen-row category with the other one already held, which sets up a further
    // page for a list that is not the last.
    for (const QString &category : {k.fourteenRows, k.other, k.fourteenRows}) {
        feed->setCategory(category);
        QVERIFY(settled(feed));
        QCOMPARE(shownIds(feed->allOffers()), distinctIds(h.container(), kind));
    }
    QVERIFY(heldLists(h.container(), kind).size() >= 2);
    // Confirms that set-up: "cd" or "travel" sorts last, so the rows fetched next belong in the
    // middle of the strip.
    QVERIFY(heldLists(h.container(), kind).last().startsWith(k.other + u':'));
    feed->fetchMore();
    QVERIFY(settled(feed));
    QCOMPARE(feed->offers()->count(), 14);
    QCOMPARE(shownIds(feed->allOffers()), distinctIds(h.container(), kind));
    feed->setCategory(k.other);
    QVERIFY(settled(feed));
    // The other category may fit in one page, in which case there is nothing to append.
    if (feed->hasMore()) {
        QSignalSpy stripReset(feed->allOffers(), &QAbstractItemModel::modelReset);
        feed->fetchMore();
        QVERIFY(settled(feed));
        // Rows added at the very end must be inserted, since a reset would make a view drop its
        // position.
        QCOMPARE(stripReset.size(), 0);
    }
    QCOMPARE(shownIds(feed->allOffers()), distinctIds(h.container(), kind));
}

void TestOfferFeeds::switchingToShownCategoryChangesNothing() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    QSignalSpy changes(feed, &OfferFeed::stateChanged);
    m_backend.markLog();
    // True says that the name is known, not that anything changed; an unknown name returns false.
    QVERIFY(feed->setCategory(k.initial));
    QTest::qWait(100);
    QCOMPARE(changes.count(), 0);
    QVERIFY(loggedQueries(m_backend, k.path).isEmpty());
}

void TestOfferFeeds::initialCategory_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("accountType"); // BankAccountType, or -1 for none
    QTest::addColumn<QString>("category");

    // The account type steers the deposit feed alone: a savings account opens "savings", while a
    // checking account or none opens "checking". Credits open "best" in both of their rows.
    QTest::newRow("deposit, savings account") << "deposit" << int(BankAccountType::savings) << "savings";
    QTest::newRow("deposit, checking account") << "deposit" << int(BankAccountType::checking) << "checking";
    QTest::newRow("deposit, no account type") << "deposit" << -1 << "checking";
    QTest::newRow("credit, savings account") << "credit" << int(BankAccountType::savings) << "best";
    QTest::newRow("credit, no account type") << "credit" << -1 << "best";
}

void TestOfferFeeds::initialCategory() {
    QFETCH(QString, kind);
    QFETCH(int, accountType);
    QFETCH(QString, category);
    InfoState profile = personalProfile();
    profile.bankAccountType =
        accountType < 0 ? std::nullopt : std::optional(static_cast<BankAccountType>(accountType));
    CatalogueHarness h(m_backend, profile);
    OfferFeed *feed = feedOf(h.container(), kind);
    // Checked before the event loop runs, so the first load must begin while the feed is being set
    // up, with no data yet.
    QVERIFY(feed->isLoading());
    QVERIFY(!feed->hasData());
    QVERIFY(settled(feed));
    QCOMPARE(feed->currentCategory(), category);
    // Just the initial category is loaded; the others wait until they are chosen.
    QCOMPARE(heldLists(h.container(), kind).size(), 1);
}

void TestOfferFeeds::rebuildsOnlyOnWatchedValues() {
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *deposits = h.container().depositProvider();
    OfferFeed *credits = h.container().creditProvider();
    QVERIFY(settled(deposits) && settled(credits));

    // A name change concerns neither feed; an account-type change moves only the deposit feed's
    // initial category.
    m_backend.markLog();
    // Each profile here is made afresh from the personal one, so a change does not build on the
    // one before.
    h.setProfile(personalProfile().copyWith([](InfoState &p) { p.name = QStringLiteral("Grace"); }));
    QTest::qWait(100);
    // Looks at the whole REST path, so a request to any table would fail this.
    QVERIFY(m_backend.requests("/rest/v1/").isEmpty());
    h.setProfile(
        personalProfile().copyWith([](InfoState &p) { p.bankAccountType = BankAccountType::savings; }));
    QVERIFY(deposits->isLoading());
    // The credit feed's initial category does not depend on the account type, so it must not
    // reload.
    QVERIFY(!credits->isLoading());
    QVERIFY(settled(deposits));
    QCOMPARE(deposits->currentCategory(), QStringLiteral("savings"));
    QCOMPARE(loggedQueries(m_backend, "/rest/v1/Deposit").size(), 1);
    QVERIFY(loggedQueries(m_backend, "/rest/v1/Credit").isEmpty());

    // The customer type rebuilds both, dropping what was loaded.
    h.setProfile(
        personalProfile().copyWith([](InfoState &p) { p.accountType = SupabaseCustomerType::student; }));
    QVERIFY(deposits->isLoading() && credits->isLoading());
    QVERIFY(deposits->hasData()); // the earlier data is kept while the rebuild loads
    QVERIFY(settled(deposits) && settled(credits));
    // Equality with a set of one also rules out personal rows left over from before the rebuild.
    QCOMPARE(customersHeld(h.container(), "deposit"), QSet{SupabaseCustomerType::student});
    QCOMPARE(customersHeld(h.container(), "credit"), QSet{SupabaseCustomerType::student});
}

void TestOfferFeeds::categorySwitchWhilePageLoads() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    const int initialCount = feed->offers()->count();
    // The strip's list holds every offer held: so far the shown category's, in order.
    QCOMPARE(feed->allOffers()->rows(), feed->offers()->rows());
    QSignalSpy stripReset(feed->allOffers(), &QAbstractItemModel::modelReset);
    QSignalSpy stripInserted(feed->allOffers(), &QAbstractItemModel::rowsInserted);

    // Slows the reply so that the switch away and back both happen while the page is still under
    // way.
    QVERIFY(m_backend.control({{"restDelayMs", 400}}));
    feed->setCategory(k.other);
    QVERIFY(feed->isLoading());
    QCOMPARE(feed->category(), k.other);
    feed->setCategory(k.initial); // held: shown at once
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->currentCategory(), k.initial);
    QCOMPARE(feed->offers()->count(), initialCount);

    // The late page lands in its own category's list and changes nothing that is shown.
    QSignalSpy changes(feed, &OfferFeed::stateChanged);
    // Polls the held lists, because the feed no longer counts as loading once the first category
    // is shown again and waiting for it to settle would return at once.
    QTRY_COMPARE_WITH_TIMEOUT(heldLists(h.container(), kind).size(), 2, 5000);
    QVERIFY(heldLists(h.container(), kind).last().startsWith(k.other + u':'));
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->currentCategory(), k.initial);
    QCOMPARE(feed->offers()->count(), initialCount);
    // ...but the strip's list gains its offers at the end, keeping the rows before.
    QCOMPARE(stripReset.size(), 0);
    QCOMPARE(stripInserted.size(), 1);
    // Argument 1 of rowsInserted is the first new row. Its being equal to the earlier count means
    // the rows were added after the existing ones.
    QCOMPARE(stripInserted.first().at(1).toInt(), initialCount);
    QCOMPARE(feed->allOffers()->rows().first(initialCount), feed->offers()->rows());

    m_backend.markLog();
    // The late page was stored although its category was not on show, so this switch needs no
    // request.
    feed->setCategory(k.other);
    QVERIFY(feed->hasCurrentData());
    QVERIFY(feed->offers()->count() > 0);
    QTest::qWait(100);
    QVERIFY(loggedQueries(m_backend, k.path).isEmpty());
}

void TestOfferFeeds::switchDuringFurtherPage() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    // Loads the other category beforehand, so that the switch during the page load below can show
    // it at once.
    feed->setCategory(k.other);
    QVERIFY(settled(feed));
    feed->setCategory(k.fourteenRows);
    QVERIFY(settled(feed));

    QVERIFY(m_backend.control({{"restDelayMs", 400}}));
    feed->fetchMore();
    QVERIFY(feed->isLoadingNextPage());
    feed->setCategory(k.other);
    QVERIFY(feed->hasCurrentData());
    // The flag speaks for the category on show, not for the page still under way for another.
    QVERIFY(!feed->isLoadingNextPage());
    const int otherCount = feed->offers()->count();

    // The page continues the list it was asked for; the category shown stays.
    QTRY_VERIFY_WITH_TIMEOUT(heldLists(h.container(), kind).contains(k.fourteenRows + QStringLiteral(":14")),
                             5000);
    QCOMPARE(feed->currentCategory(), k.other);
    QCOMPARE(feed->offers()->count(), otherCount);
    // The page that arrived moved the offset of its own category, not of the one shown.
    QCOMPARE(feed->offset(), 0);
    // Shown from the stored list without waiting, with the third-to-last step's page already
    // included: 11 rows plus 3.
    feed->setCategory(k.fourteenRows);
    QCOMPARE(feed->offers()->count(), 14);
    QCOMPARE(feed->offset(), 11);
    QVERIFY(!feed->hasMore());
}

void TestOfferFeeds::profileChangeWhilePageLoads() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));

    // Holds back the page for the old profile, so that the profile changes before it arrives.
    QVERIFY(m_backend.control({{"restDelayMs", 300}}));
    feed->setCategory(k.other);
    QVERIFY(feed->isLoading());
    h.setProfile(
        personalProfile().copyWith([](InfoState &p) { p.accountType = SupabaseCustomerType::business; }));
    // While the rebuild loads, operations on the old profile's data do nothing.
    feed->setCategory(k.initial);
    feed->fetchMore();
    // Neither call may end the rebuild or replace it by showing the old profile's list.
    QVERIFY(feed->isLoading());
    QVERIFY(settled(feed));
    // The account type is still checking, so the rebuild opens the same initial category as
    // before.
    QCOMPARE(feed->currentCategory(), k.initial);
    // Let the page asked for before the change arrive: it must not land.
    QTest::qWait(500);
    // A second list here would be the old page, stored under the new profile with rows for the
    // wrong customer type.
    QCOMPARE(heldLists(h.container(), kind).size(), 1);
    QVERIFY(heldLists(h.container(), kind).first().startsWith(k.initial + u':'));
    QCOMPARE(customersHeld(h.container(), kind), QSet{SupabaseCustomerType::business});
    QVERIFY(feed->hasCurrentData());
}

void TestOfferFeeds::errorPageKeepsEarlierData() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    feed->setCategory(k.fourteenRows);
    QVERIFY(settled(feed));

    // Takes the last part of the path, so "/rest/v1/Deposit" gives "Deposit".
    const QString table = k.path.section(u'/', -1);
    // The error is ordered for one request, so the retry at the end of this test gets through.
    QVERIFY(m_backend.control({{"restError", QJsonObject{{"table", table},
                                                         {"status", 503},
                                                         {"code", "PGRST002"},
                                                         {"message", "Could not query the database"},
                                                         {"times", 1}}}}));
    feed->fetchMore();
    QVERIFY(settled(feed));
    QVERIFY(feed->hasError());
    QCOMPARE(feed->errorMessage(), QStringLiteral("Could not query the database"));
    QVERIFY(feed->hasData());
    QCOMPARE(feed->category(), k.fourteenRows);
    QCOMPARE(feed->offers()->count(), 0);      // the lists show current data only...
    // Credits hold the 11 "best" cards and nothing else, while deposits also hold the initial
    // "checking" offers, hence a lower bound.
    QVERIFY(feed->allOffers()->count() >= 11); // ...but the strip keeps every offer held
    QVERIFY(heldLists(h.container(), kind).contains(k.fourteenRows + QStringLiteral(":11")));
    // The state types differ per kind, but both give the same Failure type, which carries the
    // backend's code and the HTTP status.
    const Failure failure = kind == QLatin1String("deposit")
                                ? h.container().depositProvider()->state().failure()
                                : h.container().creditProvider()->state().failure();
    QCOMPARE(failure.code, QStringLiteral("PGRST002"));
    QCOMPARE(failure.httpStatus, 503);

    // A later call tries again.
    feed->fetchMore();
    // The failed page did not move the paging, so the retry reads the missing 3 rows and completes
    // the 14.
    QVERIFY(settled(feed));
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->offers()->count(), 14);
}

void TestOfferFeeds::failedCategorySwitch() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));

    // A wildcard for the table lets the same order serve both kinds.
    QVERIFY(m_backend.control({{"restError", QJsonObject{{"table", "*"}, {"status", 500}, {"times", 1}}}}));
    feed->setCategory(k.other);
    QVERIFY(settled(feed));
    QVERIFY(feed->hasError());
    QCOMPARE(feed->category(), k.other); // the kept data shows the new category, without a list
    // A failed first page leaves no list behind, not even an empty one; otherwise the later switch
    // would show that list and never ask again.
    QCOMPARE(heldLists(h.container(), kind).size(), 1);

    // Returning to a held category replaces the error with its stored list, without a request.
    feed->setCategory(k.initial);
    QVERIFY(feed->hasCurrentData());
    feed->setCategory(k.other);
    QVERIFY(settled(feed));
    QVERIFY(feed->hasCurrentData());
    QVERIFY(feed->offers()->count() > 0);
}

void TestOfferFeeds::rowThatFailsToDecodeFailsItsPage() {
    QFETCH(QString, kind);
    // Declared before the harness, so it is destroyed after it and stays up as long as the
    // container is in use.
    LocalBackend odd(
        LocalBackend::Credentials(),
        {QStringLiteral("--data"), qEnvironmentVariable("QUORVANE_TEST_DATA") + "/odd_catalogue.json"});
    QVERIFY(odd.start());
    // Its checking deposits and best cards each hold one row that does not decode.
    CatalogueHarness h(odd, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    QVERIFY(feed->hasError());
    // One bad row rejects the whole page instead of being left out, and as this is the first page
    // there is no earlier data to fall back on.
    QVERIFY(!feed->hasData());
    QVERIFY2(feed->errorMessage().contains(QLatin1String(" of the page: Supabase")),
             qPrintable(feed->errorMessage()));
}

void TestOfferFeeds::requestWithoutAccountType() {
    QFETCH(QString, kind);
    const FeedKind &k = kindOf(kind);
    m_backend.markLog();
    CatalogueHarness h(m_backend,
                       personalProfile().copyWith([](InfoState &p) { p.accountType = std::nullopt; }));
    OfferFeed *feed = feedOf(h.container(), kind);
    // The feed settles with an error here without asking the backend, since there is no customer
    // type to filter by.
    QVERIFY(settled(feed));
    QVERIFY(feed->hasError());
    QVERIFY(!feed->hasData());
    QTest::qWait(100);
    QVERIFY(loggedQueries(m_backend, k.path).isEmpty());

    // Choosing a customer type later builds the feed.
    h.setProfile(personalProfile());
    // Works only if setting the profile starts the load at once; a later start would let this
    // return while the error is still in place.
    QVERIFY(settled(feed));
    QVERIFY(feed->hasCurrentData());
    QCOMPARE(feed->currentCategory(), k.initial);
}

void TestOfferFeeds::unknownCategoryName() {
    CatalogueHarness h(m_backend, personalProfile());
    OfferFeed *feed = h.container().depositProvider();
    QVERIFY(settled(feed));
    QSignalSpy changes(feed, &OfferFeed::stateChanged);
    QVERIFY(!feed->setCategory(QStringLiteral("best"))); // a credit category
    // Names are matched with their case, so this differs from the valid "savings".
    QVERIFY(!feed->setCategory(QStringLiteral("Savings")));
    QCOMPARE(changes.count(), 0);
}

// Forty offers of one category with two distinct figures, served by a backend that returns tied
// rows in a fresh order per read (as PostgreSQL may): paging to the end lists each exactly once.
void TestOfferFeeds::tiedOffersListedOnce() {
    QFETCH(QString, kind);
    // Declared first and so removed last, after the backend reading from it has gone.
    QTemporaryDir dir;
    LocalBackend tied(LocalBackend::Credentials(), {QStringLiteral("--data"), tiedCatalogue(dir, 40)});
    QVERIFY(tied.start());
    CatalogueHarness h(tied, personalProfile());
    OfferFeed *feed = feedOf(h.container(), kind);
    QVERIFY(settled(feed));
    // Forty rows arrive as 11, 11, 11 and 7, so a few calls reach the end. The bound of 10 keeps a
    // feed that always reports more from looping forever.
    for (int page = 0; feed->hasMore() && page < 10; ++page) {
        feed->fetchMore();
        QVERIFY(settled(feed));
    }
    QVERIFY(!feed->hasMore());
    const QStringList ids = shownIds(feed->offers());
    QCOMPARE(ids.size(), 40);
    // Forty rows with forty different ids means that none was repeated or lost at a page border.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 40);
    // Best first, then by id among equals.
    QCOMPARE(ids.first(), QStringLiteral("tie-01"));
    // Odd numbers have the higher figure, so the order runs from tie-01 to tie-39 and then from
    // tie-00 to tie-38.
    QCOMPARE(ids.last(), QStringLiteral("tie-38"));
}

QTEST_GUILESS_MAIN(TestOfferFeeds)

#include "tst_offer_feeds.moc"

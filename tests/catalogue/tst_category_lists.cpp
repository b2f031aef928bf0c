/*
 * Tests how rows of the two category tables become ordered lists of enum values, first on literal
 * JSON and then through the container's providers. The provider tests build a CatalogueHarness on
 * a local backend, fetch the deposit or credit list, wait with settled() and inspect both the
 * result and the backend's request log. One backend is shared and reset before each test, while
 * the odd and the empty catalogue run on backends of their own.
 */
#include "app/app_container.h"
#include "catalogue_harness.h"
#include "local_backend.h"
#include "offers/offer_categories.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// QVariantList is itself a QList, but overload resolution prefers this plain function to the
// template below. The lists meant for QML are therefore unpacked through OfferCategoryInfo, and
// the typed lists through enumName(), so both kinds compare as the same names.
QStringList namesOf(const QVariantList &infos) {
    QStringList out;
    for (const QVariant &v : infos)
        out.append(v.value<OfferCategoryInfo>().name);
    return out;
}

template<class E> QStringList namesOf(const QList<E> &values) {
    QStringList out;
    for (const E v : values)
        out.append(enumName(v));
    return out;
}

// QUORVANE_TEST_DATA must name the folder of the data files; when it is unset the path becomes "/"
// plus the name and points at the file system root.
QString dataFile(const char *name) {
    return qEnvironmentVariable("QUORVANE_TEST_DATA") + u'/' + QLatin1String(name);
}

// Runs the event loop until loading ends, with data or with an error alike, so callers check which
// one they got. Gives false after 10 seconds.
bool settled(OfferCategories *list) {
    return QTest::qWaitFor([list] { return !list->isLoading(); }, 10000);
}
} // namespace

class TestCategoryLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    // Runs before each test function and each data row, so an error armed on the shared backend by
    // one test does not reach the next.
    void init() { QVERIFY(m_backend.reset()); }
    void fromRows_data();
    void fromRows();
    void sampleCatalogue();
    void orderRepeatsAndUnknownText();
    void emptyTables();
    void failedRequestIsKept();

private:
    LocalBackend m_backend;
};

void TestCategoryLists::fromRows_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("result"); // names joined by ","; "error" for a failure

    // The expected order is that of the enum and not of the rows: cd, checking, savings comes out
    // as checking, savings, cd.
    QTest::newRow("declaration order")
        << QByteArray(R"([{"offerCategory":"cd"},{"offerCategory":"checking"},)"
                      R"({"offerCategory":"savings"}])")
        << false << "checking,savings,cd";
    // Sorting must not merge equal values: cd, checking, cd gives checking, cd, cd.
    QTest::newRow("repeats kept") << QByteArray(R"([{"offerCategory":"cd"},{"offerCategory":"checking"},)"
                                                R"({"offerCategory":"cd"}])")
                                  << false << "checking,cd,cd";
    QTest::newRow("empty table") << QByteArray("[]") << false << "";
    // Matching is case sensitive, and one unreadable row fails the whole list: the valid
    // "checking" before "Savings" is not returned either.
    QTest::newRow("capitalised text")
        << QByteArray(R"([{"offerCategory":"checking"},{"offerCategory":"Savings"}])") << false << "error";
    QTest::newRow("other table's column") << QByteArray(R"([{"category":"checking"}])") << false << "error";
    QTest::newRow("not a text") << QByteArray(R"([{"offerCategory":3}])") << false << "error";
    QTest::newRow("credit order") << QByteArray(
                                         R"([{"category":"gas"},{"category":"best"},{"category":"travel"}])")
                                  << true << "best,travel,gas";
    // The text is valid for deposits, but each table is decoded against its own enum, so "savings"
    // is an error here.
    QTest::newRow("deposit text in credit list")
        << QByteArray(R"([{"category":"savings"}])") << true << "error";
}

void TestCategoryLists::fromRows() {
    QFETCH(QByteArray, rows);
    QFETCH(bool, credit);
    QFETCH(QString, result);
    const QJsonArray array = QJsonDocument::fromJson(rows).array();
    // Generic because the two calls below return lists of different enum types. An empty list
    // joins to an empty string, which is what the "empty table" row expects; a failure must carry
    // the code "decode".
    const auto check = [&](const auto &list) {
        QCOMPARE(list.ok(), result != QLatin1String("error"));
        if (list.ok())
            QCOMPARE(namesOf(list.value()).join(u','), result);
        else
            QCOMPARE(list.failure().code, QStringLiteral("decode"));
    };
    if (credit)
        check(categoriesFromRows<SupabaseCreditCategory>(array, QStringLiteral("category")));
    else
        check(categoriesFromRows<SupabaseDepositsCategory>(array, QStringLiteral("offerCategory")));
}

void TestCategoryLists::sampleCatalogue() {
    m_backend.markLog();
    CatalogueHarness h(m_backend, personalProfile());
    OfferCategories *deposits = h.container().depositCategoriesProvider();
    OfferCategories *credits = h.container().creditCategoriesProvider();
    // Checked before the event loop runs again, so the handle must report loading from the moment
    // it is handed out.
    QVERIFY(deposits->isLoading());
    QVERIFY(settled(deposits) && settled(credits));
    QVERIFY(deposits->hasData() && credits->hasData());
    QCOMPARE(namesOf(deposits->categories()),
             namesOf(QList<SupabaseDepositsCategory>{
                 SupabaseDepositsCategory::checking, SupabaseDepositsCategory::savings,
                 SupabaseDepositsCategory::mma, SupabaseDepositsCategory::cd, SupabaseDepositsCategory::ira,
                 SupabaseDepositsCategory::businessSavings, SupabaseDepositsCategory::healthSavings,
                 SupabaseDepositsCategory::installmentSavings, SupabaseDepositsCategory::childrensSavings,
                 SupabaseDepositsCategory::rewardChecking, SupabaseDepositsCategory::finder,
                 SupabaseDepositsCategory::businessChecking}));
    QCOMPARE(credits->categories().size(), 14);
    const auto first = credits->categories().first().value<OfferCategoryInfo>();
    QCOMPARE(first.label, QStringLiteral("Best"));
    QCOMPARE(first.iconName, QStringLiteral("emoji_events"));

    // Read once, with every column; reading the handle again sends nothing.
    const QList<QJsonObject> reads = m_backend.requests("/rest/v1/");
    // One read for each table, in the order in which the providers were asked for above: deposits
    // first, then credits.
    QCOMPARE(reads.size(), 2);
    QCOMPARE(reads[0].value("path").toString(), QStringLiteral("/rest/v1/DepositAvailableCategories"));
    QCOMPARE(reads[0].value("query").toString(), QStringLiteral("select=*"));
    QCOMPARE(reads[1].value("path").toString(), QStringLiteral("/rest/v1/CreditAvailableCategories"));
    // The same pointer must come back, and the request count must still be 2 afterwards.
    QCOMPARE(h.container().depositCategoriesProvider(), deposits);
    QCOMPARE(m_backend.requests("/rest/v1/").size(), 2);
}

void TestCategoryLists::orderRepeatsAndUnknownText() {
    // Declared before the harness so that it outlives the client connected to it; the shared
    // backend keeps its sample data.
    LocalBackend odd(LocalBackend::Credentials(), {QStringLiteral("--data"), dataFile("odd_catalogue.json")});
    QVERIFY(odd.start());
    CatalogueHarness h(odd, personalProfile());
    // Its deposit table lists cd, checking, savings, cd; its credit table holds "Gas".
    auto *deposits = h.container().depositCategoriesProvider();
    auto *credits = h.container().creditCategoriesProvider();
    QVERIFY(settled(deposits) && settled(credits));
    // The repeated cd stays in categories() and in the stored state, while distinctCategories()
    // keeps one of each: four entries against three.
    QCOMPARE(namesOf(deposits->categories()), (QStringList{"checking", "savings", "cd", "cd"}));
    QCOMPARE(namesOf(deposits->distinctCategories()), (QStringList{"checking", "savings", "cd"}));
    QCOMPARE(namesOf(*deposits->state().valueOrPrevious()), (QStringList{"checking", "savings", "cd", "cd"}));
    // The capital letter in "Gas" matches no enum value, so the credit list ends in an error with
    // no partial list and no value, while the deposit list from the same backend is unaffected.
    QVERIFY(credits->hasError());
    QVERIFY(credits->categories().isEmpty());
    QVERIFY(!credits->state().hasValue());
}

void TestCategoryLists::emptyTables() {
    LocalBackend empty(LocalBackend::Credentials(),
                       {QStringLiteral("--data"), dataFile("empty_catalogue.json")});
    QVERIFY(empty.start());
    CatalogueHarness h(empty, personalProfile());
    auto *deposits = h.container().depositCategoriesProvider();
    auto *credits = h.container().creditCategoriesProvider();
    QVERIFY(settled(deposits) && settled(credits));
    // A table without rows counts as loaded data and not as an error, so hasData() is true
    // although both lists are empty.
    QVERIFY(deposits->hasData() && credits->hasData());
    QVERIFY(deposits->categories().isEmpty() && credits->categories().isEmpty());
}

void TestCategoryLists::failedRequestIsKept() {
    // Armed before the provider is asked for, so that its first read meets the error. With "times"
    // at 1 a second read would succeed, and a hidden retry would show up as data.
    QVERIFY(m_backend.control({{"restError", QJsonObject{{"table", "DepositAvailableCategories"},
                                                         {"status", 500},
                                                         {"code", "XX000"},
                                                         {"message", "boom"},
                                                         {"times", 1}}}}));
    m_backend.markLog();
    CatalogueHarness h(m_backend, personalProfile());
    auto *deposits = h.container().depositCategoriesProvider();
    QVERIFY(settled(deposits));
    QVERIFY(deposits->hasError());
    // The code sent by the backend is passed on unchanged, unlike rows that cannot be decoded,
    // which give "decode".
    QCOMPARE(deposits->state().failure().code, QStringLiteral("XX000"));
    // Not retried while the app runs, although the backend would answer now.
    QTest::qWait(200);
    QCOMPARE(m_backend.requests("/rest/v1/DepositAvailableCategories").size(), 1);
    QVERIFY(deposits->hasError());
}

QTEST_GUILESS_MAIN(TestCategoryLists)
#include "tst_category_lists.moc"

// Loads backend/schema.sql and backend/seed.sql into a throwaway PostgreSQL server and checks that
// the local backend answers every read the app sends with the rows, in the order, that the
// database gives for the same read. PostgREST turns a read into one SELECT; the test writes that
// SELECT itself from the app's own query parameters.
#include "backend_http.h"
#include "local_backend.h"
#include "postgres_server.h"

#include "core/pagination.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/supabase_credit.h"
#include "offers/supabase_deposit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Quoting keeps the case of names such as offerAPY, which PostgreSQL would otherwise fold to lower
// case. The pattern admits no quote character, so none has to be escaped.
QString sqlIdentifier(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    Q_ASSERT(plain.match(name).hasMatch());
    return u'"' + name + u'"';
}

// Doubling the quote is enough, because PostgreSQL by default takes a backslash in a plain literal
// as an ordinary character: it's becomes 'it''s'.
QString sqlLiteral(QString text) {
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The SELECT PostgREST runs for a read of `table` with `items` as its parameters, answering one
// JSON array of row objects. Only the parameter forms the app sends are known; anything else
// sets `unknown`, so a new form of read cannot pass unnoticed.
QString selectFor(const QString &table, const QList<std::pair<QString, QString>> &items, QString *unknown) {
    // The clauses are gathered apart, since SQL fixes their sequence while parameters may come in
    // any. For Deposit, the parameters offerCategory=eq.cd, order=offerAPY.desc.nullslast and
    // limit=20 give SELECT * FROM public."Deposit" WHERE "offerCategory" = 'cd' ORDER BY
    // "offerAPY" DESC NULLS LAST LIMIT 20, which the return line then wraps.
    QStringList where;
    QStringList order;
    QString limit;
    QString offset;
    for (const auto &[key, value] : items) {
        // A select of named columns, such as select=id, drops to the last branch and is reported,
        // since the query built here is always SELECT *.
        if (key == u"select" && value == u"*") {
            continue;
        } else if (key == u"offset" || key == u"limit") {
            bool isNumber = false;
            (key == u"offset" ? offset : limit) = QString::number(value.toUInt(&isNumber));
            if (!isNumber)
                *unknown = key + u'=' + value;
        } else if (key == u"order") {
            // Captures the column, the direction and the place of nulls. offerAPY.desc.nullslast
            // fills all three; a bare id leaves the last two empty, and PostgreSQL then sorts
            // ascending with nulls last.
            static const QRegularExpression term(
                QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\.(asc|desc))?(?:\\.(nullsfirst|nullslast))?$"));
            for (const QString &part : value.split(u',')) {
                const auto m = term.match(part);
                if (!m.hasMatch()) {
                    *unknown = key + u'=' + value;
                    continue;
                }
                QString clause = sqlIdentifier(m.captured(1));
                if (m.captured(2) == u"desc")
                    clause += QStringLiteral(" DESC");
                if (!m.captured(3).isEmpty())
                    clause += m.captured(3) == u"nullslast" ? QStringLiteral(" NULLS LAST")
                                                            : QStringLiteral(" NULLS FIRST");
                order << clause;
            }
        } else if (value.startsWith(QLatin1String("eq."))) {
            where << sqlIdentifier(key) + QStringLiteral(" = ") + sqlLiteral(value.mid(3));
        } else if (value.startsWith(QLatin1String("cs."))) {
            // PostgREST's array literal is PostgreSQL's own.
            where << sqlIdentifier(key) + QStringLiteral(" @> ") + sqlLiteral(value.mid(3)) +
                         QStringLiteral("::text[]");
        } else {
            *unknown = key + u'=' + value;
        }
    }
    QString select = QStringLiteral("SELECT * FROM public.") + sqlIdentifier(table);
    if (!where.isEmpty())
        select += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!order.isEmpty())
        select += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (!limit.isEmpty())
        select += QStringLiteral(" LIMIT ") + limit;
    if (!offset.isEmpty())
        select += QStringLiteral(" OFFSET ") + offset;
    // json_agg over no rows is NULL, so coalesce turns an empty page into [] rather than blank
    // output, which would count as a failed read. The ORDER BY sits in the subquery because
    // json_agg takes the rows as that delivers them.
    return QStringLiteral("SELECT coalesce(json_agg(t), '[]') FROM (") + select + QStringLiteral(") t;\n");
}

// The value is wrapped in an array because QJsonDocument cannot hold a bare one: id tie-12 with
// offerAPY 1 reads tie-12=[1].
QString describe(const QJsonArray &rows, const QString &key) {
    QStringList out;
    for (const QJsonValue &row : rows)
        out << row[QStringLiteral("id")].toString().left(8) + u'=' +
                   QString::fromUtf8(QJsonDocument(QJsonArray{row[key]}).toJson(QJsonDocument::Compact));
    return out.join(QStringLiteral(", "));
}

// The members in which two rows differ, "name: postgres value / local backend value" each.
QString differences(const QJsonValue &expected, const QJsonValue &actual) {
    const QJsonObject e = expected.toObject();
    const QJsonObject a = actual.toObject();
    // Names from both rows, so a column that only one side has is reported as well.
    QStringList keys = e.keys() + a.keys();
    keys.removeDuplicates();
    QStringList out;
    for (const QString &key : keys) {
        if (e.value(key) != a.value(key)) {
            out << key + QStringLiteral(": ") +
                       QString::fromUtf8(
                           QJsonDocument(QJsonArray{e.value(key)}).toJson(QJsonDocument::Compact))
                           .left(80) +
                       QStringLiteral(" / ") +
                       QString::fromUtf8(
                           QJsonDocument(QJsonArray{a.value(key)}).toJson(QJsonDocument::Compact))
                           .left(80);
        }
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// The tests share one PostgreSQL server and one local backend, both started in initTestCase(). The
// comparing tests send the same PostgrestQuery through fromPostgres() and fromLocalBackend(). A
// failing helper cannot end the test that called it, so it sets m_failed and returns; callers must
// check that flag before they look at the rows.
class TestPostgresCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void onlySignedInRoleReads();
    void categoryTables_data();
    void categoryTables();
    void depositPages_data();
    void depositPages();
    void creditPages_data();
    void creditPages();
    // Declared last, and Qt Test runs the slots in this order: it adds rows to PostgreSQL alone,
    // and if it stops before deleting them no comparison with the local backend follows.
    void tiedOffersArePagedOnce();

private:
    // Rows of one read from each side; the test fails when either read fails.
    QJsonArray fromPostgres(const QString &table, const PostgrestQuery &query);
    QJsonArray fromLocalBackend(const QString &table, const PostgrestQuery &query);
    // Every page of a feed, from offset 0 until a page is not full, compared read by read.
    template<class Make> void comparePages(const QString &table, const QString &orderKey, Make pageQuery);

    PostgresServer m_postgres;
    LocalBackend m_backend;
    std::unique_ptr<BackendHttp> m_http;
    QByteArray m_token;
    // Never cleared, so after one failed read each later test that checks it fails too.
    bool m_failed = false;
};

void TestPostgresCatalogue::initTestCase() {
    const QString binDir = PostgresServer::findBinDir();
    // A skip in initTestCase() skips the tests of the whole class.
    if (binDir.isEmpty())
        QSKIP("PostgreSQL's server programs (initdb, postgres, psql) are not installed");
    QVERIFY2(m_postgres.start(binDir), qPrintable(m_postgres.error()));
    const QString kit = qEnvironmentVariable("QUORVANE_BACKEND_KIT");
    bool ok = false;
    // With an empty script only the files run, the schema first because the seed fills its tables.
    m_postgres.psql({}, &ok, {kit + QStringLiteral("/schema.sql"), kit + QStringLiteral("/seed.sql")});
    QVERIFY2(ok, qPrintable(m_postgres.error()));
    // Loading twice changes nothing.
    m_postgres.psql({}, &ok, {kit + QStringLiteral("/schema.sql"), kit + QStringLiteral("/seed.sql")});
    QVERIFY2(ok, qPrintable(m_postgres.error()));

    QVERIFY(m_backend.start());
    m_http = std::make_unique<BackendHttp>(m_backend.url());
    const auto &c = m_backend.credentials();
    m_token = m_http->signIn(c.email, c.password, c.anonKey).toLatin1();
    QVERIFY(!m_token.isEmpty());
}

void TestPostgresCatalogue::cleanupTestCase() {
    m_backend.stop();
    m_postgres.stop();
}

QJsonArray TestPostgresCatalogue::fromPostgres(const QString &table, const PostgrestQuery &query) {
    QString unknown;
    const QString select = selectFor(table, query.items(), &unknown);
    if (!unknown.isEmpty()) {
        qWarning() << "a read the test cannot translate:" << unknown;
        m_failed = true;
        return {};
    }
    bool ok = false;
    // PostgREST switches to the role of the signed-in user for every read.
    const QByteArray out = m_postgres.psql(QStringLiteral("SET ROLE authenticated;\n") + select, &ok);
    // psql prints nothing but the JSON here, as -q hides the tag of SET ROLE and -t the header.
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!ok || !doc.isArray()) {
        qWarning() << "PostgreSQL read failed:" << select << m_postgres.error() << out.left(200);
        m_failed = true;
    }
    // After a failure this is an empty array, just like a page past the end; only m_failed tells
    // them apart.
    return doc.array();
}

QJsonArray TestPostgresCatalogue::fromLocalBackend(const QString &table, const PostgrestQuery &query) {
    // Asks with the signed-in user's token, to match the role set in fromPostgres(). FullyEncoded
    // percent-encodes spaces and non-ASCII text, so the parameters fit into a request line.
    const HttpResult r = m_http->send(
        "GET", QStringLiteral("/rest/v1/") + table + u'?' + query.toUrlQuery().query(QUrl::FullyEncoded),
        {{"apikey", m_backend.credentials().anonKey.toLatin1()}, {"Authorization", "Bearer " + m_token}});
    if (r.status != 200 || !r.json().isArray()) {
        qWarning() << "local backend read failed:" << table << query.toString() << r.status
                   << r.body.left(200);
        m_failed = true;
    }
    return r.json().array();
}

void TestPostgresCatalogue::onlySignedInRoleReads() {
    const QStringList tables{QStringLiteral("Deposit"), QStringLiteral("Credit"),
                             QStringLiteral("DepositAvailableCategories"),
                             QStringLiteral("CreditAvailableCategories")};
    for (const QString &table : tables) {
        bool ok = false;
        const QByteArray count =
            m_postgres.psql(QStringLiteral("SET ROLE authenticated; SELECT count(*) > 0 FROM public.%1;")
                                .arg(sqlIdentifier(table)),
                            &ok);
        QVERIFY2(ok, qPrintable(m_postgres.error()));
        // The table has to hold rows, otherwise the 0 counted for anon below would prove nothing.
        QCOMPARE(count.trimmed(), QByteArray("t"));
        m_postgres.psql(
            QStringLiteral("SET ROLE anon; SELECT count(*) FROM public.%1;").arg(sqlIdentifier(table)), &ok);
        QVERIFY2(!ok, qPrintable(table));
        // The text tells a missing privilege from other failures, such as a wrong table name, that
        // also make ok false.
        QVERIFY2(m_postgres.error().contains(QLatin1String("permission denied")),
                 qPrintable(m_postgres.error()));
        // Granting the public role a read opens nothing while no policy admits it.
        const QByteArray rows = m_postgres.psql(
            QStringLiteral(
                "BEGIN; GRANT SELECT ON public.%1 TO anon; SET ROLE anon; SELECT count(*) FROM public.%1; "
                "ROLLBACK;")
                .arg(sqlIdentifier(table)),
            &ok);
        QVERIFY2(ok, qPrintable(m_postgres.error()));
        // Row-level security hides rows from a SELECT without raising an error, so success and a
        // count of 0 go together. The ROLLBACK takes the grant back.
        QCOMPARE(rows.trimmed(), QByteArray("0"));
        // The role must lack the DELETE privilege itself: were it held back by policies alone, the
        // statement would succeed with no rows deleted and ok would be true.
        m_postgres.psql(
            QStringLiteral("SET ROLE authenticated; DELETE FROM public.%1;").arg(sqlIdentifier(table)), &ok);
        QVERIFY2(!ok, qPrintable(table));
    }
}

void TestPostgresCatalogue::categoryTables_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("deposit") << QStringLiteral("DepositAvailableCategories");
    QTest::newRow("credit") << QStringLiteral("CreditAvailableCategories");
}

void TestPostgresCatalogue::categoryTables() {
    QFETCH(QString, table);
    const PostgrestQuery query = PostgrestQuery::selectAll();
    const QJsonArray expected = fromPostgres(table, query);
    const QJsonArray actual = fromLocalBackend(table, query);
    QVERIFY(!m_failed);
    // Two empty arrays would compare equal and prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual, expected);
}

// orderKey only picks the column shown in the log. If the page size were 20, 45 rows would take
// reads at 0, 20 and 40, while 40 rows would take a third read that must be empty on both sides. A
// failed QVERIFY returns from this helper but not from its caller, so callers should do nothing
// after it that needs a match.
template<class Make>
void TestPostgresCatalogue::comparePages(const QString &table, const QString &orderKey, Make pageQuery) {
    for (int offset = 0;; offset += offerPageSize) {
        const PostgrestQuery query = pageQuery(offset);
        const QJsonArray expected = fromPostgres(table, query);
        const QJsonArray actual = fromLocalBackend(table, query);
        QVERIFY(!m_failed);
        if (actual != expected) {
            qWarning().noquote() << "postgres:     " << describe(expected, orderKey);
            qWarning().noquote() << "local backend:" << describe(actual, orderKey);
            // Only positions both sides have are looked at. When one page is merely the start of
            // the other no row is named, and the two lists above show the gap.
            for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
                if (actual[i] != expected[i]) {
                    qWarning().noquote()
                        << "first difference at row" << i << ":" << differences(expected[i], actual[i]);
                    break;
                }
            }
        }
        QVERIFY2(actual == expected, qPrintable(query.toString()));
        if (expected.size() < offerPageSize)
            break;
    }
}

// One row per category and customer type, as enumeration indexes.
template<class Category> void addFeedRows() {
    // The enum values travel as int and are cast back in depositPages() and creditPages(). A pair
    // without offers still runs, and passes when both sides answer an empty array.
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("customer");
    for (const auto &category : EnumTraits<Category>::entries())
        for (const auto &customer : EnumTraits<SupabaseCustomerType>::entries())
            QTest::addRow("%s %s", category.name, customer.name)
                << int(category.value) << int(customer.value);
}

void TestPostgresCatalogue::depositPages_data() {
    addFeedRows<SupabaseDepositsCategory>();
}

void TestPostgresCatalogue::depositPages() {
    QFETCH(int, category);
    QFETCH(int, customer);
    // Capturing by reference is enough, because comparePages() calls the lambda only before it
    // returns.
    comparePages(QStringLiteral("Deposit"), QStringLiteral("offerAPY"), [&](int offset) {
        return DepositFeedTraits::pageQuery(SupabaseDepositsCategory(category),
                                            SupabaseCustomerType(customer), offset);
    });
}

void TestPostgresCatalogue::creditPages_data() {
    addFeedRows<SupabaseCreditCategory>();
}

void TestPostgresCatalogue::creditPages() {
    QFETCH(int, category);
    QFETCH(int, customer);
    comparePages(QStringLiteral("Credit"), QStringLiteral("estimatedEarning"), [&](int offset) {
        return CreditFeedTraits::pageQuery(SupabaseCreditCategory(category), SupabaseCustomerType(customer),
                                           offset);
    });
}

// Forty offers of one category and customer with two distinct yields, paged as the feed pages
// them: PostgreSQL lists each exactly once, because the feed's order is total. (Ordered by the
// yield alone, the top-N sort may order ties differently for each LIMIT and OFFSET.)
void TestPostgresCatalogue::tiedOffersArePagedOnce() {
    bool ok = false;
    // Takes one stored offer as a pattern, overlays four members as JSON and turns each result
    // back into a row, so the other columns keep valid values. 1 + n % 2 gives 2 for odd n and 1
    // for even n, twenty offers each. No SET ROLE comes first, so this runs as the superuser.
    m_postgres.psql(
        QStringLiteral(
            "INSERT INTO public.\"Deposit\" SELECT (jsonb_populate_record(NULL::public.\"Deposit\", "
            "to_jsonb(d) || jsonb_build_object('id', 'tie-' || n, 'offerAPY', 1 + n % 2, "
            "'offerCategory', 'cd', 'targetCustomer', 'business'))).* "
            "FROM (SELECT * FROM public.\"Deposit\" LIMIT 1) d, generate_series(1, 40) n; ANALYZE;"),
        &ok);
    QVERIFY2(ok, qPrintable(m_postgres.error()));
    // Counted rather than taken as 40, since the seed may hold offers of the same category and
    // customer.
    const QByteArray total = m_postgres.psql(
        QStringLiteral("SELECT count(*) FROM public.\"Deposit\" WHERE \"offerCategory\" = 'cd' AND "
                       "\"targetCustomer\" = 'business';"),
        &ok);
    QVERIFY2(ok, qPrintable(m_postgres.error()));

    QStringList ids;
    for (int offset = 0;; offset += offerPageSize) {
        const QJsonArray page = fromPostgres(
            QStringLiteral("Deposit"), DepositFeedTraits::pageQuery(SupabaseDepositsCategory::cd,
                                                                    SupabaseCustomerType::business, offset));
        QVERIFY(!m_failed);
        for (const QJsonValue &row : page)
            ids << row[QStringLiteral("id")].toString();
        if (page.size() < offerPageSize)
            break;
    }
    // Deletes before the comparisons below, so a mismatch does not leave the added rows behind.
    m_postgres.psql(QStringLiteral("DELETE FROM public.\"Deposit\" WHERE \"id\" LIKE 'tie-%';"), &ok);
    QVERIFY2(ok, qPrintable(m_postgres.error()));

    QCOMPARE(QString::number(ids.size()), QString::fromLatin1(total.trimmed()));
    // The total alone could hide a swap: with tie-3 listed twice and tie-5 missing, 40 ids still
    // match a total of 40, but the set holds 39.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPostgresCatalogue)
#include "tst_postgres_catalogue.moc"

// The local backend's PostgREST subset over real HTTP: query semantics and error bodies on a
// small fixture, and the promises the shipped sample catalogue makes to the app's feeds.
#include "backend_http.h"
#include "local_backend.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Headers = QList<QPair<QByteArray, QByteArray>>;

class TestBackendRest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void query_data();
    void query();
    void tiesComeInAFreshOrderPerRead();
    void rowFormat();
    void queryErrors_data();
    void queryErrors();
    void accessErrors_data();
    void accessErrors();
    void expiredToken();
    void injectedErrorsAndDelay();
    void requestLogKeepsRawQuery();
    void servesAnExportedSqliteFile();

    void samplePaging_data();
    void samplePaging();
    void sampleServesEveryCategory();
    void sampleRowFormats();

private:
    HttpResult get(const QString &pathAndQuery, const QByteArray &token = {}) {
        return m_http->send("GET", pathAndQuery, authHeaders(token.isNull() ? m_token : token));
    }
    Headers authHeaders(const QByteArray &token) const {
        Headers h{{"apikey", m_fixture.credentials().anonKey.toUtf8()}};
        if (!token.isEmpty())
            h.append({"Authorization", "Bearer " + token});
        return h;
    }
    QStringList ids(const HttpResult &r) const {
        QStringList out;
        for (const QJsonValue row : r.json().array())
            out << row.toObject().value(QStringLiteral("id")).toString();
        return out;
    }
    // Reads a sample table the way the app's feeds do: pages of 11 rows until one is short.
    QList<int> samplePages(const QString &query);
    QJsonArray sampleRows(const QString &pathAndQuery);

    LocalBackend m_fixture{LocalBackend::Credentials(),
                           {QStringLiteral("--data"), qEnvironmentVariable("QUORVANE_TEST_DATA") +
                                                          QStringLiteral("/rest_fixture.json")}};
    LocalBackend m_sample;
    std::unique_ptr<BackendHttp> m_http;
    std::unique_ptr<BackendHttp> m_sampleHttp;
    QByteArray m_token;
    QByteArray m_sampleToken;
};

void TestBackendRest::initTestCase() {
    QVERIFY(m_fixture.start());
    QVERIFY(m_sample.start());
    m_http = std::make_unique<BackendHttp>(m_fixture.url());
    m_sampleHttp = std::make_unique<BackendHttp>(m_sample.url());
    const auto &c = m_fixture.credentials();
    m_token = m_http->signIn(c.email, c.password, c.anonKey).toLatin1();
    m_sampleToken = m_sampleHttp->signIn(c.email, c.password, c.anonKey).toLatin1();
    QVERIFY(!m_token.isEmpty());
    QVERIFY(!m_sampleToken.isEmpty());
}

void TestBackendRest::init() {
    QVERIFY(m_fixture.reset());
}

void TestBackendRest::query_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Rows: a1 4.5, a2 null, a3 5.25, a4 1, b1 3, b2 4.5 (rate); ranks 3 1 2 5 4 6.
    QTest::newRow("eq, desc nulls last")
        << "kind=eq.a&order=rate.desc.nullslast" << QStringList{"a3", "a1", "a4", "a2"};
    QTest::newRow("desc puts nulls first by default")
        << "kind=eq.a&order=rate.desc" << QStringList{"a2", "a3", "a1", "a4"};
    // Ties in storage order: query() reads with the stable tie order.
    QTest::newRow("asc puts nulls last, ties in storage order")
        << "order=rate.asc" << QStringList{"a4", "b1", "a1", "b2", "a3", "a2"};
    QTest::newRow("asc nulls first") << "order=rate.asc.nullsfirst"
                                     << QStringList{"a2", "a4", "b1", "a1", "b2", "a3"};
    QTest::newRow("two order terms") << "order=kind.desc,rate.desc.nullslast"
                                     << QStringList{"b2", "b1", "a3", "a1", "a4", "a2"};
    QTest::newRow("cs one element") << "tags=cs.%7Bx%7D&order=rank.asc" << QStringList{"a2", "a1", "b1"};
    QTest::newRow("cs two elements") << "tags=cs.{x,y}" << QStringList{"a1", "b1"};
    QTest::newRow("cs quoted element") << "tags=cs.%7B%22two%20words%22%7D" << QStringList{"a3"};
    QTest::newRow("cs empty set skips null arrays")
        << "tags=cs.{}" << QStringList{"a1", "a2", "a3", "b1", "b2"};
    QTest::newRow("offset and limit") << "order=rank.desc&offset=2&limit=2" << QStringList{"b1", "a1"};
    QTest::newRow("offset past the end") << "offset=10&limit=11" << QStringList{};
    QTest::newRow("neq") << "kind=neq.a" << QStringList{"b1", "b2"};
    QTest::newRow("not.eq") << "kind=not.eq.a" << QStringList{"b1", "b2"};
    QTest::newRow("is.false") << "active=is.false" << QStringList{"a2", "b2"};
    QTest::newRow("is.null") << "rate=is.null" << QStringList{"a2"};
    QTest::newRow("gt with order on id") << "rate=gt.4&order=id.desc" << QStringList{"b2", "a3", "a1"};
    QTest::newRow("number with a point after the operator") << "kind=eq.a&rate=eq.4.5" << QStringList{"a1"};
    QTest::newRow("timestamp comparison")
        << "createdAt=gte.2024-03-04T12:00:00Z" << QStringList{"a4", "b1", "b2"};
    QTest::newRow("percent-encoded names and values") << "%6Bind=eq.%62" << QStringList{"b1", "b2"};
    QTest::newRow("eq on an array column") << "tags=eq.{x}" << QStringList{"a2"};
}

void TestBackendRest::query() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QVERIFY(m_fixture.control({{QStringLiteral("tieOrder"), QStringLiteral("stable")}}));
    const HttpResult r = get(QStringLiteral("/rest/v1/Offer?select=id&") + query);
    QCOMPARE(r.status, 200);
    QVERIFY(r.json().isArray());
    QCOMPARE(ids(r), expected);
}

// As PostgreSQL may, the server returns rows the order leaves tied (a1 and b2, both 4.5) in no
// fixed order; everything the order decides stays in place, and a read without an order keeps
// storage order.
void TestBackendRest::tiesComeInAFreshOrderPerRead() {
    QSet<QString> seen;
    for (int i = 0; i < 24 && seen.size() < 2; ++i) {
        const QStringList rows = ids(get(QStringLiteral("/rest/v1/Offer?select=id&order=rate.asc")));
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.mid(0, 2), (QStringList{"a4", "b1"}));
        QCOMPARE(rows.mid(4), (QStringList{"a3", "a2"}));
        QCOMPARE(QSet<QString>(rows.begin() + 2, rows.begin() + 4), (QSet<QString>{"a1", "b2"}));
        seen << rows.mid(2, 2).join(u',');
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(ids(get(QStringLiteral("/rest/v1/Offer?select=id"))),
             (QStringList{"a1", "a2", "a3", "a4", "b1", "b2"}));
}

void TestBackendRest::rowFormat() {
    // Members in column order, with JSON types per column type; nulls written out.
    const HttpResult one = get(QStringLiteral("/rest/v1/Offer?select=*&kind=eq.a&order=rank.asc&limit=2"));
    QCOMPARE(one.status, 200);
    QCOMPARE(one.body,
             QByteArray(R"([{"id":"a2","kind":"a","rate":null,"tags":["x"],"active":false,)"
                        R"("createdAt":"2024-03-02T12:00:00.5+00:00","terms":null,"rank":1},)"
                        R"({"id":"a3","kind":"a","rate":5.25,"tags":["y","two words"],"active":true,)"
                        R"("createdAt":"2024-03-03T12:00:00.123456+00:00","terms":[],"rank":2}])"));
    QVERIFY(one.header("Content-Type").startsWith("application/json"));
    QCOMPARE(one.header("Content-Range"), QByteArray("0-1/*"));

    const HttpResult picked = get(QStringLiteral("/rest/v1/Offer?select=rank,id,terms&id=eq.a1"));
    QCOMPARE(picked.body, QByteArray(R"([{"rank":3,"id":"a1","terms":[{"name":"fee","value":"$0"}]}])"));
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?offset=4&limit=11")).header("Content-Range"),
             QByteArray("4-5/*"));
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?offset=9")).header("Content-Range"), QByteArray("*/*"));
}

void TestBackendRest::queryErrors_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString parse = QStringLiteral("PGRST100");
    QTest::newRow("unknown operator")
        << "kind=like.a" << 400 << parse << "\"failed to parse filter (like.a)\" (line 1, column 1)";
    QTest::newRow("unknown operator after not")
        << "kind=not.foo.a" << 400 << parse << "\"failed to parse filter (not.foo.a)\" (line 1, column 5)";
    QTest::newRow("filter without operator")
        << "kind=a" << 400 << parse << "\"failed to parse filter (a)\" (line 1, column 1)";
    QTest::newRow("unknown filter column") << "nosuch=eq.1" << 400 << "42703"
                                           << "column Offer.nosuch does not exist";
    QTest::newRow("unknown select column") << "select=id,nosuch" << 400 << "42703"
                                           << "column Offer.nosuch does not exist";
    QTest::newRow("malformed order") << "order=rate.sideways" << 400 << parse
                                     << "\"failed to parse order (rate.sideways)\" (line 1, column 6)";
    QTest::newRow("direction after nulls")
        << "order=rate.nullslast.desc" << 400 << parse
        << "\"failed to parse order (rate.nullslast.desc)\" (line 1, column 16)";
    QTest::newRow("unknown order column") << "order=nosuch.desc" << 400 << "42703"
                                          << "column Offer.nosuch does not exist";
    QTest::newRow("malformed select")
        << "select=id,count()" << 400 << parse
        << "\"failed to parse select parameter (id,count())\" (line 1, column 9)";
    QTest::newRow("malformed limit") << "limit=ten" << 400 << parse
                                     << "\"failed to parse limit parameter (ten)\" (line 1, column 1)";
    QTest::newRow("text for a number") << "rate=eq.high" << 400 << "22P02"
                                       << "invalid input syntax for type double precision: \"high\"";
    QTest::newRow("containment on text") << "kind=cs.%7Ba%7D" << 404 << "42883"
                                         << "operator does not exist: text @> unknown";
    QTest::newRow("malformed array") << "tags=cs.x" << 400 << "22P02"
                                     << "malformed array literal: \"x\"";
    QTest::newRow("syntax error wins") << "rate=eq.high&nosuch=eq.1&kind=zz.1" << 400 << parse
                                       << "\"failed to parse filter (zz.1)\" (line 1, column 1)";
    QTest::newRow("unknown column beats a bad value") << "rate=eq.high&nosuch=eq.1" << 400 << "42703"
                                                      << "column Offer.nosuch does not exist";
}

void TestBackendRest::queryErrors() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const HttpResult r = get(QStringLiteral("/rest/v1/Offer?") + query);
    QCOMPARE(r.status, status);
    const QJsonObject body = r.json().object();
    QCOMPARE(body.value(QStringLiteral("code")).toString(), code);
    QCOMPARE(body.value(QStringLiteral("message")).toString(), message);
    // PostgREST's body always carries all four members.
    QVERIFY(body.contains(QStringLiteral("details")));
    QVERIFY(body.contains(QStringLiteral("hint")));
}

void TestBackendRest::accessErrors_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("apiKey");
    QTest::addColumn<QByteArray>("authorization"); // "valid": a token from a sign-in
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QByteArray key = LocalBackend::Credentials().anonKey.toUtf8();
    QTest::newRow("no token") << QByteArray("GET") << "/rest/v1/Offer" << key << QByteArray() << 401
                              << "PGRST302"
                              << "Anonymous access is disabled";
    QTest::newRow("the anon key as bearer")
        << QByteArray("GET") << "/rest/v1/Offer" << key << ("Bearer " + key) << 401 << "PGRST301"
        << "Expected 3 parts in JWT; got 1";
    QTest::newRow("forged signature")
        << QByteArray("GET") << "/rest/v1/Offer" << key
        << QByteArray("Bearer eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjk5OTk5OTk5OTl9.c2lnbmF0dXJl") << 401
        << "PGRST301"
        << "JWSError JWSInvalidSignature";
    QTest::newRow("no apikey") << QByteArray("GET") << "/rest/v1/Offer" << QByteArray() << QByteArray("valid")
                               << 401 << QString() << "No API key found in request";
    QTest::newRow("wrong apikey") << QByteArray("GET") << "/rest/v1/Offer" << QByteArray("nope")
                                  << QByteArray("valid") << 401 << QString() << "Invalid API key";
    QTest::newRow("unknown table") << QByteArray("GET") << "/rest/v1/Nope" << key << QByteArray("valid")
                                   << 404 << "PGRST205"
                                   << "Could not find the table 'public.Nope' in the schema cache";
    QTest::newRow("writes are refused")
        << QByteArray("POST") << "/rest/v1/Offer" << key << QByteArray("valid") << 405 << "PGRST117"
        << "Unsupported HTTP method: POST";
}

void TestBackendRest::accessErrors() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QByteArray, apiKey);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Headers headers;
    if (!apiKey.isEmpty())
        headers.append({"apikey", apiKey});
    if (authorization == "valid")
        authorization = "Bearer " + m_token;
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    const HttpResult r = m_http->send(verb, path, headers, verb == "POST" ? QByteArray("{}") : QByteArray());
    QCOMPARE(r.status, status);
    QCOMPARE(r.json().object().value(QStringLiteral("code")).toString(), code);
    QCOMPARE(r.json().object().value(QStringLiteral("message")).toString(), message);
}

void TestBackendRest::expiredToken() {
    QVERIFY(m_fixture.control({{QStringLiteral("tokenLifetimeSeconds"), 1}}));
    const auto &c = m_fixture.credentials();
    const QByteArray token = m_http->signIn(c.email, c.password, c.anonKey).toLatin1();
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id"), token).status, 200);
    QThread::msleep(1100);
    const HttpResult r = get(QStringLiteral("/rest/v1/Offer?select=id"), token);
    QCOMPARE(r.status, 401);
    QCOMPARE(r.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST303"));
    QCOMPARE(r.json().object().value(QStringLiteral("message")).toString(), QStringLiteral("JWT expired"));
}

void TestBackendRest::injectedErrorsAndDelay() {
    const QJsonObject once{{QStringLiteral("table"), QStringLiteral("Offer")},
                           {QStringLiteral("status"), 503},
                           {QStringLiteral("code"), QStringLiteral("PGRST001")},
                           {QStringLiteral("message"), QStringLiteral("Database client error")},
                           {QStringLiteral("times"), 1}};
    QVERIFY(m_fixture.control({{QStringLiteral("restError"), once}}));
    const HttpResult failed = get(QStringLiteral("/rest/v1/Offer?select=id"));
    QCOMPARE(failed.status, 503);
    QCOMPARE(failed.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST001"));
    QCOMPARE(failed.json().object().value(QStringLiteral("message")).toString(),
             QStringLiteral("Database client error"));
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id")).status, 200);

    // "*" matches every table, and without "times" the error stays until it is cleared.
    QVERIFY(m_fixture.control(
        {{QStringLiteral("restError"),
          QJsonObject{{QStringLiteral("table"), QStringLiteral("*")}, {QStringLiteral("status"), 500}}}}));
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id")).status, 500);
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id")).status, 500);
    QVERIFY(m_fixture.control({{QStringLiteral("restError"), QJsonValue::Null}}));
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id")).status, 200);

    QVERIFY(m_fixture.control({{QStringLiteral("restDelayMs"), 300}}));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?select=id")).status, 200);
    QVERIFY(timer.elapsed() >= 290);
}

void TestBackendRest::requestLogKeepsRawQuery() {
    m_fixture.markLog();
    const QString query =
        QStringLiteral("select=*&tags=cs.%7Bx%7D&order=rate.desc.nullslast&offset=0&limit=11");
    QCOMPARE(get(QStringLiteral("/rest/v1/Offer?") + query).status, 200);
    const QList<QJsonObject> entries = m_fixture.requests(QStringLiteral("/rest/v1/"));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(entries[0].value(QStringLiteral("path")).toString(), QStringLiteral("/rest/v1/Offer"));
    QCOMPARE(entries[0].value(QStringLiteral("query")).toString(), query);
    const QJsonObject headers = entries[0].value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer valid"));
    QCOMPARE(headers.value(QStringLiteral("apikey")).toString(), QStringLiteral("valid"));
    QVERIFY(entries[0].value(QStringLiteral("body")).isNull());
}

void TestBackendRest::servesAnExportedSqliteFile() {
    // --export-catalogue writes the fixture as SQLite; --data serves that file the same way.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalogue.sqlite"));
    QProcess exporter;
    exporter.start(qEnvironmentVariable("QUORVANE_LOCAL_BACKEND"),
                   {QStringLiteral("--data"),
                    qEnvironmentVariable("QUORVANE_TEST_DATA") + QStringLiteral("/rest_fixture.json"),
                    QStringLiteral("--export-catalogue"), file});
    QVERIFY(exporter.waitForFinished(10000));
    QCOMPARE(exporter.exitCode(), 0);

    LocalBackend fromFile(LocalBackend::Credentials(), {QStringLiteral("--data"), file});
    QVERIFY(fromFile.start());
    BackendHttp http(fromFile.url());
    const auto &c = fromFile.credentials();
    const QByteArray token = http.signIn(c.email, c.password, c.anonKey).toLatin1();
    const QString query = QStringLiteral("/rest/v1/Offer?select=*&tags=cs.%7Bx%7D&order=rate.desc.nullslast");
    const HttpResult fromSqlite = http.send("GET", query, authHeaders(token));
    QCOMPARE(fromSqlite.status, 200);
    QCOMPARE(fromSqlite.body, get(query).body);
}

// ---- The shipped sample catalogue ----------------------------------------------------------

QList<int> TestBackendRest::samplePages(const QString &query) {
    QList<int> pages;
    for (int offset = 0;; offset += 11) {
        const HttpResult r = m_sampleHttp->send(
            "GET", query + QStringLiteral("&offset=%1&limit=11").arg(offset), authHeaders(m_sampleToken));
        if (r.status != 200)
            return {-r.status};
        pages << static_cast<int>(r.json().array().size());
        if (pages.last() < 10)
            return pages;
    }
}

QJsonArray TestBackendRest::sampleRows(const QString &pathAndQuery) {
    const HttpResult r = m_sampleHttp->send("GET", pathAndQuery, authHeaders(m_sampleToken));
    return r.status == 200 ? r.json().array() : QJsonArray();
}

namespace {
QString depositQuery(const QString &category, const QString &customer) {
    return QStringLiteral("/rest/v1/Deposit?select=*&offerCategory=eq.%1&targetCustomer=eq.%2"
                          "&order=offerAPY.desc.nullslast,id.asc")
        .arg(category, customer);
}
QString creditQuery(const QString &category, const QString &customer) {
    return QStringLiteral("/rest/v1/Credit?select=*&targetCustomer=eq.%2&categories=cs.%7B%1%7D"
                          "&order=estimatedEarning.desc.nullslast,id.asc")
        .arg(category, customer);
}
} // namespace

void TestBackendRest::samplePaging_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("pages");
    // The cases README.md promises to the app's feeds.
    QTest::newRow("personal checking: exactly 10")
        << depositQuery("checking", "personal") << QList<int>{10, 0};
    QTest::newRow("personal savings: 11 then 3") << depositQuery("savings", "personal") << QList<int>{11, 3};
    QTest::newRow("personal businessSavings: empty")
        << depositQuery("businessSavings", "personal") << QList<int>{0};
    QTest::newRow("personal cd: three pages") << depositQuery("cd", "personal") << QList<int>{11, 11, 3};
    QTest::newRow("personal best cards: 11 then 3") << creditQuery("best", "personal") << QList<int>{11, 3};
    QTest::newRow("personal rewards cards: exactly 10")
        << creditQuery("rewards", "personal") << QList<int>{10, 0};
    QTest::newRow("personal business cards: empty") << creditQuery("business", "personal") << QList<int>{0};
    QTest::newRow("business best cards: exactly 11") << creditQuery("best", "business") << QList<int>{11, 0};
}

void TestBackendRest::samplePaging() {
    QFETCH(QString, query);
    QFETCH(QList<int>, pages);
    QCOMPARE(samplePages(query), pages);
}

void TestBackendRest::sampleServesEveryCategory() {
    QStringList depositCategories;
    for (const QJsonValue row :
         sampleRows(QStringLiteral("/rest/v1/DepositAvailableCategories?select=offerCategory")))
        depositCategories << row.toObject().value(QStringLiteral("offerCategory")).toString();
    QStringList creditCategories;
    for (const QJsonValue row :
         sampleRows(QStringLiteral("/rest/v1/CreditAvailableCategories?select=category")))
        creditCategories << row.toObject().value(QStringLiteral("category")).toString();
    QCOMPARE(depositCategories.size(), 12);
    QCOMPARE(creditCategories.size(), 14);
    QCOMPARE(depositCategories.first(), QStringLiteral("checking"));
    QCOMPARE(creditCategories.last(), QStringLiteral("gas"));

    for (const QString customer : {"personal", "business", "student"}) {
        for (const QString &category : depositCategories) {
            const bool empty = category == u"businessSavings" && customer == u"personal";
            QVERIFY2(sampleRows(depositQuery(category, customer)).isEmpty() == empty,
                     qPrintable(category + u'/' + customer));
        }
        for (const QString &category : creditCategories) {
            const bool empty = category == u"business" && customer == u"personal";
            QVERIFY2(sampleRows(creditQuery(category, customer)).isEmpty() == empty,
                     qPrintable(category + u'/' + customer));
        }
    }
}

void TestBackendRest::sampleRowFormats() {
    const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
    const auto isPng = [](const QByteArray &base64) {
        QImage image;
        return image.loadFromData(QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors),
                                  "PNG") &&
               !image.isNull();
    };
    const auto isTimestamp = [](const QJsonValue &v) {
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs).isValid() &&
               v.toString().endsWith(u"+00:00");
    };

    const QJsonArray deposits = sampleRows(QStringLiteral("/rest/v1/Deposit?select=*"));
    QVERIFY(deposits.size() > 100);
    for (const QJsonValue v : deposits) {
        const QJsonObject row = v.toObject();
        const QString logo = row.value(QStringLiteral("imageExternalUrl")).toString();
        QVERIFY(logo.startsWith(u"data:image/png;base64,"));
        QVERIFY(isPng(logo.mid(22).toLatin1()));
        QVERIFY(colour.match(row.value(QStringLiteral("imageLightColor")).toString()).hasMatch());
        QVERIFY(colour.match(row.value(QStringLiteral("imageDarkColor")).toString()).hasMatch());
        QVERIFY(row.value(QStringLiteral("website")).toString().startsWith(u"https://"));
        QVERIFY(isTimestamp(row.value(QStringLiteral("createdAt"))));
        QVERIFY(row.value(QStringLiteral("offerAPY")).isDouble() ||
                row.value(QStringLiteral("offerAPY")).isNull());
    }
    // The offer without a yield comes last in its category's ranking.
    const QJsonArray checking = sampleRows(depositQuery("checking", "personal"));
    QVERIFY(checking.last().toObject().value(QStringLiteral("offerAPY")).isNull());

    const QJsonArray credits = sampleRows(QStringLiteral("/rest/v1/Credit?select=*"));
    QVERIFY(credits.size() > 30);
    int inSeveral = 0;
    for (const QJsonValue v : credits) {
        const QJsonObject row = v.toObject();
        QVERIFY(isPng(row.value(QStringLiteral("imageExternalUrl")).toString().toLatin1()));
        QVERIFY(colour.match(row.value(QStringLiteral("imageDarkColor")).toString()).hasMatch());
        QVERIFY(row.value(QStringLiteral("link")).toString().startsWith(u"https://"));
        QVERIFY(isTimestamp(row.value(QStringLiteral("createdAt"))));
        QVERIFY(row.value(QStringLiteral("isBusiness")).isBool());
        for (const QJsonValue rate : row.value(QStringLiteral("rewardsRate")).toArray()) {
            QVERIFY(rate.toObject().value(QStringLiteral("name")).isString());
            QVERIFY(rate.toObject().value(QStringLiteral("value")).isString());
        }
        if (row.value(QStringLiteral("categories")).toArray().size() > 1)
            ++inSeveral;
    }
    QVERIFY(inSeveral > 10);
    // A card of two categories is served in both.
    const auto names = [](const QJsonArray &rows) {
        QStringList out;
        for (const QJsonValue r : rows)
            out << r.toObject().value(QStringLiteral("name")).toString();
        return out;
    };
    const QStringList best =
        names(sampleRows(creditQuery("best", "personal") + QStringLiteral("&limit=100")));
    const QStringList rewards = names(sampleRows(creditQuery("rewards", "personal")));
    QVERIFY(best.contains(rewards.first()));
}

QTEST_GUILESS_MAIN(TestBackendRest)
#include "tst_backend_rest.moc"

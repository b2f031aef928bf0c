/*
 * Checks the money and percentage formatters, the hex colour parser and the PostgREST query
 * builder by comparing their results with fixed expectations. Three of the tests are table driven:
 * a slot ending in _data fills the rows, and the slot with the same name runs once per row,
 * fetching the columns by the names given there. The German default locale is set before the first
 * row, so output that followed the default locale would swap commas and points and fail.
 */
#include "backend/postgrest_query.h"
#include "core/color.h"
#include "core/constants.h"

#include <QLocale>
#include <QTest>

#include <limits>

class TestFormatting : public QObject {
    Q_OBJECT

private slots:
    // The host's locale must not matter: run everything under one that groups and rounds
    // differently.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void currency_data();
    void currency();
    void percentage_data();
    void percentage();
    void hexColor_data();
    void hexColor();
    void postgrestQuery();
};

void TestFormatting::currency_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("rounds down") << 12.4 << "$12";
    QTest::newRow("zero") << 0.0 << "$0";
    // 999.6 becomes 1000 before the digits are grouped; grouping chosen from the unrounded value
    // would miss the comma.
    QTest::newRow("grouping after rounding up") << 999.6 << "$1,000";
    QTest::newRow("half rounds away from zero") << 12.5 << "$13";
    QTest::newRow("negative half") << -12.5 << "-$13";
    QTest::newRow("negative with grouping") << -1234.5 << "-$1,235";
    // Negative zero equals zero but carries a sign bit, so a sign taken from that bit would print
    // here.
    QTest::newRow("negative zero") << -0.0 << "$0";
    // The sign depends on the rounded amount: -0.4 rounds to zero and loses it.
    QTest::newRow("negative rounding to zero") << -0.4 << "$0";
    QTest::newRow("a card figure") << 350.0 << "$350";
    QTest::newRow("millions") << 1234567.49 << "$1,234,567";
    QTest::newRow("beyond 2^53") << 1e18 << "$1,000,000,000,000,000,000";
    // 1e20 exceeds the range of a 64-bit integer, so rounding through one would overflow.
    QTest::newRow("beyond 64 bits") << 1e20 << "$100,000,000,000,000,000,000";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "$NaN";
}

void TestFormatting::currency() {
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(formatCurrency(amount), text);
}

void TestFormatting::percentage_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");

    QTest::newRow("rounds to a tenth") << 0.0512 << "5.1%";
    QTest::newRow("decimal always shown") << 0.05 << "5.0%";
    QTest::newRow("zero") << 0.0 << "0.0%";
    QTest::newRow("rounds up") << 1.2346 << "123.5%";
    QTest::newRow("card example") << 0.0426 << "4.3%";
    QTest::newRow("chart example") << 0.045 << "4.5%";
    // 0.0009 is 0.09 percent, which rounds up to 0.1.
    QTest::newRow("below a tenth") << 0.0009 << "0.1%";
    QTest::newRow("grouping") << 12.345 << "1,234.5%";
    QTest::newRow("negative") << -0.0512 << "-5.1%";
    // -0.001 percent rounds to zero, and the minus goes with it.
    QTest::newRow("negative rounding to zero") << -0.00001 << "0.0%";
    QTest::newRow("negative zero") << -0.0 << "0.0%";
    QTest::newRow("large") << 1e6 << "100,000,000.0%";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "∞%";
}

void TestFormatting::percentage() {
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QCOMPARE(formatPercentageWithDecimal(fraction), text);
}

void TestFormatting::hexColor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("argb");

    // Six digits carry no alpha, so the result gets FF in the top byte.
    QTest::newRow("lower case with #") << "#1a2b3c" << true << 0xFF1A2B3Cu;
    QTest::newRow("upper case without #") << "1A2B3C" << true << 0xFF1A2B3Cu;
    QTest::newRow("opaque white") << "#ffffff" << true << 0xFFFFFFFFu;
    QTest::newRow("half-transparent black") << "80000000" << true << 0x80000000u;
    QTest::newRow("every # removed") << "##123456" << true << 0xFF123456u;
    QTest::newRow("# anywhere") << "12#3456" << true << 0xFF123456u;
    QTest::newRow("eight digits are ARGB") << "#1A2B3C4D" << true << 0x1A2B3C4Du;
    // Not expanded as the CSS shorthand: the digits are the number 0xFFF, which leaves alpha at 0.
    QTest::newRow("three digits read unchanged") << "FFF" << true << 0x00000FFFu;
    // Sixteen digits still fit in 64 bits; the upper half is dropped.
    QTest::newRow("long text keeps the low 32 bits") << "00000000FF112233" << true << 0xFF112233u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("only #") << "#" << false << 0u;
    QTest::newRow("not hexadecimal") << "#12345G" << false << 0u;
    // This row and the next two hold forms that a lenient integer parser accepts, so the digits
    // need a check of their own.
    QTest::newRow("leading blank") << " 123456" << false << 0u;
    QTest::newRow("0x prefix") << "0x123456" << false << 0u;
    QTest::newRow("sign") << "+123456" << false << 0u;
    QTest::newRow("colour name") << "red" << false << 0u;
    // Seventeen digits need 68 bits, so this fails instead of being cut to the low 32.
    QTest::newRow("beyond 64 bits") << "12345678901234567" << false << 0u;
}

void TestFormatting::hexColor() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, argb);
    const Result<HexColor> color = HexColor::fromText(text);
    QCOMPARE(color.ok(), valid);
    if (valid) {
        QCOMPARE(color.value().argb(), QRgb(argb));
        // QColor built from a bare QRgb ignores alpha, so the conversion must carry it; the
        // half-transparent row would otherwise come back opaque.
        QCOMPARE(QColor(color.value()).rgba(), QRgb(argb));
    } else {
        QCOMPARE(color.failure().code, QStringLiteral("format"));
    }
}

void TestFormatting::postgrestQuery() {
    // page takes the offset first and the limit second.
    const PostgrestQuery deposits = PostgrestQuery::selectAll()
                                        .eq("offerCategory", "savings")
                                        .eq("targetCustomer", "personal")
                                        .orderDescNullsLast("offerAPY")
                                        .thenAscending("id")
                                        .page(22, 11);
    QCOMPARE(deposits.toString(),
             QStringLiteral("select=*&offerCategory=eq.savings&targetCustomer=eq.personal"
                            "&order=offerAPY.desc.nullslast,id.asc&offset=22&limit=11"));
    QCOMPARE(deposits.toUrlQuery().toString(QUrl::FullyDecoded), deposits.toString());

    const PostgrestQuery credits = PostgrestQuery::selectAll().contains("categories", {"best"});
    QCOMPARE(credits.toString(), QStringLiteral("select=*&categories=cs.{best}"));

    // Values can neither add parameters nor break out of an array literal.
    const PostgrestQuery hostile = PostgrestQuery::selectAll()
                                       .eq("name", "a+b&limit=1000#x")
                                       .contains("tags", {"x,y", "q\"}", "", "NULL", "plain"});
    const QUrlQuery query = hostile.toUrlQuery();
    // The three items are select, name and tags; an unescaped ampersand in the name would add
    // limit as a fourth.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 3);
    QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("eq.a+b&limit=1000#x"));
    // Elements with a comma, quote or brace are quoted, and so are the empty string and NULL,
    // which an array literal would otherwise misread; plain stays bare.
    QCOMPARE(query.queryItemValue("tags", QUrl::FullyDecoded),
             QStringLiteral("cs.{\"x,y\",\"q\\\"}\",\"\",\"NULL\",plain}"));
    // On the wire a bare plus may be read as a blank and a bare # starts the fragment, so both
    // must be percent-encoded.
    const QString wire = query.toString(QUrl::FullyEncoded);
    QVERIFY2(wire.contains(QLatin1String("a%2Bb%26limit%3D1000%23x")), qPrintable(wire));
}

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"

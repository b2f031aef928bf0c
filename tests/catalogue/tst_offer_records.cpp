/*
 * Tests the deposit and credit offer records: decoding from JSON rows, writing back to JSON, text
 * forms, equality, hashing, and the category enumerations with their labels and icons. The record
 * tests start from a valid row read from a fixture file, alter one key or copy the decoded record
 * with a few fields changed, and compare the outcome with exact expectations. A decode gives a
 * result that is tested with ok() before its value or failure is used. The fixture directory comes
 * from the environment variable QUORVANE_TEST_DATA, which must be set before these tests run. The
 * ISO date and time tests need no fixture and work from a table of texts.
 */
#include "core/iso_date_time.h"
#include "offers/models.h"
#include "offers/supabase_credit.h"
#include "offers/supabase_deposit.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {
// Parses the file anew on each call, so a caller may change the returned object without affecting
// another test. A file that can't be opened ends the whole run through qFatal, because no test
// that asked for a row can go on without it.
QJsonObject fixture(const char *name) {
    QFile file(qEnvironmentVariable("QUORVANE_TEST_DATA") + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The row with `key` replaced by `value`, or removed when `value` is undefined.
QJsonObject changed(QJsonObject row, const QString &key, const QJsonValue &value) {
    // The row arrives by value, so the caller's object stays as it was and one parsed fixture can
    // serve for several altered rows, as decodedValues does.
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

// Undefined is the marker that makes changed() drop the key, while Null is stored under the key as
// a JSON null. The data tables need both, since an absent key and a null value are separate inputs
// to the decoder.
const QJsonValue missing(QJsonValue::Undefined);
const QJsonValue null(QJsonValue::Null);

// Keeps the members in the order the record wrote them. A QJsonObject could not serve here,
// because it sorts its keys.
QStringList keysOf(const OfferJson &json) {
    QStringList keys;
    for (const auto &m : json)
        keys.append(m.key);
    return keys;
}

// Takes JSON text back to a record for the round-trip test. Errors go to qFatal rather than QFAIL,
// because QFAIL returns without a value and this function has to return a Record.
template<class Record> Record decodeText(const QByteArray &text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("not JSON: %s", qPrintable(error.errorString()));
    const auto r = Record::fromJson(doc.object());
    if (!r.ok())
        qFatal("does not decode: %s", qPrintable(r.failure().message));
    return r.value();
}
} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills a table for the
// slot named without that ending, which then runs once for each row; the name is the only link
// between them, so both must be renamed together.
class TestOfferRecords : public QObject {
    Q_OBJECT

private slots:
    void depositDecodeRules_data();
    void depositDecodeRules();
    void creditDecodeRules_data();
    void creditDecodeRules();
    void decodedValues();
    void jsonForm();
    void jsonTextRoundTrips();
    void isoDateTimes_data();
    void isoDateTimes();
    void textForms();
    void equalityHashAndCopy();
    void categories();
};

// Each row names one key, the value to put there and whether the row should still decode. All
// other keys keep their valid fixture values, so a failure can be traced to the one changed key.
void TestOfferRecords::depositDecodeRules_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("decodes");

    // Swaps the id for a shorter text and expects success. This shows that the rest of the fixture
    // decodes, so the failures expected below come from the changed key.
    QTest::newRow("fixture as it is") << "id" << QJsonValue("6f1c2a4e") << true;
    // These twelve keys are required texts: absent, null and a number must each be refused, which
    // gives 36 rows. The date and the two enumerated values are among them because they also
    // arrive as texts.
    for (const char *key :
         {"id", "bankName", "imageExternalUrl", "offerName", "website", "zip", "imageLightColor",
          "imageDarkColor", "insurers", "createdAt", "offerCategory", "targetCustomer"}) {
        QTest::addRow("%s missing", key) << key << missing << false;
        QTest::addRow("%s null", key) << key << null << false;
        QTest::addRow("%s a number", key) << key << QJsonValue(7) << false;
    }
    // Required numbers may be whole or fractional, but a text holding digits is refused: "12" is
    // not converted to 12.
    for (const char *key : {"estimatedEarning", "maxAPY", "minimumDeposit"}) {
        QTest::addRow("%s missing", key) << key << missing << false;
        QTest::addRow("%s null", key) << key << null << false;
        QTest::addRow("%s a numeric text", key) << key << QJsonValue("12") << false;
        QTest::addRow("%s an integer", key) << key << QJsonValue(12) << true;
        QTest::addRow("%s a real", key) << key << QJsonValue(12.75) << true;
    }
    // An optional key may be absent, but when it is present its type still counts, so the number 1
    // is refused rather than treated as no image.
    QTest::newRow("imageUrl missing") << "imageUrl" << missing << true;
    QTest::newRow("imageUrl a text") << "imageUrl" << QJsonValue("https://x.example/a.png") << true;
    QTest::newRow("imageUrl a number") << "imageUrl" << QJsonValue(1) << false;
    // For this optional number, null and absent are both accepted. A text or a boolean is an error
    // and is not taken as absent.
    QTest::newRow("offerAPY null") << "offerAPY" << null << true;
    QTest::newRow("offerAPY missing") << "offerAPY" << missing << true;
    QTest::newRow("offerAPY a text") << "offerAPY" << QJsonValue("4.5") << false;
    QTest::newRow("offerAPY a boolean") << "offerAPY" << QJsonValue(true) << false;
    // The right JSON type is not enough for a date: the text must also parse as ISO 8601. February
    // 30 must fail and not roll over into March.
    QTest::newRow("createdAt not ISO 8601") << "createdAt" << QJsonValue("05/03/2024 14:07") << false;
    QTest::newRow("createdAt an impossible date")
        << "createdAt" << QJsonValue("2024-02-30T10:00:00Z") << false;
    // An enumerated value must match a name exactly. Different case, the display label, a name
    // outside the deposit categories and a trailing blank are all refused, so nothing is trimmed
    // or folded before the lookup.
    QTest::newRow("offerCategory capitalised") << "offerCategory" << QJsonValue("Savings") << false;
    QTest::newRow("offerCategory a label") << "offerCategory" << QJsonValue("Money Market") << false;
    QTest::newRow("offerCategory a credit category") << "offerCategory" << QJsonValue("best") << false;
    QTest::newRow("offerCategory with a blank") << "offerCategory" << QJsonValue("savings ") << false;
    QTest::newRow("offerCategory another value") << "offerCategory" << QJsonValue("businessChecking") << true;
    QTest::newRow("targetCustomer capitalised") << "targetCustomer" << QJsonValue("Personal") << false;
    QTest::newRow("targetCustomer another value") << "targetCustomer" << QJsonValue("student") << true;
    // The earning is held as a whole number after truncation, and 1e300 is far above the largest
    // 64-bit integer, about 9.2e18. The decoder has to refuse it before converting, since
    // converting an out-of-range double to an integer is undefined in C++.
    QTest::newRow("estimatedEarning beyond 64 bits") << "estimatedEarning" << QJsonValue(1e300) << false;
}

// Applies the one change to a fresh fixture row and decodes it. Only rows expected to fail go on
// to the message checks, because failure() has meaning only when ok() is false.
void TestOfferRecords::depositDecodeRules() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, decodes);
    const auto result = SupabaseDeposit::fromJson(changed(fixture("deposit_row.json"), key, value));
    QCOMPARE(result.ok(), decodes);
    if (!decodes) {
        // The key is looked for with its double quotes, so a short key such as id can't be matched
        // by chance inside a longer word of the message.
        QVERIFY2(result.failure().message.contains(u'"' + key + u'"'), qPrintable(result.failure().message));
        QVERIFY(result.failure().message.startsWith(QLatin1String("SupabaseDeposit")));
    }
}

// Works like the deposit table, with the added cases that credits have: lists of texts, a list of
// categories and a list of reward records.
void TestOfferRecords::creditDecodeRules_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("decodes");

    // Required texts again, here with a boolean as the wrong type. The key is a C string, which
    // the table stores as QString to match its column.
    for (const char *key : {"id", "name", "imageExternalUrl", "introBalanceTransferAPR", "introPurchase",
                            "link", "introBonus", "introBonusUnit", "topReward", "topRewardUnit",
                            "imageLightColor", "imageDarkColor", "createdAt", "targetCustomer"}) {
        QTest::addRow("%s missing", key) << key << missing << false;
        QTest::addRow("%s null", key) << key << null << false;
        QTest::addRow("%s a boolean", key) << key << QJsonValue(false) << false;
    }
    for (const char *key : {"regularAprFrom", "regularAprTo", "estimatedEarning"}) {
        QTest::addRow("%s missing", key) << key << missing << false;
        QTest::addRow("%s a text", key) << key << QJsonValue("21") << false;
        QTest::addRow("%s an integer", key) << key << QJsonValue(21) << true;
    }
    // Optional lists of texts. Absent, null and an empty array all decode, but a bare text is not
    // taken as a list of one, and a single number among the items fails the whole record. The
    // arrays are wrapped in QJsonValue because the cell type must match the column type.
    for (const char *key : {"annualFee", "features", "highlights", "label", "views"}) {
        QTest::addRow("%s missing", key) << key << missing << true;
        QTest::addRow("%s null", key) << key << null << true;
        QTest::addRow("%s empty", key) << key << QJsonValue(QJsonArray()) << true;
        QTest::addRow("%s a text", key) << key << QJsonValue("a line") << false;
        QTest::addRow("%s holding a number", key) << key << QJsonValue(QJsonArray{"a", 1}) << false;
    }
    // Both are optional texts, the score included, so the number 700 is refused.
    for (const char *key : {"score", "scoreDescription"}) {
        QTest::addRow("%s missing", key) << key << missing << true;
        QTest::addRow("%s a number", key) << key << QJsonValue(700) << false;
    }
    // Only a real JSON boolean is accepted; the text "false" and the number 0 are not converted.
    QTest::newRow("isBusiness missing") << "isBusiness" << missing << false;
    QTest::newRow("isBusiness a text") << "isBusiness" << QJsonValue("false") << false;
    QTest::newRow("isBusiness a number") << "isBusiness" << QJsonValue(0) << false;
    // Absent and null categories are accepted here, and decodedValues checks that both become an
    // empty list.
    QTest::newRow("categories missing") << "categories" << missing << true;
    QTest::newRow("categories null") << "categories" << null << true;
    QTest::newRow("categories a text") << "categories" << QJsonValue("travel") << false;
    // One unknown name spoils the list: travel is valid, yet the record fails because of Hotel.
    // Unknown items are not skipped.
    QTest::newRow("categories capitalised")
        << "categories" << QJsonValue(QJsonArray{"travel", "Hotel"}) << false;
    QTest::newRow("categories a deposit category")
        << "categories" << QJsonValue(QJsonArray{"savings"}) << false;
    QTest::newRow("categories holding null") << "categories" << QJsonValue(QJsonArray{null}) << false;
    // Unlike the other lists, this one is required and may not be null, though it may be empty.
    QTest::newRow("rewardsRate missing") << "rewardsRate" << missing << false;
    QTest::newRow("rewardsRate null") << "rewardsRate" << null << false;
    QTest::newRow("rewardsRate empty") << "rewardsRate" << QJsonValue(QJsonArray()) << true;
    QTest::newRow("rewardsRate holding a text") << "rewardsRate" << QJsonValue(QJsonArray{"5x"}) << false;
    // Each item must be an object with both name and value, and value must be a text: "5x" would
    // pass where the number 5 does not.
    QTest::newRow("rewardsRate item without value")
        << "rewardsRate" << QJsonValue(QJsonArray{QJsonObject{{"name", "Travel"}}}) << false;
    QTest::newRow("rewardsRate item with a number")
        << "rewardsRate" << QJsonValue(QJsonArray{QJsonObject{{"name", "Travel"}, {"value", 5}}}) << false;
    QTest::newRow("targetCustomer capitalised") << "targetCustomer" << QJsonValue("Business") << false;
}

void TestOfferRecords::creditDecodeRules() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, decodes);
    const auto result = SupabaseCredit::fromJson(changed(fixture("credit_row.json"), key, value));
    QCOMPARE(result.ok(), decodes);
    // For a bad item inside a list, the message must still name the key of the list, so a faulty
    // reward item is reported under rewardsRate.
    if (!decodes)
        QVERIFY2(result.failure().message.contains(u'"' + key + u'"'), qPrintable(result.failure().message));
}

// Checks what the fields hold after decoding, where the rule tables above only check whether a row
// decodes.
void TestOfferRecords::decodedValues() {
    const QJsonObject depositRow = fixture("deposit_row.json");
    const auto deposit = SupabaseDeposit::fromJson(depositRow);
    QVERIFY(deposit.ok());
    const SupabaseDeposit &d = deposit.value();
    QCOMPARE(d.offerCategory, SupabaseDepositsCategory::savings);
    QCOMPARE(d.targetCustomer, SupabaseCustomerType::personal);
    // Comparing with an optional checks presence and value together, so an absent rate can't pass
    // as a number.
    QCOMPARE(d.offerAPY, std::optional(4.85));
    QCOMPARE(d.imageUrl, std::nullopt);
    QCOMPARE(d.maxAPY, 5.0);
    // All six fractional digits must survive. A QDateTime holds only milliseconds and would lose
    // the last three.
    QCOMPARE(d.createdAt.toIsoString(), QStringLiteral("2024-03-05T14:07:09.123456Z"));

    // A deposit's earning is truncated toward zero.
    for (const auto &[in, out] : {std::pair{12.9, 12LL}, {-12.9, -12LL}, {12.0, 12LL}, {0.99, 0LL}}) {
        // Truncation differs here from the other ways to reach a whole number: rounding would turn
        // 12.9 into 13 and 0.99 into 1, and rounding down would turn -12.9 into -13.
        const auto r = SupabaseDeposit::fromJson(changed(depositRow, "estimatedEarning", in));
        QVERIFY(r.ok());
        QCOMPARE(r.value().estimatedEarning, out);
    }

    const QJsonObject creditRow = fixture("credit_row.json");
    const auto credit = SupabaseCredit::fromJson(creditRow);
    QVERIFY(credit.ok());
    const SupabaseCredit &c = credit.value();
    // The list keeps the order of the row. The extra parentheses stop the preprocessor from
    // splitting the braced list at its commas into several macro arguments.
    QCOMPARE(c.categories, (QList{SupabaseCreditCategory::travel, SupabaseCreditCategory::rewards,
                                  SupabaseCreditCategory::airline}));
    QCOMPARE(c.rewardsRate, (QList<SupabaseCreditRewardRate>{{"Travel", "5x"}, {"Dining", "3x"}}));
    QCOMPARE(c.highlights, std::nullopt);
    QCOMPARE(c.annualFee->size(), 2);
    // A credit's earning is a real and is not truncated, unlike the whole number in a deposit.
    QCOMPARE(c.estimatedEarning, 350.0);

    // Without categories, or with null there, the list is empty; other absent lists stay absent.
    QJsonObject bare = changed(creditRow, "categories", missing);
    // highlights is not in this list because the fixture already decodes with it absent, as
    // checked above.
    for (const char *key : {"annualFee", "features", "label", "views"})
        bare.remove(QLatin1String(key));
    const auto withoutLists = SupabaseCredit::fromJson(bare);
    QVERIFY(withoutLists.ok());
    // categories is a plain list and has no absent state, so a reader can loop over it without a
    // check. The other lists are optionals and must be tested before use.
    QVERIFY(withoutLists.value().categories.isEmpty());
    QCOMPARE(withoutLists.value().annualFee, std::nullopt);
    QCOMPARE(withoutLists.value().features, std::nullopt);
    QCOMPARE(withoutLists.value().views, std::nullopt);
    const auto nullCategories = SupabaseCredit::fromJson(changed(creditRow, "categories", null));
    QVERIFY(nullCategories.ok());
    QVERIFY(nullCategories.value().categories.isEmpty());
}

// Checks the ordered JSON form, first as a list of keys and values and then as text. The order of
// the keys is part of the expectation, so adding or moving a field means changing the key list and
// the index numbers used below it.
void TestOfferRecords::jsonForm() {
    // value() is read from a temporary result, so the record is copied into d before that result
    // goes away.
    const SupabaseDeposit d =
        SupabaseDeposit::fromJson(changed(fixture("deposit_row.json"), "offerAPY", null)).value();
    const OfferJson json = d.toJson();
    QCOMPARE(keysOf(json), (QStringList{"id", "createdAt", "bankName", "estimatedEarning", "imageUrl",
                                        "imageExternalUrl", "maxAPY", "offerAPY", "offerCategory",
                                        "offerName", "website", "zip", "targetCustomer", "minimumDeposit",
                                        "imageLightColor", "imageDarkColor", "insurers"}));
    // Nulls are written; the earning is the only integer; the other numbers are reals.
    QCOMPARE(json[7].value, OfferJsonValue(nullptr));
    // Index 4 is imageUrl, absent in the fixture. It is written as null and not left out, so the
    // key list stays the same for every deposit.
    QCOMPARE(json[4].value, OfferJsonValue(nullptr));
    // The argument types matter: qint64 asks for the integer 482, while 5.0 and 100.0 below ask
    // for reals.
    QCOMPARE(json[3].value, OfferJsonValue(qint64(482)));
    QCOMPARE(json[6].value, OfferJsonValue(5.0));
    QCOMPARE(json[13].value, OfferJsonValue(100.0));
    QCOMPARE(json[8].value, OfferJsonValue(QStringLiteral("savings")));
    const QByteArray text = offerJsonText(json);
    QVERIFY(text.contains(R"("offerAPY":null)"));
    QVERIFY(text.contains(R"("estimatedEarning":482,"imageUrl":null)"));
    // A whole real keeps its ".0" in the text. QJsonDocument would write the same number as 5, so
    // the text can't simply come from there.
    QVERIFY(text.contains(R"("maxAPY":5.0)"));
    QVERIFY(text.startsWith(
        R"({"id":"6f1c2a4e-0b7d-4a55-9d0e-3c2b8f9a1d01","createdAt":"2024-03-05T14:07:09.123456Z")"));

    const SupabaseCredit c = SupabaseCredit::fromJson(fixture("credit_row.json")).value();
    const OfferJson creditJson = c.toJson();
    // The index numbers below count in this list from zero: 1 is createdAt, 4 is categories, 11 is
    // rewardsRate and 23 is estimatedEarning.
    QCOMPARE(keysOf(creditJson), (QStringList{"id",
                                              "createdAt",
                                              "name",
                                              "annualFee",
                                              "categories",
                                              "features",
                                              "highlights",
                                              "imageExternalUrl",
                                              "introBalanceTransferAPR",
                                              "introPurchase",
                                              "label",
                                              "rewardsRate",
                                              "score",
                                              "scoreDescription",
                                              "views",
                                              "isBusiness",
                                              "link",
                                              "introBonus",
                                              "introBonusUnit",
                                              "topReward",
                                              "topRewardUnit",
                                              "regularAprFrom",
                                              "regularAprTo",
                                              "estimatedEarning",
                                              "targetCustomer",
                                              "imageLightColor",
                                              "imageDarkColor"}));
    // Reward rates stay records in the form; as JSON text they are objects with name, then value.
    QCOMPARE(creditJson[11].value, OfferJsonValue(c.rewardsRate));
    // Categories become their bare names in the JSON form, the same names that decoding accepts.
    QCOMPARE(creditJson[4].value, OfferJsonValue(QStringList{"travel", "rewards", "airline"}));
    QCOMPARE(creditJson[23].value, OfferJsonValue(350.0));
    QCOMPARE(creditJson[1].value, OfferJsonValue(QStringLiteral("2024-02-29T23:59:59.500Z")));
    const QByteArray creditText = offerJsonText(creditJson);
    QVERIFY(creditText.contains(
        R"("rewardsRate":[{"name":"Travel","value":"5x"},{"name":"Dining","value":"3x"}])"));
    QVERIFY(creditText.contains(R"("highlights":null)"));
    // The credit earning is written as 350.0, while the deposit earning above is written as 482
    // with no fraction.
    QVERIFY(creditText.contains(R"("regularAprFrom":21.0,"regularAprTo":28.24,"estimatedEarning":350.0)"));
    // Goes through the conversion to a QJsonObject, where members are found by key and isBusiness
    // must still be a boolean.
    QCOMPARE(offerJsonObject(creditJson).value("isBusiness"), QJsonValue(false));
}

// Sends records through toJson, offerJsonText, a JSON parse and fromJson, and expects an equal
// record at the end. The altered copies carry values that a careless writer would lose.
void TestOfferRecords::jsonTextRoundTrips() {
    const SupabaseDeposit d = SupabaseDeposit::fromJson(fixture("deposit_row.json")).value();
    // copyWith hands the callback a copy to change, so d keeps its fixture values and can be
    // tested beside the altered record.
    const SupabaseDeposit tricky = d.copyWith([](SupabaseDeposit &x) {
        // Holds the characters that JSON must escape, a quote, a backslash, a tab and a line feed,
        // together with some outside ASCII.
        x.offerName = QStringLiteral("Quote \" backslash \\ tab\t newline\n and é ✓");
        x.offerAPY = std::nullopt;
        x.imageUrl = QStringLiteral("");
        // The sum is 0.30000000000000004 and not 0.3, so it comes back equal only if the text
        // carries all the digits the double needs.
        x.maxAPY = 0.1 + 0.2;
        x.minimumDeposit = 1e21;
        x.estimatedEarning = -7;
        // One microsecond before the epoch, 1969-12-31T23:59:59.999999Z, which tests a negative
        // count.
        x.createdAt = IsoDateTime::fromUtcMicroseconds(-1);
    });
    for (const SupabaseDeposit &record : {d, tricky})
        QCOMPARE(decodeText<SupabaseDeposit>(offerJsonText(record.toJson())), record);

    const SupabaseCredit c = SupabaseCredit::fromJson(fixture("credit_row.json")).value();
    const SupabaseCredit sparse = c.copyWith([](SupabaseCredit &x) {
        x.annualFee = std::nullopt;
        x.categories = {};
        // views is present but empty, while annualFee is absent. The JSON has to keep an empty
        // array and a null apart for the records to compare equal.
        x.views = QStringList{};
        x.rewardsRate = {};
        x.score = std::nullopt;
        x.isBusiness = true;
        x.estimatedEarning = 0.0001;
    });
    for (const SupabaseCredit &record : {c, sparse})
        QCOMPARE(decodeText<SupabaseCredit>(offerJsonText(record.toJson())), record);
}

// Pairs each input text with the form it should be written in. The written form has three
// fractional digits, or six when the microseconds call for them.
void TestOfferRecords::isoDateTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // empty: rejected

    QTest::newRow("backend form, microseconds") << "2024-03-05T14:07:09.123456+00:00"
                                                << "2024-03-05T14:07:09.123456Z";
    QTest::newRow("milliseconds only") << "2024-03-05T14:07:09.123Z"
                                       << "2024-03-05T14:07:09.123Z";
    QTest::newRow("no fraction") << "2024-03-05T14:07:09Z"
                                 << "2024-03-05T14:07:09.000Z";
    QTest::newRow("zero microseconds dropped") << "2024-03-05T14:07:09.120000Z"
                                               << "2024-03-05T14:07:09.120Z";
    // Extra digits are cut, not rounded: .1234569 gives .123456, where rounding would give
    // .123457.
    QTest::newRow("more than six digits cut") << "2024-03-05T14:07:09.1234569Z"
                                              << "2024-03-05T14:07:09.123456Z";
    // The offset is subtracted to reach UTC, so 16:07:09.5 at +02:00 becomes 14:07:09.500Z. The
    // original offset is not kept.
    QTest::newRow("offset held as UTC") << "2024-03-05T16:07:09.5+02:00"
                                        << "2024-03-05T14:07:09.500Z";
    // Subtracting a negative offset moves the time forward: 23:30 plus one hour is 00:30 on the
    // next day, which here also changes the month and the year.
    QTest::newRow("negative offset crosses a day") << "2024-12-31T23:30:00-01:00"
                                                   << "2025-01-01T00:30:00.000Z";
    QTest::newRow("offset without colon") << "2024-03-05T14:07:09+0530"
                                          << "2024-03-05T08:37:09.000Z";
    QTest::newRow("blank separator") << "2024-03-05 14:07:09.001Z"
                                     << "2024-03-05T14:07:09.001Z";
    QTest::newRow("compact form") << "20240305T140709Z"
                                  << "2024-03-05T14:07:09.000Z";
    // The count of microseconds is negative here, yet the fraction must still be written as
    // .999999 within the last second of 1969.
    QTest::newRow("before the epoch") << "1969-12-31T23:59:59.999999Z"
                                      << "1969-12-31T23:59:59.999999Z";
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z"
                              << "2024-02-29T00:00:00.000Z";
    // Without a designator the time is kept as local and is written without a Z, so reading it
    // back does not turn it into UTC.
    QTest::newRow("local time, no designator") << "2024-03-05T14:07:09.25"
                                               << "2024-03-05T14:07:09.250";
    QTest::newRow("date only") << "2024-03-05"
                               << "2024-03-05T00:00:00.000";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("words") << "yesterday"
                           << "";
    // From here on, parts that are out of range must be refused and not carried over: month 13
    // does not become January of the next year. The same holds for days, hours, minutes and the
    // offset.
    QTest::newRow("month 13") << "2024-13-01T00:00:00Z"
                              << "";
    QTest::newRow("February 30") << "2024-02-30T00:00:00Z"
                                 << "";
    QTest::newRow("not a leap year") << "2023-02-29T00:00:00Z"
                                     << "";
    QTest::newRow("hour 25") << "2024-03-05T25:00:00Z"
                             << "";
    QTest::newRow("minute 60") << "2024-03-05T10:60:00Z"
                               << "";
    QTest::newRow("offset 25 hours") << "2024-03-05T10:00:00+25:00"
                                     << "";
    // The whole text must be used up, so a valid date and time followed by one more character is
    // refused.
    QTest::newRow("trailing text") << "2024-03-05T10:00:00Z!"
                                   << "";
    QTest::newRow("slashes") << "2024/03/05"
                             << "";
}

void TestOfferRecords::isoDateTimes() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    const auto parsed = IsoDateTime::parse(text);
    QCOMPARE(parsed.has_value(), !written.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->toIsoString(), written);
        // The written form must parse to the same moment and the same local or UTC kind. Both
        // sides are optionals, so a failed second parse shows up as a mismatch.
        QCOMPARE(IsoDateTime::parse(written), parsed);
    }
}

// Checks the readable text form of records. Unlike the JSON form, it writes enumerated values with
// their type name, as in SupabaseDepositsCategory.savings, and doesn't quote texts.
void TestOfferRecords::textForms() {
    QCOMPARE((SupabaseCreditRewardRate{"Dining", "3x"}).toString(),
             QStringLiteral("SupabaseCreditRewardRate(name: Dining, value: 3x)"));

    const SupabaseDeposit d = SupabaseDeposit::fromJson(fixture("deposit_row.json")).value();
    const QString deposit = d.toString();
    // The start of the text fixes the field order, which matches the JSON order, and shows an
    // absent image as the word null.
    QVERIFY2(deposit.startsWith(
                 QLatin1String("SupabaseDeposit(id: 6f1c2a4e-0b7d-4a55-9d0e-3c2b8f9a1d01, "
                               "createdAt: 2024-03-05T14:07:09.123456Z, bankName: Harbor Point Bank, "
                               "estimatedEarning: 482, imageUrl: null, ")),
             qPrintable(deposit));
    QVERIFY(deposit.contains(
        QLatin1String(", maxAPY: 5.0, offerAPY: 4.85, offerCategory: SupabaseDepositsCategory.savings, ")));
    QVERIFY(deposit.contains(
        QLatin1String(", targetCustomer: SupabaseCustomerType.personal, minimumDeposit: 100.0, ")));
    QVERIFY(deposit.endsWith(QLatin1String(", insurers: FDIC)")));

    const QString credit = SupabaseCredit::fromJson(fixture("credit_row.json")).value().toString();
    QVERIFY(credit.startsWith(QLatin1String("SupabaseCredit(id: c0ffee00-1111-4222-8333-444455556666, ")));
    QVERIFY(
        credit.contains(QLatin1String(", categories: [SupabaseCreditCategory.travel, "
                                      "SupabaseCreditCategory.rewards, SupabaseCreditCategory.airline], ")));
    QVERIFY(credit.contains(QLatin1String(", highlights: null, ")));
    QVERIFY(
        credit.contains(QLatin1String(", rewardsRate: [SupabaseCreditRewardRate(name: Travel, value: 5x), "
                                      "SupabaseCreditRewardRate(name: Dining, value: 3x)], ")));
    QVERIFY(credit.contains(QLatin1String(", isBusiness: false, ")));
}

// Two records are equal only when every compared detail is, including list order and the
// difference between an absent and an empty list. The hash has to agree with that, because the
// sets below rely on both.
void TestOfferRecords::equalityHashAndCopy() {
    const SupabaseDeposit d = SupabaseDeposit::fromJson(fixture("deposit_row.json")).value();
    const SupabaseDeposit again = SupabaseDeposit::fromJson(fixture("deposit_row.json")).value();
    const SupabaseDeposit blanked = d.copyWith([](SupabaseDeposit &x) { x.imageExternalUrl.clear(); });
    // A microsecond apart is a different record.
    const SupabaseDeposit later = d.copyWith([](SupabaseDeposit &x) {
        // The smallest step the type can hold. A comparison by milliseconds would take the two
        // records for equal in most cases.
        x.createdAt = IsoDateTime::fromUtcMicroseconds(x.createdAt.microseconds() + 1);
    });
    QCOMPARE(d, again);
    // Equal records must hash alike, or a QSet could keep both as separate members.
    QCOMPARE(qHash(d), qHash(again));
    QVERIFY(blanked != d);
    QVERIFY(later != d);
    QCOMPARE(blanked.offerName, d.offerName);
    QVERIFY(blanked.imageExternalUrl.isEmpty());
    // Four records go in and three remain, because d and again are equal.
    QCOMPARE(QSet<SupabaseDeposit>({d, again, blanked, later}).size(), 3);

    const SupabaseCredit c = SupabaseCredit::fromJson(fixture("credit_row.json")).value();
    // Holds the same two reward rates in the other order, which must count as a different record.
    const SupabaseCredit reordered =
        c.copyWith([](SupabaseCredit &x) { std::swap(x.rewardsRate[0], x.rewardsRate[1]); });
    const SupabaseCredit emptyNotAbsent = c.copyWith([](SupabaseCredit &x) { x.highlights = QStringList{}; });
    QCOMPARE(SupabaseCredit::fromJson(fixture("credit_row.json")).value(), c);
    QVERIFY(reordered != c);
    QVERIFY(emptyNotAbsent != c);
    // c is given twice and kept once; the reordered copy and the one with an empty list are
    // separate members.
    QCOMPARE(QSet<SupabaseCredit>({c, c, reordered, emptyNotAbsent}).size(), 3);
}

void TestOfferRecords::categories() {
    // The counts are fixed here so that adding a category makes this test fail. The icon total
    // further down uses the same two numbers and has to change with them.
    QCOMPARE(enumCount<SupabaseDepositsCategory>(), size_t(12));
    QCOMPARE(enumCount<SupabaseCreditCategory>(), size_t(14));
    QCOMPARE(enumLabel(SupabaseDepositsCategory::mma), QStringLiteral("Money Market"));
    QCOMPARE(enumLabel(SupabaseDepositsCategory::childrensSavings), QStringLiteral("Children's Savings"));
    QCOMPARE(enumLabel(SupabaseCreditCategory::noForeignTransactionFee),
             QStringLiteral("No Foreign Transaction Fee"));
    QCOMPARE(enumText(SupabaseDepositsCategory::checking),
             QStringLiteral("SupabaseDepositsCategory.checking"));
    QCOMPARE(enumText(SupabaseCreditCategory::zeroInterest),
             QStringLiteral("SupabaseCreditCategory.zeroInterest"));
    // The lookup by name is exact, so a capital letter gives no result rather than the nearest
    // category.
    QCOMPARE(enumFromName<SupabaseCreditCategory>(u"gas"), SupabaseCreditCategory::gas);
    QCOMPARE(enumFromName<SupabaseCreditCategory>(u"Gas"), std::nullopt);

    // One icon per category across both enumerations; only the two reward categories share one.
    QHash<char16_t, QStringList> users;
    // Groups categories by icon code point. Deposits are added first, so in a shared entry the
    // deposit category comes before the credit one, an order the comparison below depends on.
    for (const auto &e : EnumTraits<SupabaseDepositsCategory>::entries())
        users[categoryIcon(e.value).codePoint].append(enumText(e.value));
    for (const auto &e : EnumTraits<SupabaseCreditCategory>::entries())
        users[categoryIcon(e.value).codePoint].append(enumText(e.value));
    // 26 categories with one shared icon leave 25 code points. One more accidental sharing would
    // give 24 and fail.
    QCOMPARE(users.size(), 12 + 14 - 1);
    QCOMPARE(users.value(categoryIcon(SupabaseCreditCategory::rewards).codePoint),
             (QStringList{"SupabaseDepositsCategory.rewardChecking", "SupabaseCreditCategory.rewards"}));

    const OfferCategoryInfo info = OfferCategoryInfo::of(SupabaseDepositsCategory::cd);
    QCOMPARE(info.name, QStringLiteral("cd"));
    QCOMPARE(info.label, QStringLiteral("Certificate of Deposit"));
    // The icon text is a single UTF-16 unit, matching the char16_t code point used as the key
    // above.
    QCOMPARE(info.iconText.size(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOfferRecords)
#include "tst_offer_records.moc"

/*
 * Checks how the offer on show is picked and turned into the text and logo handed to the
 * assistant. JSON rows from the test data folder are decoded into offers, then given new ids or
 * names or placed in category maps wrapped as feed states. Those go through the picking and text
 * functions, and the results are compared with stored text files or with short id lists. The slots
 * share no members, so they can run in any order, and neither a backend nor an application object
 * of the program is involved.
 */
#include "assistant/active_offer.h"
#include "assistant/conversation_list_model.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_logo_cache.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

// Lets a feed state travel through QVariant, which QFETCH uses to take it back from the data
// table. It has to stay outside the namespace below, because the macro specializes a global Qt
// template.
Q_DECLARE_METATYPE(AsyncValue<DepositState>)

namespace {
// Reads a whole file from the offers folder. qFatal aborts the run, so a missing file or an unset
// variable can't pass as empty data.
QByteArray readData(const QString &name) {
    QFile f(qEnvironmentVariable("QUORVANE_TEST_DATA") + QStringLiteral("/offers/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return f.readAll();
}

template<class Offer> Offer decode(const QString &name) {
    // Text that isn't a JSON object arrives here as an empty object, since QJsonDocument reports
    // no error unless asked.
    const auto result = Offer::fromJson(QJsonDocument::fromJson(readData(name)).object());
    if (!result.ok())
        qFatal("fixture %s does not decode: %s", qPrintable(name), qPrintable(result.failure().message));
    return result.value();
}

// Gives one decoded row several identities, so a single fixture can stand for a whole carousel.
template<class Offer> Offer withId(Offer offer, const QString &id) {
    return offer.copyWith([&](Offer &o) { o.id = id; });
}

// Keeps order and repeats, so comparing the result checks both the sequence and the dropping of
// duplicates.
QStringList idsOf(const auto &offers) {
    QStringList ids;
    for (const auto &o : offers)
        ids << o.id;
    return ids;
}
} // namespace

class TstActiveOffer : public QObject {
    Q_OBJECT
private slots:
    // The text form follows the JSON form's order and types; it is not JSON (no quotes, no escapes).
    void textForm() {
        const auto deposit =
            decode<SupabaseDeposit>(QStringLiteral("deposit_row.json")).copyWith([](SupabaseDeposit &d) {
                d.imageExternalUrl.clear();
            });
        // Only the expected side is trimmed, for the file's final newline; stray space around the
        // produced text still fails.
        QCOMPARE(offerTextForm(deposit.toJson()),
                 QString::fromUtf8(readData(QStringLiteral("deposit_text.txt"))).trimmed());
        const auto credit =
            decode<SupabaseCredit>(QStringLiteral("credit_row.json")).copyWith([](SupabaseCredit &c) {
                c.imageExternalUrl.clear();
            });
        QCOMPARE(offerTextForm(credit.toJson()),
                 QString::fromUtf8(readData(QStringLiteral("credit_text.txt"))).trimmed());
    }

    // The name a question's offer mark shows is read back from the text form kept with it, also
    // when the name holds the separators of the notation.
    void offerNameFromTheTextForm_data() {
        QTest::addColumn<QString>("textForm");
        QTest::addColumn<QString>("name");
        const auto deposit = decode<SupabaseDeposit>(QStringLiteral("deposit_row.json"));
        const auto credit = decode<SupabaseCredit>(QStringLiteral("credit_row.json"));
        QTest::newRow("deposit") << offerTextForm(deposit.toJson()) << deposit.offerName;
        QTest::newRow("credit card") << offerTextForm(credit.toJson()) << credit.name;
        // A reader that stopped at the first comma would return just "Plus" here.
        const auto odd = deposit.copyWith([](SupabaseDeposit &d) { d.offerName = QStringLiteral("Plus, name: {x}"); });
        QTest::newRow("separators in the name") << offerTextForm(odd.toJson()) << odd.offerName;
        QTest::newRow("no offer") << QStringLiteral("{id: 1}") << QString();
    }
    void offerNameFromTheTextForm() {
        QFETCH(QString, textForm);
        // QTEST compares with the current row's "name" column directly, so that column needs no
        // QFETCH.
        QTEST(ConversationListModel::offerName(textForm), "name");
    }

    // The carousel's sequence: categories in the map's order, repeats by id dropped (the first
    // occurrence kept); the index counts in that sequence.
    void creditSequence() {
        const auto card = decode<SupabaseCredit>(QStringLiteral("credit_row.json"));
        CreditState state;
        // Walked in order, the categories give a, b, then b again, c, then a again, d. With
        // repeats kept, index 2 would be b and not c.
        state.creditsMap =
            CreditState::OffersMap()
                .inserted(SupabaseCreditCategory::best, {withId(card, "a"), withId(card, "b")})
                .inserted(SupabaseCreditCategory::travel, {withId(card, "b"), withId(card, "c")})
                .inserted(SupabaseCreditCategory::rewards, {withId(card, "a"), withId(card, "d")});
        QCOMPARE(idsOf(distinctOffers(state.creditsMap)), (QStringList{"a", "b", "c", "d"}));

        const auto feed = AsyncValue<CreditState>::data(state);
        QCOMPARE(selectedOffer(feed, 2)->id, QStringLiteral("c"));
        QCOMPARE(selectedOffer(feed, 3)->id, QStringLiteral("d"));
        // Four distinct offers make 0 to 3 the valid indices. Counting repeats, 4 would still find
        // an offer.
        QVERIFY(!selectedOffer(feed, 4));
        QVERIFY(!selectedOffer(feed, -1));
    }

    // The offer the assistant is told about leaves its logo out of the text form; the logo goes
    // apart, and a kept question shows it through the image source the offer cards use.
    void logoGoesApartFromTheTextForm_data() {
        QTest::addColumn<bool>("asset");
        QTest::newRow("deposit") << true;
        QTest::newRow("credit card") << false;
    }
    void logoGoesApartFromTheTextForm() {
        QFETCH(bool, asset);
        const auto deposit = decode<SupabaseDeposit>(QStringLiteral("deposit_row.json"));
        const auto card = decode<SupabaseCredit>(QStringLiteral("credit_row.json"));
        DepositState deposits;
        // Both feeds are filled in either row, so only the account kind can decide which offer
        // comes back.
        deposits.depositsMap = DepositState::OffersMap().inserted(SupabaseDepositsCategory::checking, {deposit});
        CreditState credits;
        credits.creditsMap = CreditState::OffersMap().inserted(SupabaseCreditCategory::best, {card});
        // The sources are callbacks, and two of them capture the local states by reference, so
        // those must outlive every call.
        const ActiveOfferSources sources{
            [asset] { return std::optional(asset ? BankAccounts::asset : BankAccounts::liability); },
            [&] { return AsyncValue<DepositState>::data(deposits); }, [] { return 0; },
            [&] { return AsyncValue<CreditState>::data(credits); }, [] { return 0; }};
        const auto offer = activeOfferForAssistant(sources);
        QVERIFY(offer);
        const QString logoText = asset ? deposit.imageExternalUrl : card.imageExternalUrl;
        // Every string contains the empty string, so an empty logo would make the next check fail
        // for the wrong reason.
        QVERIFY(!logoText.isEmpty());
        QVERIFY(!offer->textForm.contains(logoText));
        const QString source = ConversationListModel::offerLogoSource(offer->logo);
        QVERIFY(source.startsWith(QStringLiteral("image://offerlogo/")));
        QCOMPARE(source, OfferLogoCache::instance().sourceFor(
                             asset ? OfferLogoCache::Kind::Deposit : OfferLogoCache::Kind::Credit, logoText));
        // No logo, or a kind this version does not know: the mark's generic icon.
        QCOMPARE(ConversationListModel::offerLogoSource(QString()), QString());
        QCOMPARE(ConversationListModel::offerLogoSource(QStringLiteral("banner:") + logoText), QString());
    }

    void depositFeedStates_data() {
        const auto deposit = decode<SupabaseDeposit>(QStringLiteral("deposit_row.json"));
        DepositState state;
        // One offer per category puts index 1 in the second one, so y is found only by counting
        // across categories.
        state.depositsMap = DepositState::OffersMap()
                                .inserted(SupabaseDepositsCategory::checking, {withId(deposit, "x")})
                                .inserted(SupabaseDepositsCategory::savings, {withId(deposit, "y")});
        QTest::addColumn<AsyncValue<DepositState>>("feed");
        QTest::addColumn<QString>("picked"); // id at index 1, empty for none
        QTest::newRow("data") << AsyncValue<DepositState>::data(state) << QStringLiteral("y");
        QTest::newRow("loading next page")
            << AsyncValue<DepositState>::paginating(state) << QStringLiteral("y");
        // These states carry the earlier data along, and the pick must keep working from it while
        // a reload runs or after it fails.
        QTest::newRow("reloading, data kept")
            << AsyncValue<DepositState>::loading(state) << QStringLiteral("y");
        QTest::newRow("error, data kept")
            << AsyncValue<DepositState>::error(Failure{}, state) << QStringLiteral("y");
        QTest::newRow("first load") << AsyncValue<DepositState>() << QString();
        QTest::newRow("error without data") << AsyncValue<DepositState>::error(Failure{}) << QString();
    }

    void depositFeedStates() {
        QFETCH(AsyncValue<DepositState>, feed);
        QFETCH(QString, picked);
        const auto offer = selectedOffer(feed, 1);
        // No offer becomes an empty string, matching the table; the ids used there are never
        // empty.
        QCOMPARE(offer ? offer->id : QString(), picked);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstActiveOffer)
#include "tst_active_offer.moc"

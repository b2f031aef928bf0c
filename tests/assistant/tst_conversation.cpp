#include "app/app_container.h"
#include "assistant/active_offer.h"
#include "assistant/conversation_list_model.h"
#include "assistant/conversation_notifier.h"
#include "assistant/conversation_store.h"
#include "assistant/gemini_chat.h"
#include "assistant/gemini_model.h"
#include "backend/supabase_client.h"
#include "backend_sign_in.h"
#include "core/error_reporter.h"
#include "local_backend.h"
#include "offers/carousel_selection.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "test_app.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

namespace {
QJsonObject fixture(const QString &name) {
    QFile f(qEnvironmentVariable("QUORVANE_TEST_DATA") + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonArray contentsOf(const QJsonObject &logEntry) {
    return logEntry.value(QStringLiteral("body")).toObject().value(QStringLiteral("contents")).toArray();
}

QJsonObject userEntry(const QString &text) {
    return ConversationEntry::user(text).toJson();
}

// Answered on the path with a bank account, statement imported. The account type is left from
// the other path and is never sent.
const InfoState adaProfile =
    ProfileBuilder()
        .bankAccount(BankAccountTypeLevel5::k401Account, QStringLiteral("Everyday Checking"),
                     QStringLiteral("Date,Description,Amount\n2024-01-02,Coffee,-4.5\n"
                                    "2024-01-03,Salary,2500\n"))
        .bankAccountType(BankAccountType::checking);

// A student without a bank account.
const InfoState benProfile = ProfileBuilder()
                                 .name(QStringLiteral("Ben"))
                                 .accountType(SupabaseCustomerType::student)
                                 .bankAccounts(BankAccounts::liability);

} // namespace

class TstConversation : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    std::unique_ptr<TestApp> m_app;

    ConversationNotifier *conversation() { return m_app->container().conversationProvider(); }
    InfoNotifier *info() { return m_app->container().infoProvider(); }
    QList<QJsonObject> streamRequests() const { return m_backend.requests(QStringLiteral("/v1beta/")); }

    void setProfile(const InfoState &profile) {
        info()->setState([&](const InfoState &) { return profile; });
    }

    // Sends `question` and waits for the end of its reply; returns whether it completed.
    bool ask(const QString &question) {
        QSignalSpy ended(conversation(), &ConversationNotifier::replyEnded);
        conversation()->sendMessage(question);
        if (!ended.wait(15000))
            return false;
        return ended.first().first().toBool();
    }

    // The offers the carousel shows once the feed has its first page.
    template<class Feed> auto loadedOffers(Feed *feed) {
        const bool loaded = QTest::qWaitFor([feed] { return feed->state().isData(); }, 15000);
        if (!loaded)
            qWarning() << "the offer feed did not load";
        using State = std::decay_t<decltype(*feed->state().valueOrPrevious())>;
        return loaded ? distinctOffers(feed->state().valueOrPrevious()->offersMap())
                      : QList<typename State::Offer>();
    }

    // The text of the last entry of each stream request since the last markLog().
    QStringList sentMessages() const {
        QStringList out;
        for (const QJsonObject &r : streamRequests())
            out << ConversationEntry::fromJson(contentsOf(r).last().toObject()).text();
        return out;
    }

    template<class Offer> static QString withOffer(const QString &question, const Offer &offer) {
        const QJsonObject parts = fixture(QStringLiteral("offer_message.json"));
        const Offer blanked = offer.copyWith([](Offer &o) { o.imageExternalUrl.clear(); });
        return parts[QStringLiteral("head")].toString() + offerTextForm(blanked.toJson()) +
               parts[QStringLiteral("middle")].toString() + question +
               parts[QStringLiteral("tail")].toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void init() {
        QVERIFY(m_backend.reset());
        // The model the engine starts with answers here, so each request below is the only one of
        // its question; tst_model_fallback meets it retired, as the service has it today.
        QVERIFY(m_backend.control({{QStringLiteral("geminiRetiredModels"), QJsonArray()}}));
        m_app = std::make_unique<TestApp>();
        QVERIFY(signInToLocalBackend(m_app->services(), m_backend));
        m_backend.markLog();
    }

    void cleanup() { m_app.reset(); }

    // A question adds a row, a growing reply changes only its own row, re-priming resets.
    void listModelUpdates() {
        ConversationListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const ConversationEntry greeting = ConversationEntry::model(QStringLiteral("Hello"));
        Conversation c{greeting};
        model.setEntries(c);
        c.append(ConversationEntry::user(QStringLiteral("Q")));
        model.setEntries(c);
        c.append(ConversationEntry::model(QStringLiteral("A")));
        model.setEntries(c);
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(changed.size(), 0);

        // A reply growing by many chunks at once reads as its newest text at once, and is
        // announced once, for its text only.
        for (const QString &text : {QStringLiteral("A l"), QStringLiteral("A lon"), QStringLiteral("A longer")}) {
            c[2] = ConversationEntry::model(text);
            model.setEntries(c);
        }
        QCOMPARE(model.data(model.index(2), ConversationListModel::TextRole).toString(),
                 QStringLiteral("A longer"));
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
        QVERIFY(changed.first().at(2).value<QList<int>>().contains(ConversationListModel::TextRole));
        QVERIFY(!changed.first().at(2).value<QList<int>>().contains(ConversationListModel::MarkRole));
        QCOMPARE(model.data(model.index(1), ConversationListModel::FromUserRole).toBool(), true);

        // Growth not yet announced is announced before the next question's row.
        c[2] = ConversationEntry::model(QStringLiteral("A longer still"));
        model.setEntries(c);
        c.append(ConversationEntry::user(QStringLiteral("Q2")));
        model.setEntries(c);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(inserted.size(), 4);
        c.removeLast();

        model.setEntries({greeting});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 1);
    }

    // The model handle is made on first use of the assistant, once.
    void geminiMadeOnce() {
        QVERIFY(m_app->services().findChildren<GeminiModel *>().isEmpty());
        (void)info();
        QVERIFY(m_app->services().findChildren<GeminiModel *>().isEmpty());
        GeminiModel *model = &m_app->services().gemini();
        (void)conversation();
        QCOMPARE(&m_app->services().gemini(), model);
        QCOMPARE(m_app->services().findChildren<GeminiModel *>().size(), 1);
    }

    void firstQuestion_data() {
        QTest::addColumn<InfoState>("profile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with statement") << adaProfile << QStringLiteral("priming_ada.json");
        QTest::newRow("without statement") << benProfile << QStringLiteral("priming_ben.json");
    }

    // The visible conversation starts with the greeting alone; the first question goes out on
    // the eighteen priming turns, exactly, and is shown as typed with its reply after it.
    void firstQuestion() {
        QFETCH(InfoState, profile);
        QFETCH(QString, expected);
        const QJsonObject texts = fixture(expected);
        setProfile(profile);
        QCOMPARE(conversation()->state().size(), 1);
        QCOMPARE(conversation()->state().first(),
                 ConversationEntry::model(texts[QStringLiteral("greeting")].toString()));
        QCOMPARE(conversation()->entries()->rowCount(), 1);

        const QString question = QStringLiteral("  What is my total income?  ");
        QVERIFY(ask(question));
        const QList<QJsonObject> requests = streamRequests();
        QCOMPARE(requests.size(), 1);
        QJsonArray expectedContents = texts[QStringLiteral("history")].toArray();
        expectedContents.append(userEntry(question));
        QCOMPARE(contentsOf(requests.first()), expectedContents);

        const Conversation state = conversation()->state();
        QCOMPARE(state.size(), 3);
        QCOMPARE(state.at(1), ConversationEntry::user(question));
        QCOMPARE(state.at(2).role, QStringLiteral("model"));
        QVERIFY(!state.at(2).text().isEmpty());
        QCOMPARE(conversation()->entries()->rowCount(), 3);
        QCOMPARE(conversation()
                     ->entries()
                     ->data(conversation()->entries()->index(2), ConversationListModel::TextRole)
                     .toString(),
                 state.at(2).text());
    }

    void secondBeforeFirstEnds_data() {
        QTest::addColumn<bool>("afterFirstChunk");
        QTest::newRow("after the first chunk") << true;
        QTest::newRow("before any chunk") << false;
    }

    // A second question before the first reply has ended: the first reply stops growing, the
    // second question comes directly after what was shown, and its reply follows it. The chat
    // still records the first exchange, so the second request carries it.
    void secondBeforeFirstEnds() {
        QFETCH(bool, afterFirstChunk);
        setProfile(adaProfile);
        QVERIFY(m_backend.control(
            {{QStringLiteral("geminiChunkDelayMs"), 100}, {QStringLiteral("geminiChunks"), 4}}));
        conversation()->sendMessage(QStringLiteral("First"));
        if (afterFirstChunk)
            QTRY_COMPARE_WITH_TIMEOUT(conversation()->state().size(), 3, 10000);
        const Conversation shown = conversation()->state();

        QVERIFY(ask(QStringLiteral("Second")));
        const Conversation state = conversation()->state();
        QCOMPARE(state.size(), shown.size() + 2);
        QCOMPARE(state.first(shown.size()), shown); // the first reply did not grow any more
        QCOMPARE(state.at(shown.size()), ConversationEntry::user(QStringLiteral("Second")));
        QCOMPARE(state.last().role, QStringLiteral("model"));

        const QList<QJsonObject> requests = streamRequests();
        QCOMPARE(requests.size(), 2);
        const QJsonArray second = contentsOf(requests.at(1));
        QCOMPARE(second.size(), 18 + 3);
        QCOMPARE(second.at(18).toObject(), userEntry(QStringLiteral("First")));
        QCOMPARE(second.at(19).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("model"));
        QCOMPARE(conversation()->chat()->history().size(), 18 + 4);
    }

    // Editing the profile re-primes: the greeting alone with the new name, a running reply is
    // dropped, and the next question goes out on a fresh priming history.
    void profileEditReprimes() {
        setProfile(adaProfile);
        QVERIFY(ask(QStringLiteral("Hello")));
        QVERIFY(m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 150}}));
        conversation()->sendMessage(QStringLiteral("Tell me more"));
        QTRY_COMPARE_WITH_TIMEOUT(conversation()->state().size(), 5, 10000);

        setProfile(benProfile);
        const QJsonObject ben = fixture(QStringLiteral("priming_ben.json"));
        const Conversation greetingOnly{ConversationEntry::model(ben[QStringLiteral("greeting")].toString())};
        QCOMPARE(conversation()->state(), greetingOnly);
        QTest::qWait(500); // the dropped reply shows nothing more
        QCOMPARE(conversation()->state(), greetingOnly);
        QCOMPARE(conversation()->entries()->rowCount(), 1);

        QVERIFY(m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 0}}));
        m_backend.markLog();
        QVERIFY(ask(QStringLiteral("Hi again")));
        QJsonArray expected = ben[QStringLiteral("history")].toArray();
        expected.append(userEntry(QStringLiteral("Hi again")));
        QCOMPARE(contentsOf(streamRequests().first()), expected);
    }

    // The shown offer travels with the first question asked while it is shown, and only then; a
    // newly shown offer is attached once; an index outside the carousel's offers attaches nothing.
    void offerAttachedOnce() {
        setProfile(adaProfile);
        AppContainer &c = m_app->container();
        const auto offers = loadedOffers(c.depositProvider());
        QVERIFY(offers.size() >= 2);
        m_backend.markLog();

        QVERIFY(ask(QStringLiteral("Is this a good offer?")));
        QVERIFY(ask(QStringLiteral("And the fees?")));
        c.selectedDepositOfferIndex()->setValue(1);
        QVERIFY(ask(QStringLiteral("What about this one?")));
        QVERIFY(ask(QStringLiteral("Which is better?")));
        c.selectedDepositOfferIndex()->setValue(int(offers.size()) + 5);
        QVERIFY(ask(QStringLiteral("Anything else?")));

        const QStringList expected{withOffer(QStringLiteral("Is this a good offer?"), offers.at(0)),
                                   QStringLiteral("And the fees?"),
                                   withOffer(QStringLiteral("What about this one?"), offers.at(1)),
                                   QStringLiteral("Which is better?"), QStringLiteral("Anything else?")};
        QCOMPARE(sentMessages(), expected);
        QCOMPARE(conversation()->sentOfferIds(), (QSet<QString>{offers.at(0).id, offers.at(1).id}));
        // The visible conversation shows the questions as typed.
        QCOMPARE(conversation()->state().at(1),
                 ConversationEntry::user(QStringLiteral("Is this a good offer?")));
    }

    void changingTheLastExchange_data() {
        QTest::addColumn<QString>("edit"); // empty: regenerate
        QTest::newRow("regenerate") << QString();
        QTest::newRow("edit and resend") << QStringLiteral("What about the fees instead?");
    }
    // Regenerating sends the last message exactly as it went (its offer included); editing sends
    // the new question with that offer. Either way the chat's history drops the replaced exchange
    // exactly, and the kept conversation holds what the service was sent.
    void changingTheLastExchange() {
        QFETCH(QString, edit);
        setProfile(adaProfile);
        AppContainer &c = m_app->container();
        const auto offers = loadedOffers(c.depositProvider());
        QVERIFY(offers.size() >= 2);
        QVERIFY(ask(QStringLiteral("Is this a good offer?")));
        c.selectedDepositOfferIndex()->setValue(1);
        QVERIFY(ask(QStringLiteral("What about this one?")));
        QVERIFY(conversation()->canChangeLast());
        const Conversation before = conversation()->chat()->history();
        QCOMPARE(before.size(), 22);
        m_backend.markLog();

        QSignalSpy ended(conversation(), &ConversationNotifier::replyEnded);
        QVERIFY(edit.isEmpty() ? conversation()->regenerate() : conversation()->editLast(edit));
        QVERIFY(!conversation()->canChangeLast());
        QVERIFY(ended.wait(15000));
        const QString question = edit.isEmpty() ? QStringLiteral("What about this one?") : edit;
        QJsonArray expected;
        for (const ConversationEntry &entry : before.first(20))
            expected.append(entry.toJson());
        expected.append(userEntry(withOffer(question, offers.at(1))));
        QCOMPARE(streamRequests().size(), 1);
        QCOMPARE(contentsOf(streamRequests().first()), expected);

        const Conversation &history = conversation()->chat()->history();
        QCOMPARE(history.size(), 22);
        QCOMPARE(history.first(20), before.first(20));
        const Conversation &shown = conversation()->state();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown.at(3), ConversationEntry::user(question));
        QCOMPARE(shown.at(4), history.at(21));

        const ConversationStore::Loaded kept = ConversationStore(m_app->services().store()).loadLatest();
        QVERIFY(kept.conversation);
        Conversation keptTurns;
        for (const KeptExchange &e : kept.conversation->exchanges)
            keptTurns << ConversationEntry::user(*e.message) << ConversationEntry::model(e.historyReply());
        QCOMPARE(keptTurns, history.mid(18));
        QCOMPARE(kept.conversation->exchanges.last().question, question);
    }

    // A second question before the first reply ended carries the offer again: the first exchange
    // had not completed when it was composed.
    void offerAgainWhenFirstUnfinished() {
        setProfile(adaProfile);
        const auto offers = loadedOffers(m_app->container().depositProvider());
        QVERIFY(!offers.isEmpty());
        m_backend.markLog();
        QVERIFY(m_backend.control({{QStringLiteral("geminiChunkDelayMs"), 100}}));
        conversation()->sendMessage(QStringLiteral("First"));
        QVERIFY(ask(QStringLiteral("Second")));
        QCOMPARE(sentMessages(), (QStringList{withOffer(QStringLiteral("First"), offers.at(0)),
                                              withOffer(QStringLiteral("Second"), offers.at(0))}));
        QCOMPARE(conversation()->sentOfferIds(), QSet<QString>{offers.at(0).id});
    }

    // An exchange that failed does not count as having told the model about the offer.
    void offerNotRecordedOnFailure() {
        setProfile(adaProfile);
        const auto offers = loadedOffers(m_app->container().depositProvider());
        QVERIFY(!offers.isEmpty());
        m_backend.markLog();
        QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), QStringLiteral("http500")}}));
        QVERIFY(!ask(QStringLiteral("First")));
        QVERIFY(conversation()->sentOfferIds().isEmpty());
        QVERIFY(m_backend.control({{QStringLiteral("geminiMode"), QStringLiteral("normal")}}));
        QVERIFY(ask(QStringLiteral("Again")));
        QCOMPARE(sentMessages(), (QStringList{withOffer(QStringLiteral("First"), offers.at(0)),
                                              withOffer(QStringLiteral("Again"), offers.at(0))}));
    }

    // A liability profile is told about the credit carousel's offer, whatever the deposit side holds.
    void liabilityTakesCreditOffer() {
        setProfile(benProfile.copyWith([](InfoState &s) { s.accountType = SupabaseCustomerType::personal; }));
        AppContainer &c = m_app->container();
        const auto cards = loadedOffers(c.creditProvider());
        QVERIFY(cards.size() >= 2);
        c.selectedCreditsOfferIndex()->setValue(1);
        c.selectedDepositOfferIndex()->setValue(0);
        m_backend.markLog();
        QVERIFY(ask(QStringLiteral("Is this card good for travel?")));
        QCOMPARE(sentMessages(),
                 QStringList{withOffer(QStringLiteral("Is this card good for travel?"), cards.at(1))});
    }

    // Offers sent before a profile change are not sent again to the new chat.
    void sentOffersSurvivePriming() {
        setProfile(adaProfile);
        const auto offers = loadedOffers(m_app->container().depositProvider());
        QVERIFY(!offers.isEmpty());
        QVERIFY(ask(QStringLiteral("First")));
        setProfile(adaProfile.copyWith([](InfoState &s) { s.name = QStringLiteral("Adeline"); }));
        QTRY_VERIFY_WITH_TIMEOUT(!loadedOffers(m_app->container().depositProvider()).isEmpty(), 15000);
        m_backend.markLog();
        QVERIFY(ask(QStringLiteral("Second")));
        QCOMPARE(sentMessages(), QStringList{QStringLiteral("Second")});
        QCOMPARE(contentsOf(streamRequests().first()).size(), 19);
    }

    // What the chat view binds to: the rows of the conversation, sendMessage and autoplay, all
    // reached from QML through the Assistant and Deposits singletons.
    void reachableFromQml() {
        setProfile(adaProfile);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Quorvane
            QtObject {
                property int rows: Assistant.entries.rowCount()
                property bool autoPlay: Deposits.autoPlay.value
                property int depositIndex: Deposits.selection.value
                function ask(question) { Assistant.sendMessage(question) }
                function stopAutoPlay() { Deposits.autoPlay.value = false }
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("rows").toInt(), 1);
        QCOMPARE(view->property("autoPlay").toBool(), true);
        QCOMPARE(view->property("depositIndex").toInt(), 0);

        QSignalSpy ended(conversation(), &ConversationNotifier::replyEnded);
        QMetaObject::invokeMethod(view.get(), "ask", Q_ARG(QVariant, QStringLiteral("Hello from QML")));
        QCOMPARE(conversation()->state().at(1), ConversationEntry::user(QStringLiteral("Hello from QML")));
        QVERIFY(ended.wait(15000));
        QMetaObject::invokeMethod(view.get(), "stopAutoPlay");
        QCOMPARE(view->property("autoPlay").toBool(), false);
        QCOMPARE(m_app->container().autoPlayProvider()->value(), false);
    }

    void failures_data() {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"http400", "http403", "http429", "http500", "http503", "blocked", "safety",
                                 "recitation", "malformed", "drop", "stall"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }

    // A failed reply: the question and whatever had arrived stay on screen, the exchange is marked
    // failed with the failure in plain words (offering Retry), and the chat's history does not
    // change.
    void failures() {
        QFETCH(QString, mode);
        setProfile(adaProfile);
        m_app->services().gemini().setChunkDeadlineMs(1500);
        QVERIFY(m_backend.control(
            {{QStringLiteral("geminiMode"), mode}, {QStringLiteral("geminiStallMs"), 10000}}));
        QSignalSpy notices(&m_app->services().errors(), &ErrorReporter::noticeRequested);
        QList<Conversation> published;
        connect(conversation(), &ConversationNotifier::stateChanged, this,
                [&] { published << conversation()->state(); });

        QVERIFY(!ask(QStringLiteral("Why?")));
        const Conversation state = conversation()->state();
        QVERIFY(state.size() >= 2);
        QCOMPARE(state.at(1), ConversationEntry::user(QStringLiteral("Why?")));
        QCOMPARE(state, published.last()); // nothing was taken back
        QCOMPARE(notices.size(), 0);
        const ConversationListModel *rows = conversation()->entries();
        const QModelIndex last = rows->index(rows->rowCount() - 1);
        QCOMPARE(last.data(ConversationListModel::MarkRole).toString(), QStringLiteral("failed"));
        QVERIFY(!last.data(ConversationListModel::FailureTextRole).toString().isEmpty());
        QVERIFY(last.data(ConversationListModel::CanRetryRole).toBool());
        QVERIFY(!conversation()->replying());
        QCOMPARE(conversation()->chat()->history().size(), 18);
    }
};

QTEST_MAIN(TstConversation)
#include "tst_conversation.moc"

// The assistant against the service as it is today: the model it starts with has been retired.
// The refused question leads to the model list, a replacement chosen by the rule, the same
// question again and a note in the chat; the choice outlives a restart. A model the user set is
// never replaced.
#include "app/app_container.h"
#include "app/app_services.h"
#include "assistant/conversation_list_model.h"
#include "assistant/conversation_notifier.h"
#include "assistant/gemini_chat.h"
#include "assistant/gemini_model.h"
#include "assistant/gemini_model_choice.h"
#include "backend_sign_in.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "local_backend.h"
#include "profile/info_notifier.h"
#include "test_app.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

namespace {

// Builds one entry of the service's list as JSON and adds the "models/" prefix itself, so rows
// pass bare names. The display name differs from the name on purpose: "Display of gemini-2.5-pro"
// in a note shows that the note used the display name.
QJsonObject model(const QString &name, const QStringList &methods = {QStringLiteral("generateContent"),
                                                                     QStringLiteral("countTokens")}) {
    return {{QStringLiteral("name"), QStringLiteral("models/") + name},
            {QStringLiteral("displayName"), QStringLiteral("Display of ") + name},
            {QStringLiteral("supportedGenerationMethods"), QJsonArray::fromStringList(methods)}};
}

// The same kind of entry in the form the rule takes. It has no display name and by default only
// generateContent, the one method that makes a model eligible.
GeminiListedModel listed(const QString &name,
                         const QStringList &methods = {QStringLiteral("generateContent")}) {
    return {QStringLiteral("models/") + name, QString(), methods};
}

InfoState adaProfile() {
    InfoState s;
    s.name = QStringLiteral("Ada");
    s.accountType = SupabaseCustomerType::personal;
    s.hasBankAccount = true;
    s.bankAccounts = BankAccounts::asset;
    s.bankAccountType = BankAccountType::checking;
    s.bankAccountTypeLevel5 = BankAccountTypeLevel5::k401Account;
    s.accountName = QStringLiteral("Everyday Checking");
    s.statementCsv = QStringLiteral("Date,Description,Amount\n2024-01-02,Coffee,-4.5\n");
    return s;
}

// Matches the end of the path because the model's name stands in the middle of it.
bool isStream(const QJsonObject &request) {
    return request.value(QStringLiteral("path"))
        .toString()
        .endsWith(QStringLiteral(":streamGenerateContent"));
}
// Compares the whole path: a stream request also begins with /v1beta/models, and a prefix test
// would count it as a listing.
bool isListing(const QJsonObject &request) {
    return request.value(QStringLiteral("path")).toString() == QStringLiteral("/v1beta/models");
}
// The leading slash makes field 0 empty, so the model starts at field 2.
// "/v1beta/models/gemini-2.5-pro:streamGenerateContent" first becomes
// "models/gemini-2.5-pro:streamGenerateContent", and cutting at the colon leaves
// "models/gemini-2.5-pro".
QString modelOf(const QJsonObject &streamRequest) {
    return streamRequest.value(QStringLiteral("path"))
        .toString()
        .section(u'/', 2)
        .section(u':', 0, 0); // "models/<name>"
}

// Sends `question` on `conversation` and waits for the end of its reply; whether it completed.
bool ask(ConversationNotifier &conversation, const QString &question) {
    QSignalSpy ended(&conversation, &ConversationNotifier::replyEnded);
    conversation.sendMessage(question);
    // wait() counts only signals that arrive after it has started, so the reply has to end from
    // the event loop and not inside sendMessage(). A timeout and a reply that ended in failure
    // both give false; callers that expect a failure check its text as well.
    return ended.wait(15000) && ended.first().first().toBool();
}

// Everything is compared as text: a true flag reads "true", and a role without a value reads as an
// empty string, which is how the tests check that a row has no note.
QString roleAt(const ConversationNotifier &conversation, int row, int role) {
    const ConversationListModel *rows = conversation.entries();
    return rows->data(rows->index(row), role).toString();
}

} // namespace

// One backend serves the whole run, while init() and cleanup() give every data row its own app.
// rule() tests the choice alone, fallback() takes it through the app, the chat and a restart, and
// configuredModel() covers the case where no choice may be made.
class TstModelFallback : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    std::unique_ptr<TestApp> m_app;

    // The prefix keeps sign-in and other traffic out. The size checks below rely on the log
    // counting from the latest markLog().
    QList<QJsonObject> assistantRequests() const { return m_backend.requests(QStringLiteral("/v1beta/")); }

    ConversationNotifier &conversation() { return *m_app->container().conversationProvider(); }

private slots:
    void initTestCase() {
        qunsetenv("QUORVANE_GEMINI_MODEL"); // the program's own first choice
        // Qt Test runs this before the first init(), so the backend is up and its environment set
        // by the time an app is built.
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void init() {
        // Rows change the shared backend through control(), so each one starts by resetting it.
        QVERIFY(m_backend.reset());
        m_app = std::make_unique<TestApp>();
        QVERIFY(signInToLocalBackend(m_app->services(), m_backend));
        // The function ignores the state it is given, so the profile is replaced as a whole and
        // not merged with what sign-in left there.
        m_app->container().infoProvider()->setState([](const InfoState &) { return adaProfile(); });
        // Has to come last: the checks on the first and only requests count from here and must not
        // see those of the set-up.
        m_backend.markLog();
    }

    // Ends the app before the next init() resets the backend it talks to.
    void cleanup() { m_app.reset(); }

    void rule_data() {
        QTest::addColumn<QList<GeminiListedModel>>("models");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("chosen"); // empty: none qualifies
        const QString retired = QStringLiteral("models/gemini-1.5-pro-latest");
        // As decimals or as text 2.9 would beat 2.10; compared part by part, 10 is greater than 9.
        QTest::newRow("version numbers compare as numbers")
            << QList{listed("gemini-2.9-pro"), listed("gemini-2.10-pro")} << retired
            << "models/gemini-2.10-pro";
        // The bare alias wins even over version 3, while gemini-2.5-pro-latest, which has a
        // version, does not.
        QTest::newRow("an alias without a version follows the newest")
            << QList{listed("gemini-2.5-pro-latest"), listed("gemini-pro-latest"), listed("gemini-3-pro")}
            << retired << "models/gemini-pro-latest";
        // Both count as version 2.5, and the 002 does not raise it. The longer name comes first in
        // the list, so taking the first match would fail here.
        QTest::newRow("a tie goes to the shorter name")
            << QList{listed("gemini-2.5-pro-002"), listed("gemini-2.5-pro")} << retired
            << "models/gemini-2.5-pro";
        // By the alias row above gemini-pro-latest would win, so only its being the refused model
        // lets 2.5 through.
        QTest::newRow("the refused model is not chosen again")
            << QList{listed("gemini-pro-latest"), listed("gemini-2.5-pro")} << "models/gemini-pro-latest"
            << "models/gemini-2.5-pro";
        // Each of the first six would beat gemini-2.0-flash as a newer pro model, so the flash
        // model can win only if all six words rule a name out. The capital in "Embedding" shows
        // that case does not matter.
        QTest::newRow("left-out words")
            << QList{listed("gemini-3-pro-preview"), listed("gemini-3-pro-exp"),
                     listed("gemini-3-pro-image"),   listed("gemini-3-pro-tts"),
                     listed("gemini-3-pro-live"),    listed("gemini-3-pro-Embedding"),
                     listed("gemini-2.0-flash")}
            << retired << "models/gemini-2.0-flash";
        // The newer model lists bidiGenerateContent, which must not pass for generateContent. The
        // ending -001 on the other does not rule it out.
        QTest::newRow("only models that list generateContent")
            << QList{listed("gemini-3-pro", {"countTokens", "bidiGenerateContent"}),
                     listed("gemini-2.0-flash-001")}
            << retired << "models/gemini-2.0-flash-001";
        QTest::newRow("neither pro nor flash")
            << QList{listed("gemma-3-27b-it"), listed("aqa")} << retired << "";
        // The name would win on its version, 9, but a chosen name becomes part of the request
        // path, where "/../" would lead elsewhere.
        QTest::newRow("a name that is not a model name")
            << QList{listed("gemini-9-pro/../x"), listed("gemini-2.0-flash")} << retired
            << "models/gemini-2.0-flash";
    }
    // The tie-breaks of the rule, on lists made up for them.
    void rule() {
        QFETCH(QList<GeminiListedModel>, models);
        QFETCH(QString, refused);
        QFETCH(QString, chosen);
        const std::optional<GeminiListedModel> pick = GeminiModelRule::chooseReplacement(models, refused);
        // No pick turns into a null string, which compares equal to the empty text in the row.
        QCOMPARE(pick ? pick->name : QString(), chosen);
    }

    void fallback_data() {
        QTest::addColumn<QJsonValue>("models"); // null: the service's list as the local backend has it
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("listMode");
        QTest::addColumn<QString>("chosen");      // empty: none
        QTest::addColumn<QString>("shownName");   // how the note names it
        QTest::addColumn<int>("pages");           // list requests
        QTest::addColumn<QString>("failureText"); // when none is chosen

        // The local backend's own list has to span two pages of 50 for the count of 2 to hold.
        QTest::newRow("the service's list") << QJsonValue() << 50 << "normal"
                                            << "models/gemini-pro-latest"
                                            << "Gemini Pro Latest" << 2 << "";
        // Nothing qualifies: two are previews, one has "exp" in its name, and the embedding model
        // does not list generateContent.
        QTest::newRow("only previews")
            << QJsonValue(QJsonArray{model("gemini-2.5-pro-preview-06-05"),
                                     model("gemini-2.5-flash-preview-09-2025"), model("gemini-exp-1206"),
                                     model("gemini-embedding-001", {"embedContent"})})
            << 50 << "normal"
            << ""
            << "" << 1
            << "The model the assistant was set up with is no longer offered, and the service offers no "
               "model "
               "that can take its place.";
        // Pro goes before flash whatever the version, so 2.5 pro beats 3.0 flash. The higher
        // gemini-3-pro drops out because it only counts tokens, and 2.5 beats 2.0 among the rest.
        QTest::newRow("pro and flash")
            << QJsonValue(QJsonArray{model("gemini-3.0-flash"), model("gemini-2.0-pro-001"),
                                     model("gemini-2.5-pro"), model("gemini-3-pro", {"countTokens"}),
                                     model("gemini-2.5-flash")})
            << 50 << "normal"
            << "models/gemini-2.5-pro"
            << "Display of gemini-2.5-pro" << 1 << "";
        QTest::newRow("a -latest alias")
            << QJsonValue(QJsonArray{model("gemini-2.5-pro"), model("gemini-flash-latest"),
                                     model("gemini-pro-latest")})
            << 50 << "normal"
            << "models/gemini-pro-latest"
            << "Display of gemini-pro-latest" << 1 << "";
        // Without a display name the note falls back to the name, less its "models/" prefix. The
        // lite model counts as flash and wins by 2.5 over 2.0; the image model is left out.
        QTest::newRow("flash only, no display name")
            << QJsonValue(
                   QJsonArray{QJsonObject{{"name", "models/gemini-2.5-flash-lite"},
                                          {"supportedGenerationMethods", QJsonArray{"generateContent"}}},
                              model("gemini-2.0-flash"), model("gemini-2.5-flash-image")})
            << 50 << "normal"
            << "models/gemini-2.5-flash-lite"
            << "gemini-2.5-flash-lite" << 1 << "";
        // Seven models at two a page make pages of 2, 2, 2 and 1. The winner is alone on the
        // fourth, so a reader that stopped at gemini-2.5-flash on the second page would choose
        // wrongly.
        QTest::newRow("paged list") << QJsonValue(QJsonArray{
                                           model("gemma-3-1b-it"), model("gemini-2.0-flash"),
                                           model("aqa", {"generateAnswer"}), model("gemini-2.5-flash"),
                                           model("text-embedding-004", {"embedContent"}),
                                           model("gemini-2.0-pro-exp"), model("gemini-2.5-pro")})
                                    << 2 << "normal"
                                    << "models/gemini-2.5-pro"
                                    << "Display of gemini-2.5-pro" << 4 << "";
        // A single list request is expected: a failed listing is not tried again by itself, and
        // its reason is added to the failure text.
        QTest::newRow("list fails")
            << QJsonValue() << 50 << "http500"
            << ""
            << "" << 1
            << "The model the assistant was set up with is no longer offered, and the list "
               "of the models the service offers could not be read. The assistant's service "
               "is having trouble right now.";
    }

    // The first question to the retired default model: refused, the list read, a replacement
    // chosen by the rule and the same question sent again, byte for byte; the reply shows with
    // the note above it, once; the choice is kept across a restart, which lists nothing. When no
    // replacement comes of the list, the question shows why, with Retry.
    void fallback() {
        QFETCH(QJsonValue, models);
        QFETCH(int, pageSize);
        QFETCH(QString, listMode);
        QFETCH(QString, chosen);
        QFETCH(QString, shownName);
        QFETCH(int, pages);
        QFETCH(QString, failureText);
        QVERIFY(m_backend.control(
            {{"geminiModels", models}, {"geminiModelsPageSize", pageSize}, {"geminiListMode", listMode}}));
        // Set up before the question, since the replacement is chosen while ask() is still
        // waiting.
        QSignalSpy chosenSpy(&m_app->services().gemini(), &GeminiModel::replacementChosen);
        const bool completed = ask(conversation(), QStringLiteral("How much did I spend?"));

        const QList<QJsonObject> requests = assistantRequests();
        QList<QJsonObject> streams;
        int listings = 0;
        for (const QJsonObject &r : requests) {
            if (isStream(r))
                streams << r;
            listings += isListing(r) ? 1 : 0;
        }
        QCOMPARE(listings, pages);
        QCOMPARE(modelOf(streams.first()), QString::fromLatin1(GeminiModel::defaultModelName));
        // The first request of all is the question to the default model, so the list is not read
        // until that model has been refused.
        QCOMPARE(modelOf(requests.first()), QString::fromLatin1(GeminiModel::defaultModelName));

        if (chosen.isEmpty()) {
            QVERIFY(!completed);
            QCOMPARE(streams.size(), 1); // nothing stands in: the question is not sent again
            // Row 0 comes before the first question and row 1 is the question; a failed question
            // gets no reply row.
            QCOMPARE(conversation().state().size(), 2);
            QCOMPARE(roleAt(conversation(), 1, ConversationListModel::MarkRole), QStringLiteral("failed"));
            QCOMPARE(roleAt(conversation(), 1, ConversationListModel::FailureTextRole), failureText);
            QCOMPARE(roleAt(conversation(), 1, ConversationListModel::CanRetryRole), QStringLiteral("true"));
            QCOMPARE(chosenSpy.size(), 0);
            QCOMPARE(m_app->services().gemini().modelName(),
                     QString::fromLatin1(GeminiModel::defaultModelName));
            // With nothing stored, a restart would not take up a replacement that was never found.
            QVERIFY(!m_app->services().store().get(CollectionLayout::assistantModelChoice(), 0));

            // Retry, once the service lists its models again, takes the whole road.
            QVERIFY(m_backend.control({{"geminiModels", QJsonValue()}, {"geminiListMode", "normal"}}));
            // ask() sends a new question, so the retry of row 1 needs a spy of its own. The reply
            // then lands in row 2 with the note.
            QSignalSpy ended(&conversation(), &ConversationNotifier::replyEnded);
            QVERIFY(conversation().retry(1));
            QVERIFY(ended.wait(15000));
            QVERIFY(ended.first().first().toBool());
            QCOMPARE(roleAt(conversation(), 2, ConversationListModel::NoteRole),
                     ConversationNotifier::modelChangeNote(QStringLiteral("Gemini Pro Latest")));
            return;
        }

        QVERIFY(completed);
        // The refused request and the one sent again: the same bytes, to the default and then to
        // the replacement; the listing came in between.
        QCOMPARE(streams.size(), 2);
        // With the listings counted above, a stream at each end of the log puts every listing
        // between the two.
        QVERIFY(isStream(requests.first()) && isStream(requests.last()));
        QCOMPARE(modelOf(streams.at(1)), chosen);
        // The hash also catches differences in spacing or key order, which comparing the parsed
        // bodies below cannot show.
        QCOMPARE(streams.at(1).value(QStringLiteral("bodySha256")),
                 streams.at(0).value(QStringLiteral("bodySha256")));
        QCOMPARE(streams.at(1).value(QStringLiteral("body")), streams.at(0).value(QStringLiteral("body")));
        const QJsonArray sent = streams.at(1)
                                    .value(QStringLiteral("body"))
                                    .toObject()
                                    .value(QStringLiteral("contents"))
                                    .toArray();
        QCOMPARE(sent.size(), 19); // the priming and the question; no note
        QVERIFY(!QJsonDocument(sent).toJson().contains("no longer offered"));

        // The reply, with the note above it; the question row has none.
        const Conversation state = conversation().state();
        QCOMPARE(state.size(), 3);
        QVERIFY(state.at(2).text().startsWith(QStringLiteral("(Offline assistant)")));
        const QString note = ConversationNotifier::modelChangeNote(shownName);
        // The wording is written out here because the rows are compared with modelChangeNote()
        // itself; without this check a changed text would pass unnoticed.
        QCOMPARE(note, QStringLiteral(
                           "The assistant now uses %1: the model it was set up with is no longer offered.")
                           .arg(shownName));
        QCOMPARE(roleAt(conversation(), 2, ConversationListModel::NoteRole), note);
        QCOMPARE(roleAt(conversation(), 1, ConversationListModel::NoteRole), QString());
        QCOMPARE(chosenSpy.size(), 1);
        QCOMPARE(m_app->services().gemini().modelName(), chosen);
        // The 18 priming entries plus one question and one reply: the refused attempt leaves no
        // second copy of the question in the history.
        QCOMPARE(conversation().chat()->history().size(), 18 + 2);

        // The next question goes straight to the replacement, without a note.
        m_backend.markLog();
        QVERIFY(ask(conversation(), QStringLiteral("And last month?")));
        QCOMPARE(assistantRequests().size(), 1);
        QCOMPARE(modelOf(assistantRequests().first()), chosen);
        // Rows 3 and 4 are the second question and its reply. The earlier note must stay on row 2
        // and not move along with the newest reply.
        QCOMPARE(roleAt(conversation(), 4, ConversationListModel::NoteRole), QString());
        QCOMPARE(roleAt(conversation(), 2, ConversationListModel::NoteRole), note);

        // The choice is remembered beside the profile, with the date.
        const std::optional<StoredRecord> record =
            m_app->services().store().get(CollectionLayout::assistantModelChoice(), 0);
        // Checked before the record is dereferenced below; the failure branch above expects this
        // same key to be empty.
        QVERIFY(record);
        const std::optional<GeminiModelChoice> stored = GeminiModelChoice::fromStored(*record);
        QVERIFY(stored);
        QCOMPARE(stored->name, chosen);
        QCOMPARE(stored->replacedName, QString::fromLatin1(GeminiModel::defaultModelName));
        // Both times are compared in UTC, with two minutes' leeway either way for a slow run.
        QVERIFY(qAbs(stored->chosenAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);

        // A restart starts with it: one request, no list, no note on the new reply (the kept
        // exchange keeps its own).
        std::unique_ptr<AppServices> services = m_app->reopen();
        // The store is opened before sign-in and before the container is built, so the kept choice
        // can be read by the time modelName() is checked.
        services->store().initialize(services->storeDirectory());
        QVERIFY(signInToLocalBackend(*services, m_backend));
        // Holds on to the services, so it is declared after them and destroyed first.
        AppContainer restarted(*services);
        QCOMPARE(services->gemini().modelName(), chosen);
        // The restored name still counts as a replacement and not as Configured, the origin of a
        // model the user set.
        QCOMPARE(services->gemini().origin(), GeminiModel::Origin::Replacement);
        m_backend.markLog();
        ConversationNotifier &again = *restarted.conversationProvider();
        QVERIFY(ask(again, QStringLiteral("How much did I spend?")));
        QCOMPARE(assistantRequests().size(), 1);
        QCOMPARE(modelOf(assistantRequests().first()), chosen);
        QCOMPARE(roleAt(again, 2, ConversationListModel::NoteRole), note);
        // Row 0 and three exchanges of two rows each make 7, so the new reply is row 6.
        QCOMPARE(again.state().size(), 7); // the two kept exchanges, then the new one
        QCOMPARE(roleAt(again, 6, ConversationListModel::NoteRole), QString());
    }

    // An empty failureText marks the row whose message holds the offered models; configuredModel()
    // checks that one in pieces.
    void configuredModel_data() {
        QTest::addColumn<QString>("listMode");
        QTest::addColumn<QString>("failureText");
        QTest::newRow("the list names the models") << "normal"
                                                   << "";
        QTest::newRow("the list fails too") << "http429"
                                            << "The model set in QUORVANE_GEMINI_MODEL, gemini-1.5-flash, is "
                                               "not offered by the assistant's service, "
                                               "and the service's list of models could not be read. The "
                                               "assistant is receiving too many requests "
                                               "right now. Wait a moment, then retry.";
    }

    // A model the user set that the service refuses is reported with the models the service
    // offers, and never replaced: the question is not sent again.
    void configuredModel() {
        QFETCH(QString, listMode);
        QFETCH(QString, failureText);
        QVERIFY(m_backend.control({{"geminiListMode", listMode}}));
        QNetworkAccessManager network;
        // Built by hand instead of through the app, because initTestCase() removes the variable
        // that would set the model. The network manager, the model and the chat are declared in
        // the order they depend on each other, so they are destroyed in reverse.
        GeminiModel gemini(&network, m_backend.credentials().geminiKey, m_backend.url());
        gemini.setConfiguredModel(QStringLiteral("gemini-1.5-flash"));
        // The name was given bare, as a user would write it, and comes back with the "models/"
        // prefix.
        QCOMPARE(gemini.modelName(), QStringLiteral("models/gemini-1.5-flash"));
        QSignalSpy chosen(&gemini, &GeminiModel::replacementChosen);
        ConversationNotifier chat(*m_app->container().infoProvider(), gemini, nullptr, nullptr,
                                  m_app->services().errors());

        QVERIFY(!ask(chat, QStringLiteral("Hello")));
        QList<QJsonObject> streams;
        for (const QJsonObject &r : assistantRequests()) {
            if (isStream(r))
                streams << r;
        }
        QCOMPARE(streams.size(), 1);
        QCOMPARE(modelOf(streams.first()), QStringLiteral("models/gemini-1.5-flash"));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(gemini.modelName(), QStringLiteral("models/gemini-1.5-flash"));
        QCOMPARE(gemini.origin(), GeminiModel::Origin::Configured);
        QCOMPARE(roleAt(chat, 1, ConversationListModel::NoteRole), QString());
        QCOMPARE(roleAt(chat, 1, ConversationListModel::CanRetryRole), QStringLiteral("true"));
        const QString shown = roleAt(chat, 1, ConversationListModel::FailureTextRole);
        if (!failureText.isEmpty()) {
            QCOMPARE(shown, failureText);
            return;
        }
        const QString head =
            QStringLiteral("The model set in QUORVANE_GEMINI_MODEL, gemini-1.5-flash, is not offered "
                           "by the assistant's service. It offers: ");
        QVERIFY2(shown.startsWith(head) && shown.endsWith(u'.'), qPrintable(shown));
        // Takes off the head and the final full stop, then splits what is left: "a, b." gives "a"
        // and "b". Dots inside names such as gemini-2.5-pro are untouched.
        const QStringList offered = shown.mid(head.size()).chopped(1).split(QStringLiteral(", "));
        QVERIFY(offered.contains(QStringLiteral("gemini-pro-latest")));
        // Previews are named here although the rule would not choose one by itself: the message
        // lists what the user could set.
        QVERIFY(offered.contains(QStringLiteral("gemini-2.5-flash-preview-09-2025")));
        QVERIFY(!offered.contains(QStringLiteral("gemini-embedding-001"))); // cannot answer questions
        QVERIFY(!offered.contains(QStringLiteral("gemini-1.5-flash")));
        QCOMPARE(offered.first(), QStringLiteral("gemini-2.5-pro-preview-03-25")); // the service's order
    }
};

QTEST_MAIN(TstModelFallback)
#include "tst_model_fallback.moc"

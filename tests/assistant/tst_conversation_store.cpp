#include "app/app_container.h"
#include "assistant/conversation_notifier.h"
#include "assistant/conversation_store.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "raw_sqlite.h"
#include "test_app.h"

#include "assistant/gemini_chat.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
KeptExchange exchange(const QString &question) {
    KeptExchange e;
    e.question = question;
    e.reply = QStringLiteral("Reply to ") + question;
    e.message = question;
    return e;
}

KeptConversation conversation(qint64 id, int exchanges, int minute = 0) {
    KeptConversation c;
    c.id = id;
    c.title = QStringLiteral("Conversation %1").arg(id);
    c.createdAt = QDateTime(QDate(2026, 2, 1), QTime(10, minute), Qt::UTC);
    c.updatedAt = c.createdAt.addSecs(30);
    for (int i = 0; i < exchanges; ++i)
        c.exchanges << exchange(QStringLiteral("Q%1.%2").arg(id).arg(i));
    return c;
}

int rowCount(const QString &file, const QByteArray &table) {
    return rawText(file, "SELECT count(*) FROM " + table).toInt();
}
} // namespace

// Kept conversations in a real store file: what a save writes, what a later run reads, and how a
// record that cannot be read is set aside without keeping the rest from loading.
class TstConversationStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<StoreService> m_store;

    QString file() const { return m_store->filePath(); }

private slots:
    void init() {
        m_store = std::make_unique<StoreService>();
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("default.sqlite")));
        m_store->initialize(m_dir.path());
        QVERIFY(rawExec(file(), "DELETE FROM Conversation; DELETE FROM ConversationExchange; "
                                "DELETE FROM SetAsideRecord"));
    }
    void cleanup() { m_store.reset(); }

    // A save writes the exchanges that changed and drops the ones that are gone; a later run
    // reads the conversation updated last exactly as saved.
    void savesOnlyWhatChanged() {
        ConversationStore store(*m_store);
        KeptConversation c = conversation(store.newId(), 3);
        store.save(c);
        QCOMPARE(rowCount(file(), "ConversationExchange"), 3);
        // Mark the stored rows: a row that is written again loses its mark.
        QVERIFY(rawExec(file(), "UPDATE ConversationExchange SET note = 'untouched'"));
        c.exchanges[2].reply = QStringLiteral("Regenerated");
        c.exchanges << exchange(QStringLiteral("Q1.3"));
        store.save(c);
        QCOMPARE(rawText(file(), "SELECT count(*) FROM ConversationExchange WHERE note = 'untouched'"), "2");
        c.exchanges.removeLast();
        c.exchanges.removeLast();
        store.save(c);
        QCOMPARE(rowCount(file(), "ConversationExchange"), 2);

        ConversationStore later(*m_store);
        KeptConversation older = conversation(later.newId(), 1, 5);
        QCOMPARE(older.id, c.id + 1);
        older.updatedAt = c.updatedAt.addSecs(-60);
        later.save(older);
        const ConversationStore::Loaded loaded = ConversationStore(*m_store).loadLatest();
        QVERIFY(loaded.conversation);
        QCOMPARE(loaded.conversation->id, c.id);
        QCOMPARE(loaded.conversation->exchanges.size(), 2);
        QCOMPARE(loaded.conversation->exchanges.at(0).note, QStringLiteral("untouched"));
        QCOMPARE(loaded.conversation->exchanges.at(1).question, c.exchanges.at(1).question);
    }

    void damagedRecordsAreSetAside_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("exchangesLeft"); // of the conversation updated last; -1: none loads
        QTest::newRow("exchange without a question")
            << QByteArray("UPDATE ConversationExchange SET question = NULL WHERE id = (1 << 20) + 1")
            << "ConversationExchange" << 2;
        QTest::newRow("unknown mark")
            << QByteArray("UPDATE ConversationExchange SET mark = 'lost' WHERE id = 1 << 20")
            << "ConversationExchange" << 2;
        QTest::newRow("offer id without its text")
            << QByteArray("UPDATE ConversationExchange SET offerId = 'd-1' WHERE id = (1 << 20) + 2")
            << "ConversationExchange" << 2;
        QTest::newRow("offer logo without its offer")
            << QByteArray("UPDATE ConversationExchange SET offerLogo = 'deposit:AAAA' WHERE id = (1 << 20) + 2")
            << "ConversationExchange" << 2;
        QTest::newRow("sent offers not a JSON array")
            << QByteArray("UPDATE Conversation SET sentOfferIds = '{\"d-1\"' WHERE id = 1") << "Conversation"
            << 1;
        QTest::newRow("date that is no date")
            << QByteArray("UPDATE Conversation SET updatedAt = 'yesterday' WHERE id = 1") << "Conversation"
            << 1;
    }
    // Conversation 1 (three exchanges, updated last) is damaged in one place. Loading leaves the
    // damaged record out and moves it (for a header: with its exchanges) to SetAsideRecord, and a
    // damaged header leaves the other conversation to open.
    void damagedRecordsAreSetAside() {
        QFETCH(QByteArray, damage);
        QFETCH(QString, collection);
        QFETCH(int, exchangesLeft);
        {
            ConversationStore store(*m_store);
            store.save(conversation(1, 3, 30));
            store.save(conversation(2, 1, 0));
        }
        QVERIFY(rawExec(file(), damage));
        ConversationStore store(*m_store);
        const ConversationStore::Loaded loaded = store.loadLatest();
        QVERIFY(loaded.conversation);
        const bool header = collection == QLatin1String("Conversation");
        QCOMPARE(loaded.setAside, header ? 4 : 1);
        QCOMPARE(loaded.conversation->id, header ? 2 : 1);
        QCOMPARE(loaded.conversation->exchanges.size(), exchangesLeft);
        QCOMPARE(rawText(file(), "SELECT collection FROM SetAsideRecord ORDER BY id LIMIT 1"), collection);
        QVERIFY(rawText(file(), "SELECT content FROM SetAsideRecord ORDER BY id LIMIT 1")
                    .contains(header ? QStringLiteral("Conversation 1") : QStringLiteral("Q1.")));
        // Set aside once: the next run reads a sound store.
        QCOMPARE(ConversationStore(*m_store).loadLatest().setAside, 0);

        // The conversation saved after the loss is whole again, in order.
        KeptConversation next = *loaded.conversation;
        next.exchanges << exchange(QStringLiteral("after"));
        store.save(next);
        const auto again = ConversationStore(*m_store).load(next.id);
        QCOMPARE(again.conversation->exchanges, next.exchanges);
        QCOMPARE(rowCount(file(), "ConversationExchange"),
                 header ? next.exchanges.size() : next.exchanges.size() + 1);
    }

    // At start the holder takes up the conversation kept last, less its damaged exchange, and a
    // notice says a damaged conversation was set aside.
    void holderStartsWithoutTheDamagedExchange() {
        TestApp app;
        const InfoState profile = ProfileBuilder();
        app.container().infoProvider()->setState([&](const InfoState &) { return profile; });
        KeptConversation kept = conversation(1, 3);
        kept.profileDigest = ConversationNotifier::primingDigest(profile);
        {
            ConversationStore store(app.services().store());
            store.save(kept);
        }
        QVERIFY(rawExec(app.services().store().filePath(),
                        "UPDATE ConversationExchange SET question = NULL WHERE id = (1 << 20) + 1"));
        QSignalSpy notices(&app.services().errors(), &ErrorReporter::noticeRequested);
        ConversationNotifier *holder = app.container().conversationProvider();
        const Conversation &shown = holder->state();
        QCOMPARE(shown.size(), 5); // the greeting and two exchanges
        QCOMPARE(shown.at(1).text(), QStringLiteral("Q1.0"));
        QCOMPARE(shown.at(3).text(), QStringLiteral("Q1.2"));
        QCOMPARE(holder->chat()->history().size(), 18 + 4);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), ConversationNotifier::setAsideNotice());
    }

    // The list of conversations: renaming changes the title alone; deleting one takes its
    // exchanges with it and leaves the others whole; deleting all leaves nothing.
    void renameAndDelete() {
        ConversationStore store(*m_store);
        for (int minute : {0, 10, 5})
            store.save(conversation(store.newId(), 2, minute));
        const auto ids = [&] {
            QList<qint64> out;
            for (const ConversationSummary &s : store.list())
                out << s.id;
            return out;
        };
        QCOMPARE(ids(), (QList<qint64>{2, 3, 1})); // continued last first

        QVERIFY(store.rename(1, QStringLiteral("Rent plan")));
        QVERIFY(!store.rename(42, QStringLiteral("Nobody")));
        QCOMPARE(ids(), (QList<qint64>{2, 3, 1}));
        const ConversationStore::Loaded renamed = ConversationStore(*m_store).load(1);
        QCOMPARE(renamed.conversation->title, QStringLiteral("Rent plan"));
        QCOMPARE(renamed.conversation->updatedAt, conversation(1, 0, 0).updatedAt);
        QCOMPARE(renamed.conversation->exchanges, conversation(1, 2).exchanges);

        store.remove(2);
        QCOMPARE(ids(), (QList<qint64>{3, 1}));
        QCOMPARE(rowCount(file(), "ConversationExchange"), 4);
        QVERIFY(!ConversationStore(*m_store).load(2).conversation);
        QCOMPARE(ConversationStore(*m_store).load(3).conversation->exchanges.size(), 2);

        store.removeAll();
        QVERIFY(store.list().isEmpty());
        QCOMPARE(rowCount(file(), "ConversationExchange"), 0);
    }

    void titles_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << "What is my total spending?"
                               << "What is my total spending?";
        QTest::newRow("lines and spaces") << "  Two\nlines  here "
                                          << "Two lines here";
        QTest::newRow("long") << QString(70, u'a') << QString(59, u'a') + QChar(0x2026);
    }
    void titles() {
        QFETCH(QString, question);
        QTEST(ConversationStore::titleFor(question), "title");
    }
};

QTEST_GUILESS_MAIN(TstConversationStore)
#include "tst_conversation_store.moc"

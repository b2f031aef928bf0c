/*
 * Runs a separate probe process against a local backend that streams replies slowly, kills it
 * while its second reply is arriving, then opens the same data directory in this process. The
 * probe reports progress on standard output, and those lines time the kill and supply the first
 * reply's text for comparison. The directory is checked twice, first through the store alone and
 * then through the container's conversation provider, so a failure shows whether saving or
 * restoring went wrong.
 */
#include "app/app_container.h"
#include "app/app_services.h"
#include "assistant/conversation_notifier.h"
#include "assistant/conversation_store.h"
#include "assistant/gemini_chat.h"
#include "backend/key_value_storage.h"
#include "core/store_service.h"
#include "local_backend.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The program killed in the middle of a streamed reply: the next start shows the conversation
// whole up to the last exchange that ended, and nothing of the one that was arriving.
class TstConversationCrash : public QObject {
    Q_OBJECT
    LocalBackend m_backend;

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void killDuringAReply_data() {
        QTest::addColumn<int>("afterMs"); // after the second reply's first chunk
        QTest::newRow("at the first chunk") << 0;
        // With 200 ms between 8 chunks, 450 ms lets about two more arrive, well before the reply
        // could end.
        QTest::newRow("a few chunks later") << 450;
    }
    void killDuringAReply() {
        QFETCH(int, afterMs);
        QVERIFY(m_backend.reset());
        QVERIFY(m_backend.control(
            {{"geminiRetiredModels", QJsonArray()}, {"geminiChunkDelayMs", 200}, {"geminiChunks", 8}}));
        // Declared before the process, so on an early return the probe is destroyed first and the
        // directory removed after it.
        QTemporaryDir dir;
        QProcess probe;
        probe.start(QStringLiteral(CONVERSATION_PROBE), {dir.path()});
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                probe.waitForReadyRead(50);
                output += probe.readAllStandardOutput();
                // A probe that exits early ends the wait at once, and its output becomes the
                // failure message below.
                return output.contains("streaming\n") || probe.state() == QProcess::NotRunning;
            },
            30000));
        QVERIFY2(output.contains("streaming\n"), output.constData());
        QTest::qWait(afterMs);
        ::kill(pid_t(probe.processId()), SIGKILL);
        QVERIFY(probe.waitForFinished(5000));
        // A probe that had finished by itself would report a normal exit, so this proves the kill
        // met a running process.
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        // The marker is 9 characters long; the hex after it runs to the line's end, so line breaks
        // inside the reply cannot cut it short.
        const qsizetype at = output.indexOf("answered ") + 9;
        const QString firstReply =
            QString::fromUtf8(QByteArray::fromHex(output.mid(at, output.indexOf('\n', at) - at)));
        QVERIFY(!firstReply.isEmpty());

        AppServices services({dir.path(), std::make_unique<MemoryKeyValueStorage>()});
        services.store().initialize(dir.path());
        const ConversationStore::Loaded kept = ConversationStore(services.store()).loadLatest();
        QCOMPARE(kept.setAside, 0);
        QVERIFY(kept.conversation);
        QCOMPARE(kept.conversation->exchanges.size(), 1);

        AppContainer container(services);
        ConversationNotifier *conversation = container.conversationProvider();
        const Conversation &shown = conversation->state();
        // The greeting, the first question and its reply; a trace of the second exchange would
        // make this larger.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1), ConversationEntry::user(QStringLiteral("First question")));
        QCOMPARE(shown.at(2), ConversationEntry::model(firstReply));
        const Conversation &history = conversation->chat()->history();
        // 18 priming entries fill indexes 0 to 17, so the question is at 18 and its reply at 19.
        QCOMPARE(history.size(), 20); // the priming, then the one exchange that ended
        QCOMPARE(history.at(18).role, QStringLiteral("user")); // the question, with an offer if one was shown
        QVERIFY(history.at(18).text().contains(QStringLiteral("First question")));
        QCOMPARE(history.at(19), ConversationEntry::model(firstReply));
    }
};

QTEST_MAIN(TstConversationCrash)
#include "tst_conversation_crash.moc"

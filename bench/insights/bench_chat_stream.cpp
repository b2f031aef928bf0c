// The insights chat view under a long streamed reply, measured in the real root view against
// the local backend's assistant:
//   1. CPU time of this process while a 20,000-character Markdown reply (paragraphs, lists, a
//      table, code) streams in 500 chunks into the chat, beside the CPU time of one render of
//      the same final text in a fresh bubble of the same window (target: at most 4x);
//   2. the bubble delegates alive in a 200-entry conversation (bounded by the viewport).
// Prints one line per figure. Run from the build tree: bench/bench_insights_chat
#include "app/app_container.h"
#include "assistant/conversation_notifier.h"
#include "backend_sign_in.h"
#include "core/offline_network.h"
#include "local_backend.h"
#include "profile/info_notifier.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <sys/resource.h>

#include <cstdio>

namespace {
constexpr int kReplyChars = 20000;
constexpr int kChunks = 500;
constexpr int kEntries = 200;

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Paragraphs, a bulleted and a numbered list, a table and a code block, repeated to the length.
QString longMarkdown() {
    QString text;
    for (int section = 0; text.size() < kReplyChars; ++section) {
        text += QStringLiteral("## Part %1 :moneybag:\n\n").arg(section);
        text += QStringLiteral("Your spending in this period was **steady**, with a few *larger* items and a "
                               "`recurring` subscription. Saving a little more each month adds up over "
                               "the years, so here is a summary of what I found.\n\n");
        text += QStringLiteral("- Groceries: $412\n- Transport: $96\n- Dining out: $188\n\n");
        text +=
            QStringLiteral("1. Move $200 to savings\n2. Cancel the unused plan\n3. Review in a month\n\n");
        text += QStringLiteral("| Category | Amount | Share |\n|---|---:|---:|\n| Rent | $1,450 | 48% |\n"
                               "| Food | $600 | 20% |\n| Other | $970 | 32% |\n\n");
        text += QStringLiteral("```python\ntotal = sum(row.amount for row in rows)\nprint(total)\n```\n\n");
    }
    text.truncate(kReplyChars);
    const qsizetype cut = text.lastIndexOf(u' ');
    return text.first(cut) + QString(kReplyChars - cut, u'.');
}

bool waitForReplyEnd(ConversationNotifier *conversation) {
    return QTest::qWaitFor([conversation] { return !conversation->replying(); }, 60000);
}

// Runs the event loop until the window has drawn a frame.
void waitForFrame(QQuickWindow *window) {
    bool drawn = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    QTest::qWaitFor([&] { return drawn; }, 5000);
    QObject::disconnect(c);
}

int bubblesAlive(QQuickItem *item) {
    int n = QString::fromLatin1(item->metaObject()->className()).startsWith(u"ChatBubble_QMLTYPE") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += bubblesAlive(child);
    return n;
}
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QUORVANE_LOCAL_BACKEND"))
        qputenv("QUORVANE_LOCAL_BACKEND", QUORVANE_LOCAL_BACKEND_PATH);
    QGuiApplication application(argc, argv);

    LocalBackend backend;
    if (!backend.start())
        return 1;
    backend.exportEnvironment();
    TestApp app;
    if (!signInToLocalBackend(app.services(), backend))
        return 1;
    app.container().infoProvider()->setState([](InfoState s) {
        s.name = QStringLiteral("Ada");
        s.accountType = SupabaseCustomerType::personal;
        s.hasBankAccount = false;
        s.bankAccounts = BankAccounts::asset;
        s.bankAccountType = BankAccountType::checking;
        return s;
    });
    QQmlApplicationEngine engine;
    prepareQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
    QQuickWindow *window = ui::mainWindow(engine);
    if (!window || !ui::waitForName(window, QStringLiteral("Message to the assistant"))) {
        std::fprintf(stderr, "the chat view did not show\n");
        return 1;
    }
    QTest::qWaitForWindowExposed(window);
    ConversationNotifier *conversation = app.container().conversationProvider();

    // 1. The long reply, streamed.
    const QString reply = longMarkdown();
    // The model the engine starts with answers, so the figures are those of one streamed reply.
    backend.control({{"geminiReply", reply},
                     {"geminiChunks", kChunks},
                     {"geminiChunkDelayMs", 1},
                     {"geminiRetiredModels", QJsonArray()}});
    waitForFrame(window);
    const double streamStart = cpuMs();
    conversation->sendMessage(QStringLiteral("Summarise my spending"));
    if (!waitForReplyEnd(conversation))
        return 1;
    waitForFrame(window);
    const double streamCpu = cpuMs() - streamStart;
    const QString finalText = conversation->state().last().text();
    if (finalText != reply) {
        std::fprintf(stderr, "the reply arrived as %lld characters\n", qint64(finalText.size()));
        return 1;
    }
    const qsizetype chunks = backend.requests(QStringLiteral("/v1beta/")).size();

    // One render of the same text: a fresh bubble in the same window, drawn once.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quorvane\nMarkdownText { maxWidth: 900 }", QUrl());
    const double renderStart = cpuMs();
    QObject *rendered = component.createWithInitialProperties({{"text", finalText}});
    auto *renderedItem = qobject_cast<QQuickItem *>(rendered);
    if (!renderedItem) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    renderedItem->setParentItem(window->contentItem());
    (void)renderedItem->implicitHeight();
    waitForFrame(window);
    const double renderCpu = cpuMs() - renderStart;
    delete rendered;

    std::printf("stream %d chars in %d chunks: %.0f ms CPU (%lld stream request)\n", kReplyChars, kChunks,
                streamCpu, qint64(chunks));
    std::printf("one render of the final text: %.0f ms CPU\n", renderCpu);
    std::printf("ratio stream / render: %.2f (target <= 4)\n", streamCpu / renderCpu);

    // 2. A 200-entry conversation.
    backend.control({{"geminiReply", QStringLiteral("A short answer with **bold** text.")},
                     {"geminiChunks", 1},
                     {"geminiChunkDelayMs", 0}});
    while (conversation->state().size() < kEntries) {
        conversation->sendMessage(QStringLiteral("Question %1").arg(conversation->state().size()));
        if (!waitForReplyEnd(conversation))
            return 1;
    }
    waitForFrame(window);
    QTest::qWait(500);
    std::printf("entries %lld, bubble delegates alive: %d\n", qint64(conversation->state().size()),
                bubblesAlive(window->contentItem()));
    return 0;
}

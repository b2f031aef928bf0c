#include "app/app_container.h"
#include "assistant/conversation_notifier.h"
#include "assistant/active_offer.h"
#include "assistant/conversation_texts.h"
#include "assistant/gemini_chat.h"
#include "assistant/gemini_model.h"
#include "assistant/markdown_document.h"
#include "assistant/markdown_view.h"
#include "backend_sign_in.h"
#include "core/error_reporter.h"
#include "core/offline_network.h"
#include "insights/hint_text.h"
#include "insights/offer_carousel.h"
#include "local_backend.h"
#include "navigation/router.h"
#include "offers/carousel_selection.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_logo_cache.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

namespace {
// A complete profile interested in assets, with a checking account in mind: the deposit feed
// starts with checking (10 rows).
const InfoState checkingProfile = ProfileBuilder().bankAccountType(BankAccountType::checking);

// Items under `root` whose accessible name starts with `prefix`, in tree order.
QList<QQuickItem *> namedStartingWith(QQuickItem *root, const QString &prefix) {
    QList<QQuickItem *> out;
    if (!root || !root->isVisible())
        return out;
    if (ui::accessibleName(root).startsWith(prefix))
        out << root;
    for (QQuickItem *child : root->childItems())
        out << namedStartingWith(child, prefix);
    return out;
}

// The first item under `root` that has a non-null `property`.
QObject *propertyUnder(QQuickItem *root, const char *property) {
    if (QObject *value = root->property(property).value<QObject *>())
        return value;
    for (QQuickItem *child : root->childItems())
        if (QObject *found = propertyUnder(child, property))
            return found;
    return nullptr;
}

// The text documents of the Markdown pieces shown under `root`.
QList<QTextDocument *> documentsUnder(QQuickItem *root) {
    QList<QTextDocument *> out;
    if (!root->isVisible())
        return out;
    if (auto *doc = root->property("textDocument").value<QQuickTextDocument *>())
        out << doc->textDocument();
    for (QQuickItem *child : root->childItems())
        out << documentsUnder(child);
    return out;
}

QTextDocument *documentOf(QQuickItem *item) {
    auto *doc = item ? item->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return doc ? doc->textDocument() : nullptr;
}

// The scene position just inside the left edge of character `position` of the TextEdit `item`,
// half-way down its line.
QPointF characterPoint(QQuickItem *item, int position) {
    QTextDocument *document = documentOf(item);
    const QTextBlock block = document->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(position - block.position()) + 1;
    return item->mapToScene(blockRect.topLeft() + QPointF(x, line.y() + line.height() / 2));
}

// Catches what would be opened in a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

bool hasTable(QTextDocument *document) {
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if (qobject_cast<QTextTable *>(frame))
            return true;
    return false;
}
} // namespace

class TstInsightsScreen : public QObject {
    Q_OBJECT
    LocalBackend m_backend;
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    AppContainer &container() { return m_app->container(); }
    ConversationNotifier *conversation() { return container().conversationProvider(); }

    // Opens the real root view on a complete profile; it lands on the insights screen.
    bool open(const InfoState &state) {
        container().infoProvider()->setState([&](const InfoState &) { return state; });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*m_engine);
        m_engine->load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
        m_window = ui::mainWindow(*m_engine);
        if (!m_window || !ui::waitForObjectName(m_window, QStringLiteral("InsightsPage")))
            return false;
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window);
    }

    QQuickItem *field() { return ui::waitForName(m_window, QStringLiteral("Message to the assistant")); }
    QQuickItem *strip() { return ui::waitForName(m_window, QStringLiteral("Offers")); }
    OfferCarousel *carousel() { return strip()->property("carousel").value<OfferCarousel *>(); }
    int stripIndex() { return strip()->property("currentIndex").toInt(); }
    QList<QQuickItem *> replies() {
        return namedStartingWith(m_window->contentItem(), QStringLiteral("Assistant: "));
    }
    // The Markdown view of the last reply, once it shows its text in full.
    MarkdownView *lastReplyView() {
        MarkdownView *view = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            const QList<QQuickItem *> all = replies();
            view = all.isEmpty() ? nullptr : qobject_cast<MarkdownView *>(all.last());
            return view && view->laidOut() && view->text() == conversation()->state().last().text();
        });
        return shown ? view : nullptr;
    }

    void typeText(const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    // Types `text` into the chat field and presses Enter.
    void typeAndSend(const QString &text) {
        QQuickItem *input = field();
        input->forceActiveFocus();
        typeText(text);
        QTest::keyClick(m_window, Qt::Key_Return);
    }
    bool waitForReplyEnd() {
        return QTest::qWaitFor([this] { return !conversation()->replying(); }, 15000);
    }
    void pressKeyOnStrip(Qt::Key key, int times = 1) {
        strip()->forceActiveFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(m_window, key);
    }
    QList<QJsonObject> depositReads() const { return m_backend.requests(QStringLiteral("/rest/v1/Deposit")); }
    QList<QJsonObject> streamRequests() const { return m_backend.requests(QStringLiteral("/v1beta/")); }

private slots:
    void initTestCase() {
        QVERIFY(m_backend.start());
        m_backend.exportEnvironment();
    }

    void init() {
        QVERIFY(m_backend.reset());
        // The model the engine starts with answers here, so a question makes one request;
        // modelChangeNote meets it retired, as the service has it today.
        QVERIFY(m_backend.control({{"geminiRetiredModels", QJsonArray()}}));
        m_app = std::make_unique<TestApp>();
        QVERIFY(signInToLocalBackend(m_app->services(), m_backend));
        m_backend.markLog();
    }

    void cleanup() {
        m_engine.reset();
        m_window = nullptr;
        m_app.reset();
    }

    // The question shows at once; the reply bubble comes with the first chunk and grows; the
    // button is "Stop" meanwhile; typing stopped the carousel.
    void questionAndGrowingReply() {
        QVERIFY(m_backend.control({{"geminiChunkDelayMs", 250}, {"geminiChunks", 6}}));
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(replies().size(), 1); // the greeting
        QVERIFY(container().autoPlayProvider()->value());

        typeAndSend(QStringLiteral("What is my total spending?"));
        QCOMPARE(conversation()->state().size(), 2); // no reply entry before its first chunk
        QVERIFY(ui::waitForName(m_window, QStringLiteral("You: What is my total spending?"), 200));
        QVERIFY(!container().autoPlayProvider()->value());
        QCOMPARE(field()->property("text").toString(), QString());
        QVERIFY(ui::findByName(m_window->contentItem(), QStringLiteral("Stop")));

        QTRY_COMPARE(replies().size(), 2);
        const QString first = ui::accessibleName(replies().last());
        QVERIFY(first.startsWith(QStringLiteral("Assistant: (Offline")));
        QTRY_VERIFY(ui::accessibleName(replies().last()).size() > first.size());
        QVERIFY(waitForReplyEnd());
        QVERIFY(ui::accessibleName(replies().last()).contains(QStringLiteral("What is my total spending?")));
        // A screen reader meets the reply as one static text among the list's children.
        QAccessibleInterface *reply = QAccessible::queryAccessibleInterface(replies().last());
        QVERIFY(reply && reply->parent());
        QCOMPARE(reply->role(), QAccessible::StaticText);
        QVERIFY(reply->parent()->indexOfChild(reply) >= 0);
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Send")));

        // An empty field sends nothing; spaces are sent unchanged.
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(conversation()->state().size(), 3);
        typeAndSend(QStringLiteral("   "));
        QCOMPARE(conversation()->state().at(3).text(), QStringLiteral("   "));
    }

    // Asks the questions in turn, each after the previous reply ended, with the carousel held on
    // its first offer (once the feed has loaded, so the offer goes with the first question).
    // Returns the body of the last question's request.
    QJsonObject askInTurn(const QStringList &questions) {
        container().autoPlayProvider()->stop();
        if (!QTest::qWaitFor([this] { return container().depositProvider()->state().isData(); }, 15000))
            return {};
        for (const QString &question : questions) {
            m_backend.markLog();
            typeAndSend(question);
            if (!waitForReplyEnd() || streamRequests().size() != 1)
                return {};
        }
        return streamRequests().constLast()["body"].toObject();
    }

    // The conversation outlives the program: after a restart both exchanges show (with the
    // greeting), and the third question goes out exactly as it would have without the restart:
    // the priming from the profile, the kept turns (the offer sent with the first question
    // included and not sent again), the new question.
    void conversationSurvivesARestart() {
        const QStringList questions{QStringLiteral("What did I spend?"), QStringLiteral("And on rent?"),
                                    QStringLiteral("Which offer suits me?")};
        QVERIFY(open(checkingProfile));
        const QJsonObject uninterrupted = askInTurn(questions);
        QVERIFY(!uninterrupted.isEmpty());
        QVERIFY(QJsonDocument(uninterrupted).toJson().contains("This is an offer you can know about"));
        cleanup();

        init();
        QVERIFY(open(checkingProfile));
        QVERIFY(!askInTurn(questions.first(2)).isEmpty());
        const Conversation before = conversation()->state();
        m_engine.reset();
        m_window = nullptr;
        m_app->restart();
        QVERIFY(signInToLocalBackend(m_app->services(), m_backend));

        QVERIFY(open(checkingProfile));
        QCOMPARE(conversation()->state(), before);
        QVERIFY(ui::waitForName(m_window, QStringLiteral("You: What did I spend?")));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("You: And on rent?")));
        QTRY_COMPARE(replies().size(), 3);
        QCOMPARE(askInTurn(questions.mid(2)), uninterrupted);
    }

    // Shift+Enter (either Enter key) starts a new line and sends nothing; Enter sends every line;
    // the field grows with its lines.
    void multiLineQuestion() {
        QVERIFY(open(checkingProfile));
        QQuickItem *input = field();
        input->forceActiveFocus();
        const qreal oneLine = input->height();
        typeText(QStringLiteral("Two"));
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(m_window, Qt::Key_Enter, Qt::ShiftModifier);
        typeText(QStringLiteral("lines"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("Two\n\nlines"));
        QCOMPARE(conversation()->state().size(), 1);
        QTRY_VERIFY(input->height() > oneLine);
        QTest::keyClick(m_window, Qt::Key_Enter);
        QCOMPARE(conversation()->state().size(), 2);
        QCOMPARE(conversation()->state().at(1).text(), QStringLiteral("Two\n\nlines"));
        QCOMPARE(input->property("text").toString(), QString());
        QTRY_COMPARE(input->height(), oneLine);
        QVERIFY(waitForReplyEnd());
    }

    // The last exchange's actions, pressed as a screen reader does: "Regenerate" asks the same
    // question again in place; "Edit last question" puts it in the field, and Enter sends the
    // changed question in place of the old one ("Cancel editing" and Escape leave it).
    void regenerateAndEditTheLastQuestion() {
        QVERIFY(open(checkingProfile));
        QVERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Regenerate")));
        typeAndSend(QStringLiteral("Rent?"));
        QVERIFY(waitForReplyEnd());
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Regenerate"))));
        QVERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Regenerate")));
        QVERIFY(waitForReplyEnd());
        QCOMPARE(streamRequests().size(), 2);
        QCOMPARE(conversation()->state().size(), 3);
        QCOMPARE(namedStartingWith(m_window->contentItem(), QStringLiteral("You: Rent?")).size(), 1);

        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Edit last question"))));
        QCOMPARE(field()->property("text").toString(), QStringLiteral("Rent?"));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Cancel editing")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QCOMPARE(field()->property("text").toString(), QString());
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Edit last question"))));
        QTest::keyClick(m_window, Qt::Key_Backspace);
        typeText(QStringLiteral(" and food?"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitForReplyEnd());
        QCOMPARE(conversation()->state().size(), 3);
        QCOMPARE(conversation()->state().at(1).text(), QStringLiteral("Rent and food?"));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("You: Rent and food?")));
        QVERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("You: Rent?")));
        QCOMPARE(conversation()->chat()->history().size(), 20);
    }

    // A reply with a table, an emoji short code and the same code inside a code span.
    void markdownReply() {
        QVERIFY(m_backend.control(
            {{"geminiReply",
              "| Bank | Rate |\n|---|---|\n| North | 4.3% |\n\nI :smile: and `:smile:` stays."},
             {"geminiChunks", 3}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Show a table"));
        QVERIFY(waitForReplyEnd());
        QTRY_COMPARE(replies().size(), 2);
        QVERIFY(lastReplyView());
        const QList<QTextDocument *> documents = documentsUnder(replies().last());
        QCOMPARE(documents.size(), 2);
        QVERIFY(hasTable(documents.at(0)));
        QCOMPARE(markdownPlainText(documents.at(1)), QString::fromUtf8("I 😄 and :smile: stays."));
        QTextCursor emoji(documents.at(1));
        emoji.setPosition(3);
        QVERIFY(emoji.charFormat().isImageFormat()); // drawn from an image made once
        QTRY_VERIFY(
            ui::accessibleName(replies().last()).contains(QString::fromUtf8("I 😄 and :smile: stays.")));
    }

    // A reply of long lines fills its bubble, and the bubble stays inside the conversation's
    // column: at most 75 % of the window, and never past the column a wide window centres.
    void replyBubbleStaysInTheColumn_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("small window: the window's share") << 720;
        QTest::newRow("column narrower than the share") << 1200;
        QTest::newRow("wide window") << 2560;
    }
    void replyBubbleStaysInTheColumn() {
        QFETCH(int, windowWidth);
        QVERIFY(m_backend.control({{"geminiReply", QStringLiteral("Your spending. ").repeated(60)}}));
        QVERIFY(open(checkingProfile));
        m_window->resize(windowWidth, 800);
        QTRY_COMPARE(m_window->width(), windowWidth);
        typeAndSend(QStringLiteral("Long lines"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        QQuickItem *column = ui::findByName(m_window->contentItem(), QStringLiteral("Conversation"));
        QVERIFY(column);
        QQuickItem *bubble = view->parentItem(); // the bubble drawn around the text
        const QRectF box = bubble->mapRectToItem(column, QRectF(0, 0, bubble->width(), bubble->height()));
        QVERIFY2(box.left() >= 0 && box.right() <= column->width() + 0.5,
                 qPrintable(QStringLiteral("bubble %1..%2 in a column %3 wide")
                                .arg(box.left()).arg(box.right()).arg(column->width())));
        QVERIFY(bubble->width() <= windowWidth * 0.75 + 0.5);
        // The text is as wide as the bubble lets it be, not clipped by it.
        QVERIFY(view->width() <= bubble->width() - 16 + 0.5);
        QVERIFY(view->width() >= bubble->width() - 16 - 0.5);
    }

    // A long paragraph is shown in pieces. A drag that starts sideways in one piece and ends in
    // the next selects across them; Copy then puts the text between on the clipboard, as one
    // paragraph without Markdown syntax.
    void selectionAndCopyAcrossPieces() {
        QString reply;
        for (int i = 0; reply.size() < 5000; ++i)
            reply += QStringLiteral("Sentence %1 is **here**. ").arg(i);
        reply = reply.trimmed();
        QVERIFY(m_backend.control({{"geminiReply", reply}, {"geminiChunks", 5}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Long"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        const QList<MarkdownPiece> pieces = view->pieces().pieces();
        QVERIFY(pieces.size() >= 2);
        QCOMPARE(pieces[1].join, MarkdownPiece::Join::Space);
        auto *list = qobject_cast<QQuickItem *>(
            ui::findByName(m_window->contentItem(), QStringLiteral("Conversation")));
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QTRY_VERIFY(!list->property("moving").toBool());

        // Bring the place where the second piece begins to the middle of the list.
        const auto secondTop = [&] {
            return view->pieceItem(1) ? view->pieceItem(1)->mapToScene({0, 0}).y() : 1e9;
        };
        QTRY_VERIFY(view->pieceItem(1));
        const qreal middle = list->mapToScene({0, list->height() / 2}).y();
        list->setProperty("contentY", list->property("contentY").toReal() + secondTop() - middle);
        QTRY_VERIFY(view->pieceItem(0) && view->pieceItem(1) && qAbs(secondTop() - middle) < 1);

        // From the start of the first piece's last sentence to the end of the second piece's first.
        QQuickItem *first = view->pieceItem(0);
        QQuickItem *second = view->pieceItem(1);
        const QString firstText = documentOf(first)->toPlainText();
        const qsizetype lastSentence = firstText.lastIndexOf(QStringLiteral("Sentence "));
        const int number = firstText.sliced(lastSentence + 9).section(u' ', 0, 0).toInt();
        const QString secondText = documentOf(second)->toPlainText();
        QVERIFY(secondText.startsWith(QStringLiteral("Sentence %1 is here.").arg(number + 1)));
        const QPoint from = characterPoint(first, int(lastSentence)).toPoint();
        const QPoint to = characterPoint(second, int(secondText.indexOf(u'.'))).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(m_window, from + QPoint(step * 10, 0), 16);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(m_window, from + QPoint(40, 0) + (to - from - QPoint(40, 0)) * step / 4, 16);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to, 16);
        const QString expected =
            QStringLiteral("Sentence %1 is here. Sentence %2 is here").arg(number).arg(number + 1);
        QCOMPARE(view->selectedText(), expected);
        QVERIFY(!list->property("moving").toBool());

        QGuiApplication::clipboard()->clear();
        QTest::keySequence(m_window, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // A click elsewhere clears the selection.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, from, 300);
        QCOMPARE(view->selectedText(), QString());
    }

    void longBlockCopiesWhole_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("plain");
        QString table = QStringLiteral("| Day | Spent |\n|---|---:|\n");
        for (int i = 0; i < 70; ++i)
            table += QStringLiteral("| day %1 | **$%1** |\n").arg(i);
        QString huge;
        for (int i = 0; huge.size() <= MarkdownPieces::kPlainLimit; ++i)
            huge += QStringLiteral("Word %1 is **not bold** here. ").arg(i);
        QTest::newRow("table cut into pieces") << table.trimmed() << false;
        QTest::newRow("block over the limit") << huge.trimmed() << true;
    }
    // A table cut into pieces copies as the whole table would (its header once); a block over the
    // limit is shown as plain text, its Markdown syntax included, and copies whole.
    void longBlockCopiesWhole() {
        QFETCH(QString, reply);
        QFETCH(bool, plain);
        QVERIFY(m_backend.control({{"geminiReply", reply}, {"geminiChunks", 4}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Long block"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        const QList<MarkdownPiece> pieces = view->pieces().pieces();
        QVERIFY(pieces.size() >= 3);
        for (const MarkdownPiece &piece : pieces)
            QCOMPARE(piece.kind, plain ? MarkdownPiece::Kind::Plain : MarkdownPiece::Kind::Markdown);
        QString expected = reply;
        if (!plain) {
            QTextDocument whole;
            whole.setMarkdown(reply, QTextDocument::MarkdownDialectGitHub);
            expected = markdownPlainText(&whole);
        }
        view->selectAll();
        QCOMPARE(view->selectedText(), expected);
        QGuiApplication::clipboard()->clear();
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // Links are shown as links, but a click on one opens nothing.
    void linksDoNothing() {
        QVERIFY(m_backend.control({{"geminiReply", "Read [the rates](https://bank.example/rates) today."}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Link"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        QQuickItem *piece = view->pieceItem(0);
        QVERIFY(piece);
        QTextDocument *document = documentOf(piece);
        const int at = int(document->toPlainText().indexOf(QStringLiteral("rates")));
        QTextCursor cursor(document);
        cursor.setPosition(at + 1);
        QCOMPARE(cursor.charFormat().anchorHref(), "https://bank.example/rates");

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        const QString location = container().routerProvider()->location();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, characterPoint(piece, at).toPoint());
        QTest::qWait(200);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened, QList<QUrl>());
        QCOMPARE(container().routerProvider()->location(), location);
    }

    // An image in a reply shows as its alt text, a link to it, and the app never asks for it.
    void replyImagesAreNeverFetched() {
        QTcpServer tracker;
        QVERIFY(tracker.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&tracker, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = tracker.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        const QString image = QStringLiteral("http://127.0.0.1:%1/track.png").arg(tracker.serverPort());
        QVERIFY(m_backend.control({{"geminiReply", "Your chart: ![x](" + image + ") and [![logo](" + image +
                                                       "?l)](https://bank.example) done."},
                                   {"geminiChunks", 3}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Chart"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        QTest::qWait(500);
        QCOMPARE(connections, 0);
        QTextDocument *document = documentOf(view->pieceItem(0));
        QCOMPARE(document->toPlainText(), "Your chart: x and logo done.");
        QTextCursor cursor(document);
        cursor.setPosition(int(document->toPlainText().indexOf(u'x')) + 1);
        QCOMPARE(cursor.charFormat().anchorHref(), image);
    }

    // A long reply keeps items only for the pieces near the view; the others are measured,
    // and all of it reaches the screen reader.
    void longReplyKeepsFewItems() {
        QString reply;
        for (int i = 0; i < 300; ++i)
            reply += QStringLiteral("Paragraph %1 says something about saving money every month.\n\n").arg(i);
        QVERIFY(m_backend.control({{"geminiReply", reply.trimmed()}, {"geminiChunks", 10}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Many"));
        QVERIFY(waitForReplyEnd());
        MarkdownView *view = lastReplyView();
        QVERIFY(view);
        QCOMPARE(view->pieces().pieces().size(), 300);
        QTRY_VERIFY(view->pieceItem(299)); // the view follows the end
        QVERIFY2(view->shownPieces() < 100, qPrintable(QString::number(view->shownPieces())));
        QVERIFY(ui::accessibleName(replies().last()).contains(QStringLiteral("Paragraph 0 says")));
        QVERIFY(ui::accessibleName(replies().last()).contains(QStringLiteral("Paragraph 299 says")));
    }

    void streamedLikeWhole_data() {
        QTest::addColumn<QString>("reply");
        QString code = QStringLiteral("```python\n");
        for (int i = 0; i < 120; ++i)
            code += QStringLiteral("\tx%1 = %1  # :smile: <br>\n").arg(i);
        QTest::newRow("code block") << code + QStringLiteral("```\n\nAfter the code.");
        QString prose;
        for (int i = 0; i < 120; ++i)
            prose += QStringLiteral("Month %1 went well, and the next one at %1% too; %1 more words. ").arg(i);
        QTest::newRow("paragraph") << prose.trimmed();
    }
    // A reply streamed in many small chunks shows in every shown piece what the same reply shows
    // when it comes in one chunk: the same blocks, texts and formats.
    void streamedLikeWhole() {
        QFETCH(QString, reply);
        QVERIFY(open(checkingProfile));
        const auto shownPieces = [&](int chunks) {
            QMap<qsizetype, QString> shown;
            if (!m_backend.control({{"geminiReply", reply}, {"geminiChunks", chunks}, {"geminiChunkDelayMs", 15}}))
                return shown;
            typeAndSend(QStringLiteral("Again"));
            MarkdownView *view = waitForReplyEnd() ? lastReplyView() : nullptr;
            // Compared once the list has followed the reply to its end, which both show then.
            if (!view || !QTest::qWaitFor([view] {
                    return view->laidOut() && view->pieceItem(view->pieces().pieces().size() - 1);
                }))
                return shown;
            for (qsizetype i = 0; i < view->pieces().pieces().size(); ++i) {
                if (QTextDocument *document = documentOf(view->pieceItem(i)))
                    shown.insert(i, document->toHtml());
            }
            return shown;
        };
        const QMap<qsizetype, QString> streamed = shownPieces(80);
        const QMap<qsizetype, QString> whole = shownPieces(1);
        int compared = 0;
        for (auto it = streamed.cbegin(); it != streamed.cend(); ++it) {
            if (!whole.contains(it.key()))
                continue;
            QCOMPARE(it.value(), whole.value(it.key()));
            ++compared;
        }
        QVERIFY(compared > 0);
    }

    void hintsRotate_data() {
        QTest::addColumn<QVariant>("statement");
        QTest::addColumn<int>("count");
        QTest::newRow("no statement") << QVariant() << 22;
        QTest::newRow("CITY column") << QVariant("Date,CITY,Amount\n2024-01-02,Oslo,-4.5\n") << 25;
        QTest::newRow("keyword below the first line")
            << QVariant("Date,Place,Amount\n2024-01-02,city,-4.5\n") << 22;
    }
    // The placeholder turns through the hints once and starts again with the first.
    void hintsRotate() {
        QFETCH(QVariant, statement);
        QFETCH(int, count);
        ProfileBuilder profile;
        if (statement.isValid())
            profile.bankAccount(BankAccountTypeLevel5::k401Account, QStringLiteral("Everyday"),
                                statement.toString());
        QVERIFY(open(profile.bankAccountType(BankAccountType::checking)));
        QQuickItem *input = field();
        const QString first = QStringLiteral("Help me understand budgeting.");
        QCOMPARE(input->property("placeholderText").toString(), first);
        auto *hint = qobject_cast<HintText *>(propertyUnder(m_window->contentItem(), "hint"));
        QVERIFY(hint);
        QTRY_VERIFY(hint->started());
        QStringList seen{first};
        connect(hint, &HintText::textChanged, this,
                [&] { seen << input->property("placeholderText").toString(); });
        hint->setInterval(10);
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() > count, 10000);
        hint->setInterval(100000);
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), count);
        QCOMPARE(seen.at(count), first);
    }

    // Stop keeps what arrived, marks it, and the stopped exchange never reaches the next request.
    void stopKeepsThePartialReply() {
        QVERIFY(m_backend.control({{"geminiChunkDelayMs", 400}, {"geminiChunks", 8}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("First question"));
        QTRY_COMPARE(replies().size(), 2);
        QVERIFY(ui::press(ui::findByName(m_window->contentItem(), QStringLiteral("Stop"))));
        QVERIFY(!conversation()->replying());
        const QString partial = conversation()->state().at(2).text();
        QVERIFY(!partial.isEmpty());
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Stopped")));
        QTest::qWait(600);
        QCOMPARE(conversation()->state().at(2).text(), partial);

        QVERIFY(m_backend.control({{"geminiChunkDelayMs", 5}}));
        m_backend.markLog();
        typeAndSend(QStringLiteral("Second question"));
        QVERIFY(waitForReplyEnd());
        const QList<QJsonObject> sent = streamRequests();
        QCOMPARE(sent.size(), 1);
        const QJsonArray contents = sent.first()["body"].toObject()["contents"].toArray();
        QCOMPARE(contents.size(), 19); // the priming turns and the new question only
        QVERIFY(!QJsonDocument(contents).toJson().contains("First question"));
    }

    void failedReplyRetries_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("words");
        QTest::newRow("429")
            << "http429"
            << "The assistant is receiving too many requests right now. Wait a moment, then retry.";
        QTest::newRow("dropped stream") << "drop"
                                        << "The connection was lost before the reply was complete.";
    }
    // A failed reply says why under its bubble; "Retry" sends the same question once more, in
    // place, and its reply replaces the partial one.
    void failedReplyRetries() {
        QFETCH(QString, mode);
        QFETCH(QString, words);
        QVERIFY(m_backend.control({{"geminiMode", mode}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Why?"));
        QVERIFY(ui::waitForName(m_window, words, 15000));
        QQuickItem *retry = ui::waitForName(m_window, QStringLiteral("Retry"));
        QVERIFY(retry);
        QCOMPARE(streamRequests().size(), 1);

        QVERIFY(m_backend.control({{"geminiMode", "normal"}}));
        QVERIFY(ui::press(retry));
        QVERIFY(waitForReplyEnd());
        QCOMPARE(streamRequests().size(), 2);
        const QJsonArray contents = streamRequests().last()["body"].toObject()["contents"].toArray();
        QCOMPARE(contents.size(), 19);
        QCOMPARE(namedStartingWith(m_window->contentItem(), QStringLiteral("You: Why?")).size(), 1);
        QCOMPARE(conversation()->state().size(), 3);
        QVERIFY(conversation()->state().at(2).text().contains(QStringLiteral("You asked: \"Why?\"")));
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), words));
        QVERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Retry")));
    }

    // With the model the engine starts with retired, as the service has it today, the first reply
    // comes from the replacement and the note about it stands above that reply, once.
    void modelChangeNote() {
        QVERIFY(m_backend.control({{"geminiRetiredModels", QJsonArray{"gemini-1.5-pro-latest"}}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Hello there"));
        QVERIFY(waitForReplyEnd());
        const QString note = QStringLiteral(
            "The assistant now uses Gemini Pro Latest: the model it was set up with is no longer offered.");
        QQuickItem *shown = ui::waitForName(m_window, note);
        QVERIFY(shown);
        QTRY_COMPARE(replies().size(), 2);
        const QQuickItem *reply = replies().last();
        QVERIFY(shown->mapToScene(QPointF(0, shown->height())).y() <= reply->mapToScene(QPointF(0, 0)).y());
        QVERIFY(reply->mapToScene(QPointF(0, 0)).y() - shown->mapToScene(QPointF(0, 0)).y() < 100);

        typeAndSend(QStringLiteral("And now?"));
        QVERIFY(waitForReplyEnd());
        QTRY_COMPARE(replies().size(), 3);
        QCOMPARE(ui::findAllByName(m_window->contentItem(), note).size(), 1);
    }

    void copyPutsTheMarkdownOnTheClipboard() {
        const QString reply = QStringLiteral("**Bold** and a [link](https://example.com) :smile:");
        QVERIFY(m_backend.control({{"geminiReply", reply}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Copy me"));
        QVERIFY(waitForReplyEnd());
        const QList<QQuickItem *> copies = ui::findAllByName(m_window->contentItem(), QStringLiteral("Copy"));
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), QStringLiteral("Copy")).size(), 2);
        QVERIFY(ui::press(ui::findAllByName(m_window->contentItem(), QStringLiteral("Copy")).last()));
        QCOMPARE(QGuiApplication::clipboard()->text(), reply);
        // The pressed button says it worked, then offers to copy again.
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), QStringLiteral("Copied")).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ui::findAllByName(m_window->contentItem(), QStringLiteral("Copied")).size(),
                                  0, 5000);
    }

    // Scrolled up to read, a growing reply leaves the view where it is and "Jump to latest"
    // brings it back to the end.
    void scrolledUpStaysPut() {
        QString longReply;
        for (int i = 0; i < 60; ++i)
            longReply += QStringLiteral("Line %1 of a long answer.\n\n").arg(i);
        QVERIFY(
            m_backend.control({{"geminiReply", longReply}, {"geminiChunks", 30}, {"geminiChunkDelayMs", 5}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Long one"));
        QVERIFY(waitForReplyEnd());
        auto *list = qobject_cast<QQuickItem *>(
            ui::findByName(m_window->contentItem(), QStringLiteral("Conversation")));
        QVERIFY(list);
        QTRY_VERIFY(list->property("atYEnd").toBool());

        // The user drags the conversation down to read further up.
        // A drag down the list, as a reader pulls older messages into view; a busy machine may
        // lose a drag's moves, so the reader drags again until the list has left its end.
        const auto scrollUp = [&] {
            for (int attempt = 0; attempt < 3; ++attempt) {
                const QPointF top = list->mapToScene(QPointF(list->width() / 2, 40));
                QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, top.toPoint());
                for (int step = 1; step <= 10; ++step)
                    QTest::mouseMove(m_window, (top + QPointF(0, step * 30)).toPoint(), 16);
                QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier,
                                    (top + QPointF(0, 300)).toPoint(), 16);
                if (ui::waitForName(m_window, QStringLiteral("Jump to latest"), 2000))
                    return true;
            }
            return false;
        };
        QVERIFY(scrollUp());
        QVERIFY(!list->property("atYEnd").toBool());
        QTest::qWait(300);

        // Sending follows again; scroll up once more while the reply grows (slowly enough that a
        // reader who needs a second drag still meets it growing).
        QVERIFY(m_backend.control({{"geminiChunkDelayMs", 250}}));
        typeAndSend(QStringLiteral("Another"));
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Jump to latest")));
        QTRY_VERIFY(conversation()->state().size() == 5);
        QVERIFY(scrollUp());
        QTRY_VERIFY(!list->property("moving").toBool());
        const qreal held = list->property("contentY").toReal();
        QVERIFY(conversation()->replying());
        QTRY_VERIFY(conversation()->state().at(4).text().size() > 200);
        QTest::qWait(500);
        QCOMPARE(list->property("contentY").toReal(), held);

        QVERIFY(waitForReplyEnd());
        QVERIFY(ui::press(ui::findByName(m_window->contentItem(), QStringLiteral("Jump to latest"))));
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Jump to latest")));
    }

    void stripPageWidth_data() {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<qreal>("fraction");
        QTest::newRow("asset: deposits") << int(BankAccounts::asset) << 0.95;
        QTest::newRow("liability: credit cards") << int(BankAccounts::liability) << 0.9;
    }
    void stripPageWidth() {
        QFETCH(int, accounts);
        QFETCH(qreal, fraction);
        QVERIFY(open(ProfileBuilder()
                         .bankAccountType(BankAccountType::checking)
                         .bankAccounts(BankAccounts(accounts))));
        QQuickItem *offers = strip();
        QVERIFY(offers);
        QTRY_VERIFY(carousel()->count() > 0);
        QCOMPARE(offers->property("pageFraction").toReal(), fraction);
        QCOMPARE(offers->property("pageWidth").toReal(), offers->width() * fraction);
        // The layout rounds the height up to whole units.
        QCOMPARE(offers->height(), std::ceil(OfferCarousel::stripHeight(offers->width(), m_window->width(),
                                                                        m_window->devicePixelRatio())));
        QCOMPARE(stripIndex(), 0);
    }

    // Autoplay walks to the last offer and wraps to the first; the selection follows, offer 0
    // included. The categories cannot be read here, so the strip ends with the first category.
    void autoplayWrapSelectsTheFirstOffer() {
        QVERIFY(m_backend.control({{"restError", QJsonObject{{"table", "DepositAvailableCategories"},
                                                             {"status", 500},
                                                             {"code", "XX000"},
                                                             {"message", "down"}}}}));
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        SelectedOfferIndex *selection = container().selectedDepositOfferIndex();
        carousel()->setAutoPlayInterval(40);
        QTRY_VERIFY_WITH_TIMEOUT(selection->value() == 9, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stripIndex() == 0, 10000);
        QCOMPARE(selection->value(), 0);
        QVERIFY(container().autoPlayProvider()->value());
        QCOMPARE(carousel()->count(), 10); // the empty next page added nothing
    }

    // The last offer asks for the next page; with none left, the next available category's
    // offers are appended; at the last category nothing more is asked for.
    void lastOfferLoadsMore() {
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        QTRY_VERIFY(container().depositCategoriesProvider()->hasData());
        auto *feed = container().depositProvider();
        m_backend.markLog();
        pressKeyOnStrip(Qt::Key_Right, 9);
        QTRY_COMPARE(stripIndex(), 9);
        QVERIFY(!container().autoPlayProvider()->value()); // keys are the user's turns
        QCOMPARE(container().selectedDepositOfferIndex()->value(), 9);
        QTRY_COMPARE(depositReads().size(), 1);
        QVERIFY(depositReads().first()["query"].toString().contains(QStringLiteral("offset=11")));
        QTRY_VERIFY(feed->hasCurrentData() && !feed->hasMore());

        // Back and onto the last offer again: the next category after checking is loaded.
        const QString next =
            container().depositCategoriesProvider()->categories().at(1).value<OfferCategoryInfo>().name;
        pressKeyOnStrip(Qt::Key_Left);
        pressKeyOnStrip(Qt::Key_Right);
        QTRY_COMPARE(feed->category(), next);
        QTRY_VERIFY(carousel()->count() > 10);
        QCOMPARE(stripIndex(), 9); // the strip kept its place
        QVERIFY(
            depositReads().last()["query"].toString().contains(QStringLiteral("offerCategory=eq.") + next));

        // The last available category: reaching its last offer asks for nothing.
        const QVariantList all = container().depositCategoriesProvider()->categories();
        const QString last = all.last().value<OfferCategoryInfo>().name;
        QVERIFY(feed->setCategory(last));
        QTRY_VERIFY(feed->hasCurrentData() && feed->category() == last);
        QTRY_VERIFY(!feed->isLoading());
        const int count = carousel()->count();
        m_backend.markLog();
        pressKeyOnStrip(Qt::Key_Right, count);
        QTRY_COMPARE(stripIndex(), count - 1);
        QTest::qWait(300);
        QCOMPARE(depositReads().size(), 0);
        QCOMPARE(feed->category(), last);
    }

    // Offers replaced by a rebuild (here for another customer type) leave the strip on the offer
    // position it showed, not back at the first.
    void rebuiltStripKeepsItsPlace() {
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        pressKeyOnStrip(Qt::Key_Right, 3);
        QTRY_COMPARE(stripIndex(), 3);
        QSignalSpy reset(carousel(), &QAbstractItemModel::modelReset);
        container().infoProvider()->setState([](InfoState s) {
            s.accountType = SupabaseCustomerType::student;
            return s;
        });
        QTRY_VERIFY(!reset.isEmpty());
        QVERIFY(carousel()->count() > 3);
        QTRY_COMPARE(stripIndex(), 3);
        QCOMPARE(container().selectedDepositOfferIndex()->value(), 3);
    }

    // Dragging the strip with the mouse turns it and stops autoplay for good.
    void dragStopsAutoplay() {
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        QQuickItem *offers = strip();
        const QPointF start = offers->mapToScene(QPointF(offers->width() * 0.8, offers->height() / 2));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start.toPoint());
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(m_window, (start - QPointF(step * offers->width() * 0.06, 0)).toPoint(), 16);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier,
                            (start - QPointF(offers->width() * 0.72, 0)).toPoint(), 16);
        QVERIFY(!container().autoPlayProvider()->value());
        QTRY_VERIFY(stripIndex() >= 1);
        QTRY_COMPARE(container().selectedDepositOfferIndex()->value(), stripIndex());
    }

    // A screen pushed over the insights screen pauses the autoplay.
    void pushedScreenPausesAutoplay() {
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        OfferCarousel *offers = carousel();
        QVERIFY(container().routerProvider()->push(QStringLiteral("CSVViewPage")));
        QVERIFY(ui::waitForObjectName(m_window, QStringLiteral("CSVViewPage")));
        offers->setAutoPlayInterval(20);
        QTest::qWait(300);
        QCOMPARE(container().selectedDepositOfferIndex()->value(), 0);
        QVERIFY(container().routerProvider()->pop());
        QTRY_VERIFY(container().selectedDepositOfferIndex()->value() > 0);
    }
    // The kept conversation `title` as the list of conversations names it.
    QString listedName(const QString &title) {
        ConversationSummaryModel *list = conversation()->conversations();
        for (int row = 0; row < list->rowCount(); ++row) {
            const QModelIndex i = list->index(row);
            if (i.data(ConversationSummaryModel::TitleRole).toString() == title)
                return title + QStringLiteral(", ") + i.data(ConversationSummaryModel::DateTextRole).toString();
        }
        return {};
    }
    // Opens the list of conversations and presses `name` in it.
    bool pressInList(const QString &name) {
        if (!ui::findByName(m_window->contentItem(), QStringLiteral("Saved conversations")) &&
            !ui::press(ui::waitForName(m_window, QStringLiteral("Conversations"))))
            return false;
        QQuickItem *item = ui::waitForName(m_window, name);
        return item && ui::press(item);
    }

    // A profile edit while a reply arrives: the reply stops and stays, marked, with the old
    // conversation, which stays listed; a new conversation greets with the new name. Opening the
    // old one from the list and asking again sends the priming of the edited profile, then the
    // old conversation's own completed exchange, then the question.
    void profileEditStartsANewConversation() {
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("What did I spend?"));
        QVERIFY(waitForReplyEnd());
        const QJsonArray firstSent = streamRequests().constLast()["body"]["contents"].toArray();
        const QString firstReply = conversation()->state().at(2).text();
        QVERIFY(m_backend.control({{"geminiChunkDelayMs", 300}, {"geminiChunks", 8}}));
        typeAndSend(QStringLiteral("And on rent?"));
        QTRY_COMPARE(conversation()->state().size(), 5); // the reply is arriving

        InfoState edited = checkingProfile;
        edited.name = QStringLiteral("Zoe");
        container().infoProvider()->setState([&](const InfoState &) { return edited; });
        QCOMPARE(conversation()->state().size(), 1);
        QVERIFY(conversation()->state().first().text().contains(QStringLiteral("**Zoe**")));
        QVERIFY(!conversation()->replying());
        QCOMPARE(conversation()->conversations()->rowCount(), 1);
        const ConversationStore::Loaded old =
            ConversationStore(m_app->services().store()).loadLatest();
        QVERIFY(old.conversation);
        QCOMPARE(old.conversation->exchanges.size(), 2);
        QCOMPARE(old.conversation->exchanges.at(1).mark, QStringLiteral("stopped"));
        QVERIFY(!old.conversation->exchanges.at(1).inHistory());

        QVERIFY(m_backend.reset());
        QVERIFY(m_backend.control({{"geminiRetiredModels", QJsonArray()}}));
        QVERIFY(pressInList(listedName(QStringLiteral("What did I spend?"))));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("You: And on rent?")));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Stopped")));
        QVERIFY(conversation()->state().first().text().contains(QStringLiteral("**Zoe**")));
        m_backend.markLog();
        typeAndSend(QStringLiteral("Which offer suits me?"));
        QVERIFY(waitForReplyEnd());
        QCOMPARE(streamRequests().size(), 1);
        const QJsonArray sent = streamRequests().constFirst()["body"]["contents"].toArray();
        QJsonArray expected;
        for (const ConversationEntry &entry : ConversationTexts::primingHistory(edited))
            expected.append(entry.toJson());
        expected.append(firstSent.last());
        expected.append(ConversationEntry::model(firstReply).toJson());
        QCOMPARE(sent.size(), expected.size() + 1);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(sent.at(i), expected.at(i));
        QVERIFY(ConversationEntry::fromJson(sent.last().toObject()).text().contains(
            QStringLiteral("Which offer suits me?")));
        // Still one conversation: the old one continued, now first in the list.
        QCOMPARE(conversation()->conversations()->rowCount(), 1);
    }

    // The list's actions, pressed as a screen reader does: "New conversation" keeps the one shown
    // in the list; "Rename" changes a title; "Delete" asks first ("Cancel" keeps it); deleting
    // the conversation shown starts a new one; Settings deletes all after a confirmation.
    void listActions() {
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Rent?"));
        QVERIFY(waitForReplyEnd());
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("New conversation"))));
        QCOMPARE(conversation()->state().size(), 1);
        typeAndSend(QStringLiteral("Food?"));
        QVERIFY(waitForReplyEnd());
        QCOMPARE(conversation()->conversations()->rowCount(), 2);

        QVERIFY(pressInList(QStringLiteral("Rename Rent?")));
        QQuickItem *title = ui::waitForName(m_window, QStringLiteral("Conversation title"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Rent?"));
        QTRY_VERIFY(title->hasActiveFocus());
        typeText(QStringLiteral("Housing"));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Rename"))));
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Delete Housing")));

        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete Housing"))));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Cancel"))));
        QCOMPARE(conversation()->conversations()->rowCount(), 2);
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete Housing"))));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete"))));
        QTRY_COMPARE(conversation()->conversations()->rowCount(), 1);
        QCOMPARE(conversation()->state().at(1).text(), QStringLiteral("Food?")); // shown, untouched

        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete Food?"))));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete"))));
        QTRY_COMPARE(conversation()->conversations()->rowCount(), 0);
        QCOMPARE(conversation()->state().size(), 1);
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Delete"))); // dialog gone
        QTest::keyClick(m_window, Qt::Key_Escape); // closes the list
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Saved conversations")));

        typeAndSend(QStringLiteral("Savings?"));
        QVERIFY(waitForReplyEnd());
        QVERIFY(container().routerProvider()->go(QStringLiteral("SettingsPage")));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete all conversations"))));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Delete all"))));
        QTRY_COMPARE(conversation()->conversations()->rowCount(), 0);
        QCOMPARE(conversation()->state().size(), 1);
        QCOMPARE(ConversationStore(m_app->services().store()).list().size(), 0);
    }

    // The whole conversation as Markdown: copied, and exported to a file (written whole; a folder
    // that does not exist leaves nothing and says so).
    void copyAndExportTheConversation() {
        QVERIFY(m_backend.control({{"geminiReply", "| a | b |\n|---|---|\n| 1 | 2 |"}}));
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Table please"));
        QVERIFY(waitForReplyEnd());
        const QString expected = QStringLiteral("# Table please\n\n## Assistant\n\n") +
                                 conversation()->state().at(0).text().trimmed() +
                                 QStringLiteral("\n\n## You\n\nTable please\n\n## Assistant\n\n"
                                                "| a | b |\n|---|---|\n| 1 | 2 |\n");
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Copy conversation as Markdown"))));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QVERIFY(ui::waitForName(m_window, QStringLiteral("Conversation copied")));

        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Export conversation"))));
        QCOMPARE(conversation()->exportFileName(), QStringLiteral("Table please.md"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.md"));
        QVERIFY(conversation()->exportMarkdown(QUrl::fromLocalFile(path)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);
        QSignalSpy notices(&m_app->services().errors(), &ErrorReporter::noticeRequested);
        QVERIFY(!conversation()->exportMarkdown(QUrl::fromLocalFile(dir.filePath(QStringLiteral("no/such/chat.md")))));
        QCOMPARE(notices.size(), 1);
    }

    // Ctrl+F opens the find bar: the count of matching entries, Enter and "Previous match" move
    // between them (wrapping), the view goes to the match; Escape closes the bar.
    void findInTheConversation() {
        QVERIFY(open(checkingProfile));
        typeAndSend(QStringLiteral("Rent in March?"));
        QVERIFY(waitForReplyEnd());
        typeAndSend(QStringLiteral("Food?"));
        QVERIFY(waitForReplyEnd());
        typeAndSend(QStringLiteral("And rent in April?"));
        QVERIFY(waitForReplyEnd());
        QTest::keySequence(m_window, QKeySequence::Find);
        QQuickItem *find = ui::waitForName(m_window, QStringLiteral("Find text"));
        QVERIFY(find);
        QTRY_VERIFY(find->hasActiveFocus());
        typeText(QStringLiteral("RENT IN"));
        // The questions match, and the offline replies, which repeat them.
        QQuickItem *status = nullptr;
        QTRY_VERIFY((status = namedStartingWith(m_window->contentItem(), QStringLiteral("1 of ")).value(0)));
        const QString total = ui::accessibleName(status).mid(5);
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(ui::waitForName(m_window, QStringLiteral("2 of ") + total));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Previous match"))));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Previous match"))));
        QVERIFY(ui::waitForName(m_window, total + QStringLiteral(" of ") + total));
        QVERIFY(find->hasActiveFocus()); // a screen reader's press leaves the focus in the field
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Previous match")));
        QTRY_VERIFY(field()->hasActiveFocus());
    }

    // While the conversation has no question, a few hints show as buttons; pressing one asks it,
    // and they go.
    void suggestedQuestionAsksIt() {
        QVERIFY(open(checkingProfile));
        const QString first = HintText::baseHints().first();
        QQuickItem *suggestion = ui::waitForName(m_window, first);
        QVERIFY(suggestion);
        QVERIFY(ui::findByName(m_window->contentItem(), HintText::baseHints().at(2)));
        QVERIFY(ui::press(suggestion));
        QCOMPARE(conversation()->state().at(1).text(), first);
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), HintText::baseHints().at(2)));
        QVERIFY(waitForReplyEnd());
    }

    // The question that carried the shown offer says so (a screen reader hears "with offer X");
    // the next question, which goes without it, does not; after a restart the mark is back, with
    // the offer's logo. The offers sent are the conversation's own.
    void questionShowsItsOffer() {
        QVERIFY(open(checkingProfile));
        QVERIFY(!askInTurn({QStringLiteral("Is this good?"), QStringLiteral("And rent?")}).isEmpty());
        const auto offer = selectedOffer(container().depositProvider()->state(), 0);
        QVERIFY(offer);
        const QString mark = QStringLiteral("with offer ") + offer->offerName;
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), mark).size(), 1);
        QQuickItem *first = ui::findByName(m_window->contentItem(), QStringLiteral("You: Is this good?"));
        QQuickItem *shown = ui::findByName(m_window->contentItem(), mark);
        QVERIFY(shown->mapToScene({0, 0}).y() > first->mapToScene({0, 0}).y());
        QVERIFY(shown->mapToScene({0, 0}).y() <
                ui::findByName(m_window->contentItem(), QStringLiteral("You: And rent?"))->mapToScene({0, 0}).y());

        m_engine.reset();
        m_window = nullptr;
        m_app->restart();
        QVERIFY(signInToLocalBackend(m_app->services(), m_backend));
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), mark).size(), 1);
        // With the offer's own logo, as its card shows it: the logo was kept with the question.
        QQuickItem *logo = ui::findByName(m_window->contentItem(), mark)->childItems().value(0);
        QVERIFY(logo);
        QCOMPARE(logo->property("source").toUrl().toString(),
                 OfferLogoCache::instance().sourceFor(OfferLogoCache::Kind::Deposit, offer->imageExternalUrl));
        QTRY_VERIFY(logo->isVisible()); // decoded, so the generic icon gives way

        // A new conversation is a new chat: the offer goes again with its first question.
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("New conversation"))));
        const QJsonObject body = askInTurn({QStringLiteral("Fresh start?")});
        QVERIFY(QJsonDocument(body).toJson().contains("This is an offer you can know about"));
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), mark).size(), 1);
    }

    // Before a question, a line names the offer it will carry. Leaving the offer out sends that
    // question without it (no offer in the request, no mark); the next question carries it, as it
    // would have carried it without a question before, and the line goes.
    void offerLeftOutOfOneQuestion() {
        QVERIFY(open(checkingProfile));
        container().autoPlayProvider()->stop();
        QVERIFY(QTest::qWaitFor([this] { return container().depositProvider()->state().isData(); }, 15000));
        const auto offer = selectedOffer(container().depositProvider()->state(),
                                         container().selectedDepositOfferIndex()->value());
        QVERIFY(offer);
        const QString attached = offer->offerName + QStringLiteral(" will be attached");
        QVERIFY(ui::waitForName(m_window, attached));
        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Leave out ") + offer->offerName)));
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), attached));

        const QString offerLine = QStringLiteral("This is an offer you can know about");
        const QString mark = QStringLiteral("with offer ") + offer->offerName;
        const QJsonObject without = askInTurn({QStringLiteral("Without the offer?")});
        QVERIFY(!without.isEmpty());
        QVERIFY(!QJsonDocument(without).toJson().contains(offerLine.toUtf8()));
        QVERIFY(ui::findAllByName(m_window->contentItem(), mark).isEmpty());
        QVERIFY(ui::waitForName(m_window, attached)); // left out of that question only

        const QJsonObject with = askInTurn({QStringLiteral("And now?")});
        QVERIFY(QJsonDocument(with).toJson().contains(offerLine.toUtf8()));
        QTRY_COMPARE(ui::findAllByName(m_window->contentItem(), mark).size(), 1);
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), attached)); // sent: it goes no more
    }

    // The strip holds still while the pointer is over it, and "Pause offers" stops the autoplay
    // for good (the control then goes: there is no play control).
    void stripHoldsAndPauses() {
        QVERIFY(open(checkingProfile));
        QTRY_COMPARE(carousel()->count(), 10);
        field()->forceActiveFocus();
        QQuickItem *offers = strip();
        QTest::mouseMove(m_window, offers->mapToScene(QPointF(offers->width() / 3, offers->height() / 2)).toPoint());
        carousel()->setAutoPlayInterval(20);
        QTest::qWait(300);
        QCOMPARE(container().selectedDepositOfferIndex()->value(), 0);
        QTest::mouseMove(m_window, field()->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(container().selectedDepositOfferIndex()->value() > 0);

        QVERIFY(ui::press(ui::waitForName(m_window, QStringLiteral("Pause offers"))));
        QVERIFY(!container().autoPlayProvider()->value());
        QTRY_VERIFY(!ui::findByName(m_window->contentItem(), QStringLiteral("Pause offers")));
    }
};

QTEST_MAIN(TstInsightsScreen)
#include "tst_insights_screen.moc"

// Kept conversations, measured in the real root view against the local backend:
//   1. from loading the root view to the first frame of the insights screen with the chat shown,
//      on a kept conversation of 200 exchanges (400 bubbles, about 2 MB of Markdown) beside an
//      empty one (median of the runs; target: at most 150 ms above the empty one);
//   2. saving after an exchange with 200 exchanges stored: the holder's kept conversation plus the
//      store's write of it, one new exchange each time (median; target: at most 20 ms);
//   3. reading the list of kept conversations, which follows each save, with 1 and with 200
//      conversations kept (median).
// Prints one line per figure. Run from the build tree: bench/bench_kept_conversation [short] [offers]
// ("offers": every question carries an offer of its own, with its logo, the most a conversation
// can carry: an offer goes with a conversation's questions at most once).
#include "app/app_container.h"
#include "assistant/conversation_notifier.h"
#include "assistant/conversation_list_model.h"
#include "assistant/conversation_store.h"
#include "backend_sign_in.h"
#include "local_backend.h"
#include "profile/info_notifier.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kExchanges = 200;
int kReplyChars = 10000; // 200 replies: about 2 MB; "short" on the command line: 200
constexpr int kRuns = 7;
bool withOffers = false;

// A logo as the backend sends one: a data URL of a small PNG (about 1 kB, as the catalogue's).
QString logoText(int n) {
    QImage image(36, 36, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + n) % 256, (y * 5 + n * 3) % 256, (x * y + n) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

const InfoState profile = [] {
    InfoState s;
    s.name = QStringLiteral("Ada");
    s.accountType = SupabaseCustomerType::personal;
    s.hasBankAccount = false;
    s.bankAccounts = BankAccounts::asset;
    s.bankAccountType = BankAccountType::checking;
    return s;
}();

QString reply(int n) {
    QString text;
    for (int part = 0; text.size() < kReplyChars; ++part) {
        text += QStringLiteral("## Answer %1, part %2\n\n").arg(n).arg(part);
        text += QStringLiteral("Your spending was **steady**, with a few *larger* items and a `recurring` "
                               "subscription.\n\n- Groceries: $412\n- Transport: $96\n\n");
        text += QStringLiteral("| Category | Amount |\n|---|---:|\n| Rent | $1,450 |\n| Food | $600 |\n\n");
    }
    text.truncate(kReplyChars);
    return text;
}

KeptExchange exchange(int n) {
    KeptExchange e;
    e.question = QStringLiteral("Question number %1 about my spending?").arg(n);
    e.reply = reply(n);
    e.message = e.question;
    if (withOffers) {
        e.offerId = QStringLiteral("d-%1").arg(n);
        e.offerText = QStringLiteral("{id: d-%1, bankName: Bank %1, offerAPY: 4.5, offerName: Offer %1, "
                                     "website: https://bank%1.example, minimumDeposit: 100.0}")
                          .arg(n);
        e.offerLogo = ConversationListModel::offerLogoReference(false, logoText(n));
        e.message = e.offerText + u'\n' + e.question;
    }
    return e;
}

KeptConversation longConversation() {
    KeptConversation c;
    c.id = 1;
    c.title = QStringLiteral("Long conversation");
    c.createdAt = QDateTime::currentDateTimeUtc();
    c.updatedAt = c.createdAt;
    c.profileDigest = ConversationNotifier::primingDigest(profile);
    for (int i = 0; i < kExchanges; ++i) {
        c.exchanges << exchange(i);
        if (!c.exchanges.last().offerId.isEmpty())
            c.sentOfferIds << c.exchanges.last().offerId;
    }
    return c;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from loading the root view to the first frame drawn with the chat's input shown.
double timeToInsights(const LocalBackend &backend, TestApp &app) {
    app.restart();
    if (!signInToLocalBackend(app.services(), backend))
        return -1;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QElapsedTimer timer;
    timer.start();
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
    QQuickWindow *window = ui::mainWindow(engine);
    if (!window)
        return -1;
    double shownAt = -1;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (shownAt < 0 && ui::findByName(window->contentItem(), QStringLiteral("Message to the assistant")))
            shownAt = timer.nsecsElapsed() / 1e6;
    });
    const bool shown = QTest::qWaitFor([&] { return shownAt >= 0; }, 30000);
    QObject::disconnect(c);
    return shown ? shownAt : -1;
}
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QUORVANE_LOCAL_BACKEND"))
        qputenv("QUORVANE_LOCAL_BACKEND", QUORVANE_LOCAL_BACKEND_PATH);
    QGuiApplication application(argc, argv);
    // With short replies the same number of exchanges tells the cost of the count of bubbles from
    // the cost of laying out the long Markdown ones on screen.
    if (application.arguments().contains(QStringLiteral("short")))
        kReplyChars = 200;
    withOffers = application.arguments().contains(QStringLiteral("offers"));
    LocalBackend backend;
    if (!backend.start())
        return 1;
    backend.exportEnvironment();

    TestApp kept;
    TestApp empty;
    for (TestApp *app : {&kept, &empty})
        app->container().infoProvider()->setState([](const InfoState &) { return profile; });
    const KeptConversation conversation = longConversation();
    qint64 bytes = 0;
    for (const KeptExchange &e : conversation.exchanges)
        bytes += e.reply->toUtf8().size() + e.question.toUtf8().size() + e.offerText.toUtf8().size() +
                 e.offerLogo.toUtf8().size();
    ConversationStore(kept.services().store()).save(conversation);

    // 1. Opening the insights screen.
    QList<double> withKept;
    QList<double> withEmpty;
    for (int run = 0; run < kRuns; ++run) {
        withKept << timeToInsights(backend, kept);
        if (kept.container().conversationProvider()->state().size() != 1 + 2 * kExchanges) {
            std::fprintf(stderr, "the kept conversation was not restored\n");
            return 1;
        }
        withEmpty << timeToInsights(backend, empty);
    }
    const double keptMs = median(withKept);
    const double emptyMs = median(withEmpty);
    std::printf("first insights frame, %d kept exchanges (%.1f MB): %.0f ms; empty: %.0f ms; "
                "difference %.0f ms (target <= 150), median of %d\n",
                kExchanges, bytes / 1e6, keptMs, emptyMs, keptMs - emptyMs, kRuns);

    // The holder's share: reading the kept conversation and priming the chat with it, no view.
    QList<double> restores;
    for (int run = 0; run < kRuns; ++run) {
        kept.restart();
        QElapsedTimer timer;
        timer.start();
        (void)kept.container().conversationProvider();
        restores << timer.nsecsElapsed() / 1e6;
    }
    std::printf("of which taking up the kept conversation (store read, chat primed): %.0f ms median\n",
                median(restores));

    // 2. Saving after an exchange.
    kept.restart();
    ConversationNotifier *holder = kept.container().conversationProvider();
    KeptConversation growing = holder->kept();
    growing.updatedAt = QDateTime::currentDateTimeUtc();
    ConversationStore store(kept.services().store());
    store.save(growing); // as the holder's store has it after loading
    QList<double> saves;
    for (int i = 0; i < 41; ++i) {
        const KeptExchange next = exchange(kExchanges + i);
        QElapsedTimer timer;
        timer.start();
        KeptConversation now = holder->kept(); // what the holder gathers (the 200 restored)
        now.exchanges = growing.exchanges;     // ... and the exchanges saved meanwhile
        now.exchanges << next;
        now.updatedAt = QDateTime::currentDateTimeUtc();
        store.save(now);
        saves << timer.nsecsElapsed() / 1e6;
        growing = now;
    }
    std::printf("save after an exchange with %d stored: %.2f ms median of %lld (target <= 20)\n", kExchanges,
                median(saves), qint64(saves.size()));

    // 3. The list read after a save: one conversation kept, then 200.
    const auto listMs = [&] {
        QList<double> reads;
        for (int i = 0; i < 41; ++i) {
            QElapsedTimer timer;
            timer.start();
            [[maybe_unused]] const auto listed = store.list();
            reads << timer.nsecsElapsed() / 1e6;
        }
        return median(reads);
    };
    const double one = listMs();
    for (int i = 0; i < 199; ++i) {
        KeptConversation other;
        other.id = store.newId();
        other.title = QStringLiteral("Conversation %1").arg(other.id);
        other.createdAt = other.updatedAt = QDateTime::currentDateTimeUtc();
        store.save(other);
    }
    std::printf("list of kept conversations: %.2f ms median with 1, %.2f ms with 200\n", one, listMs());
    return 0;
}

// Start-up probe: prints "first-frame" when the first frame of the main window is on screen.
//   startup_probe quorvane <store dir> <session file>  the app's own sequence with a restored session
//   startup_probe insights <store dir> <session file>  the same; then prints "insights-ready" once a
//                                                      frame shows Insights with its first offer card
//                                                      and the message field enabled
//   startup_probe seed <store dir> <session file>      stores a complete profile (checking account),
//                                                      so the app starts on Insights
//   startup_probe bare                                 a bare Qt Quick window built the same way
#include "app/app_container.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/env.h"
#include "insights/offer_carousel.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"
#include "ui_helpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <memory>

// Prints "first-frame" as the first frame is swapped onto the screen: from the render thread, so
// the time does not include whatever the GUI thread does before it hears of the frame.
static void reportFirstFrame(QQuickWindow *window, bool quit) {
    auto printed = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [printed, quit] {
            if (printed->exchange(true))
                return;
            QTextStream(stdout) << "first-frame" << Qt::endl;
            if (quit)
                QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

// Insights as a user meets it: the strip holds an offer and the message field takes a question.
static bool insightsReady(QQuickWindow *window) {
    QQuickItem *field = ui::findByName(window->contentItem(), QStringLiteral("Message to the assistant"));
    QQuickItem *strip = ui::findByName(window->contentItem(), QStringLiteral("Offers"));
    if (!field || !field->isEnabled() || !field->isVisible() || !strip)
        return false;
    auto *carousel = strip->property("carousel").value<OfferCarousel *>();
    return carousel && carousel->count() > 0;
}

// Prints "insights-ready" as the first frame drawn from a ready scene is swapped onto the screen.
// The scene is looked at on the GUI thread just before each frame is synchronized.
static void reportInsights(QQuickWindow *window) {
    reportFirstFrame(window, false);
    auto drawnReady = std::make_shared<std::atomic_bool>(false);
    auto printed = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, drawnReady] {
        if (!drawnReady->load() && insightsReady(window))
            drawnReady->store(true);
        window->update(); // look again on the next frame
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [drawnReady, printed] {
            if (!drawnReady->load() || printed->exchange(true))
                return;
            QTextStream(stdout) << "insights-ready" << Qt::endl;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

int main(int argc, char *argv[]) {
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (mode == QLatin1String("bare")) {
        QQmlApplicationEngine engine;
        engine.loadData(
            "import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 1200; height: 800; "
            "visible: true; title: \"bare\"; Label { anchors.centerIn: parent; text: \"bare\" } }");
        reportFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().first()), true);
        return app.exec();
    }
    if ((mode != QLatin1String("quorvane") && mode != QLatin1String("insights") && mode != QLatin1String("seed")) ||
        argc < 4)
        return 2;

    QFile sessionFile(QString::fromLocal8Bit(argv[3]));
    if (!sessionFile.open(QIODevice::ReadOnly))
        return 3;
    auto secrets = std::make_unique<MemoryKeyValueStorage>();
    secrets->write(SupabaseClient::sessionStorageKey(QUrl(Env::supabaseUrl()), Env::supabaseAnonKey()),
                   QString::fromUtf8(sessionFile.readAll()));

    Application::Options options;
    options.services.storeDirectory = QString::fromLocal8Bit(argv[2]);
    options.services.secrets = std::move(secrets);
    Application quorvane(std::move(options));
    QObject::connect(&quorvane, &Application::started, &app, [&] {
        auto *window = qobject_cast<QQuickWindow *>(quorvane.engine()->rootObjects().first());
        if (mode == QLatin1String("seed")) {
            quorvane.container()->infoProvider()->setState(
                [](const InfoState &) { return InfoState(ProfileBuilder().bankAccountType(BankAccountType::checking)); });
            // The save lands before the program ends.
            QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
        } else if (mode == QLatin1String("insights")) {
            reportInsights(window);
        } else {
            reportFirstFrame(window, true);
        }
    });
    QObject::connect(&quorvane, &Application::failed, &app, [] { QCoreApplication::exit(4); });
    quorvane.start();
    return app.exec();
}

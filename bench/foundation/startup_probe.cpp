// Start-up probe: prints "first-frame" when the first frame of the main window is on screen.
//   startup_probe quorvane <store dir> <session file>  the app's own sequence with a restored session
//   startup_probe bare                                 a bare Qt Quick window built the same way
#include "app/app_container.h"
#include "app/application.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/env.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>

static void reportFirstFrame(QQuickWindow *window) {
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
        QTextStream(stdout) << "first-frame" << Qt::endl;
        QCoreApplication::exit(0);
    });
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
        reportFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().first()));
        return app.exec();
    }
    if (mode != QLatin1String("quorvane") || argc < 4)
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
        reportFirstFrame(qobject_cast<QQuickWindow *>(quorvane.engine()->rootObjects().first()));
    });
    QObject::connect(&quorvane, &Application::failed, &app, [] { QCoreApplication::exit(4); });
    quorvane.start();
    return app.exec();
}

#include "app/application.h"
#include "core/process_end.h"

#include <QGuiApplication>
#include <QQuickStyle>

int main(int argc, char *argv[]) {
    // The program reads no command line of its own; only the program name reaches Qt.
    int qtArgc = argc > 0 ? 1 : 0;
    QGuiApplication app(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorvane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorvane"));
    // Names the installed desktop entry, so the desktop shows this window with its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // A logout or shutdown ends the run as closing the window does: saves land, the store closes.
    ProcessEnd::install(&app);

    Application quorvane(Application::Options{});
    quorvane.start();
    return app.exec();
}

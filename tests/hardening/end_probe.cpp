// The program's end as the system asks for it: opens the store in the folder given, installs the
// program's handlers for the system's request to end, prints "ready", and on each line "save N"
// on its input asks the profile holder to store a statement of N bytes, printing "saving" just
// before. Exits with what the event loop returns.
// With "gui" after the folder it runs as the program does, a QGuiApplication with a window shown,
// and the line "session-quit" ends the session as the desktop's session manager does: the
// application gets the Quit event the platform's session handling sends it when the session
// manager says the session is over.
#include "core/error_reporter.h"
#include "core/process_end.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWindow>

#include <memory>

#include <unistd.h>

int main(int argc, char *argv[]) {
    const bool gui = argc > 2 && QByteArray(argv[2]) == "gui";
    std::unique_ptr<QCoreApplication> application =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    if (app.arguments().size() < 2)
        return 2;
    ProcessEnd::install(&app);
    std::unique_ptr<QWindow> window;
    if (gui) {
        window = std::make_unique<QWindow>();
        window->show();
    }
    QTextStream out(stdout);
    StoreService store;
    store.initialize(app.arguments().at(1));
    ErrorReporter errors;
    InfoNotifier profile(store, errors);
    out << "ready" << Qt::endl;

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(bytes, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "session-quit") {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(&app, &quit);
                continue;
            }
            if (!line.startsWith("save "))
                continue;
            const qsizetype size = line.mid(5).toLongLong();
            QString statement = QStringLiteral("Date,Description,Amount\n");
            while (statement.size() < size)
                statement += QStringLiteral("2024-01-02,Grocery store purchase,-12.50\n");
            out << "saving" << Qt::endl;
            profile.setState([&](const InfoState &state) {
                InfoState next = state;
                next.statementCsv = statement;
                return next;
            });
        }
    });
    return app.exec();
}

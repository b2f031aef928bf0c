// The program's end as the system asks for it: opens the store in the folder given, installs the
// program's handlers for the system's request to end, prints "ready", and on each line "save N"
// on its input asks the profile holder to store a statement of N bytes, printing "saving" just
// before. Exits with what the event loop returns.
#include "core/error_reporter.h"
#include "core/process_end.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    ProcessEnd::install(&app);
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

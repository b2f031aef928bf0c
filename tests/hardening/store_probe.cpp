// Opens the store in a folder and prints how it went: "open" or the failure's kind number and
// the words the start-up window would show. With "--file-size-limit N" the process may write no
// file larger than N bytes (as on a full disk).
#include "app/application.h"
#include "core/store_service.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const qsizetype limitAt = args.indexOf(QStringLiteral("--file-size-limit"));
    if (limitAt > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = args.value(limitAt + 1).toULongLong();
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_FSIZE, &bound);
    }
    QTextStream out(stdout);
    StoreService store;
    try {
        store.initialize(args.at(1));
        out << "open" << Qt::endl;
    } catch (const StoreError &e) {
        out << int(e.kind()) << '\n' << Application::describeStore(e, store.filePath()) << Qt::endl;
    }
    return 0;
}

/*
 * Starts the local backend from its command line: it loads a catalogue, optionally exports it and
 * exits, and otherwise wires request log, router and HTTP server together and runs the event loop.
 * Requests flow from the server through a lambda into the router. Every setup step that fails
 * prints one message to stderr and ends the process before the listening line is printed, so that
 * line means the port is open.
 */
#include "backend_router.h"
#include "catalogue.h"
#include "http_server.h"
#include "request_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// The sample catalogue shipped with the repository: beside the binary (the build copies it
// there), else in the source tree the binary was built from.
QString defaultSeed() {
    // applicationDirPath() needs the application object, so this may run only after main() has
    // created it.
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("catalogue.json"));
    if (QFileInfo::exists(beside))
        return beside;
    // The macro must expand to a string literal, because QStringLiteral accepts nothing else.
    // Whether the file exists is left for loadSeed() to find out.
    return QStringLiteral(QUORVANE_SOURCE_CATALOGUE);
}

// An option with a value and a default; QCommandLineParser does not show defaults in --help,
// so the description carries it.
QCommandLineOption valueOption(const char *name, const char *valueName, const char *description,
                               const char *fallback) {
    // The fallback is passed twice, once for the help text and once as the real default, so the
    // two can't drift apart.
    return QCommandLineOption(QString::fromLatin1(name),
                              QString::fromLatin1(description) + QStringLiteral(" Default: ") +
                                  QString::fromLatin1(fallback),
                              QString::fromLatin1(valueName), QString::fromLatin1(fallback));
}

// The suffix alone picks the loader, without regard to case: "shop.JSON" is read as a seed,
// "shop.db" is opened as a database, and an empty value means the default seed.
bool loadCatalogue(Catalogue &catalogue, const QString &data, QString *error) {
    if (data.isEmpty())
        return catalogue.loadSeed(defaultSeed(), error);
    if (data.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return catalogue.loadSeed(data, error);
    return catalogue.openFile(data, error);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("local-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the hosted backend (Supabase Auth and PostgREST) and the Gemini streaming API, "
        "on 127.0.0.1. Prints \"listening on http://127.0.0.1:PORT\" as its first line."));
    parser.addHelpOption();
    const QCommandLineOption portOption =
        valueOption("port", "N", "Port to listen on; 0 picks a free one.", "0");
    // Local demo credentials, the same as scripts/run.sh passes to the app; tests pass their own.
    const QCommandLineOption anonKeyOption =
        valueOption("anon-key", "KEY", "Accepted apikey.", "local-anon-key");
    const QCommandLineOption emailOption =
        valueOption("email", "EMAIL", "Accepted account e-mail.", "demo@quorvane.local");
    const QCommandLineOption passwordOption =
        valueOption("password", "PASSWORD", "Accepted account password.", "local-demo-password");
    const QCommandLineOption geminiKeyOption =
        valueOption("gemini-key", "KEY", "Accepted x-goog-api-key.", "local-gemini-key");
    const QCommandLineOption logOption(
        QStringLiteral("request-log"),
        QStringLiteral("Append one JSON line per request to FILE (secrets masked)."), QStringLiteral("FILE"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral(
            "Catalogue to serve: a SQLite file (opened read-only) or a JSON seed (*.json). Default: "
            "the sample catalogue of the repository."),
        QStringLiteral("FILE"));
    const QCommandLineOption exportOption(
        QStringLiteral("export-catalogue"),
        QStringLiteral("Write the catalogue to a new SQLite file and exit."), QStringLiteral("FILE"));
    parser.addOptions({portOption, anonKeyOption, emailOption, passwordOption, geminiKeyOption, dataOption,
                       logOption, exportOption});
    // Handles --help and unknown options by itself and ends the process in those cases, so the
    // code below sees valid options only.
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt() rejects text and negative numbers, and the upper bound keeps the later cast to
    // quint16 from wrapping: 65536 would become 0 and pick a random port. Bad usage exits with 2,
    // failures at run time with 1.
    if (!portOk || port > 65535) {
        err << "local-backend: --port needs a number from 0 to 65535\n";
        return 2;
    }

    Catalogue catalogue;
    QString catalogueError;
    if (!loadCatalogue(catalogue, parser.value(dataOption), &catalogueError)) {
        err << "local-backend: cannot load the catalogue: " << catalogueError << '\n';
        return 1;
    }
    // Export comes before the log and the server are set up, so such a run opens neither.
    if (parser.isSet(exportOption)) {
        if (!catalogue.exportTo(parser.value(exportOption), &catalogueError)) {
            err << "local-backend: cannot export the catalogue: " << catalogueError << '\n';
            return 1;
        }
        return 0;
    }

    RequestLog log;
    if (parser.isSet(logOption)) {
        QString error;
        if (!log.open(parser.value(logOption), &error)) {
            err << "local-backend: cannot open the request log: " << error << '\n';
            return 1;
        }
    }

    // The credentials are filled by position and all four are strings, so swapping two of them
    // would still compile.
    BackendRouter router(BackendCredentials{parser.value(anonKeyOption), parser.value(emailOption),
                                            parser.value(passwordOption), parser.value(geminiKeyOption)},
                         catalogue);
    // Without --request-log the log was never opened and the router gets a null pointer.
    router.setRequestLog(log.isOpen() ? &log : nullptr);
    // The lambda refers to router and the router points to log. Both are declared before the
    // server and therefore outlive it.
    HttpServer server(
        [&router](const HttpRequest &request, HttpExchange *exchange) { router.handle(request, exchange); });
    if (!server.listen(static_cast<quint16>(port))) {
        err << "local-backend: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << '\n';
        return 1;
    }
    // Prints the port actually bound, which differs from the requested one when that was 0.
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // Output to a pipe is buffered, and exec() doesn't return while serving, so without the flush
    // a script waiting for this line would hang.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

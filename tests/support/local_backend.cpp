/*
 * Drives a backend server process for tests. start() launches it and learns its address from
 * standard output; settings then go in over HTTP through control(), while the requests it received
 * are read back from a log file. exportEnvironment() and control() use the URL that start()
 * stores, so they need a successful start first. markLog() and requests() share a byte offset into
 * the log.
 */
#include "local_backend.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtDebug>

LocalBackend::LocalBackend()
    : LocalBackend(Credentials()) {}

LocalBackend::LocalBackend(Credentials credentials, QStringList extraArguments)
    : m_credentials(std::move(credentials))
    , m_extraArguments(std::move(extraArguments)) {}

LocalBackend::~LocalBackend() {
    stop();
}

bool LocalBackend::start() {
    const QString program = qEnvironmentVariable("QUORVANE_LOCAL_BACKEND");
    if (program.isEmpty()) {
        qWarning() << "QUORVANE_LOCAL_BACKEND is not set";
        return false;
    }
    // Port 0 leaves the choice of port to the system, so the real one is known only from the line
    // the process prints.
    QStringList args{QStringLiteral("--port"),        QStringLiteral("0"),
                     QStringLiteral("--anon-key"),    m_credentials.anonKey,
                     QStringLiteral("--email"),       m_credentials.email,
                     QStringLiteral("--password"),    m_credentials.password,
                     QStringLiteral("--gemini-key"),  m_credentials.geminiKey,
                     QStringLiteral("--request-log"), requestLogPath()};
    args += m_extraArguments;
    // Keeps standard error out of the output searched for the address; it is read separately for
    // the warning below.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, args);
    if (!m_process.waitForStarted(10000)) {
        qWarning() << "local backend did not start:" << m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    QByteArray out;
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            break;
        // Output can arrive in pieces, so it is gathered until a newline shows that the first line
        // is complete.
        out += m_process.readAllStandardOutput();
        const int nl = out.indexOf('\n');
        if (nl >= 0) {
            const QByteArray line = out.left(nl).trimmed();
            if (line.startsWith("listening on ")) {
                // 13 is the length of the prefix "listening on " with its trailing space; the rest
                // of the line is the address.
                m_url = QUrl(QString::fromUtf8(line.mid(13)));
                return m_url.isValid();
            }
        }
    }
    qWarning() << "local backend gave no address:" << out << m_process.readAllStandardError();
    return false;
}

// Asks the process to end and kills it if it is still there after 3 s. Does nothing when no
// process runs, so the destructor can follow an explicit stop().
void LocalBackend::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void LocalBackend::exportEnvironment() const {
    qputenv("QUORVANE_SUPABASE_URL", m_url.toString().toUtf8());
    qputenv("QUORVANE_SUPABASE_ANON_KEY", m_credentials.anonKey.toUtf8());
    qputenv("QUORVANE_EMAIL", m_credentials.email.toUtf8());
    qputenv("QUORVANE_PASSWORD", m_credentials.password.toUtf8());
    qputenv("QUORVANE_GEMINI_API_KEY", m_credentials.geminiKey.toUtf8());
    qputenv("QUORVANE_GEMINI_BASE_URL", m_url.toString().toUtf8());
}

bool LocalBackend::control(const QJsonObject &settings) {
    QNetworkAccessManager nam;
    QUrl url = m_url;
    url.setPath(QStringLiteral("/_control/config"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = nam.post(request, QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 10 s. The reply is then unfinished, which makes `ok` false even when no
    // error has been recorded.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (!ok)
        qWarning() << "control request failed:" << reply->errorString() << reply->readAll();
    reply->deleteLater();
    return ok;
}

// Remembers the log's present size as the starting point for requests(): with 400 bytes already
// written, reading begins at byte 400. Without a log file the mark is 0.
void LocalBackend::markLog() {
    QFile f(requestLogPath());
    m_logMark = f.exists() ? f.size() : 0;
}

QString LocalBackend::requestLogPath() const {
    return m_dir.filePath(QStringLiteral("requests.jsonl"));
}

// Reads the log afresh on each call and leaves the mark where it is. A line that is not a JSON
// object turns into an empty one, which only a non-empty prefix filters out.
QList<QJsonObject> LocalBackend::requests(const QString &pathPrefix) const {
    QList<QJsonObject> out;
    QFile f(requestLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    f.seek(m_logMark);
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (pathPrefix.isEmpty() || o.value(QStringLiteral("path")).toString().startsWith(pathPrefix))
            out << o;
    }
    return out;
}

// Looks for the text "grant_type=" plus `grant` in the query, so one request adds at most 1.
int countGrants(const QList<QJsonObject> &requests, const QString &grant) {
    int n = 0;
    for (const QJsonObject &r : requests)
        n += r.value(QStringLiteral("query")).toString().contains(QStringLiteral("grant_type=") + grant) ? 1
                                                                                                         : 0;
    return n;
}

/*
 * Runs a throwaway PostgreSQL cluster through child processes. start() makes the cluster with
 * initdb, launches the server and polls it with psql() until a query succeeds, so scripts can be
 * sent as soon as it returns true. The folder in m_dir ties the parts together: it holds the data,
 * the log and the socket by which psql() finds the server. Failures leave their text in m_error,
 * which later success does not clear, so read it only after a failed call.
 */
#include "postgres_server.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {
bool hasServerPrograms(const QString &dir) {
    const QStringList names{QStringLiteral("initdb"), QStringLiteral("postgres"), QStringLiteral("psql")};
    return std::all_of(names.begin(), names.end(),
                       [&](const QString &n) { return QFileInfo(dir + u'/' + n).isExecutable(); });
}

// The variables libpq and psql read, so the caller's own settings cannot redirect the test.
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries does not upset the loop.
    for (const QString &key : env.keys())
        if (key.startsWith(QLatin1String("PG")))
            env.remove(key);
    return env;
}
} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer() {
    // The destructor body runs before the members are destroyed, so the server is stopped before
    // m_dir deletes the folder it works in.
    stop();
}

QString PostgresServer::findBinDir() {
    const QString given = qEnvironmentVariable("QUORVANE_PG_BINDIR");
    // A set variable decides alone: if its folder lacks one of the programs the result is empty,
    // and the other places are not tried.
    if (!given.isEmpty())
        return hasServerPrograms(given) ? given : QString();
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric mode compares runs of digits as numbers, so 16 sorts ahead of 9.6; as plain text 9.6
    // would come first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString dir = QStringLiteral("/usr/lib/postgresql/") + v + QStringLiteral("/bin");
        if (hasServerPrograms(dir))
            return dir;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!initdb.isEmpty() && hasServerPrograms(QFileInfo(initdb).absolutePath()))
        return QFileInfo(initdb).absolutePath();
    return {};
}

QString PostgresServer::tool(const QString &name) const {
    return m_binDir + u'/' + name;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, bool asServerUser) {
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv switches user and group and then execs the program, whose output and exit code thus
    // arrive here directly. --clear-groups drops root's supplementary groups, and -- ends
    // setpriv's own options.
    if (asServerUser && m_uid >= 0) {
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                    arguments);
    } else {
        p.start(program, arguments);
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Put together before kill(), so the text describes the failure and not the killing.
        m_error = QFileInfo(program).fileName() + QStringLiteral(" failed: ") + p.errorString() + u'\n' +
                  QString::fromLocal8Bit(p.readAll());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

bool PostgresServer::start(const QString &binDir) {
    m_binDir = binDir;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
            m_error = QStringLiteral("running as root needs the user nobody and setpriv");
            return false;
        }
        m_uid = int(nobody->pw_uid);
        m_gid = int(nobody->pw_gid);
        // QTemporaryDir gives access to its owner only, so without this initdb and the server
        // could not create anything there as nobody.
        if (::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the temporary folder to nobody");
            return false;
        }
    }
    // initdb wants a new or empty data folder, so the log and the socket go beside it. Once the
    // cluster exists, a second start() on the same object fails at initdb.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(tool(QStringLiteral("initdb")),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             true))
        return false;

    // Unix socket in the private folder only; nothing written survives the test, so no fsync.
    const QStringList serverArguments{QStringLiteral("-D"), data,
                                      QStringLiteral("-k"), m_dir.path(),
                                      QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                                      QStringLiteral("-c"), QStringLiteral("fsync=off"),
                                      QStringLiteral("-c"), QStringLiteral("timezone=UTC")};
    m_server.setProcessEnvironment(cleanEnvironment());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    if (m_uid >= 0) {
        m_server.start(QStringLiteral("setpriv"),
                       QStringList{QStringLiteral("--reuid=%1").arg(m_uid),
                                   QStringLiteral("--regid=%1").arg(m_gid), QStringLiteral("--clear-groups"),
                                   QStringLiteral("--"), tool(QStringLiteral("postgres"))} +
                           serverArguments);
    } else {
        m_server.start(tool(QStringLiteral("postgres")), serverArguments);
    }
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("postgres did not start: ") + m_server.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    bool ok = false;
    // Ends early if the server exits. The 30 seconds are checked between attempts only, so a slow
    // psql() call can stretch the wait.
    while (waited.elapsed() < 30000 && m_server.state() == QProcess::Running) {
        psql(QStringLiteral("SELECT 1;"), &ok);
        if (ok)
            return true;
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    m_error = QStringLiteral("postgres did not accept connections: ") +
              (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : m_error);
    stop();
    return false;
}

void PostgresServer::stop() {
    // Lets start() stop a failed server and the destructor call this again. It also matters for
    // the signal: without a process processId() is 0, and kill(0, ...) would signal the test's own
    // process group.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGINT: PostgreSQL's fast shutdown (through setpriv, which execs the server in place).
    ::kill(pid_t(m_server.processId()), SIGINT);
    if (!m_server.waitForFinished(15000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QByteArray PostgresServer::psql(const QString &script, bool *ok, const QStringList &files) {
    // -X skips the user's psqlrc, -q drops command tags such as SET, and -A -t leave bare values,
    // so callers can parse the output as it is. Without ON_ERROR_STOP psql would carry on after an
    // SQL error and could still exit with 0.
    QStringList arguments{QStringLiteral("-X"),       QStringLiteral("-q"), QStringLiteral("-A"),
                          QStringLiteral("-t"),       QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-h"),       m_dir.path(),         QStringLiteral("-U"),
                          QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres")};
    for (const QString &f : files)
        arguments << QStringLiteral("-f") << f;
    // A single - stands for standard input, so the script runs after the files, in the same
    // session.
    arguments << QStringLiteral("-f") << QStringLiteral("-");
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment());
    p.start(tool(QStringLiteral("psql")), arguments);
    p.write(script.toUtf8());
    // psql reads its input to the end, so with the channel left open it would wait until the
    // timeout.
    p.closeWriteChannel();
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok) {
        m_error = QString::fromLocal8Bit(p.readAllStandardError());
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return p.readAllStandardOutput();
}

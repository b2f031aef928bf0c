#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private PostgreSQL server for one test: a new cluster in a temporary folder, reachable only
// through a Unix socket in that folder (no TCP listener), stopped and removed with this object.
// When the test runs as root, the server programs run as "nobody", since PostgreSQL refuses to
// run as root.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // The folder holding initdb, postgres and psql: $QUORVANE_PG_BINDIR, Debian's
    // /usr/lib/postgresql/<version>/bin (newest first), or PATH. Empty when there is none.
    [[nodiscard]] static QString findBinDir();

    // Creates the cluster and starts the server; false, with the reason in error(), on failure.
    bool start(const QString &binDir);
    void stop();
    [[nodiscard]] QString error() const { return m_error; }

    // Runs `script` through psql as the superuser (unaligned, tuples only, stop at the first
    // error) with `files` run first. Returns psql's output; on failure sets error() and returns
    // an empty array, with `ok` false.
    QByteArray psql(const QString &script, bool *ok, const QStringList &files = {});

private:
    bool run(const QString &program, const QStringList &arguments, bool asServerUser);
    [[nodiscard]] QString tool(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_binDir;
    QProcess m_server;
    QString m_error;
    int m_uid = -1; // the user the server programs run as when the test runs as root
    int m_gid = -1;
};

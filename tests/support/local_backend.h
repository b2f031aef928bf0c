#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Runs tools/local-backend on a free port for the length of a test, with its request log in a
// temporary folder. One per test executable is the norm (initTestCase/cleanupTestCase).
class LocalBackend {
public:
    struct Credentials {
        QString anonKey = QStringLiteral("test-anon-key");
        QString email = QStringLiteral("service@quorvane.test");
        QString password = QStringLiteral("test-service-password");
        QString geminiKey = QStringLiteral("test-gemini-key");
    };

    LocalBackend();
    explicit LocalBackend(Credentials credentials, QStringList extraArguments = {});
    ~LocalBackend();
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    // Starts the server and waits for its "listening on" line. False (with a warning) on failure.
    bool start();
    void stop();
    [[nodiscard]] QUrl url() const { return m_url; }
    [[nodiscard]] const Credentials &credentials() const { return m_credentials; }

    // Sets the QUORVANE_* environment variables to this server and its credentials. Call before
    // anything reads Env (it reads each value once per process).
    void exportEnvironment() const;

    // Test switches: POST /_control/config with `settings` merged into the current ones;
    // {"reset": true} restores the defaults. Blocks until the server answered.
    bool control(const QJsonObject &settings);
    bool reset() { return control(QJsonObject{{QStringLiteral("reset"), true}}); }

    // Request log: entries written after the last markLog(), optionally only those whose path
    // starts with `pathPrefix`. Each entry: method, path, query, headers (no secrets), body.
    void markLog();
    [[nodiscard]] QList<QJsonObject> requests(const QString &pathPrefix = {}) const;
    [[nodiscard]] QString requestLogPath() const;

private:
    Credentials m_credentials;
    QStringList m_extraArguments;
    QTemporaryDir m_dir;
    QProcess m_process;
    QUrl m_url;
    qint64 m_logMark = 0;
};

// How many of the logged `requests` ask the token endpoint for `grant` ("password",
// "refresh_token").
[[nodiscard]] int countGrants(const QList<QJsonObject> &requests, const QString &grant);

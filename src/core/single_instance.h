#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// One running instance per data folder. The process that claims a folder holds the lock file
// "default.lock" in it and listens on a local socket named after the folder (in the user's
// private runtime folder); a later process finds the lock held, asks the holder through that
// socket to bring its window forward, and ends. The lock of a process that died (a crash,
// kill -9) is stale and taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Owner,     // this process holds the folder (or the lock could not be made at all)
        Forwarded, // another process holds it and was asked to come forward
        Refused,   // another process holds it and did not answer
    };
    Q_ENUM(Claim)

    explicit SingleInstance(QString directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the folder, once; later calls give the first answer. A holder is given
    // `answerTimeoutMs` to answer (it may be starting up and not listening yet).
    Claim claim(int answerTimeoutMs = 3000);

    // The local socket of the instance of `directory`.
    [[nodiscard]] static QString serverName(const QString &directory);

signals:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    void listen();
    [[nodiscard]] bool askHolder(int timeoutMs) const;

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::optional<Claim> m_claim;
};

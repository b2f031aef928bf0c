/*
 * Decides which process owns a data folder, by a lock file, and lets later starts reach the owner
 * over a local socket. claim() tries the lock: the winner calls listen(), a loser calls
 * askHolder(), which sends one line and waits for the answer. Both sides derive the socket's name
 * from the folder with serverName(), so they meet without any other exchange.
 */
#include "core/single_instance.h"

#include "core/logging.h"
#include "core/store_service.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {
// The one message a later start sends, and the holder's answer.
constexpr QByteArrayView kActivate = "activate\n";
constexpr QByteArrayView kDone = "ok\n";
} // namespace

SingleInstance::SingleInstance(QString directory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory)) {}

SingleInstance::~SingleInstance() {
    // The server closes before the lock is released: a successor that takes the lock makes a
    // socket of the same name, which a later close here could remove.
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::serverName(const QString &directory) {
    const QString folder = QFileInfo(directory).absoluteFilePath();
    // Cleaning the path first gives /a/b/../c and /a/c/ the same name. 24 hex digits (96 bits of
    // the hash) keep the name short, since the system limits the length of a socket path to about
    // a hundred bytes.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(folder)), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/quorvane-") + QString::fromLatin1(digest) + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim(int answerTimeoutMs) {
    if (m_claim)
        return *m_claim;
    try {
        StoreService::prepareDirectory(m_directory);
    } catch (const StoreError &e) {
        // The store step will say what is wrong with the folder.
        qCWarning(lcStartup).noquote() << "no instance lock:" << e.what();
        // Without a usable folder there can be no lock, so the start goes on as owner, with no
        // server listening.
        m_claim = Claim::Owner;
        return *m_claim;
    }
    m_lock = std::make_unique<QLockFile>(
        QDir(m_directory)
            .filePath(QString::fromLatin1(StoreService::instanceName) + QStringLiteral(".lock")));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    // Zero means one attempt without waiting; the waiting for a busy holder is done in
    // askHolder().
    if (m_lock->tryLock(0)) {
        listen();
        m_claim = Claim::Owner;
        return *m_claim;
    }
    // LockFailedError means that another process holds the lock. Other errors, such as missing
    // permission, say nothing about a second instance, so they do not stop the start.
    if (m_lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcStartup) << "the instance lock could not be made:" << m_lock->error();
        m_lock.reset();
        m_claim = Claim::Owner;
        return *m_claim;
    }
    m_lock.reset();
    m_claim = askHolder(answerTimeoutMs) ? Claim::Forwarded : Claim::Refused;
    qCInfo(lcStartup) << "another instance holds the data folder:" << *m_claim;
    return *m_claim;
}

void SingleInstance::listen() {
    const QString name = serverName(m_directory);
    // A socket left by a holder that died; only the lock's holder may remove it.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcStartup).noquote()
            << "later starts cannot reach this instance:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A line may arrive in pieces; readyRead comes again with the rest.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == kActivate.toByteArray()) {
                    socket->write(kDone.data(), kDone.size());
                    // The answer is sent before the signal, so slow work in a connected slot does
                    // not use up the asker's timeout.
                    socket->flush();
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

// One deadline covers connecting, writing and reading together. Only a failed connection is
// retried; once connected, a holder that does not answer in time gives false.
bool SingleInstance::askHolder(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = serverName(m_directory);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        // At least 1 ms, because a remaining time of 0 would leave no wait and a negative one
        // would mean waiting without end.
        if (!socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // The holder may still be starting: it listens right after taking the lock.
            QThread::msleep(50);
            continue;
        }
        socket.write(kActivate.data(), kActivate.size());
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        while (!socket.canReadLine() &&
               socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            ;
        return socket.canReadLine() && socket.readLine(64) == kDone.toByteArray();
    }
    return false;
}

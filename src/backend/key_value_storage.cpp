/*
 * Keeps string secrets in a hash or in the system credential store through QtKeychain, with the
 * hash taking over once the store fails. A write or removal goes to the in-memory copy first and
 * then, while the store counts as available, to an asynchronous keychain job. The first read or
 * write job that fails sets a flag that stays set, and from then on calls are served from memory
 * alone.
 */
#include "backend/key_value_storage.h"

#include "core/logging.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

void MemoryKeyValueStorage::read(const QString &key, QObject *,
                                 std::function<void(std::optional<QString>)> done) {
    const auto it = m_values.constFind(key);
    done(it == m_values.cend() ? std::nullopt : std::optional<QString>(*it));
}

KeychainKeyValueStorage::KeychainKeyValueStorage(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service)) {}

void KeychainKeyValueStorage::fallBackToMemory(const QString &reason) {
    // Several jobs may be running when the store fails; the later failures return here, so the
    // warning appears once.
    if (m_unavailable)
        return;
    m_unavailable = true;
    qCWarning(lcBackend).noquote() << "no credential store answered (" + reason +
                                          "); the backend session is kept in memory for this run only";
}

void KeychainKeyValueStorage::read(const QString &key, QObject *context,
                                   std::function<void(std::optional<QString>)> done) {
    if (m_unavailable) {
        m_memory.read(key, context, std::move(done));
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setKey(key);
    QPointer<QObject> guard(context);
    // The context may be destroyed while the job runs; the callback is then dropped without being
    // called.
    connect(job, &QKeychain::Job::finished, this, [this, job, key, guard, done = std::move(done)] {
        if (!guard)
            return;
        switch (job->error()) {
        case QKeychain::NoError:
            done(job->textData());
            return;
        // A missing entry is a normal answer, so the keychain stays in use.
        case QKeychain::EntryNotFound:
            done(std::nullopt);
            return;
        default:
            fallBackToMemory(job->errorString());
            // Values written earlier in this run can still be found here, because write() fills
            // the memory copy before it starts its job.
            m_memory.read(key, guard, done);
        }
    });
    job->start();
}

void KeychainKeyValueStorage::write(const QString &key, const QString &value) {
    m_memory.write(key, value);
    if (m_unavailable)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        if (job->error() != QKeychain::NoError)
            fallBackToMemory(job->errorString());
    });
    job->start();
}

void KeychainKeyValueStorage::remove(const QString &key) {
    m_memory.remove(key);
    if (m_unavailable)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

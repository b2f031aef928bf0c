#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Key-value storage for secrets (the backend session). Completion callbacks may run before the
// call returns or later on the event loop.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual void read(const QString &key, QObject *context,
                      std::function<void(std::optional<QString>)> done) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// Kept in memory for this run only; used by tests and when no credential store answers.
class MemoryKeyValueStorage : public KeyValueStorage {
public:
    void read(const QString &key, QObject *context,
              std::function<void(std::optional<QString>)> done) override;
    void write(const QString &key, const QString &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QString> m_values;
};

// The operating system's credential store through QtKeychain. When it does not answer, the values
// live in memory for this run only (logged once); nothing is ever written in the clear.
class KeychainKeyValueStorage : public QObject, public KeyValueStorage {
    Q_OBJECT
public:
    explicit KeychainKeyValueStorage(QString service, QObject *parent = nullptr);
    void read(const QString &key, QObject *context,
              std::function<void(std::optional<QString>)> done) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void fallBackToMemory(const QString &reason);

    QString m_service;
    bool m_unavailable = false;
    MemoryKeyValueStorage m_memory;
};

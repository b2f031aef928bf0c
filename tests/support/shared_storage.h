#pragma once

#include "backend/key_value_storage.h"

#include <memory>

// The credential store as it outlives one run of the program: each run (or client) gets its own
// SharedStorage, all of them on the same values.
class SharedStorage : public KeyValueStorage {
public:
    explicit SharedStorage(std::shared_ptr<MemoryKeyValueStorage> inner)
        : m_inner(std::move(inner)) {}
    void read(const QString &key, QObject *context,
              std::function<void(std::optional<QString>)> done) override {
        m_inner->read(key, context, std::move(done));
    }
    void write(const QString &key, const QString &value) override { m_inner->write(key, value); }
    void remove(const QString &key) override { m_inner->remove(key); }

private:
    std::shared_ptr<MemoryKeyValueStorage> m_inner;
};

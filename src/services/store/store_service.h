#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

// Failure of the local store: not opened, cannot be opened, or a read or write that failed.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored record: its property values indexed by property number (0 is the 64-bit key).
// An invalid QVariant is an absent property.
class StoredRecord {
public:
    StoredRecord(QString collection, std::vector<QVariant> properties);

    [[nodiscard]] const QString &collection() const { return m_collection; }
    [[nodiscard]] qint64 key() const { return m_properties.at(0).toLongLong(); }
    // Property by number; throws std::invalid_argument("Unknown property: N") outside the layout.
    [[nodiscard]] const QVariant &property(int number) const;
    [[nodiscard]] int propertyCount() const { return int(m_properties.size()); }

private:
    QString m_collection;
    std::vector<QVariant> m_properties;
};

// Layout of one collection: its name and its properties in property-number order.
// Property 0 is always the 64-bit integer key "id".
struct CollectionLayout {
    enum class Type { Integer, Text, Boolean, Byte };
    struct Property {
        const char *name;
        Type type;
    };
    const char *name;
    std::vector<Property> properties;

    static const CollectionLayout &infoState();        // "InfoState"
    static const CollectionLayout &preferencesState(); // "PreferencesState"
};

// The embedded local store: one SQLite file for the instance "default" in the user's documents
// directory, holding the collections "InfoState" and "PreferencesState".
// Opened once and kept open; every write is one durable transaction (WAL, synchronous=FULL).
class StoreService {
public:
    static constexpr qint64 sizeLimitBytes = 128LL * 1024 * 1024;

    StoreService() = default;
    ~StoreService();
    StoreService(const StoreService &) = delete;
    StoreService &operator=(const StoreService &) = delete;

    // Opens the store in `directory` (the documents directory when empty). A second call while
    // open keeps the instance already open. Throws StoreError when it cannot be opened.
    void initialize(const QString &directory = {});
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    [[nodiscard]] QString filePath() const { return m_path; }

    // Record by key, or nothing. Throws StoreError when not initialised or on a read failure.
    [[nodiscard]] std::optional<StoredRecord> get(const CollectionLayout &layout, qint64 key) const;
    // Inserts or replaces the record under its key in one write transaction that is durable when
    // this returns. Throws StoreError when not initialised or when the write fails.
    void put(const CollectionLayout &layout, const StoredRecord &record);

    // Where the store lives when no directory is given.
    [[nodiscard]] static QString defaultDirectory();
    static constexpr const char *instanceName = "default";

private:
    void requireOpen() const;
    void exec(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_path;
};

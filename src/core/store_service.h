#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Failure of the local store: not opened, cannot be opened, or a read or write that failed.
// `kind` tells the causes apart that the user can act on.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        NotOpen,
        Damaged,           // not a database, or its pages fail the integrity check
        DirectoryInTheWay, // a folder has the data file's name
        DiskFull,          // no room left on the disk (or the user's quota)
        ReadOnly,          // the file or its folder cannot be written
        NewerVersion,      // written by a newer version of the program: read-only for this one
    };
    explicit StoreError(const std::string &message, Kind kind = Kind::Other)
        : std::runtime_error(message)
        , m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// One stored record: its property values indexed by property number (0 is the 64-bit key).
// An invalid QVariant is an absent property.
class StoredRecord {
public:
    StoredRecord(QString collection, std::vector<QVariant> properties, QByteArray revision = {});

    [[nodiscard]] const QString &collection() const { return m_collection; }
    [[nodiscard]] qint64 key() const { return m_properties.at(0).toLongLong(); }
    // Property by number; throws std::invalid_argument("Unknown property: N") outside the layout.
    [[nodiscard]] const QVariant &property(int number) const;
    [[nodiscard]] int propertyCount() const { return int(m_properties.size()); }
    // A record read from the store: a digest of its stored values, equal for equal values and
    // different (in practice) for any change. Empty for a record not read from the store.
    [[nodiscard]] const QByteArray &revision() const { return m_revision; }

private:
    QString m_collection;
    std::vector<QVariant> m_properties;
    QByteArray m_revision;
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

    static const CollectionLayout &infoState();            // "InfoState"
    static const CollectionLayout &preferencesState();     // "PreferencesState"
    static const CollectionLayout &assistantModelChoice(); // "AssistantModelChoice"
    static const CollectionLayout &conversation();         // "Conversation"
    static const CollectionLayout &conversationExchange(); // "ConversationExchange"
    static const CollectionLayout &setAsideRecord();       // "SetAsideRecord"
    // Every collection of this version, in the order they were introduced.
    static const std::vector<const CollectionLayout *> &all();
};

// Writes that land together: puts and removals of key ranges, applied in order in one
// transaction by StoreService::apply().
class StoreBatch {
public:
    struct Step {
        const CollectionLayout *layout;
        std::optional<StoredRecord> record; // a put; nothing: remove the keys in [from, to)
        qint64 from;
        qint64 to;
    };
    void put(const CollectionLayout &layout, StoredRecord record);
    void removeRange(const CollectionLayout &layout, qint64 from, qint64 to);
    [[nodiscard]] bool isEmpty() const { return m_steps.empty(); }
    [[nodiscard]] const std::vector<Step> &steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

// The embedded local store: one SQLite file for the instance "default" in the user's documents
// directory, holding the collections "InfoState", "PreferencesState", "AssistantModelChoice",
// "Conversation", "ConversationExchange" and "SetAsideRecord".
// Opened once and kept open; every write is one durable transaction (WAL, synchronous=FULL).
// The folder is private to the user (0700) and the file and its -wal/-shm side files are 0600.
// A write updates only the columns this version knows, so columns added by a newer version keep
// their values; a store whose schema version is newer than `schemaVersion` is never written.
class StoreService {
public:
    static constexpr qint64 sizeLimitBytes = 128LL * 1024 * 1024;
    // Recorded in the file's user_version. Raise it by one when the layout changes, and add the
    // step from the previous version to the migrations in store_service.cpp.
    //   0: InfoState and PreferencesState, before the version was recorded
    //   1: the same tables, version recorded
    //   2: AssistantModelChoice added
    //   3: Conversation, ConversationExchange and SetAsideRecord added
    //   4: ConversationExchange.offerLogo added
    static constexpr int schemaVersion = 4;

    StoreService() = default;
    ~StoreService();
    StoreService(const StoreService &) = delete;
    StoreService &operator=(const StoreService &) = delete;

    // Opens the store in `directory` (the documents directory when empty) and checks its pages
    // (quick_check) and columns. A second call while open keeps the instance already open.
    // Throws StoreError when it cannot be opened; Kind::Damaged when the file is not a sound
    // database (see setAsideDamaged).
    void initialize(const QString &directory = {});
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    // The data file; known once initialize was called, even when opening failed.
    [[nodiscard]] QString filePath() const { return m_path; }
    void close();

    // Closes the store and renames the data file and its -wal/-shm side files to
    // "<file>.damaged-<UTC time>" (plus "-wal"/"-shm") in the same folder; nothing is deleted.
    // Returns the new name of the data file. Throws StoreError when a rename fails.
    QString setAsideDamaged();

    // Whether writes are refused because a newer version wrote the store.
    [[nodiscard]] bool isReadOnly() const { return m_newerVersion; }
    // "Collection.column" of every known column the file lacked when it was opened. They read as
    // absent; a store that may be written gets them back, empty.
    [[nodiscard]] const QStringList &missingColumns() const { return m_missingColumns; }

    // Record by key, or nothing. Throws StoreError when not initialised or on a read failure.
    [[nodiscard]] std::optional<StoredRecord> get(const CollectionLayout &layout, qint64 key) const;
    // The records whose keys lie in [from, to), in key order. Throws as get() does.
    [[nodiscard]] QList<StoredRecord> getRange(const CollectionLayout &layout, qint64 from, qint64 to) const;
    // The highest key of the collection, or nothing when it is empty.
    [[nodiscard]] std::optional<qint64> lastKey(const CollectionLayout &layout) const;
    // When the write-ahead log is copied into the data file. SQLite does it in the commit that
    // takes the log past its size limit; Later leaves it to checkpoint(), which the caller runs on
    // a turn of its own, so a write of many megabytes does not also pay for that copy in its turn.
    // The write is durable either way.
    enum class Checkpoint { InCommit, Later };
    // Applies every step of `batch` in one write transaction, durable when this returns; on a
    // failure none of them is applied. Throws as put() does.
    void apply(const StoreBatch &batch, Checkpoint checkpoint = Checkpoint::InCommit);
    // Copies what the write-ahead log holds into the data file, as far as no reader holds it
    // back. Throws StoreError when not initialised or when it fails.
    void checkpoint();
    // Inserts or replaces the record under its key in one write transaction that is durable when
    // this returns. Throws StoreError when not initialised or when the write fails.
    void put(const CollectionLayout &layout, const StoredRecord &record);

    // How a conditional write went.
    struct ConditionalPut {
        bool written = false;
        QByteArray revision;                 // written: the revision of the record now stored
        std::optional<StoredRecord> current; // not written: the record stored (nothing: none)
    };
    // put() only when the record stored under the key is still the one of `expectedRevision` (an
    // empty one: no record is stored). The stored record is read in the same write transaction,
    // so a holder that read an older record never overwrites a newer one written meanwhile by
    // another connection or process; it gets that record back instead. Throws as put() does.
    ConditionalPut putIfUnchanged(const CollectionLayout &layout, const StoredRecord &record,
                                  const QByteArray &expectedRevision);

    // Creates `directory` (and its parents) private to the user (0700). Throws StoreError when it
    // cannot be made.
    static void prepareDirectory(const QString &directory);

    // Where the store lives when no directory is given.
    [[nodiscard]] static QString defaultDirectory();
    static constexpr const char *instanceName = "default";

private:
    void requireOpen() const;
    void exec(const char *sql);
    void openFile();
    // Brings a store of `version` to schemaVersion, one step per version, in the open transaction.
    void migrate(int version);
    void checkColumns();
    [[nodiscard]] bool hasColumn(const char *collection, const char *column) const;
    // "SELECT <the layout's columns> FROM <collection>"; a column the file lacks reads as NULL.
    [[nodiscard]] QByteArray selectColumns(const CollectionLayout &layout) const;
    [[nodiscard]] static StoredRecord readRow(const CollectionLayout &layout, sqlite3_stmt *stmt);
    [[noreturn]] void raise(const QString &what) const;
    // The INSERT ... ON CONFLICT of `record`, inside a transaction the caller opened; returns the
    // written values' revision when `withRevision` (a digest of every byte: worth it only when
    // wanted), else nothing.
    QByteArray writeRecord(const CollectionLayout &layout, const StoredRecord &record, bool withRevision);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_newerVersion = false;
    QStringList m_missingColumns;
    QSet<QString> m_absentColumns; // known columns the file still lacks (read as NULL)
};

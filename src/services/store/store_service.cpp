/*
 * Keeps records in one SQLite file, with a table per collection and one column per property. The
 * CollectionLayout drives everything: initialize builds the tables from it, and get and put build
 * their SQL and convert values by it. A property's number is its place in the layout, its column
 * in the SELECT and, plus one, its SQL parameter. initialize has to succeed before get or put,
 * which otherwise throw. Failed SQLite calls that are checked surface as StoreError.
 */
#include "services/store/store_service.h"

#include "utils/logging.h"

#include <QDir>
#include <QStandardPaths>

#include <sqlite3.h>

namespace {

using Type = CollectionLayout::Type;

// SQLite owns the message buffer and may overwrite it on the next call, so the text is copied at
// once, before the handle is used again or closed.
QString sqliteMessage(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Booleans and bytes share INTEGER with the 64-bit numbers; get and put narrow them again by the
// layout type.
const char *sqlType(Type type) {
    switch (type) {
    case Type::Text:
        return "TEXT";
    case Type::Integer:
    case Type::Boolean:
    case Type::Byte:
        return "INTEGER";
    }
    return "BLOB";
}

// A prepared statement that finalises itself.
class Statement {
public:
    // On failure SQLite leaves m_stmt null, so nothing leaks although the destructor does not run
    // after a throwing constructor.
    Statement(sqlite3 *db, const QByteArray &sql)
        : m_db(db) {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(("Could not prepare a store query: " + sqliteMessage(db)).toStdString());
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Expects a name without a double quote, as the layout names are, because nothing is escaped here.
QByteArray quoted(const char *identifier) {
    return QByteArray("\"") + identifier + '"';
}

} // namespace

StoredRecord::StoredRecord(QString collection, std::vector<QVariant> properties)
    : m_collection(std::move(collection))
    , m_properties(std::move(properties)) {}

const QVariant &StoredRecord::property(int number) const {
    if (number < 0 || number >= int(m_properties.size()))
        throw std::invalid_argument("Unknown property: " + std::to_string(number));
    return m_properties[size_t(number)];
}

// Property numbers, names and types of the two collections. They define the stored layout and
// must never be renumbered.
const CollectionLayout &CollectionLayout::infoState() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The position in the list is the property number: "id" is 0 and "statementCsv" is 8.
    static const CollectionLayout layout{"InfoState",
                                         {{"id", Type::Integer},
                                          {"name", Type::Text},
                                          {"accountType", Type::Text},
                                          {"hasBankAccount", Type::Boolean},
                                          {"bankAccounts", Type::Text},
                                          {"bankAccountType", Type::Text},
                                          {"bankAccountTypeLevel5", Type::Text},
                                          {"accountName", Type::Text},
                                          {"statementCsv", Type::Text}}};
    return layout;
}

const CollectionLayout &CollectionLayout::preferencesState() {
    static const CollectionLayout layout{"PreferencesState",
                                         {{"id", Type::Integer}, {"themeMode", Type::Byte}}};
    return layout;
}

StoreService::~StoreService() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString StoreService::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvane");
}

void StoreService::initialize(const QString &directory) {
    if (m_db)
        return; // the instance already open under this name
    const QString dir = directory.isEmpty() ? defaultDirectory() : directory;
    // mkpath creates missing parent folders too and also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        throw StoreError(("Could not create the folder " + dir).toStdString());
    const QString path = QDir(dir).filePath(QString::fromLatin1(instanceName) + QStringLiteral(".sqlite"));

    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, and it must still be closed. The
    // message is read first because it belongs to that handle; a null handle means there was no
    // memory for one.
    if (rc != SQLITE_OK) {
        const QString message = db ? sqliteMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw StoreError(("Could not open the local store: " + message).toStdString());
    }
    // Set before the setup because exec works on m_db. If a step below fails, the handler closes
    // the handle and resets the member, so isOpen() stays false and initialize can be called
    // again.
    m_db = db;
    try {
        // The timeout, the synchronous level and the page limit belong to the connection, not the
        // file, so they are set on each open. A locked database is retried for up to 5 seconds
        // before a call fails. The limit comes to 134217728 / 4096 = 32768 pages.
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        // 128 MiB at 4 KiB pages.
        exec(QByteArray("PRAGMA max_page_count=" + QByteArray::number(sizeLimitBytes / 4096)).constData());
        for (const CollectionLayout *layout :
             {&CollectionLayout::infoState(), &CollectionLayout::preferencesState()}) {
            // For PreferencesState this gives the columns "id" INTEGER PRIMARY KEY NOT NULL and
            // "themeMode" INTEGER. An existing table is left as it is, so a property added to a
            // layout does not add a column to an older file.
            QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(layout->name) + " (";
            for (size_t i = 0; i < layout->properties.size(); ++i) {
                const auto &p = layout->properties[i];
                if (i)
                    sql += ", ";
                sql += quoted(p.name) + ' ' + sqlType(p.type);
                if (i == 0)
                    sql += " PRIMARY KEY NOT NULL";
            }
            sql += ")";
            exec(sql.constData());
        }
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    m_path = path;
    qCInfo(lcStore) << "opened" << path;
}

void StoreService::requireOpen() const {
    if (!m_db)
        throw StoreError("The local store is not initialised");
}

void StoreService::exec(const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied before sqlite3_free and the throw.
        // It can be null.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("Local store command failed: " + message);
    }
}

std::optional<StoredRecord> StoreService::get(const CollectionLayout &layout, qint64 key) const {
    requireOpen();
    QByteArray sql = "SELECT ";
    for (size_t i = 0; i < layout.properties.size(); ++i)
        sql += (i ? ", " : "") + quoted(layout.properties[i].name);
    sql += " FROM " + quoted(layout.name) + " WHERE " + quoted(layout.properties[0].name) + " = ?1";
    Statement stmt(m_db, sql);
    sqlite3_bind_int64(stmt.get(), 1, key);
    // The key is the primary key, so one step is enough: a row means found, SQLITE_DONE means no
    // such record, and other results are errors.
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        throw StoreError(("Could not read from the local store: " + sqliteMessage(m_db)).toStdString());

    std::vector<QVariant> values;
    values.reserve(layout.properties.size());
    for (int i = 0; i < int(layout.properties.size()); ++i) {
        // NULL becomes an invalid QVariant, the mark of an absent property, so it stays distinct
        // from 0, false or empty text.
        if (sqlite3_column_type(stmt.get(), i) == SQLITE_NULL) {
            values.emplace_back();
            continue;
        }
        switch (layout.properties[size_t(i)].type) {
        case Type::Integer:
            values.emplace_back(qint64(sqlite3_column_int64(stmt.get(), i)));
            break;
        case Type::Boolean:
            values.emplace_back(sqlite3_column_int64(stmt.get(), i) != 0);
            break;
        case Type::Byte:
            // Keeps the low eight bits, as put does: 300 reads as 44 and -1 as 255.
            values.emplace_back(int(sqlite3_column_int64(stmt.get(), i) & 0xff));
            break;
        case Type::Text: {
            // The text is fetched before its length, since sqlite3_column_bytes then counts the
            // UTF-8 form. Passing the length keeps text with embedded null characters whole.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), i));
            values.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), i)));
            break;
        }
        }
    }
    return StoredRecord(QString::fromLatin1(layout.name), std::move(values));
}

void StoreService::put(const CollectionLayout &layout, const StoredRecord &record) {
    requireOpen();
    const size_t count = layout.properties.size();
    // REPLACE drops the old row and inserts a new one, so a property absent from the record
    // becomes NULL and does not keep its former value.
    QByteArray sql = "INSERT OR REPLACE INTO " + quoted(layout.name) + " (";
    QByteArray params;
    for (size_t i = 0; i < count; ++i) {
        sql += (i ? ", " : "") + quoted(layout.properties[i].name);
        params += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i + 1));
    }
    sql += ") VALUES (" + params + ")";

    // IMMEDIATE takes the write lock here, so waiting for another writer happens before anything
    // is changed. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    exec("BEGIN IMMEDIATE");
    try {
        Statement stmt(m_db, sql);
        for (int i = 0; i < int(count); ++i) {
            // A record shorter than the layout throws std::invalid_argument here, and the
            // transaction is rolled back.
            const QVariant &value = record.property(i);
            if (!value.isValid() || value.isNull()) {
                sqlite3_bind_null(stmt.get(), i + 1);
                continue;
            }
            switch (layout.properties[size_t(i)].type) {
            case Type::Integer:
                sqlite3_bind_int64(stmt.get(), i + 1, value.toLongLong());
                break;
            case Type::Boolean:
                sqlite3_bind_int64(stmt.get(), i + 1, value.toBool() ? 1 : 0);
                break;
            case Type::Byte:
                sqlite3_bind_int64(stmt.get(), i + 1, value.toInt() & 0xff);
                break;
            case Type::Text: {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is
                // gone before the statement is stepped.
                sqlite3_bind_text64(stmt.get(), i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            throw StoreError(("Could not write to the local store: " + sqliteMessage(m_db)).toStdString());
        exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly and ignores the result: SQLite may have rolled back by itself
        // already, and an exception from exec would replace the original error.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

/*
 * Keeps the app's records in one SQLite file, as typed collections whose layouts shape the tables,
 * the queries and the conversion of rows. initialize() makes the folder private and calls
 * openFile(), which checks the file, migrates it and notes the columns it lacks. Records are read
 * through selectColumns() and readRow(), and written through writeRecord() inside a BEGIN
 * IMMEDIATE transaction. Both sides feed Revision the same bytes, which lets putIfUnchanged()
 * notice that a record changed since it was read. A store of a newer schema is read but not
 * written.
 */
#include "core/store_service.h"

#include "core/logging.h"
#include "core/private_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

namespace {

using Type = CollectionLayout::Type;

QString sqliteMessage(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

using Kind = StoreError::Kind;

// Sorts a system error by what it means for the user. It serves failed folder creation and renames
// as well as SQLite's I/O errors; a code it does not list, 0 included, becomes Other.
Kind kindOfErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Kind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Kind::ReadOnly;
    case EISDIR:
        return Kind::DirectoryInTheWay;
    default:
        return Kind::Other;
    }
}

// What the user can do about a failed SQLite call: the result code first, then the system error
// behind an I/O failure.
Kind kindOf(sqlite3 *db, int rc) {
    // The low byte is the primary result code; extended codes add detail above it.
    // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, which is SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Kind::Damaged;
    case SQLITE_FULL:
        return Kind::DiskFull;
    case SQLITE_READONLY:
        return Kind::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // These codes say only that the system refused something, so the errno SQLite kept decides
        // the kind. db is null when SQLite could not even allocate a connection.
        return db ? kindOfErrno(sqlite3_system_errno(db)) : Kind::Other;
    default:
        return Kind::Other;
    }
}

constexpr const char *sideSuffixes[] = {"-wal", "-shm"};

// Column type for a property type. Booleans and bytes are kept as integers, and readRow() and
// writeRecord() convert them.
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
    // When preparing fails, SQLite leaves the statement null, so nothing leaks although the
    // destructor does not run after a throwing constructor.
    Statement(sqlite3 *db, const QByteArray &sql) {
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw StoreError(("Could not prepare a store query: " + sqliteMessage(db)).toStdString(),
                             kindOf(db, rc));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalise the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Wraps the name as it stands, without doubling quotes inside it, so it is meant for the constant
// names of the layouts and not for free text.
QByteArray quoted(const char *identifier) {
    return QByteArray("\"") + identifier + '"';
}

// The revision of a record: a digest of its values exactly as they are bound and read (texts as
// UTF-8 bytes, the other types as 64-bit integers), so a record read back has the revision
// computed when it was written.
class Revision {
public:
    // Each value starts with a tag for its sort, so an absent value, a number and a text cannot
    // give the same input to the hash.
    void addNull() { m_hash.addData(QByteArrayView("N", 1)); }
    void addInteger(qint64 value) {
        m_hash.addData(QByteArrayView("I", 1));
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
    }
    // The length goes in before the bytes, so neighbouring texts cannot run together: "ab" and "c"
    // hash differently from "a" and "bc".
    void addText(const char *bytes, qint64 size) {
        m_hash.addData(QByteArrayView("T", 1));
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        m_hash.addData(QByteArrayView(bytes, size));
    }
    [[nodiscard]] QByteArray result() const { return m_hash.result(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
};

// The steps between schema versions: migrations[n] turns a store of version n into one of
// version n + 1. Each step states the layout as its version had it, in its own words, so it
// stays right whatever later versions change; a new version adds one step at the end.
constexpr const char *migrations[] = {
    // 0 -> 1: the version is recorded; the tables are those of every store so far.
    R"(CREATE TABLE IF NOT EXISTS "InfoState" ("id" INTEGER PRIMARY KEY NOT NULL, "name" TEXT,
           "accountType" TEXT, "hasBankAccount" INTEGER, "bankAccounts" TEXT, "bankAccountType" TEXT,
           "bankAccountTypeLevel5" TEXT, "accountName" TEXT, "statementCsv" TEXT);
       CREATE TABLE IF NOT EXISTS "PreferencesState" ("id" INTEGER PRIMARY KEY NOT NULL, "themeMode" INTEGER);)",
    // 1 -> 2: the assistant's model, chosen when the one it was set up with is no longer offered.
    R"(CREATE TABLE IF NOT EXISTS "AssistantModelChoice" ("id" INTEGER PRIMARY KEY NOT NULL, "name" TEXT,
           "displayName" TEXT, "replacedName" TEXT, "chosenAt" TEXT);)",
    // 2 -> 3: kept assistant conversations, their exchanges, and the records set aside as damaged.
    R"(CREATE TABLE IF NOT EXISTS "Conversation" ("id" INTEGER PRIMARY KEY NOT NULL, "title" TEXT,
           "createdAt" TEXT, "updatedAt" TEXT, "sentOfferIds" TEXT, "profileDigest" TEXT);
       CREATE TABLE IF NOT EXISTS "ConversationExchange" ("id" INTEGER PRIMARY KEY NOT NULL,
           "question" TEXT, "reply" TEXT, "offerId" TEXT, "offerText" TEXT, "message" TEXT,
           "serviceReply" TEXT, "mark" TEXT, "failureText" TEXT, "note" TEXT);
       CREATE TABLE IF NOT EXISTS "SetAsideRecord" ("id" INTEGER PRIMARY KEY NOT NULL, "collection" TEXT,
           "recordKey" INTEGER, "content" TEXT, "reason" TEXT, "setAsideAt" TEXT);)",
    // 3 -> 4: the logo of the offer that went with a kept question.
    R"(ALTER TABLE "ConversationExchange" ADD COLUMN "offerLogo" TEXT;)",
};
// openFile() relies on this match: migrate() runs the steps from the file's version up to
// schemaVersion - 1, so a store at version 2 runs migrations[2] and migrations[3] and ends at 4.
static_assert(std::size(migrations) == StoreService::schemaVersion, "one migration step per version");

} // namespace

StoredRecord::StoredRecord(QString collection, std::vector<QVariant> properties, QByteArray revision)
    : m_collection(std::move(collection))
    , m_properties(std::move(properties))
    , m_revision(std::move(revision)) {}

// The number is the property's index in its layout. writeRecord() asks for each index of the
// layout, so a record with fewer values than its layout has properties throws here and the
// surrounding transaction is rolled back.
const QVariant &StoredRecord::property(int number) const {
    if (number < 0 || number >= int(m_properties.size()))
        throw std::invalid_argument("Unknown property: " + std::to_string(number));
    return m_properties[size_t(number)];
}

// Property numbers, names and types of the two collections. They define the stored layout and
// must never be renumbered.
const CollectionLayout &CollectionLayout::infoState() {
    // The first property of a layout is its key: the queries, the primary key and the conflict
    // clause all take properties[0]. The object is static, so pointers to it, as StoreBatch keeps
    // them, stay valid while the program runs.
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

// chosenAt: ISO 8601 date and time in UTC ("2025-10-02T09:15:00Z").
const CollectionLayout &CollectionLayout::assistantModelChoice() {
    static const CollectionLayout layout{"AssistantModelChoice",
                                         {{"id", Type::Integer},
                                          {"name", Type::Text},
                                          {"displayName", Type::Text},
                                          {"replacedName", Type::Text},
                                          {"chosenAt", Type::Text}}};
    return layout;
}

// One kept assistant conversation. title: its first question, shortened; createdAt/updatedAt:
// ISO 8601 in UTC; sentOfferIds: JSON array of the offer ids whose text form went out in it;
// profileDigest: digest of the priming the conversation was last continued with.
const CollectionLayout &CollectionLayout::conversation() {
    static const CollectionLayout layout{"Conversation",
                                         {{"id", Type::Integer},
                                          {"title", Type::Text},
                                          {"createdAt", Type::Text},
                                          {"updatedAt", Type::Text},
                                          {"sentOfferIds", Type::Text},
                                          {"profileDigest", Type::Text}}};
    return layout;
}

// One exchange of a kept conversation, keyed by conversation and position (see
// ConversationStore). message/serviceReply: the turn pair as the service chat's history holds it;
// absent when the exchange is not in that history (serviceReply also when it equals reply).
const CollectionLayout &CollectionLayout::conversationExchange() {
    // offerLogo stands last, where the step from version 3 to 4 also adds it. The queries name
    // their columns, so the order of columns inside the file does not matter.
    static const CollectionLayout layout{"ConversationExchange",
                                         {{"id", Type::Integer},
                                          {"question", Type::Text},
                                          {"reply", Type::Text},
                                          {"offerId", Type::Text},
                                          {"offerText", Type::Text},
                                          {"message", Type::Text},
                                          {"serviceReply", Type::Text},
                                          {"mark", Type::Text},
                                          {"failureText", Type::Text},
                                          {"note", Type::Text},
                                          {"offerLogo", Type::Text}}};
    return layout;
}

// A record taken out of its collection because it could not be read: its collection, its key,
// its stored values as a JSON object, why, and when (ISO 8601, UTC).
const CollectionLayout &CollectionLayout::setAsideRecord() {
    static const CollectionLayout layout{"SetAsideRecord",
                                         {{"id", Type::Integer},
                                          {"collection", Type::Text},
                                          {"recordKey", Type::Integer},
                                          {"content", Type::Text},
                                          {"reason", Type::Text},
                                          {"setAsideAt", Type::Text}}};
    return layout;
}

// openFile() creates the tables listed here and checkColumns() checks them. A layout left out
// would get neither, and hasColumn() would still report its columns as present.
const std::vector<const CollectionLayout *> &CollectionLayout::all() {
    static const std::vector<const CollectionLayout *> layouts{
        &infoState(),    &preferencesState(),     &assistantModelChoice(),
        &conversation(), &conversationExchange(), &setAsideRecord()};
    return layouts;
}

StoreService::~StoreService() {
    close();
}

// Returns the service to its unopened state, so initialize() can run again. m_path is kept on
// purpose: setAsideDamaged() closes first and then needs the path. Calling this with nothing open
// is harmless.
void StoreService::close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_newerVersion = false;
    m_missingColumns.clear();
    m_absentColumns.clear();
}

QString StoreService::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvane");
}

// Opens the store in the given folder, or in the default one when the name is empty. While a store
// is open, a further call does nothing, even with another folder. If a step throws, no connection
// stays open and the call can be repeated.
void StoreService::initialize(const QString &directory) {
    if (m_db)
        return; // the instance already open under this name
    const QString dir = directory.isEmpty() ? defaultDirectory() : directory;
    // Set before the steps that can throw, so that setAsideDamaged() knows which file to move
    // after a failed opening. The lock file of SingleInstance uses the same base name.
    m_path = QDir(dir).filePath(QString::fromLatin1(instanceName) + QStringLiteral(".sqlite"));
    prepareDirectory(dir);
    if (QFileInfo(m_path).isDir())
        throw StoreError(("A folder is in the place of the data file " + m_path).toStdString(),
                         Kind::DirectoryInTheWay);
    openFile();
    qCInfo(lcStore) << "opened" << m_path;
}

// Makes the folder with any missing parents and restricts it to the user. An existing folder is no
// error, so SingleInstance::claim() and initialize() can both call it in one start.
void StoreService::prepareDirectory(const QString &dir) {
    {
        PrivateFiles::Scope ownerOnly;
        // With an error_code the call reports failure instead of throwing its own exception type;
        // callers of this method catch StoreError.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(dir).toStdString()),
                                            error);
        // The second test catches a path that exists but is not a folder.
        if (error || !QFileInfo(dir).isDir())
            throw StoreError(("Could not create the folder " + dir).toStdString(),
                             error ? kindOfErrno(error.value()) : Kind::Other);
    }
    PrivateFiles::makeFolderPrivate(dir);
}

// Reads the code and text of the connection's latest error, so it must be called right after the
// failed call: another SQLite call on m_db would replace them.
[[noreturn]] void StoreService::raise(const QString &what) const {
    const int rc = sqlite3_extended_errcode(m_db);
    throw StoreError((what + QStringLiteral(": ") + sqliteMessage(m_db)).toStdString(), kindOf(m_db, rc));
}

void StoreService::openFile() {
    // SQLite gives the -wal and -shm files the data file's mode; the umask covers every file
    // made while opening, and files left by earlier versions are made private here.
    PrivateFiles::Scope ownerOnly;
    // The empty suffix stands for the data file itself. Files that do not exist yet are skipped
    // and get their mode from the umask.
    for (const char *suffix : {"", "-wal", "-shm"})
        PrivateFiles::makeFilePrivate(m_path + QLatin1String(suffix));
    sqlite3 *db = nullptr;
    // FULLMUTEX makes SQLite serialise the calls on this connection, so more than one thread may
    // use it.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a connection, which holds the error text and must be
        // closed. It is null only when memory ran out, and then closing it does nothing.
        const QString message = db ? sqliteMessage(db) : QStringLiteral("out of memory");
        const Kind kind = kindOf(db, db ? sqlite3_extended_errcode(db) : rc);
        sqlite3_close_v2(db);
        throw StoreError(("Could not open the local store: " + message).toStdString(), kind);
    }
    // From here the member owns the connection: exec(), raise() and the checks below work on m_db,
    // and the catch block closes it through close().
    m_db = db;
    try {
        sqlite3_extended_result_codes(m_db, 1);
        // A double-quoted name that matches no column is an error, never a text literal.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // A lock held by another connection is waited for up to 5 seconds before a call fails as
        // busy.
        sqlite3_busy_timeout(m_db, 5000);
        // Until the file has passed its checks, closing must not checkpoint into it or remove
        // its -wal: a damaged store is set aside exactly as it was found.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // SQLite falls back to reading only when the system denies writing, and the open still
        // succeeds. Without this test the refusal would surface later, at the first write.
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw StoreError(("The data file cannot be written: " + m_path).toStdString(), Kind::ReadOnly);
        { // reads only
            // quick_check gives one row, "ok", for a sound file and otherwise rows that describe
            // the damage. Only the first line of the first row goes into the message. The block
            // ends the statement and its read before the journal mode is changed below.
            Statement check(m_db, "PRAGMA quick_check");
            const int step = sqlite3_step(check.get());
            if (step != SQLITE_ROW)
                raise(QStringLiteral("Could not check the local store"));
            const QString verdict =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0)));
            if (verdict != QLatin1String("ok"))
                throw StoreError(
                    ("The local store is damaged: " + verdict.section(u'\n', 0, 0)).toStdString(),
                    Kind::Damaged);
        }
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode FULL syncs the log at each commit, so a committed transaction survives a
        // power loss; NORMAL could lose the latest ones.
        exec("PRAGMA synchronous=FULL");
        // 128 MiB at 4 KiB pages.
        exec(QByteArray("PRAGMA max_page_count=" + QByteArray::number(sizeLimitBytes / 4096)).constData());
        int version = 0;
        {
            // A file just created has user_version 0, so it passes through all the migration steps
            // like the oldest store.
            Statement read(m_db, "PRAGMA user_version");
            if (sqlite3_step(read.get()) != SQLITE_ROW)
                raise(QStringLiteral("Could not read the store's version"));
            version = sqlite3_column_int(read.get(), 0);
        }
        // This flag makes put(), apply() and putIfUnchanged() refuse, and keeps checkColumns()
        // from adding columns.
        m_newerVersion = version > schemaVersion;
        if (m_newerVersion) {
            qCWarning(lcStore) << "the store was written by a newer version (schema" << version
                               << "); it is read but never written";
        } else {
            // The migration steps, the new version number and the tables share one transaction. If
            // any of them fails, the file keeps its old version and layout, and the next opening
            // starts from there.
            exec("BEGIN IMMEDIATE");
            migrate(version);
            // A table lost from a store of this version comes back empty.
            for (const CollectionLayout *layout : CollectionLayout::all()) {
                // For PreferencesState this builds CREATE TABLE IF NOT EXISTS "PreferencesState"
                // ("id" INTEGER PRIMARY KEY NOT NULL, "themeMode" INTEGER). A table that exists is
                // left as it is, whatever columns it has; checkColumns() deals with those.
                QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(layout->name) + " (";
                for (size_t i = 0; i < layout->properties.size(); ++i) {
                    const auto &p = layout->properties[i];
                    if (i)
                        sql += ", ";
                    sql += quoted(p.name) + ' ' + sqlType(p.type);
                    // An INTEGER PRIMARY KEY is SQLite's own row id, so lookups, ranges and max()
                    // on the key need no further index. It is also the conflict target that
                    // writeRecord() names.
                    if (i == 0)
                        sql += " PRIMARY KEY NOT NULL";
                }
                sql += ")";
                exec(sql.constData());
            }
            exec("COMMIT");
        }
        checkColumns();
        // The file has passed, so closing may again move the log into it and remove the side
        // files.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    } catch (...) {
        // Fails without effect when no transaction is open, which is why its result is ignored. It
        // goes straight to sqlite3_exec because exec() would throw and hide the error being passed
        // on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        close();
        throw;
    }
}

// Runs the missing steps in order, inside the transaction that openFile() has begun. A store that
// is already current returns at once, without rewriting its version.
void StoreService::migrate(int version) {
    if (version >= schemaVersion)
        return;
    for (int from = version; from < schemaVersion; ++from)
        exec(migrations[from]);
    exec(QByteArray("PRAGMA user_version=" + QByteArray::number(schemaVersion)).constData());
    qCInfo(lcStore) << "the store was brought from schema" << version << "to" << schemaVersion;
}

// False only for names that checkColumns() recorded as "collection.column". m_missingColumns is
// the wider list: it also holds the columns that were added back and can be read again.
bool StoreService::hasColumn(const char *collection, const char *column) const {
    return !m_absentColumns.contains(QLatin1String(collection) + u'.' + QLatin1String(column));
}

// Every known column must be in the file. One that is not is reported and, when the store may be
// written, added back empty: its field reads as absent, never as the column's name.
void StoreService::checkColumns() {
    for (const CollectionLayout *layout : CollectionLayout::all()) {
        QSet<QByteArray> present;
        {
            Statement info(m_db, "SELECT name FROM pragma_table_info(?1)");
            sqlite3_bind_text(info.get(), 1, layout->name, -1, SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
                present.insert(
                    QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 0))));
            // The loop ends on an error as well as at the last row. Without this test a failed
            // read would make existing columns look missing.
            if (rc != SQLITE_DONE)
                raise(QStringLiteral("Could not read the columns of the local store"));
        }
        for (const auto &p : layout->properties) {
            if (present.contains(QByteArray(p.name)))
                continue;
            const QString name = QLatin1String(layout->name) + u'.' + QLatin1String(p.name);
            m_missingColumns << name;
            // An empty set means that the table itself is not there, and ALTER TABLE could not add
            // a column to it. A newer store is not changed in any case. Both are recorded, so that
            // queries leave these columns out.
            if (present.isEmpty() || m_newerVersion) {
                qCWarning(lcStore).noquote() << "the store has no column" << name << "; it reads as absent";
                m_absentColumns.insert(name);
                continue;
            }
            qCWarning(lcStore).noquote() << "the store had no column" << name << "; added it back empty";
            exec(QByteArray("ALTER TABLE " + quoted(layout->name) + " ADD COLUMN " + quoted(p.name) + ' ' +
                            sqlType(p.type))
                     .constData());
        }
    }
}

// Moves the data file and its side files out of the way under one common name and returns that
// name, so that a following initialize() starts a fresh store. It needs the m_path of an earlier
// initialize(). Files that do not exist are skipped.
QString StoreService::setAsideDamaged() {
    close();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // Finds a free name when two stores are set aside within the same second: the second gets -2
    // after the stamp. The -wal name is tested too, since a side file can be there without its
    // main file.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-wal")); ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    // Side files first: a -wal left beside a fresh store would be replayed into it.
    for (const char *suffix : sideSuffixes) {
        const QString from = m_path + QLatin1String(suffix);
        // The suffix goes on the end of the new name because SQLite looks for a log at the data
        // file's name plus -wal. The damaged copy thus keeps its own log.
        if (QFileInfo::exists(from) && !QFile::rename(from, target + QLatin1String(suffix)))
            throw StoreError(("Could not move the damaged file " + from + " aside").toStdString(),
                             kindOfErrno(errno));
    }
    if (QFileInfo::exists(m_path) && !QFile::rename(m_path, target))
        throw StoreError(("Could not move the damaged file " + m_path + " aside").toStdString(),
                         kindOfErrno(errno));
    qCWarning(lcStore).noquote() << "the damaged store was set aside as" << target;
    return target;
}

void StoreService::requireOpen() const {
    if (!m_db)
        throw StoreError("The local store is not initialised", Kind::NotOpen);
}

void StoreService::exec(const char *sql) {
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied before the free: the text is allocated by SQLite and belongs to the caller.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("Local store command failed: " + message,
                         kindOf(m_db, sqlite3_extended_errcode(m_db)));
    }
}

// Lists the columns in layout order, because readRow() finds a value by its position. A column the
// file lacks is replaced by NULL to keep the others in place: without themeMode the query is
// SELECT "id", NULL FROM "PreferencesState".
QByteArray StoreService::selectColumns(const CollectionLayout &layout) const {
    QByteArray sql = "SELECT ";
    for (size_t i = 0; i < layout.properties.size(); ++i) {
        const char *column = layout.properties[i].name;
        sql += (i ? ", " : "") + (hasColumn(layout.name, column) ? quoted(column) : QByteArray("NULL"));
    }
    return sql + " FROM " + quoted(layout.name);
}

// Converts the row the statement stands on, which must come from selectColumns() for the same
// layout. The values and the revision are built in one pass.
StoredRecord StoreService::readRow(const CollectionLayout &layout, sqlite3_stmt *stmt) {
    std::vector<QVariant> values;
    values.reserve(layout.properties.size());
    Revision revision;
    for (int i = 0; i < int(layout.properties.size()); ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
            // An invalid QVariant stands for an absent value; writeRecord() turns it back into
            // NULL.
            values.emplace_back();
            revision.addNull();
            continue;
        }
        const Type type = layout.properties[size_t(i)].type;
        if (type == Type::Text) {
            // The text is fetched before its size: fetching may convert the value, and the size
            // then counts the UTF-8 bytes that are really there.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int size = sqlite3_column_bytes(stmt, i);
            values.emplace_back(QString::fromUtf8(text, size));
            revision.addText(text, size);
            continue;
        }
        const qint64 number = sqlite3_column_int64(stmt, i);
        // The number goes into the digest as stored, before it is narrowed to a bool or a byte
        // below.
        revision.addInteger(number);
        switch (type) {
        case Type::Integer:
            values.emplace_back(number);
            break;
        case Type::Boolean:
            values.emplace_back(number != 0);
            break;
        case Type::Byte:
            values.emplace_back(int(number & 0xff));
            break;
        case Type::Text:
            break;
        }
    }
    return StoredRecord(QString::fromLatin1(layout.name), std::move(values), revision.result());
}

// Gives nothing both for a key that is not there and for a collection this file does not have; a
// failed read throws. The key is unique, so one step is enough.
std::optional<StoredRecord> StoreService::get(const CollectionLayout &layout, qint64 key) const {
    requireOpen();
    if (!hasColumn(layout.name, layout.properties[0].name))
        return std::nullopt; // no such collection in this file
    Statement stmt(m_db, selectColumns(layout) + " WHERE " + quoted(layout.properties[0].name) + " = ?1");
    sqlite3_bind_int64(stmt.get(), 1, key);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        raise(QStringLiteral("Could not read from the local store"));
    return readRow(layout, stmt.get());
}

// The range includes from and excludes to: 10 and 13 give the keys 10, 11 and 12, in that order.
// When from is not below to, the list is empty.
QList<StoredRecord> StoreService::getRange(const CollectionLayout &layout, qint64 from, qint64 to) const {
    requireOpen();
    QList<StoredRecord> records;
    if (!hasColumn(layout.name, layout.properties[0].name))
        return records;
    const QByteArray key = quoted(layout.properties[0].name);
    Statement stmt(m_db,
                   selectColumns(layout) + " WHERE " + key + " >= ?1 AND " + key + " < ?2 ORDER BY " + key);
    sqlite3_bind_int64(stmt.get(), 1, from);
    sqlite3_bind_int64(stmt.get(), 2, to);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        records.append(readRow(layout, stmt.get()));
    // An error part way through throws, so a caller never takes a partial list for the whole
    // range.
    if (rc != SQLITE_DONE)
        raise(QStringLiteral("Could not read from the local store"));
    return records;
}

std::optional<qint64> StoreService::lastKey(const CollectionLayout &layout) const {
    requireOpen();
    if (!hasColumn(layout.name, layout.properties[0].name))
        return std::nullopt;
    const QByteArray key = quoted(layout.properties[0].name);
    Statement stmt(m_db, "SELECT max(" + key + ") FROM " + quoted(layout.name));
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        raise(QStringLiteral("Could not read from the local store"));
    // max() over an empty table still gives one row, holding NULL, so the emptiness shows in the
    // value and not in the number of rows.
    if (sqlite3_column_type(stmt.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(stmt.get(), 0);
}

void StoreBatch::put(const CollectionLayout &layout, StoredRecord record) {
    // The batch keeps a pointer to the layout, so the layout must outlive it, as the static ones
    // do. The two zeros are the range, which apply() does not read when a record is present.
    m_steps.push_back({&layout, std::move(record), 0, 0});
}

void StoreBatch::removeRange(const CollectionLayout &layout, qint64 from, qint64 to) {
    // The missing record marks the step as a removal. Its range includes from and excludes to, as
    // in getRange().
    m_steps.push_back({&layout, std::nullopt, from, to});
}

// Carries out the steps in the order they were added, all in one transaction, so either all of
// them take effect or none. A range can therefore be removed and then filled again in one batch.
// With Checkpoint::Later the commit only appends to the log, and checkpoint() can move it into the
// data file afterwards.
void StoreService::apply(const StoreBatch &batch, Checkpoint checkpoint) {
    requireOpen();
    if (m_newerVersion)
        throw StoreError("The local store was written by a newer version of Quorvane and is not changed",
                         Kind::NewerVersion);
    if (batch.isEmpty())
        return;
    int autoCheckpoint = 0; // pages; 0: left as it was
    if (checkpoint == Checkpoint::Later) {
        // The current setting is read so that it can be restored exactly. A value of 0 means
        // automatic checkpoints are already off, and then nothing is changed.
        Statement read(m_db, "PRAGMA wal_autocheckpoint");
        if (sqlite3_step(read.get()) == SQLITE_ROW)
            autoCheckpoint = sqlite3_column_int(read.get(), 0);
        if (autoCheckpoint > 0)
            sqlite3_wal_autocheckpoint(m_db, 0);
    }
    // Declared before the transaction begins, so it runs after the commit or the rollback, also
    // when an exception leaves the method.
    const auto restore = qScopeGuard([&] {
        if (autoCheckpoint > 0)
            sqlite3_wal_autocheckpoint(m_db, autoCheckpoint);
    });
    exec("BEGIN IMMEDIATE");
    try {
        for (const StoreBatch::Step &step : batch.steps()) {
            if (step.record) {
                writeRecord(*step.layout, *step.record, false);
                continue;
            }
            const QByteArray key = quoted(step.layout->properties[0].name);
            Statement stmt(m_db, "DELETE FROM " + quoted(step.layout->name) + " WHERE " + key +
                                     " >= ?1 AND " + key + " < ?2");
            sqlite3_bind_int64(stmt.get(), 1, step.from);
            sqlite3_bind_int64(stmt.get(), 2, step.to);
            // A range without any records is no error: the statement still ends with SQLITE_DONE.
            if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                raise(QStringLiteral("Could not remove from the local store"));
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StoreService::checkpoint() {
    requireOpen();
    // PASSIVE copies what it can without waiting for readers or writers. What it cannot copy yet
    // stays in the log, which remains part of the store, so no data depends on this call
    // finishing.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) // busy: another connection is at it
        raise(QStringLiteral("Could not checkpoint the local store"));
}

// Writes one record in its own transaction, replacing the one with the same key. It does not look
// at what was there before; putIfUnchanged() is the variant that does.
void StoreService::put(const CollectionLayout &layout, const StoredRecord &record) {
    requireOpen();
    if (m_newerVersion)
        throw StoreError("The local store was written by a newer version of Quorvane and is not changed",
                         Kind::NewerVersion);
    exec("BEGIN IMMEDIATE");
    try {
        writeRecord(layout, record, false);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Writes the record only if the stored one still has the expected revision. On a mismatch nothing
// is written and the stored record is returned, so the caller can merge and try again. On success
// the new revision is returned, ready to be the expected one of the next write.
StoreService::ConditionalPut StoreService::putIfUnchanged(const CollectionLayout &layout,
                                                          const StoredRecord &record,
                                                          const QByteArray &expectedRevision) {
    requireOpen();
    if (m_newerVersion)
        throw StoreError("The local store was written by a newer version of Quorvane and is not changed",
                         Kind::NewerVersion);
    ConditionalPut outcome;
    // IMMEDIATE takes the write lock first: nobody can write between the read and the write.
    exec("BEGIN IMMEDIATE");
    try {
        std::optional<StoredRecord> current = get(layout, record.key());
        // No record counts as an empty revision, and a digest is never empty. An empty
        // expectedRevision therefore means that the record must not exist yet.
        const QByteArray currentRevision = current ? current->revision() : QByteArray();
        if (currentRevision != expectedRevision) {
            // Nothing has been written, so this only releases the write lock.
            exec("ROLLBACK");
            outcome.current = std::move(current);
            return outcome;
        }
        outcome.revision = writeRecord(layout, record, true);
        exec("COMMIT");
        outcome.written = true;
        return outcome;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Inserts the record or updates the one with its key. It opens no transaction of its own; its
// callers have one open. For PreferencesState the statement is INSERT INTO "PreferencesState"
// ("id", "themeMode") VALUES (?1, ?2) ON CONFLICT("id") DO UPDATE SET "themeMode" =
// excluded."themeMode".
QByteArray StoreService::writeRecord(const CollectionLayout &layout, const StoredRecord &record,
                                     bool withRevision) {
    // Only the known columns are written: a column this version does not know keeps its value.
    const size_t count = layout.properties.size();
    QByteArray sql = "INSERT INTO " + quoted(layout.name) + " (";
    QByteArray params;
    QByteArray updates;
    for (size_t i = 0; i < count; ++i) {
        const QByteArray column = quoted(layout.properties[i].name);
        sql += (i ? ", " : "") + column;
        params += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i + 1));
        // The key is left out of the updates, since on a conflict it is equal already. The SET
        // list is valid only if the layout has at least one property besides the key.
        if (i)
            updates += (i > 1 ? ", " : "") + column + " = excluded." + column;
    }
    sql += ") VALUES (" + params + ") ON CONFLICT(" + quoted(layout.properties[0].name) + ") DO UPDATE SET " +
           updates;

    // The texts' bytes, bound without a copy: they outlive the statement.
    std::vector<QByteArray> texts;
    texts.reserve(count);
    // Made after texts, so it is destroyed before them, and the bound pointers stay valid up to
    // its end.
    Statement stmt(m_db, sql);
    std::optional<Revision> revision;
    if (withRevision)
        revision.emplace();
    for (int i = 0; i < int(count); ++i) {
        const QVariant &value = record.property(i);
        if (!value.isValid() || value.isNull()) {
            // Parameters count from 1 and properties from 0, hence i + 1 here and in the other
            // binds.
            sqlite3_bind_null(stmt.get(), i + 1);
            if (revision)
                revision->addNull();
            continue;
        }
        qint64 number = 0;
        switch (layout.properties[size_t(i)].type) {
        case Type::Integer:
            number = value.toLongLong();
            break;
        case Type::Boolean:
            number = value.toBool() ? 1 : 0;
            break;
        case Type::Byte:
            // Keeps the low 8 bits, as readRow() does: 258 is stored as 2.
            number = value.toInt() & 0xff;
            break;
        case Type::Text: {
            const QByteArray &utf8 = texts.emplace_back(value.toString().toUtf8());
            // constData() is never null, so an empty text is stored as an empty text and not as
            // NULL.
            sqlite3_bind_text64(stmt.get(), i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                SQLITE_STATIC, SQLITE_UTF8);
            if (revision)
                revision->addText(utf8.constData(), utf8.size());
            continue;
        }
        }
        sqlite3_bind_int64(stmt.get(), i + 1, number);
        // The digest takes the converted number, the one that is bound, so that readRow() computes
        // the same revision from the file.
        if (revision)
            revision->addInteger(number);
    }
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        raise(QStringLiteral("Could not write to the local store"));
    // Empty when no revision was asked for; put() and apply() ignore the result and so skip the
    // hashing.
    return revision ? revision->result() : QByteArray();
}

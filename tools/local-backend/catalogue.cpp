/*
 * Keeps an SQL catalogue in SQLite and answers structured reads with JSON text. Data enters either
 * from a JSON seed, which is turned into tables of an in-memory database, or from an existing
 * SQLite file opened read-only. Both ways end in loadSchema(), which rebuilds the table list from
 * the database itself, so the declared column types are what later reads rely on. A read refers to
 * that list by pointer and column index, becomes one SELECT with bound values, and has its rows
 * written out according to the column types. One of the two loaders must succeed before reading or
 * exporting makes sense.
 */
#include "catalogue.h"

#include "json_text.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace {

// A statement that finalizes itself.
class Statement {
public:
    // The prepare result is kept rather than reported, so callers must test ok() before they step
    // or bind through get().
    Statement(sqlite3 *db, const QByteArray &sql) {
        m_rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    }
    // Finalizing a null statement does nothing, so this also holds after a failed prepare.
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would share the handle and finalize it a second time.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    [[nodiscard]] bool ok() const { return m_rc == SQLITE_OK; }
    [[nodiscard]] sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// Identifiers come from the catalogue's own schema, never from a request.
QByteArray quoted(const QString &identifier) {
    // Doubling embedded quotes keeps the name one identifier: a"b becomes "a""b".
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return '"' + q.toUtf8() + '"';
}

QString lastError(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool exec(sqlite3 *db, const char *sql, QString *error) {
    char *message = nullptr;
    // SQLite allocates the message itself, so it has to be copied into the QString first and then
    // released with sqlite3_free(), not with free() or delete.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Binds by the variant's own type, not by the column's. The index counts from 1, as SQLite's
// parameters do. An invalid QVariant, which storedValue() returns for a null, reaches the default
// branch and is bound as NULL.
void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because text is
        // destroyed at the end of this case, before the statement is stepped.
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_null(stmt, index);
    }
}

// The stored form of one seed value, or an error text.
std::optional<QVariant> storedValue(const QJsonValue &v, const CatalogueColumn &column, QString *error) {
    // A key that is absent from the seed row arrives as undefined and is treated just like an
    // explicit null.
    if (v.isNull() || v.isUndefined()) {
        if (!column.nullable) {
            *error = QStringLiteral("null in the non-null column %1").arg(column.name);
            return std::nullopt;
        }
        // This is a filled optional around an invalid variant, meaning a legal NULL. An empty
        // optional means failure, so the two must not be mixed up.
        return QVariant();
    }
    // Sets the error and yields nullopt in one expression, so each type check below can return its
    // result directly.
    const auto wrongType = [&] {
        *error = QStringLiteral("column %1 needs a %2 value").arg(column.name, columnTypeName(column.type));
        return std::nullopt;
    };
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Timestamptz:
        if (!v.isString())
            return wrongType();
        return QVariant(v.toString());
    case ColumnType::Float8:
        if (!v.isDouble())
            return wrongType();
        return QVariant(v.toDouble());
    case ColumnType::Int8:
        // For a number with a fraction toInteger() gives its default of 0, so 1.5 is compared with
        // 0 and refused, while 3.0 is compared with 3 and accepted.
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
            return wrongType();
        return QVariant(v.toInteger());
    case ColumnType::Bool:
        if (!v.isBool())
            return wrongType();
        // Stored as the integers 1 and 0, which the IS 1 and IS 0 conditions in read() compare
        // against.
        return QVariant(v.toBool() ? 1LL : 0LL);
    case ColumnType::TextArray: {
        if (!v.isArray())
            return wrongType();
        // Null elements are allowed inside an array, even if the column itself is not nullable.
        for (const QJsonValue item : v.toArray()) {
            if (!item.isString() && !item.isNull())
                return wrongType();
        }
        return QVariant(QString::fromUtf8(JsonText::compact(v)));
    }
    case ColumnType::Jsonb:
        // Any JSON value is accepted here except a top-level null, which has already become an SQL
        // NULL or an error above.
        return QVariant(QString::fromUtf8(JsonText::compact(v)));
    }
    return wrongType();
}

// Gives the SQL operator for the plain comparisons. Eq takes the default branch; read() builds the
// null, truth and containment tests itself and does not come here for them.
const char *comparison(CatalogueCondition::Op op) {
    switch (op) {
    case CatalogueCondition::Op::Neq:
        return "<>";
    case CatalogueCondition::Op::Gt:
        return ">";
    case CatalogueCondition::Op::Gte:
        return ">=";
    case CatalogueCondition::Op::Lt:
        return "<";
    case CatalogueCondition::Op::Lte:
        return "<=";
    default:
        return "=";
    }
}

} // namespace

// Matches the exact spelling, case included. Callers have to handle -1 before putting the result
// into a CatalogueRead, since read() uses the indexes without checking them.
int CatalogueTable::columnIndex(const QString &column) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column)
            return i;
    }
    return -1;
}

namespace {

// Each column type's name in a catalogue, and PostgreSQL's name for it in error messages.
struct TypeNames {
    ColumnType type;
    const char *name;
    const char *postgresName;
};

// Serves both directions, type to name and name to type. A new ColumnType needs a row here:
// without one, namesOf() would present it as text and columnTypeFromName() could never return it.
constexpr TypeNames typeNames[]{
    {ColumnType::Text, "text", "text"},
    {ColumnType::Float8, "float8", "double precision"},
    {ColumnType::Int8, "int8", "bigint"},
    {ColumnType::Bool, "bool", "boolean"},
    {ColumnType::Timestamptz, "timestamptz", "timestamp with time zone"},
    {ColumnType::TextArray, "text[]", "text[]"},
    {ColumnType::Jsonb, "jsonb", "jsonb"},
};

// The reference points into the constant table above, so it stays valid for the life of the
// program.
const TypeNames &namesOf(ColumnType type) {
    for (const TypeNames &names : typeNames) {
        if (names.type == type)
            return names;
    }
    return typeNames[0];
}

} // namespace

QString columnTypeName(ColumnType type) {
    return QString::fromLatin1(namesOf(type).name);
}

QString postgresTypeName(ColumnType type) {
    return QString::fromLatin1(namesOf(type).postgresName);
}

// Case is ignored, so a file that declares a column as TEXT is read the same way as one that says
// text.
std::optional<ColumnType> columnTypeFromName(const QString &name) {
    for (const TypeNames &names : typeNames) {
        if (name.compare(QLatin1String(names.name), Qt::CaseInsensitive) == 0)
            return names.type;
    }
    return std::nullopt;
}

// Closing a null handle does nothing, which covers a catalogue that was never loaded. Statements
// are local to the methods that use them, so they are finalized before the connection closes.
Catalogue::~Catalogue() {
    sqlite3_close(m_db);
}

// Works table by table: create it from the listed columns, prepare one INSERT, then convert and
// insert the rows. The first problem ends the load with a message naming the place. An early
// return leaves the transaction uncommitted, and nothing of it is published in m_tables.
bool Catalogue::loadSeed(const QString &jsonPath, QString *error) {
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(jsonPath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(jsonPath, parseError.errorString());
        return false;
    }
    // The handle is kept in m_db even if opening fails, because the message is read from it and
    // the destructor closes it.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error = lastError(m_db);
        return false;
    }
    // One transaction spans the tables and their rows, so the inserts do not each commit on their
    // own.
    if (!exec(m_db, "BEGIN", error))
        return false;
    // A missing "tables" member gives an empty array and no iterations; loadSchema() then reports
    // that the catalogue holds no tables.
    for (const QJsonValue tableValue : doc.object().value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = tableValue.toObject();
        CatalogueTable table;
        table.name = t.value(QStringLiteral("name")).toString();
        QByteArray create = "CREATE TABLE " + quoted(table.name) + " (";
        for (const QJsonValue c : t.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject co = c.toObject();
            const auto type = columnTypeFromName(co.value(QStringLiteral("type")).toString());
            // Text only fills the field when the type is unknown; the check that follows rejects
            // such a column before it is used. A column without a "nullable" member is taken as
            // not nullable.
            CatalogueColumn column{co.value(QStringLiteral("name")).toString(),
                                   type.value_or(ColumnType::Text),
                                   co.value(QStringLiteral("nullable")).toBool()};
            if (!type || column.name.isEmpty()) {
                *error = QStringLiteral("table %1 has a column without a name or with an unknown type")
                             .arg(table.name);
                return false;
            }
            // Builds for example "price" float8 NOT NULL. The name comes from columnTypeName(), so
            // loadSchema() can map it back to the same ColumnType.
            create += (table.columns.isEmpty() ? "" : ", ") + quoted(column.name) + ' ' +
                      columnTypeName(column.type).toUtf8() + (column.nullable ? "" : " NOT NULL");
            table.columns << column;
        }
        create += ')';
        if (table.name.isEmpty() || table.columns.isEmpty()) {
            *error = QStringLiteral("a table needs a name and columns");
            return false;
        }
        if (!exec(m_db, create.constData(), error))
            return false;

        QByteArray insert = "INSERT INTO " + quoted(table.name) + " VALUES (";
        for (int i = 0; i < table.columns.size(); ++i)
            insert += i == 0 ? "?" : ", ?";
        insert += ')';
        // Prepared once per table and reused for its rows. It goes out of scope at the end of each
        // table, before COMMIT runs.
        Statement stmt(m_db, insert);
        if (!stmt.ok()) {
            *error = lastError(m_db);
            return false;
        }
        const QJsonArray rows = t.value(QStringLiteral("rows")).toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows[r].toObject();
            for (int i = 0; i < table.columns.size(); ++i) {
                // Values are looked up by column name and bound in column order. Keys of the row
                // that match no column are ignored.
                const auto value = storedValue(row.value(table.columns[i].name), table.columns[i], error);
                if (!value) {
                    *error = QStringLiteral("%1 row %2: %3").arg(table.name).arg(r).arg(*error);
                    return false;
                }
                bindVariant(stmt.get(), i + 1, *value);
            }
            if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
                *error = QStringLiteral("%1 row %2: %3").arg(table.name).arg(r).arg(lastError(m_db));
                return false;
            }
            // A stepped statement must be reset before it accepts new bindings for the next row.
            sqlite3_reset(stmt.get());
            sqlite3_clear_bindings(stmt.get());
        }
    }
    // The schema is read only after a successful commit, and from the database rather than from
    // the seed, so both loaders fill m_tables the same way.
    return exec(m_db, "COMMIT", error) && loadSchema(error);
}

bool Catalogue::openFile(const QString &sqlitePath, QString *error) {
    // Checked first to give a plain message in place of SQLite's own error for a file it cannot
    // open.
    if (!QFileInfo::exists(sqlitePath)) {
        *error = QStringLiteral("%1 does not exist").arg(sqlitePath);
        return false;
    }
    if (sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        *error = lastError(m_db);
        return false;
    }
    return loadSchema(error);
}

// Replaces the table list, so pointers obtained earlier from table() are no longer valid
// afterwards. An unknown column type fails the whole load, because read() could not decide how to
// write such a column.
bool Catalogue::loadSchema(QString *error) {
    m_tables.clear();
    // The name filter leaves out SQLite's internal tables, and the rowid order keeps the tables in
    // the order of their schema entries.
    Statement tables(m_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid");
    // notnull is quoted because it is an SQLite keyword. Ordering by cid gives the declaration
    // order, which the column indexes of a read depend on.
    Statement columns(m_db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    if (!tables.ok() || !columns.ok()) {
        *error = lastError(m_db);
        return false;
    }
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
        CatalogueTable table;
        table.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables.get(), 0)));
        const QByteArray name = table.name.toUtf8();
        sqlite3_bind_text(columns.get(), 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            const QString columnName =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns.get(), 0)));
            const QString typeName =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns.get(), 1)));
            const auto type = columnTypeFromName(typeName);
            if (!type) {
                *error = QStringLiteral("column %1.%2 has the unknown type \"%3\"")
                             .arg(table.name, columnName, typeName);
                return false;
            }
            table.columns << CatalogueColumn{columnName, *type, sqlite3_column_int(columns.get(), 2) == 0};
        }
        // The column query is shared by the tables, so it must be reset before the next name can
        // be bound.
        sqlite3_reset(columns.get());
        m_tables << table;
    }
    if (m_tables.isEmpty()) {
        *error = QStringLiteral("the catalogue holds no tables");
        return false;
    }
    return true;
}

// Copies the database page by page with SQLite's backup interface, so the declared types travel
// with the data. An existing file is refused and never overwritten.
bool Catalogue::exportTo(const QString &sqlitePath, QString *error) const {
    if (QFileInfo::exists(sqlitePath)) {
        *error = QStringLiteral("%1 exists already").arg(sqlitePath);
        return false;
    }
    sqlite3 *target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = lastError(target);
        // A failed open can still leave a handle, which has to be closed after its message has
        // been read.
        sqlite3_close(target);
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", m_db, "main");
    // A page count of -1 copies everything in a single step, and only SQLITE_DONE means the copy
    // is complete.
    const bool ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    // Finish accepts a null backup, so it also runs after a failed init. Backup errors are
    // recorded on the target connection, which is why the message is taken from there before
    // closing it.
    sqlite3_backup_finish(backup);
    if (!ok)
        *error = lastError(target);
    sqlite3_close(target);
    return ok;
}

// The pointer leads into m_tables and is valid until the schema is loaded again or the catalogue
// is destroyed.
const CatalogueTable *Catalogue::table(const QString &name) const {
    for (const CatalogueTable &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

QStringList Catalogue::tableNames() const {
    QStringList names;
    for (const CatalogueTable &t : m_tables)
        names << t.name;
    return names;
}

// Builds the SELECT piece by piece, binds the collected values, then steps through the rows and
// encodes them. The read must name a table and use column indexes within its range; neither is
// checked here.
std::optional<QByteArray> Catalogue::read(const CatalogueRead &read, int *rowCount, QString *error) const {
    const CatalogueTable &table = *read.table;
    // Columns carry their table name so that inside the json_each subqueries a column called value
    // is not mistaken for the value of the JSON elements.
    const auto column = [&](int index) {
        return quoted(table.name) + '.' + quoted(table.columns[index].name);
    };

    QByteArray sql = "SELECT ";
    for (qsizetype i = 0; i < read.select.size(); ++i)
        sql += (i == 0 ? "" : ", ") + column(read.select[i]);
    sql += " FROM " + quoted(table.name);

    // Values are appended in the order their question marks appear in the SQL. A new kind of
    // condition has to add both together, or the later parameters shift.
    QList<QVariant> bound;
    for (qsizetype i = 0; i < read.conditions.size(); ++i) {
        const CatalogueCondition &c = read.conditions[i];
        const ColumnType type = table.columns[c.column].type;
        QByteArray expr;
        switch (c.op) {
        case CatalogueCondition::Op::IsNull:
            expr = column(c.column) + " IS NULL";
            break;
        case CatalogueCondition::Op::IsTrue:
            // IS never yields NULL, so a null column counts as not true, and the negated condition
            // accepts it.
            expr = column(c.column) + " IS 1";
            break;
        case CatalogueCondition::Op::IsFalse:
            expr = column(c.column) + " IS 0";
            break;
        // With the column ["a","b"], wanting ["a"] matches, while ["a","c"] does not because c is
        // not held. An empty wanted array matches any column that is not null; the IS NOT NULL
        // test is what excludes the null ones.
        case CatalogueCondition::Op::Contains:
            // Every wanted element is among the column's elements (PostgreSQL's array @>).
            expr = column(c.column) +
                   " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM json_each(?) AS wanted WHERE "
                   "wanted.value NOT IN (SELECT held.value FROM json_each(" +
                   column(c.column) + ") AS held))";
            bound << c.value;
            break;
        default:
            // Converting both sides compares instants instead of text, so
            // 2024-01-01T01:00:00+01:00 equals 2024-01-01T00:00:00Z.
            if (type == ColumnType::Timestamptz)
                expr = "julianday(" + column(c.column) + ") " + comparison(c.op) + " julianday(?)";
            else
                expr = column(c.column) + ' ' + comparison(c.op) + " ?";
            bound << c.value;
        }
        // The parentheses keep the AND inside a containment test together under NOT. A comparison
        // with a null column stays NULL when negated, so that row is left out either way.
        sql += (i == 0 ? " WHERE " : " AND ") + (c.negated ? "NOT (" + expr + ')' : '(' + expr + ')');
    }
    sql += " ORDER BY ";
    // Each key ends with a comma because the tie-breaker below always follows. The place of nulls
    // is spelled out, as SQLite's default differs between ascending and descending.
    for (const CatalogueOrder &o : read.order) {
        const QByteArray key = table.columns[o.column].type == ColumnType::Timestamptz
                                   ? "julianday(" + column(o.column) + ')'
                                   : column(o.column);
        sql += key + (o.descending ? " DESC" : " ASC") + (o.nullsFirst ? " NULLS FIRST, " : " NULLS LAST, ");
    }
    // Without a requested order rows come in storage order, as a plain table scan gives them.
    sql +=
        (read.shuffleTies && !read.order.isEmpty() ? QByteArray("random()") : quoted(table.name) + ".rowid") +
        " LIMIT ? OFFSET ?";
    // SQLite takes a negative LIMIT as no limit. These two come last because their question marks
    // do.
    bound << QVariant(read.limit.value_or(-1)) << QVariant(read.offset);

    Statement stmt(m_db, sql);
    if (!stmt.ok()) {
        *error = lastError(m_db);
        return std::nullopt;
    }
    for (qsizetype i = 0; i < bound.size(); ++i)
        bindVariant(stmt.get(), static_cast<int>(i + 1), bound[i]);

    QByteArray out = "[";
    int rows = 0;
    // Kept outside the loop so that a normal end can be told from a failure halfway.
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        JsonText::ObjectWriter row;
        for (qsizetype i = 0; i < read.select.size(); ++i) {
            const CatalogueColumn &col = table.columns[read.select[i]];
            const int idx = static_cast<int>(i);
            // The type has to be asked before the value is fetched, since fetching may convert it.
            if (sqlite3_column_type(stmt.get(), idx) == SQLITE_NULL) {
                row.raw(col.name, "null");
                continue;
            }
            // The text is fetched before its length, so that the length counts the UTF-8 bytes
            // after any conversion. The copy is needed because SQLite's buffer does not survive
            // the next step.
            const auto text = [&] {
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), idx));
                return QByteArray(data, sqlite3_column_bytes(stmt.get(), idx));
            };
            switch (col.type) {
            case ColumnType::Text:
            case ColumnType::Timestamptz:
                row.raw(col.name, JsonText::string(QString::fromUtf8(text())));
                break;
            case ColumnType::Float8:
                row.raw(col.name, JsonText::number(sqlite3_column_double(stmt.get(), idx)));
                break;
            case ColumnType::Int8:
                // Written as integer digits without passing through a double, so 9007199254740993
                // keeps its last digit.
                row.raw(col.name, QByteArray::number(sqlite3_column_int64(stmt.get(), idx)));
                break;
            case ColumnType::Bool:
                row.raw(col.name, sqlite3_column_int64(stmt.get(), idx) ? "true" : "false");
                break;
            case ColumnType::TextArray:
            case ColumnType::Jsonb:
                row.raw(col.name, text()); // stored as compact JSON text
                break;
            }
        }
        out += (rows == 0 ? "" : ",") + row.text();
        ++rows;
    }
    // Rows already gathered are discarded and rowCount is left unset, so a caller never sees a
    // partial answer as a full one.
    if (rc != SQLITE_DONE) {
        *error = lastError(m_db);
        return std::nullopt;
    }
    *rowCount = rows;
    return out + ']';
}

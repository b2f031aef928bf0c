#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;

// Column types, named as in PostgreSQL. The SQLite catalogue file declares each column with this
// name, so the file itself carries its schema (see README.md).
enum class ColumnType { Text, Float8, Int8, Bool, Timestamptz, TextArray, Jsonb };

struct CatalogueColumn {
    QString name;
    ColumnType type = ColumnType::Text;
    bool nullable = false;
};

struct CatalogueTable {
    QString name;
    QList<CatalogueColumn> columns;

    [[nodiscard]] int columnIndex(const QString &column) const;
};

// One condition of a read, already checked against the table: `column` is an index into its
// columns and `value` holds a bound value of the right kind.
struct CatalogueCondition {
    enum class Op { Eq, Neq, Gt, Gte, Lt, Lte, IsNull, IsTrue, IsFalse, Contains };
    int column = -1;
    Op op = Op::Eq;
    bool negated = false;
    QVariant value; // a number, a text, or for array columns the JSON text of an array
};

struct CatalogueOrder {
    int column = -1;
    bool descending = false;
    bool nullsFirst = false;
};

// A checked read of one table. Columns are referred to by index, so no text of a request reaches
// the SQL; every value is a bound parameter.
struct CatalogueRead {
    const CatalogueTable *table = nullptr;
    QList<int> select; // column indexes in answer order
    QList<CatalogueCondition> conditions;
    QList<CatalogueOrder> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
    // Rows the order leaves tied come in a fresh order per read instead of storage order.
    bool shuffleTies = false;
};

// The offer catalogue in SQLite: built in memory from a JSON seed, or opened read-only from a
// SQLite file whose tables declare their columns with the type names above.
class Catalogue {
public:
    Catalogue() = default;
    ~Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    bool loadSeed(const QString &jsonPath, QString *error);
    bool openFile(const QString &sqlitePath, QString *error);
    // Writes the catalogue to a new SQLite file that openFile() can serve.
    bool exportTo(const QString &sqlitePath, QString *error) const;

    [[nodiscard]] const CatalogueTable *table(const QString &name) const;
    [[nodiscard]] QStringList tableNames() const;

    // Runs a read; the answer is a JSON array of row objects with members in `select` order.
    // nullopt with `error` on a database failure.
    [[nodiscard]] std::optional<QByteArray> read(const CatalogueRead &read, int *rowCount,
                                                 QString *error) const;

private:
    bool loadSchema(QString *error);

    sqlite3 *m_db = nullptr;
    QList<CatalogueTable> m_tables;
};

[[nodiscard]] QString columnTypeName(ColumnType type);
// PostgreSQL's name of the type, as its error messages write it ("double precision").
[[nodiscard]] QString postgresTypeName(ColumnType type);
[[nodiscard]] std::optional<ColumnType> columnTypeFromName(const QString &name);

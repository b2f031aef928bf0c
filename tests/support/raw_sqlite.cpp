/*
 * Opens a separate SQLite connection for each call and closes it before returning, so no handle or
 * lock outlasts the call.
 */
#include "raw_sqlite.h"

#include <QDebug>

#include <sqlite3.h>

bool rawExec(const QString &path, const QByteArray &sql) {
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        qWarning() << "cannot open" << path << ":" << sqlite3_errmsg(db);
        // SQLite normally hands out a handle even when opening fails; it supplies the message
        // above and still has to be closed.
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        qWarning() << "SQL failed:" << (error ? error : "") << "in" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

QString rawText(const QString &path, const QByteArray &sql) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    QString out = QStringLiteral("<no row>");
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        out = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                  ? QStringLiteral("<null>")
                  : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // The statement is finalized before the close, which would otherwise be refused; `out` already
    // holds its own copy of the text.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

#pragma once

#include <QByteArray>
#include <QString>

// The store file seen directly, through a connection of its own, as another program (or an older
// or newer version of this one) would see it.

// Runs `sql` (one or more statements) on the file. False, with the SQLite message as a warning,
// when a statement fails.
[[nodiscard]] bool rawExec(const QString &path, const QByteArray &sql);

// The first column of the first row `sql` returns, as text: "<null>" for SQL NULL, "<no row>"
// when there is no row (or the statement does not compile).
[[nodiscard]] QString rawText(const QString &path, const QByteArray &sql);

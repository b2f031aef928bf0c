#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QTemporaryDir;

// Statement files for a test: the ones kept in its data folder and ones written on the spot.

// A file of the test's data folder (QUORVANE_TEST_DATA).
[[nodiscard]] QString fixture(const QString &name);
// The same file as the file dialog hands it over.
[[nodiscard]] QUrl fixtureUrl(const QString &name);

// Writes `content` to `name` in `dir` and returns its path; stops the test run when it cannot.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content);

// A statement of exactly `size` bytes: a header, then rows, then padding to the size.
[[nodiscard]] QByteArray statementOfSize(qsizetype size);

// A statement of `columns` distinct columns named c1, c2, ... and one row of their numbers.
[[nodiscard]] QByteArray wideStatement(int columns);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Why a chosen statement file gives no table.
namespace StatementProblem {
Q_NAMESPACE
QML_ELEMENT
enum Problem {
    None,           // the file gives a table (or nothing was chosen yet)
    TooLarge,       // more than StatementFile::maximumSize bytes
    Unreadable,     // missing, or a read error
    NotUtf8,        // a malformed UTF-8 sequence
    NoRows,         // nothing to read: an empty file, or a byte-order mark alone
    NotAFile,       // a folder, a device, a pipe or a socket: only regular files are read
    TooManyColumns, // a row of more than StatementFile::maximumColumns cells
};
Q_ENUM_NS(Problem)

// The sentence a screen shows for `problem`; empty for None.
[[nodiscard]] QString text(Problem problem);
} // namespace StatementProblem

// A statement file as the user chose it; what the import section keeps in the statement draft for the
// column editor.
struct StatementFile {
    // A decimal million; a file of exactly this many bytes is accepted.
    static constexpr qint64 maximumSize = 1'000'000;
    // The widest table the column editor opens (one check box per column); a file with a wider row
    // is refused.
    static constexpr qsizetype maximumColumns = 10'000;

    QString name;       // last component of the path
    qint64 size = 0;    // length on disk, 0 when the file does not exist
    QByteArray content; // the whole content; empty unless the file was read

    [[nodiscard]] bool operator==(const StatementFile &) const = default;
};

struct StatementFileRead {
    StatementFile file;
    StatementProblem::Problem problem = StatementProblem::None;
};

// What can be told about the file at `path` without opening it: its name and size, and NotAFile,
// TooLarge or Unreadable (missing) when it is refused. Never blocks on a pipe or a device.
[[nodiscard]] StatementFileRead inspectStatementFile(const QString &path);

// Reads the file at `path`: inspectStatementFile() first, then the content. Only a regular file is
// opened, checked again on the open handle (the path may have been replaced meanwhile), and opening
// never waits for a pipe's writer. The number of bytes read is checked again (the file may grow
// meanwhile), so at most maximumSize + 1 bytes are ever loaded. Blocks for as long as the disk
// takes: the import section calls it off the GUI thread.
[[nodiscard]] StatementFileRead readStatementFile(const QString &path);

struct DecodedStatement {
    QString text;
    StatementProblem::Problem problem = StatementProblem::None;
};

// Content decoded as Windows-1252, the single-byte encoding older banking software exports in. Every byte
// decodes (the five bytes the code page leaves unassigned read as the C1 controls of the same value).
// Content with no characters is NoRows.
[[nodiscard]] DecodedStatement decodeWindows1252(QByteArrayView content);

// Strict UTF-8: any malformed sequence is NotUtf8. One leading byte-order mark is dropped. Content with
// no characters left is NoRows, since it reads as a table without rows.
[[nodiscard]] DecodedStatement decodeStatement(QByteArrayView content);

#include "statement/statement_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString StatementProblem::text(Problem problem) {
    switch (problem) {
    case None:
        return {};
    case TooLarge:
        return QCoreApplication::translate("StatementProblem", "File size must be less than 1MB");
    case Unreadable:
        return QCoreApplication::translate("StatementProblem", "The file could not be read.");
    case NotUtf8:
        return QCoreApplication::translate("StatementProblem",
                                           "The file is not UTF-8 text. Export the statement as UTF-8 CSV.");
    case NoRows:
        return QCoreApplication::translate("StatementProblem", "The file is empty.");
    case NotAFile:
        return QCoreApplication::translate("StatementProblem", "This is not a file that can be imported.");
    case TooManyColumns:
        return QCoreApplication::translate("StatementProblem", "This file has more than 10,000 columns.");
    }
    return {};
}

StatementFileRead inspectStatementFile(const QString &path) {
    StatementFileRead result;
    const QFileInfo info(path); // stat(): never opens the file
    result.file.name = info.fileName();
    if (!info.exists()) {
        result.problem = StatementProblem::Unreadable;
        return result;
    }
    if (!info.isFile()) { // a folder, or a pipe, device or socket (a link is followed)
        result.problem = StatementProblem::NotAFile;
        return result;
    }
    result.file.size = info.size();
    if (result.file.size > StatementFile::maximumSize)
        result.problem = StatementProblem::TooLarge;
    return result;
}

namespace {

// Opens `path` for reading only when it is a regular file, as judged on the open handle. The open
// does not wait: a pipe put in the file's place after inspectStatementFile() has no writer to wait
// for. Returns NotAFile or Unreadable when refused.
StatementProblem::Problem openRegularFile(const QString &path, QFile &file) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return StatementProblem::Unreadable;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return StatementProblem::NotAFile;
    }
    // Reading a regular file ignores O_NONBLOCK, so the descriptor is read as it is.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return StatementProblem::Unreadable;
    }
    return StatementProblem::None;
#else
    file.setFileName(path);
    if (!QFileInfo(path).isFile())
        return StatementProblem::NotAFile;
    return file.open(QIODevice::ReadOnly) ? StatementProblem::None : StatementProblem::Unreadable;
#endif
}

} // namespace

StatementFileRead readStatementFile(const QString &path) {
    StatementFileRead result = inspectStatementFile(path);
    if (result.problem != StatementProblem::None)
        return result;
    QFile file;
    result.problem = openRegularFile(path, file);
    if (result.problem != StatementProblem::None)
        return result;
    QByteArray content = file.read(StatementFile::maximumSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.problem = StatementProblem::Unreadable;
        return result;
    }
    if (content.size() > StatementFile::maximumSize) {
        result.file.size = content.size();
        result.problem = StatementProblem::TooLarge;
        return result;
    }
    result.file.content = std::move(content);
    return result;
}

DecodedStatement decodeStatement(QByteArrayView content) {
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    if (content.startsWith(QByteArrayView(byteOrderMark, 3)))
        content = content.sliced(3);
    // The mark is removed above; any further U+FEFF is an ordinary character.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    DecodedStatement result;
    result.text = decoder.decode(content);
    if (decoder.hasError()) {
        result.text.clear();
        result.problem = StatementProblem::NotUtf8;
    } else if (result.text.isEmpty()) {
        result.problem = StatementProblem::NoRows;
    }
    return result;
}

DecodedStatement decodeWindows1252(QByteArrayView content) {
    // 0x80-0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own value.
    static constexpr char16_t upperControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    DecodedStatement result;
    result.text.resize(content.size());
    QChar *out = result.text.data();
    for (const char byte : content) {
        const auto value = quint8(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(upperControls[value - 0x80]) : QChar(value);
    }
    if (result.text.isEmpty())
        result.problem = StatementProblem::NoRows;
    return result;
}

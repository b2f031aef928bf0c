/*
 * Reads a statement file within a size limit and decodes its bytes as strict UTF-8. Both steps
 * report failure as a problem value in their result, and the value can be turned into a translated
 * message. An empty file passes the reading step and is refused by the decoding step.
 */
#include "pages/onboarding/info/statement_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    }
    // Reached only by a number outside the enum; the switch has no default, so compilers can warn
    // when a new problem lacks a message.
    return {};
}

StatementFileRead readStatementFile(const QString &path) {
    StatementFileRead result;
    const QFileInfo info(path);
    result.file.name = info.fileName();
    // A missing file counts as 0 bytes here, passes the size test and is then reported as
    // Unreadable when opening fails.
    result.file.size = info.exists() ? info.size() : 0;
    if (result.file.size > StatementFile::maximumSize) {
        result.problem = StatementProblem::TooLarge;
        return result;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.problem = StatementProblem::Unreadable;
        return result;
    }
    // One byte beyond the limit is enough to notice a file that grew after the size test or
    // reported too small a size, without reading all of it.
    QByteArray content = file.read(StatementFile::maximumSize + 1);
    // A failed read also returns an empty array, so only the error code tells it from an empty
    // file.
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
    // The decoding happens during this assignment, so hasError has to be asked afterwards.
    // Stateless makes a character cut off at the end an error instead of a remainder kept for a
    // next call.
    result.text = decoder.decode(content);
    if (decoder.hasError()) {
        result.text.clear();
        result.problem = StatementProblem::NotUtf8;
    } else if (result.text.isEmpty()) {
        result.problem = StatementProblem::NoRows;
    }
    return result;
}

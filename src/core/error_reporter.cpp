#include "core/error_reporter.h"

void ErrorReporter::report(const QLoggingCategory &category, const QString &detail, const QString &notice) {
    qCWarning(category).noquote() << detail;
    emit noticeRequested(notice);
}

void ErrorReporter::notify(const QString &notice) {
    emit noticeRequested(notice);
}

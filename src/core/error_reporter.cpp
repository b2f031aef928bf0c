#include "core/error_reporter.h"

void ErrorReporter::report(const QLoggingCategory &category, const QString &detail, const QString &notice,
                           Stay stay) {
    qCWarning(category).noquote() << detail;
    emit noticeRequested(notice, stay == Stay::UntilClosed);
}

void ErrorReporter::notify(const QString &notice, Stay stay) {
    emit noticeRequested(notice, stay == Stay::UntilClosed);
}

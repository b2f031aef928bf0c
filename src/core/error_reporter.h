#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where every failure of an operation started from the UI ends up unless it becomes a state:
// one log line in the subsystem's category, and a transient notice with a fixed text. QML sees
// the reporter of the current run as the singleton `Notices` (core/notices_singleton.h).
class ErrorReporter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Logs `detail` (which must hold no secret) as a warning in `category` and asks the
    // window to show `notice` for 4 seconds.
    void report(const QLoggingCategory &category, const QString &detail, const QString &notice);
    // A notice that reports no failure (why an action was refused): shown the same way, not logged.
    void notify(const QString &notice);

signals:
    // A notice for the user; the window's notice area shows it.
    void noticeRequested(const QString &text);
};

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

    // How long a notice stays: a few seconds, or until the user closes it (an error the user
    // must act on, which a time limit would take away before it was read).
    enum class Stay { Briefly, UntilClosed };

    // Logs `detail` (which must hold no secret) as a warning in `category` and asks the
    // window to show `notice`.
    void report(const QLoggingCategory &category, const QString &detail, const QString &notice,
                Stay stay = Stay::Briefly);
    // A notice that reports no failure (why an action was refused, a confirmation): shown the
    // same way, not logged.
    void notify(const QString &notice, Stay stay = Stay::Briefly);

signals:
    // A notice for the user; the window's notice area shows it, until closed when `lasting`.
    void noticeRequested(const QString &text, bool lasting);
};

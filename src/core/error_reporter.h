#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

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
    // A notice with one action button (`actionText`, "Undo"), shown until closed. Pressing the button
    // runs `action` once; the offer holds for the rest of the run, or until a newer offer replaces it.
    void offer(const QString &notice, const QString &actionText, std::function<void()> action);
    // The button of offer `id` was pressed: runs its action, once. An unknown or used id does nothing.
    Q_INVOKABLE void act(int id);

signals:
    // A notice for the user; the window's notice area shows it, until closed when `lasting`.
    void noticeRequested(const QString &text, bool lasting);
    // A notice with an action button; the notice area calls act(id) when the button is pressed.
    void offerRequested(const QString &text, const QString &actionText, int id);

private:
    // The current offer's action; only the newest offer is shown, so only it can be acted on.
    int m_offerId = 0;
    std::function<void()> m_action;
};

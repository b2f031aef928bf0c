/*
 * Turns failures and offers into signals for the notice area, holding just the newest offer's
 * action under a rising id.
 */
#include "core/error_reporter.h"

#include <utility>

void ErrorReporter::report(const QLoggingCategory &category, const QString &detail, const QString &notice,
                           Stay stay) {
    qCWarning(category).noquote() << detail;
    emit noticeRequested(notice, stay == Stay::UntilClosed);
}

void ErrorReporter::notify(const QString &notice, Stay stay) {
    emit noticeRequested(notice, stay == Stay::UntilClosed);
}

void ErrorReporter::offer(const QString &notice, const QString &actionText, std::function<void()> action) {
    m_action = std::move(action);
    emit offerRequested(notice, actionText, ++m_offerId);
}

void ErrorReporter::act(int id) {
    if (id != m_offerId || !m_action)
        return;
    // The action is taken out before it runs, so it may itself make a new offer without that being
    // cleared.
    const std::function<void()> action = std::exchange(m_action, nullptr);
    action();
}

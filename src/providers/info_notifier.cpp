/*
 * Keeps the profile state in memory and in a store record: construction loads the record if there
 * is one, and setState() applies a change and writes the result back.
 */
#include "providers/info_notifier.h"

#include "utils/error_reporter.h"
#include "utils/logging.h"

InfoNotifier::InfoNotifier(StoreService &store, ErrorReporter &errors, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_errors(errors) {
    if (auto record = m_store.get(CollectionLayout::infoState(), 0))
        m_state = InfoState::fromStored(*record);
}

bool InfoNotifier::setState(const std::function<InfoState(const InfoState &)> &change) {
    InfoState next = change(m_state);
    // Memory and listeners are updated before the write, so after a failed save the new state
    // still applies.
    if (!(next == m_state)) {
        m_state = std::move(next);
        emit stateChanged();
    }
    try {
        m_store.put(CollectionLayout::infoState(), m_state.toStored());
        return true;
    } catch (const StoreError &e) {
        m_errors.report(lcProfile(),
                        QStringLiteral("saving the profile failed: %1").arg(QString::fromStdString(e.what())),
                        tr("Your profile could not be saved."));
        return false;
    }
}

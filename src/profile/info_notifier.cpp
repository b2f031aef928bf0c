/*
 * Keeps the profile in memory and in step with its stored record. The constructor loads record 0
 * with its revision, and setState publishes a change before saving it on condition that the stored
 * revision is still the remembered one. A mismatch makes the stored record win; a store error
 * leaves the published state standing.
 */
#include "profile/info_notifier.h"

#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/singleton_source.h"
#include "profile/info_record.h"

InfoNotifier *InfoNotifier::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<InfoNotifier>::forQml();
}

InfoNotifier::InfoNotifier(StoreService &store, ErrorReporter &errors, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_errors(errors) {
    if (auto record = m_store.get(CollectionLayout::infoState(), 0)) {
        m_state = infoStateFromStored(*record);
        m_revision = record->revision();
    }
}

QString InfoNotifier::staleNotice() {
    return tr("Your profile was changed elsewhere and has been reloaded.");
}

bool InfoNotifier::setState(const std::function<InfoState(const InfoState &)> &change) {
    InfoState next = change(m_state);
    // An unchanged result emits nothing but is still saved, so repeating a change after a failed
    // save tries the write again.
    if (!(next == m_state)) {
        m_state = std::move(next);
        emit stateChanged();
    }
    try {
        StoreService::ConditionalPut put =
            m_store.putIfUnchanged(CollectionLayout::infoState(), infoStateToStored(m_state), m_revision);
        if (put.written) {
            m_revision = std::move(put.revision);
            return true;
        }
        // Adopting the stored revision lets the next setState be compared with what is published
        // now. If the record is gone, the revision becomes empty and the profile an empty one.
        m_revision = put.current ? put.current->revision() : QByteArray();
        InfoState stored = put.current ? infoStateFromStored(*put.current) : InfoState{};
        if (!(stored == m_state)) {
            m_state = std::move(stored);
            emit stateChanged();
        }
        m_errors.report(lcProfile(),
                        QStringLiteral("the stored profile changed since it was read; reloaded it"),
                        staleNotice());
        return false;
    } catch (const StoreError &e) {
        m_errors.report(lcProfile(),
                        QStringLiteral("saving the profile failed: %1").arg(QString::fromStdString(e.what())),
                        e.kind() == StoreError::Kind::NewerVersion
                            ? tr("Your profile was not saved: its data file belongs to a newer version of "
                                 "Quorvane.")
                            : tr("Your profile could not be saved."));
        return false;
    }
}

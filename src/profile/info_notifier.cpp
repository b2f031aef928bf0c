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
    if (auto record = m_store.get(CollectionLayout::infoState(), 0))
        m_state = infoStateFromStored(*record);
}

bool InfoNotifier::setState(const std::function<InfoState(const InfoState &)> &change) {
    InfoState next = change(m_state);
    if (!(next == m_state)) {
        m_state = std::move(next);
        emit stateChanged();
    }
    try {
        m_store.put(CollectionLayout::infoState(), infoStateToStored(m_state));
        return true;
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

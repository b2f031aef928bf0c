/*
 * Holds the preferences record, converts it to and from its stored and JSON forms, and saves each
 * change. Construction falls back to the defaults when the store fails, whereas setState lets a
 * store error reach its caller. setThemeMode, the setter behind the QML property, wraps setState
 * and turns that error into a signal.
 */
#include "profile/preferences_notifier.h"

#include "core/logging.h"
#include "core/singleton_source.h"

QString themeChoiceName(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::Light:
        return QStringLiteral("light");
    case ThemeChoice::Dark:
        return QStringLiteral("dark");
    // System leaves the switch for the shared return, which also names a value outside the
    // enumeration.
    case ThemeChoice::System:
        break;
    }
    return QStringLiteral("system");
}

QJsonObject PreferencesState::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("themeMode"), themeChoiceName(themeMode)}};
}

StoredRecord PreferencesState::toStored() const {
    // The enumerator's number is what gets stored, so renumbering ThemeChoice would change the
    // meaning of saved records.
    return StoredRecord(QStringLiteral("PreferencesState"), {QVariant(id), QVariant(int(themeMode))});
}

PreferencesState PreferencesState::fromStored(const StoredRecord &record) {
    PreferencesState s;
    s.id = record.key();
    const QVariant byte = record.property(1);
    if (byte.isValid() && !byte.isNull()) {
        const int value = byte.toInt();
        // The range is checked before the cast, so a stored 7 leaves the System default in place.
        if (value >= 0 && value <= 2)
            s.themeMode = ThemeChoice(value);
    }
    return s;
}

const PreferencesState &PreferencesState::defaults() {
    static const PreferencesState value;
    return value;
}

size_t qHash(const PreferencesState &state, size_t seed) {
    return qHashMulti(seed, state.id, int(state.themeMode));
}

PreferencesNotifier *PreferencesNotifier::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<PreferencesNotifier>::forQml();
}

PreferencesNotifier::PreferencesNotifier(StoreService &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_state(PreferencesState::defaults()) {
    // The handler covers the first-run write as well as the read, so a store that rejects the
    // default record does not stop construction.
    try {
        if (auto record = m_store.get(CollectionLayout::preferencesState(), 0)) {
            m_state = PreferencesState::fromStored(*record);
        } else {
            m_store.put(CollectionLayout::preferencesState(), PreferencesState::defaults().toStored());
        }
    } catch (const std::exception &e) {
        m_state = PreferencesState::defaults();
        qCWarning(lcPreferences).noquote()
            << "reading the preferences failed, using the defaults:" << e.what();
    }
}

void PreferencesNotifier::setState(const std::function<PreferencesState(const PreferencesState &)> &change) {
    const PreferencesState next = change(m_state);
    // Must be computed before m_state is overwritten, or the two modes would always be equal.
    const bool modeChanged = next.themeMode != m_state.themeMode;
    if (!(next == m_state)) {
        m_state = next;
        emit stateChanged();
        if (modeChanged)
            emit themeModeChanged();
    }
    // Runs even when nothing changed, so choosing the same theme again retries a save that failed
    // earlier.
    m_store.put(CollectionLayout::preferencesState(), m_state.toStored());
}

void PreferencesNotifier::setThemeMode(ThemeChoice mode) {
    try {
        setState([mode](PreferencesState s) {
            s.themeMode = mode;
            return s;
        });
    } catch (const StoreError &e) {
        emit saveFailed(QString::fromStdString(e.what()));
    }
}

#pragma once

#include "core/store_service.h"
#include "theme/theme_choice.h"

#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// The preferences record, always id 0.
struct PreferencesState {
    qint64 id = 0;
    ThemeChoice themeMode = ThemeChoice::System;

    [[nodiscard]] bool operator==(const PreferencesState &) const = default;
    // {"id": 0, "themeMode": "system"}
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] StoredRecord toStored() const;
    // An absent byte or a byte other than 0, 1 or 2 reads as system.
    [[nodiscard]] static PreferencesState fromStored(const StoredRecord &record);
    // The shared default record: id 0, system.
    [[nodiscard]] static const PreferencesState &defaults();
};

[[nodiscard]] size_t qHash(const PreferencesState &state, size_t seed = 0);
[[nodiscard]] QString themeChoiceName(ThemeChoice choice); // "system", "light", "dark"

// Holder of the preferences record (QML singleton `Preferences`).
class PreferencesNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Preferences)
    QML_SINGLETON
    // The theme the user chose: ThemeChoice.System, Light or Dark.
    Q_PROPERTY(ThemeChoiceNs::Value themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
public:
    // Build step: reads record 0, storing the default record on first run. Never fails: a store
    // that cannot be used is logged and the default record is used.
    PreferencesNotifier(StoreService &store, QObject *parent = nullptr);
    // The holder of the current run (see SingletonSource).
    static PreferencesNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const PreferencesState &state() const { return m_state; }
    [[nodiscard]] ThemeChoice themeMode() const { return m_state.themeMode; }
    void setThemeMode(ThemeChoice mode);

    // Applies `change`, publishes the result, then saves it. A failed save throws StoreError
    // after the new state was published.
    void setState(const std::function<PreferencesState(const PreferencesState &)> &change);

signals:
    void stateChanged();
    void themeModeChanged();
    // A save of a change made from the UI failed; the chosen mode stays in effect for this run.
    void saveFailed(const QString &detail);

private:
    StoreService &m_store;
    PreferencesState m_state;
};

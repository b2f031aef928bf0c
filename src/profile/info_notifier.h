#pragma once

#include "profile/info.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class StoreService;
class ErrorReporter;
class QJSEngine;
class QQmlEngine;

// Holder of the profile record (QML singleton `Profile`). Loads record 0 of "InfoState" once,
// publishes every change and saves it at once. A save never overwrites a record that changed in
// the store since this holder last read or wrote it (another holder on the same file, another
// process): the holder takes that record instead and says so.
class InfoNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Profile)
    QML_SINGLETON
    // The current profile record.
    Q_PROPERTY(InfoState state READ state NOTIFY stateChanged)
    // Whether the profile is complete (decides the first screen).
    Q_PROPERTY(bool isFilled READ isFilled NOTIFY stateChanged)
public:
    // Build step: reads record 0 from the store. Throws StoreError when the store is not open;
    // a missing record gives an empty profile (id 0) that is not written until the first change.
    InfoNotifier(StoreService &store, ErrorReporter &errors, QObject *parent = nullptr);
    // The holder of the current run (see SingletonSource).
    static InfoNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const InfoState &state() const { return m_state; }
    [[nodiscard]] bool isFilled() const { return m_state.isFilled(); }

    // Applies `change`, publishes the result, then saves it in one durable transaction.
    // A failed save is reported (log and notice); the published state stays in effect.
    // When the stored record changed since this holder last read or wrote it, nothing is written:
    // the stored record is published instead, with the notice staleNotice().
    // Returns whether the save succeeded.
    bool setState(const std::function<InfoState(const InfoState &)> &change);

    // The notice shown when a save found a newer stored profile and reloaded it.
    [[nodiscard]] static QString staleNotice();

signals:
    void stateChanged();

private:
    StoreService &m_store;
    ErrorReporter &m_errors;
    InfoState m_state;
    QByteArray m_revision; // of the stored record this holder last read or wrote; empty: none
};

#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class LocalBackend;
class QQuickItem;
class TestApp;

// What QML screen tests reach as the `Harness` singleton of the `QuorvaneTest` module: the
// container of the test file on a temporary store, the local backend it talks to, and the ways a
// person or a screen reader finds and drives controls.
class ScreenHarness : public QObject {
    Q_OBJECT
public:
    ScreenHarness(LocalBackend &backend, QObject *parent = nullptr);
    ~ScreenHarness() override;

    // A fresh container on a new temporary store (one per test file).
    void rebuild();

    // The first shown item under `root` (an item or a window) whose accessible name is `name`.
    Q_INVOKABLE QQuickItem *findByName(QObject *root, const QString &name) const;
    // The first shown item under `root` whose objectName is `objectName` (a screen: its route name).
    Q_INVOKABLE QQuickItem *findByObjectName(QObject *root, const QString &objectName) const;
    // Every shown item under `root` with that accessible name.
    Q_INVOKABLE QVariantList findAllByName(QObject *root, const QString &name) const;
    // The item's accessibility "Press" action, as assistive technology triggers it. False when the
    // item offers no such action.
    Q_INVOKABLE bool press(QQuickItem *item) const;
    // A key press and release sent to the window of `target` (an item or a window), as typed.
    Q_INVOKABLE void keyClick(QObject *target, int key, int modifiers = 0) const;
    // The accessible names of an item's accessibility actions.
    Q_INVOKABLE QStringList actionNames(QQuickItem *item) const;

    // Profile fixtures: "new" (nothing answered), "asset" (complete, a savings account, no
    // statement), "liability" (complete, credit cards), "statement" (asset with a bank account
    // named "Everyday" and a two-row statement).
    Q_INVOKABLE void setProfile(const QString &fixture);
    // The profile record as read back from the store file (keys in field order), or an empty
    // object when none is stored.
    Q_INVOKABLE QVariantMap storedProfile() const;

    // A failure reported the way the app reports one: a log line with `detail`, the notice `notice`.
    Q_INVOKABLE void reportFailure(const QString &detail, const QString &notice);

    // The backend's request log since the last markLog(), entries whose path starts with
    // `pathPrefix`: {method, path, query, headers, body}.
    Q_INVOKABLE void markLog();
    Q_INVOKABLE QVariantList requests(const QString &pathPrefix = {}) const;
    // The backend's test switches (see tools/local-backend); {"reset": true} restores them.
    Q_INVOKABLE bool backendControl(const QVariantMap &settings);

private:
    LocalBackend &m_backend;
    std::unique_ptr<TestApp> m_app;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;
class QQmlApplicationEngine;

// Finding and driving controls the way a person (or a screen reader) does: by their accessible
// names, only among items that are shown.
namespace ui {
[[nodiscard]] QString accessibleName(QQuickItem *item);
[[nodiscard]] QQuickItem *findByName(QQuickItem *root, const QString &name);
[[nodiscard]] QList<QQuickItem *> findAllByName(QQuickItem *root, const QString &name);
[[nodiscard]] QQuickWindow *mainWindow(QQmlApplicationEngine &engine);
// Waits until a shown item with that name exists; nullptr after `timeoutMs`.
[[nodiscard]] QQuickItem *waitForName(QQuickWindow *window, const QString &name, int timeoutMs = 5000);
// The first shown item under `root` whose objectName is `objectName` (a screen carries its route
// name, "SettingsPage").
[[nodiscard]] QQuickItem *findByObjectName(QQuickItem *root, const QString &objectName);
// Waits until a shown item with that objectName exists; nullptr after `timeoutMs`.
[[nodiscard]] QQuickItem *waitForObjectName(QQuickWindow *window, const QString &objectName,
                                            int timeoutMs = 5000);
// A left click in the middle of the item.
void click(QQuickItem *item);
// Activates the item the way assistive technology does: the "Press" action of its accessible
// interface (QAccessibleActionInterface::pressAction). Fails the test when it has no such action.
[[nodiscard]] bool press(QQuickItem *item);
// The names of the item's accessibility actions ("Press", "SetFocus", ...).
[[nodiscard]] QStringList actionNames(QQuickItem *item);
[[nodiscard]] bool isShown(QQuickItem *item);
} // namespace ui

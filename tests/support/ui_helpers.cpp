/*
 * Finds, inspects and operates Qt Quick items the way a user or screen reader would. Searches walk
 * the item tree depth first from a root and skip invisible subtrees; the waiting variants repeat
 * the search while events run. Items are found by accessible name or by object name, then used
 * through a mouse click or an accessibility action.
 */
#include "ui_helpers.h"

#include "assistant/markdown_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace ui {

QString accessibleName(QQuickItem *item) {
    // A Markdown view names itself when a screen reader asks (its name is not a QML property).
    if (qobject_cast<MarkdownView *>(item)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    QQmlContext *context = qmlContext(item);
    // Items a dialog builds in C++ (the non-native file dialog's) may carry no usable context.
    if (!context || !context->isValid() || !context->engine())
        return {};
    // "Accessible" is an attached property, so its name can be resolved only through the imports
    // of the item's context.
    const QQmlProperty property(item, QStringLiteral("Accessible.name"), context);
    return property.isValid() ? property.read().toString() : QString();
}

// Stricter than the searches, which ignore opacity: an ancestor with opacity 0 hides the item
// here, yet the item can still be found by name. `item` must not be null.
bool isShown(QQuickItem *item) {
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return item->window() != nullptr;
}

// Adds matches to `out`, a parent before its children. With firstOnly, a non-empty `out` is also
// the signal to stop, so it must be empty at the start. Without it the search goes on below a
// match, so nested items of the same name are all listed.
static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out, bool firstOnly) {
    if (!item || !item->isVisible())
        return;
    if (accessibleName(item) == name) {
        out << item;
        if (firstOnly)
            return;
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, name, out, firstOnly);
        if (firstOnly && !out.isEmpty())
            return;
    }
}

QList<QQuickItem *> findAllByName(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> out;
    collect(root, name, out, false);
    return out;
}

QQuickItem *findByName(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> out;
    collect(root, name, out, true);
    return out.isEmpty() ? nullptr : out.first();
}

QQuickWindow *mainWindow(QQmlApplicationEngine &engine) {
    return engine.rootObjects().isEmpty() ? nullptr
                                          : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

QQuickItem *waitForName(QQuickWindow *window, const QString &name, int timeoutMs) {
    QQuickItem *found = nullptr;
    QDeadlineTimer deadline(timeoutMs);
    // The search comes before the deadline check, so even a timeout of 0 looks once. Waiting in 20
    // ms steps lets events run, so the interface can change between searches.
    do {
        found = findByName(window->contentItem(), name);
        if (found)
            return found;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return nullptr;
}

QQuickItem *findByObjectName(QQuickItem *root, const QString &objectName) {
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findByObjectName(child, objectName))
            return found;
    return nullptr;
}

QQuickItem *waitForObjectName(QQuickWindow *window, const QString &objectName, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (QQuickItem *found = findByObjectName(window->contentItem(), objectName))
            return found;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return nullptr;
}

// Sends the click to the window at the item's centre, so an item lying on top there would receive
// it instead. The item must belong to a window.
void click(QQuickItem *item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QStringList actionNames(QQuickItem *item) {
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

// Works through the accessibility interface, so the item's position and anything covering it don't
// matter. True means that the action was offered and invoked, not that it had an effect.
bool press(QQuickItem *item) {
    if (!item)
        return false;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        qWarning() << "no press action on" << accessibleName(item);
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace ui

/*
 * Answers a screen reader's questions about a Quick item from its live state: the item tree, its
 * QML context and its geometry are read on each call and nothing is stored here.
 */
#include "ui/quick_item_accessible.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

QRect screenRect(const QQuickItem *item, const QRectF &local) {
    const QQuickWindow *window = item->window();
    if (!window)
        return {};
    // Goes from item to scene, then from scene to screen; position and size are rounded to whole
    // pixels separately.
    const QRectF scene = item->mapRectToScene(local);
    return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
}

QuickItemAccessible::QuickItemAccessible(QQuickItem *item)
    : QAccessibleObject(item) {}

QQuickItem *QuickItemAccessible::item() const {
    return static_cast<QQuickItem *>(object());
}

QWindow *QuickItemAccessible::window() const {
    return item()->window();
}

QAccessibleInterface *QuickItemAccessible::parent() const {
    // Ancestors without an interface, or with an invisible one, are skipped. If none remains the
    // window is the parent, and an item without a window has none.
    for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem())
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up);
            iface && !iface->state().invisible)
            return iface;
    return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
}

QString QuickItemAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name && t != QAccessible::Description)
        return {};
    QQmlContext *context = qmlContext(item());
    if (!context)
        return {};
    // An attached property is found by its type name, which has to be resolved in the item's QML
    // context.
    const auto property =
        t == QAccessible::Name ? QStringLiteral("Accessible.name") : QStringLiteral("Accessible.description");
    return QQmlProperty(item(), property, context).read().toString();
}

QRect QuickItemAccessible::rect() const {
    return screenRect(item(), QRectF(0, 0, item()->width(), item()->height()));
}

#pragma once

#include <QAccessibleObject>
#include <QRect>

class QQuickItem;

// `local`, a rectangle in `item`'s coordinates, on the screen, as a screen reader places things.
[[nodiscard]] QRect screenRect(const QQuickItem *item, const QRectF &local);

// A screen reader's view of an item that draws itself: its window, the nearest ancestor a screen
// reader is shown as its parent, its name and description from the QML `Accessible` properties
// it carries, and its place on screen. Subclasses give the role, the state and the children.
class QuickItemAccessible : public QAccessibleObject {
public:
    explicit QuickItemAccessible(QQuickItem *item);

    [[nodiscard]] QQuickItem *item() const;
    [[nodiscard]] QWindow *window() const override;
    [[nodiscard]] QAccessibleInterface *parent() const override;
    // Name and description; no other text.
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QRect rect() const override;
};

// A part of such an item that has no object of its own (a bar, a cell): no children, and a text
// set by nobody. Subclasses give the rest.
class AccessiblePart : public QAccessibleInterface {
public:
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
};

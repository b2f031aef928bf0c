#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The keys every scrollable view answers while it (or something in it) has the focus: Up/Down by a
// line, Page Up/Page Down by a view less a line, Home/End to either end, and Left/Right by a line
// when the content is wider than the view. A view hands its unhandled key presses here:
// `Keys.onPressed: event => event.accepted = ScrollKeys.scroll(view, event.key, event.modifiers)`.
// Moving a list this way is scrolling like any other: a list whose end comes into view asks its
// model for more.
class ScrollKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // How far one arrow press moves, in logical pixels.
    static constexpr double kLineStep = 48;

    // Moves `flickable`'s content for `key`, kept within its bounds. False for a key it does not
    // handle (so the key goes on to the items around), for any key held with Alt (Alt+Left is
    // "back") and for a view that is not a Flickable.
    Q_INVOKABLE static bool scroll(QQuickItem *flickable, int key, int modifiers = 0);

    // Scrolls every Flickable that `item` lies in, innermost first, just far enough vertically
    // that the item is wholly in view (with a small margin; an item taller than the view shows its
    // top). The window calls it for each control that takes the keyboard focus, so Tab, a screen
    // reader's focus and a page's first focus never leave the focused control out of sight. A
    // control focused by the pointer is already where the user looks and moves nothing.
    Q_INVOKABLE static void reveal(QQuickItem *item);
};

/*
 * Scrolls Flickables from the keyboard, reaching them only by class name and named properties.
 * Both entry points take a snapshot of one axis through Axis::of() and then write a new position
 * with moveTo(), which keeps it in range. reveal() brings an item into view in the Flickables
 * around it, while scroll() turns a key press into a movement.
 */
#include "ui/scroll_keys.h"

#include <QQuickItem>

#include <algorithm>

namespace {

// One axis of a Flickable, read from its properties: where the content starts, how far it can
// move and where it is.
struct Axis {
    const char *position;
    double least = 0;
    double most = 0;
    double current = 0;
    double page = 0;

    static Axis of(const QQuickItem *view, bool vertical) {
        auto real = [view](const char *name) { return view->property(name).toDouble(); };
        Axis axis;
        axis.position = vertical ? "contentY" : "contentX";
        const double origin = real(vertical ? "originY" : "originX");
        const double extent = real(vertical ? "contentHeight" : "contentWidth");
        const double size = vertical ? view->height() : view->width();
        axis.least = origin - real(vertical ? "topMargin" : "leftMargin");
        // Content shorter than the view gives most equal to least, so the axis can't move and the
        // clamp's bounds stay in order. With origin 0, margins of 10, content 500 and view 200,
        // the range is -10 to 310.
        axis.most = std::max(axis.least, origin + extent + real(vertical ? "bottomMargin" : "rightMargin") - size);
        axis.current = real(axis.position);
        // A page leaves one line step of the old content in sight, and is never less than a line
        // step in a very small view.
        axis.page = std::max(ScrollKeys::kLineStep, size - ScrollKeys::kLineStep);
        return axis;
    }
    [[nodiscard]] bool movable() const { return most > least; }
    void moveTo(QQuickItem *view, double target) const {
        view->setProperty(position, std::clamp(target, least, most));
    }
};

} // namespace

void ScrollKeys::reveal(QQuickItem *item) {
    if (!item)
        return;
    // An item without this property gives an invalid value and is still revealed; only focus known
    // to come from the mouse leaves the views alone.
    const QVariant reason = item->property("focusReason");
    if (reason.isValid() && reason.toInt() == Qt::MouseFocusReason)
        return;
    constexpr double margin = 8;
    // Works from the innermost view outwards, so each outer view measures the item after the inner
    // ones have moved.
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const Axis axis = Axis::of(view, true);
        if (!axis.movable())
            continue;
        // Where the item is within the view's visible area.
        const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        // An item too tall to fit with both margins is aligned by its top. Otherwise it moves just
        // far enough: in a view 300 high at position 100, an item ending at 320 gives 100 + 320 -
        // 300 + 8 = 128.
        if (shown.top() < margin || shown.height() + 2 * margin > view->height())
            axis.moveTo(view, axis.current + shown.top() - margin);
        else if (shown.bottom() > view->height() - margin)
            axis.moveTo(view, axis.current + shown.bottom() - view->height() + margin);
    }
}

bool ScrollKeys::scroll(QQuickItem *flickable, int key, int modifiers) {
    if (!flickable || !flickable->inherits("QQuickFlickable") || (modifiers & Qt::AltModifier))
        return false;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const Axis axis = Axis::of(flickable, !horizontal);
    // Left and Right are reported as unhandled when there is nothing to scroll sideways; the
    // vertical keys count as handled even when the view can't move.
    if (horizontal && !axis.movable())
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        axis.moveTo(flickable, axis.current - kLineStep);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        axis.moveTo(flickable, axis.current + kLineStep);
        return true;
    case Qt::Key_PageUp:
        axis.moveTo(flickable, axis.current - axis.page);
        return true;
    case Qt::Key_PageDown:
        axis.moveTo(flickable, axis.current + axis.page);
        return true;
    case Qt::Key_Home:
        axis.moveTo(flickable, axis.least);
        return true;
    case Qt::Key_End:
        axis.moveTo(flickable, axis.most);
        return true;
    default:
        return false;
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Quorvane

// A heading: screen readers announce it as one, so they can jump between the headings of a screen.
QvRoleLabel {
    Accessible.role: Accessible.Heading
}

pragma ComponentBehavior: Bound
import QtQuick

// A section of the question pager: a focus scope with the question it starts with, which its
// SectionHeading shows and which names the pager while the section is shown.
FocusScope {
    property string heading
}

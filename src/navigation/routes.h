#pragma once

#include <QString>

#include <span>

// Which navigator a route opens on: the root one fills the window; the shell one sits inside
// the home shell below its navigation bar.
enum class NavigatorKey { Root, Shell };

// One row of the navigation map. Screens navigate by `name` only.
struct RouteDef {
    const char *fullPath; // "/rankings/expanded/deposit"
    const char *ownPath;  // "expanded/deposit"
    const char *name;     // "DepositExpandedPage"; also the screen's type name
    NavigatorKey navigator;
    const char *parentPath; // full path of the parent route; "" for a top route
    // The caller must hand over an argument when opening it: a small handle (such as an id) to
    // data a C++ object owns, never the data itself.
    bool needsExtra;
    const char *source; // QML file of the screen, relative to the module
};

// The whole route table, parents before children.
[[nodiscard]] std::span<const RouteDef> routeTable();
[[nodiscard]] const RouteDef *routeByName(QStringView name);
[[nodiscard]] const RouteDef *routeByPath(QStringView fullPath);

// The home shell's entries, in order.
struct NavItem {
    const char *icon;       // Material Icons name shown when not selected
    const char *activeIcon; // shown when selected
    const char *name;       // route name it goes to
    const char *path;       // location prefix that selects it
    const char *title;
};
[[nodiscard]] std::span<const NavItem> navItems();
// Index of the first entry whose path is a text prefix of `location`, or -1.
[[nodiscard]] int selectedNavItem(QStringView location);

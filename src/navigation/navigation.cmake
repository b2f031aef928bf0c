# Navigation: the route table, the router and the home shell.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(holders
    router.cpp router.h
    routes.cpp routes.h
)
quorvane_files(screens
    HomeShell.qml
    NavBarItem.qml
)

# Start-up and the composition root: services, the container and the root view.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(app
    app_container.cpp app_container.h
    app_services.cpp app_services.h
    application.cpp application.h
    MainApp.qml
    StartupFailure.qml
)

#pragma once

class QCoreApplication;

// Ends the program the way closing its window does when the system asks it to end: the event
// loop returns, so whatever runs on the window's thread (a profile save under way) finishes first,
// then the owners of the store close it and the process exits with 0.
//
// On Linux and macOS: SIGTERM (logout, system shutdown, `kill`), SIGINT (Ctrl+C in a terminal)
// and SIGHUP (the terminal closed). The handler only writes a byte to a pipe that the event loop
// watches; everything else happens on the window's thread. On Windows: the console control
// events (Ctrl+C, close, logoff, shutdown). The session manager's quit needs nothing here: Qt
// already ends the event loop for it.
namespace ProcessEnd {
// Installs the handlers for `app`; call once, after the application object exists.
void install(QCoreApplication *app);
} // namespace ProcessEnd

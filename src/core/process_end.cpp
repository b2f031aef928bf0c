/*
 * Turns the system's request to end into a normal quit of the event loop. Signal handlers write a
 * byte to a socket pair, and a notifier on the application's thread reads it and quits; on Windows
 * a queued call takes that path.
 */
#include "core/process_end.h"

#include "core/logging.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// Null until install() has run; a second install() sees it set and returns.
QCoreApplication *s_app = nullptr;

void quitFromTheLoop() {
    qCInfo(lcStartup) << "asked to end by the system; ending the event loop";
    QCoreApplication::quit();
}

#ifdef Q_OS_WIN
BOOL WINAPI onConsoleEvent(DWORD) {
    // Runs on a thread of its own: hand the quit to the application's thread.
    if (s_app)
        QMetaObject::invokeMethod(s_app, &quitFromTheLoop, Qt::QueuedConnection);
    return TRUE;
}
#else
int s_pipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
}
#endif
} // namespace

namespace ProcessEnd {

void install(QCoreApplication *app) {
    if (s_app)
        return;
    s_app = app;
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
#else
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) {
        qCWarning(lcStartup) << "cannot watch for the system's request to end:" << strerror(errno);
        return;
    }
    auto *notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        // Empties the socket, so several signals in a row lead to one quit. It is non-blocking, so
        // read() fails once nothing is left and the loop ends.
        while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
        }
        quitFromTheLoop();
    });
    // The handlers are installed last, when s_pipe already holds valid descriptors for onSignal()
    // to write to.
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
#endif
}

} // namespace ProcessEnd

/*
 * Restricts files and folders to their owner: Scope covers what is about to be made, makePrivate()
 * what already exists. On Windows all of it does nothing.
 */
#include "core/private_files.h"

#include "core/logging.h"

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_WIN
// The profile folder's inherited access list already keeps other users out.
namespace PrivateFiles {
Scope::Scope() = default;
Scope::~Scope() = default;
void makeFolderPrivate(const QString &) {}
void makeFilePrivate(const QString &) {}
} // namespace PrivateFiles
#else

#include <cerrno>
#include <sys/stat.h>

namespace PrivateFiles {
namespace {

void makePrivate(const QString &path, mode_t mode) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return;
    // The mask 07777 includes the setuid, setgid and sticky bits, so a folder with mode 02700 is
    // also reset to 0700.
    if ((st.st_mode & 07777) != mode && ::chmod(native.constData(), mode) != 0)
        qCWarning(lcStore).noquote() << "could not make" << path << "private:" << qt_error_string(errno);
}

} // namespace

// umask() returns the mask it replaces, which the destructor puts back. The mask belongs to the
// whole process, so other threads are affected while a Scope lives.
Scope::Scope()
    : m_old(::umask(077)) {}

Scope::~Scope() {
    ::umask(mode_t(m_old));
}

void makeFolderPrivate(const QString &path) {
    makePrivate(path, 0700);
}

void makeFilePrivate(const QString &path) {
    makePrivate(path, 0600);
}

} // namespace PrivateFiles
#endif

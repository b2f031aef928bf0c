#pragma once

#include <QString>

// Keeping the data folder and its files to the user who runs the program: the one place where
// this differs by platform.
//
// On Linux and macOS: folders 0700 and files 0600, whatever the process umask says. On Windows the
// data folder lies in the user's profile, whose default access list (inherited by what is made in
// it) admits only the user, SYSTEM and Administrators; nothing is changed there.
namespace PrivateFiles {

// While one lives, new files and folders are made owner-only (the umask is 077); the old umask
// comes back when it ends. Nothing on Windows.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    unsigned m_old = 0;
};

// Makes an existing folder owner-only (0700); a missing one is left alone.
void makeFolderPrivate(const QString &path);
// Makes an existing file owner-only (0600); a missing one is left alone.
void makeFilePrivate(const QString &path);

} // namespace PrivateFiles

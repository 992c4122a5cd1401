#pragma once
// Named mutexes between the programs of the suite: an flock on a lock file of
// that name in the run-time folder. The lock goes with the process, so a
// program that crashed leaves nothing that blocks the next start.
//
// The lock file is checked as the run-time folder is: it must be a regular
// file of this user, not a link. Only a lock that another process holds
// means that the mutex is taken; a lock file that cannot be used is an error
// of its own.

#include <QString>

namespace qvplatform {

// The mutex that the controller holds while it runs.
inline const QString SuiteMutexName = QStringLiteral("Quorvane Tools mutex");

class NamedMutex {
public:
    explicit NamedMutex(const QString &name);
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Takes the mutex and keeps it until Release or destruction, waiting up
    // to waitMs for another holder to let it go. False when another process
    // holds it (Error() is empty) or the lock file cannot be used (Error()
    // says why).
    bool Create(int waitMs = 0);
    void Release();
    bool Held() const { return fd_ >= 0; }
    QString Error() const { return error_; }

    // True when some process holds the mutex (lock, then release at once).
    static bool Exists(const QString &name);
    // The lock file of a name.
    static QString LockFilePath(const QString &name);

private:
    QString name_;
    QString error_;
    int fd_ = -1;
};

}  // namespace qvplatform

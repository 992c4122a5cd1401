#pragma once
// Named mutexes between the programs of the suite: an flock on a lock file of
// that name in the run-time folder. The lock goes with the process, so a
// program that crashed leaves nothing that blocks the next start.

#include <QString>

namespace qvplatform {

class NamedMutex {
public:
    explicit NamedMutex(const QString &name);
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Takes the mutex and keeps it until Release or destruction. False when
    // another process holds it or the lock file cannot be opened.
    bool Create();
    void Release();
    bool Held() const { return fd_ >= 0; }

    // True when some process holds the mutex (lock, then release at once).
    static bool Exists(const QString &name);
    // The lock file of a name.
    static QString LockFilePath(const QString &name);

private:
    QString name_;
    int fd_ = -1;
};

}  // namespace qvplatform

#pragma once
// The one re-entry guard of the suite (the runtime units' Mykpsmall::
// TReentryFlag and TReentryGuard), here at the bottom so that every layer,
// the stand-ins of platform/ included, uses the same one.

namespace Mykpsmall {

// Re-entry guard for every entry point that waits or yields. Running the
// event loop lets the user (or another program) call the same handler again
// while it works; a TReentryFlag per entry point and a TReentryGuard on the
// stack turn that second call away:
//
//     static TReentryFlag busy;          // or a member of the owner
//     TReentryGuard guard(busy);
//     if (!guard.entered())
//         return;                        // already running further up
//
// The flag is released when the guard that took it leaves scope, whatever
// way it leaves (return or exception).
class TReentryFlag {
public:
    bool busy() const { return m_busy; }

private:
    friend class TReentryGuard;
    bool m_busy = false;
};

class TReentryGuard {
public:
    explicit TReentryGuard(TReentryFlag &flag) : m_flag(flag), m_entered(!flag.m_busy)
    {
        if (m_entered)
            m_flag.m_busy = true;
    }
    ~TReentryGuard()
    {
        if (m_entered)
            m_flag.m_busy = false;
    }
    TReentryGuard(const TReentryGuard &) = delete;
    TReentryGuard &operator=(const TReentryGuard &) = delete;

    // False when the flag was already held: the caller must not go on.
    bool entered() const { return m_entered; }

private:
    TReentryFlag &m_flag;
    bool m_entered;
};

}  // namespace Mykpsmall

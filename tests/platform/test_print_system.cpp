// What the print system says of a queue, from the attributes it gives.

#include "qvprintsystem.h"

#include <gtest/gtest.h>

TEST(PrintSystem, QueueRefusalFromItsAttributes)
{
    // A paused (stopped) queue that takes jobs holds them: no refusal.
    const struct {
        const char *accepting, *state, *message, *expected;
        bool paused;
    } cases[] = {
        {"true", "3", "", "", false},                                 // idle, taking jobs
        {"true", "4", "printing page 2", "", false},                  // busy is no refusal
        {"false", "3", "Rejecting Jobs", "not accepting jobs (Rejecting Jobs)", false},
        {"FALSE", "3", " ", "not accepting jobs", false},
        {"true", "5", "Paused", "", true},
        {"false", "5", "", "not accepting jobs", false},
        {"", "", "", "", false},                                      // nothing said
    };
    for (const auto &c : cases) {
        const QString accepting = QString::fromLatin1(c.accepting), state = QString::fromLatin1(c.state);
        EXPECT_EQ(qvplatform::PrintQueueRefusalFrom(accepting, state, QString::fromLatin1(c.message)),
                  QString::fromLatin1(c.expected))
            << c.accepting << " " << c.state;
        EXPECT_EQ(qvplatform::PrintQueuePausedFrom(accepting, state), c.paused)
            << c.accepting << " " << c.state;
    }
}

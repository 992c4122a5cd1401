// What the print system says of a queue, from the attributes it gives.

#include "qvprintsystem.h"

#include <gtest/gtest.h>

TEST(PrintSystem, QueueRefusalFromItsAttributes)
{
    const struct {
        const char *accepting, *state, *message, *expected;
    } cases[] = {
        {"true", "3", "", ""},                                        // idle, taking jobs
        {"true", "4", "printing page 2", ""},                         // busy is no refusal
        {"false", "3", "Rejecting Jobs", "not accepting jobs (Rejecting Jobs)"},
        {"FALSE", "3", " ", "not accepting jobs"},
        {"true", "5", "Paused", "stopped (Paused)"},
        {"false", "5", "", "not accepting jobs"},
        {"", "", "", ""},                                             // nothing said
    };
    for (const auto &c : cases)
        EXPECT_EQ(qvplatform::PrintQueueRefusalFrom(QString::fromLatin1(c.accepting),
                                                    QString::fromLatin1(c.state),
                                                    QString::fromLatin1(c.message)),
                  QString::fromLatin1(c.expected))
            << c.accepting << " " << c.state;
}

// Errors that leave an event handler are reported at the event-loop
// boundary in a message box naming them, and the program goes on.

#include "Mykpsmall.h"
#include "file_stuff_errors.h"
#include "qv_application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using qv_application::DeliverReportingErrors;

namespace {

// Replaces the message-box hook while it lives. Each box is recorded as "caption|text|flags in
// hex" and answered with OK, so no dialog is shown.
struct ShownBoxes {
    ShownBoxes()
    {
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &caption, unsigned flags) {
            shown << caption + u'|' + text + u'|' + QString::number(flags, 16);
            return int(Mykpsmall::mrOK);
        };
    }
    // Clears the hook, which captures this object, so no box can reach it after it is gone.
    ~ShownBoxes() { Mykpsmall::MsgDlgHook = nullptr; }
    QStringList shown;
};

}  // namespace

TEST(EventLoopBoundary, ErrorsAreReportedByName)
{
    // The box caption is taken from this display name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Glyph test"));
    const struct { const char *what; std::function<void()> raise; QString text; } cases[] = {
        {"a library's error, not Latin-1",
         [] { throw EFileStuffError(QStringLiteral("Cannot read: /t/\u0436.txt")); },
         QStringLiteral("Cannot read: /t/\u0436.txt")},
        {"a standard error", [] { throw std::invalid_argument("bad column 300"); },
         QStringLiteral("bad column 300")},
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
        {"not an exception class", [] { throw 42; }, QStringLiteral("An unknown error occurred.")},
    };
    for (const auto &c : cases) {
        ShownBoxes boxes;
        // DeliverReportingErrors returns false when the handler throws and shows one box with the
        // error's text.
        EXPECT_FALSE(DeliverReportingErrors([&] {
            c.raise();
            return true;
        })) << c.what;
        // An unknown thrown value and bad_alloc get fixed texts. The other errors show their own
        // message, non-Latin-1 characters included.
        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("Glyph test|") + c.text + QStringLiteral("|10")})
            << c.what;
    }
    ShownBoxes boxes;
    // A handler that returns true passes its result through and shows nothing.
    EXPECT_TRUE(DeliverReportingErrors([] { return true; }));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

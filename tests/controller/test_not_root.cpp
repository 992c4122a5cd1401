// The tests of the user folder and its judgment as a user who is not root
// runs them (`make test` on a desktop): run as root (as CI runs them) they
// take ways of their own, so here they run again as such a user, whose
// primary group another user shares.

#include "qvtest.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Runs program to its end (at most ms), output and error output in *out;
// its exit code, or -1 when it did not start, crashed or ran too long.
// For a forked child, which cannot use Qt's process handling.
int runInChild(const QByteArray &program, QByteArray *out, int ms)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(channel[1], 1);
        ::dup2(channel[1], 2);
        ::close(channel[0]);
        ::close(channel[1]);
        char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
        ::execve(program.constData(), argv, environ);
        ::_exit(127);
    }
    ::close(channel[1]);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    bool late = false;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long left = ms - long((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        pollfd p{channel[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) == 0) {
            late = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out->append(buffer, n);
    }
    ::close(channel[0]);
    if (late)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return !late && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Each test leaves its home as it found it, asks no namespace it cannot
// make, takes no account number for granted, and expects what the user's
// shared group adds to what it judges.
TEST(NotRoot, TheUserFolderTestsPassForAUserWhosePrimaryGroupAnotherShares)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test programs run as a user who is not root already";
    const QStringList programs = {QStringLiteral("controller_user_folder"), QStringLiteral("platform_services")};
    // The user and the other user in its group are listed for the run.
    const unsigned id = qvtest::FreeAccountNumbers(2);
    const QByteArray user = qvtest::FreeAccountName("qvci"), other = qvtest::FreeAccountName("qvtb"),
                     group = qvtest::FreeAccountName("qvpool");
    const QByteArray users = user + ":x:" + QByteArray::number(id) + ':' + QByteArray::number(id) +
                             "::/nonexistent:/bin/sh\n" + other + ":x:" + QByteArray::number(id + 1) + ':' +
                             QByteArray::number(id) + "::/nonexistent:/bin/sh\n";
    const QByteArray groups = group + ":x:" + QByteArray::number(id) + ":\n";
    const auto seen = qvtest::WithAccountsListed(users, groups, [&]() -> QByteArray {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0)
            return "cannot act as the user";
        QByteArray report;
        for (const QString &program : programs) {
            const QByteArray path = QFile::encodeName(qvtest::testBinDir() + u'/' + program);
            // The build must be open to other users for them to run it.
            if (::access(path.constData(), X_OK) != 0)
                return "unreachable " + path;
            QByteArray out;
            const int rc = runInChild(path, &out, 240000);
            report += program.toUtf8() + ' ' + QByteArray::number(rc) + '\n' + out + '\f';
        }
        return report;
    });
    if (!seen)
        GTEST_SKIP() << "no mount namespace could be made here to list a user who is not root";
    if (seen->startsWith("unreachable "))
        GTEST_SKIP() << "the build cannot be reached by a user who is not root: " << seen->mid(12).toStdString();
    const QList<QByteArray> runs = seen->split('\f');
    ASSERT_EQ(runs.size(), programs.size() + 1) << seen->toStdString();
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const QByteArray first = runs[i].left(runs[i].indexOf('\n'));
        EXPECT_EQ(first.toStdString(), programs[i].toStdString() + " 0") << runs[i].toStdString();
    }
}

#include "version_check.h"

#include "AboutU.h"
#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "Wdef.h"
#include "qvhttp.h"
#include "qvlocalizer.h"
#include "qvprocess.h"
#include "qvproxy.h"
#include "qvresourcestrings.h"
#include "qvsavefile.h"
#include "qvane_error_dlgs_2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QUrl>

#include <unistd.h>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace version_check {

namespace {
QString versionsPage;
QString lastPage;
QString lastProblem;
bool checkDone = false;

// Said in the box CanConnect shows, and kept as the last check's problem.
QString couldntConnect() { return Text(RS::_QVCouldntConnect); }
}  // namespace

void ParseProxyEntry(const QString &entry, QString &server, QString &port)
{
    server.clear();
    port.clear();
    QString s = entry.trimmed();
    if (s.isEmpty())
        return;
    // "http=host:port;https=..." lists one entry per protocol.
    const qsizetype http = s.indexOf(QStringLiteral("http="), 0, Qt::CaseInsensitive);
    if (http >= 0) {
        s = s.mid(http + 5);
        const qsizetype semi = s.indexOf(u';');
        if (semi >= 0)
            s = s.left(semi);
    }
    qsizetype digits = 0;
    while (digits < s.size() && s[s.size() - 1 - digits].isDigit())
        ++digits;
    const qsizetype colon = s.size() - digits - 1;
    if (digits > 0 && colon > 0 && s[colon] == u':') {
        port = s.mid(colon + 1).trimmed();
        server = s.left(colon).trimmed();
    }
}

void GetBrowserProxy(QString &server, QString &port) { qvproxy::BrowserProxy(server, port); }

int RasConnectionCount() { return 0; }

int InternetConnectionKind()
{
    QString server, port;
    GetBrowserProxy(server, port);
    if (!server.isEmpty())
        return 1;
    return RasConnectionCount() > 0 ? 2 : 0;
}

bool CanAttemptConnect()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (i.flags().testFlag(QNetworkInterface::IsUp) &&
            i.flags().testFlag(QNetworkInterface::IsRunning))
            return true;
    return false;
}

bool CanConnect()
{
    if (InternetConnectionKind() != 0 || CanAttemptConnect())
        return true;
    Mykpsmall::MyPMsgDlg(couldntConnect(), Qvane_error_dlgs::Caption(), Mykpsmall::MB_ICONHAND);
    return false;
}

QString VersionsPageAddress() { return versionsPage; }
void SetVersionsPageAddress(const QString &address) { versionsPage = address.trimmed(); }

QString VersionFromPage(const QString &page)
{
    static const QString open = QStringLiteral("<H2>Version ");
    const qsizetype a = page.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype from = a + open.size();
    const qsizetype b = page.indexOf(QStringLiteral("</H2>"), from);
    return b < 0 ? QString() : page.mid(from, b - from);
}

bool GetVersionPage(const QString &proxy, const QString &port, int timeoutMs)
{
    // The fetch runs the event loop; a check asked for meanwhile is refused
    // rather than replacing the page the running one reads.
    static Mykpsmall::TReentryFlag fetching;
    Mykpsmall::TReentryGuard guard(fetching);
    if (!guard.entered())
        return false;
    lastPage.clear();
    if (!proxy.isEmpty() && port.isEmpty()) {
        lastProblem = Text(RS::_QVProxyNeedsServerAndPort);
        Mykpsmall::MyPMsgDlg(lastProblem, Qvane_error_dlgs::Caption(), Mykpsmall::MB_OK);
        return false;
    }
    const QUrl url(versionsPage);
    if (!qvhttp::IsWebUrl(url)) {
        lastProblem = Text(RS::_QVVersionsPageNotWeb);
        return false;
    }
    qvhttp::THttpOptions options;
    options.proxyServer = proxy;
    options.proxyPort = port;
    options.timeoutMs = timeoutMs;
    options.maxBytes = 1024 * 1024;
    QByteArray body;
    const qvhttp::THttpResult r = qvhttp::GetText(url, body, options);
    if (!r.ok) {
        lastProblem = Text(RS::_QVVersionsPageDidNotArrive).arg(r.error);
        return false;
    }
    lastPage = QString::fromUtf8(body);
    if (lastPage.isEmpty())
        lastProblem = Text(RS::_QVVersionsPageEmpty);
    return !lastPage.isEmpty();
}

QString LastVersionPage() { return lastPage; }

void FetchVersionFromWeb(const QString &proxy, const QString &port, QString &version,
                         int timeoutMs)
{
    version.clear();
    lastProblem.clear();
    if (versionsPage.isEmpty()) {
        lastProblem = Text(RS::_QVNoVersionsPage);
        return;
    }
    if (!CanConnect()) {
        lastProblem = couldntConnect();
        return;
    }
    if (GetVersionPage(proxy, port, timeoutMs)) {
        version = VersionFromPage(lastPage);
        if (version.isEmpty())
            lastProblem = Text(RS::_QVVersionsPageNamesNoVersion);
    }
}

QString LastCheckProblem() { return lastProblem; }

QString LatestVersionText(const QString &version)
{
    return Text(RS::_QVLatestVersion)
        .arg(version.isEmpty() ? Text(RS::_QVNotKnown).arg(lastProblem) : version);
}

QString NoVersionsPageMessage(const QString &settingsFile)
{
    return Text(RS::_QVNoVersionsPageMessage)
        .arg(VersionsPageKey, VersionsPageSection, settingsFile);
}

bool VersionCheckDone() { return checkDone; }
void ResetVersionCheckDone() { checkDone = false; }

void CheckForNewerVersion(QString &version, const std::function<void()> &action)
{
    checkDone = true;
    QString server, port;
    GetBrowserProxy(server, port);
    FetchVersionFromWeb(server, port, version);
    // Versions are compared for equality only: any other version is offered.
    if (!version.isEmpty() && version != AboutU::RunningVersion() && action &&
        qvane_error_dlgs_2::AskAboutNewerVersion(version, AboutU::RunningVersion()))
        action();
}

bool AutomaticCheckDue(int frequency, const QString &userName, const QDate &today)
{
    const int key = userName.isEmpty() ? 1 : userName.at(0).unicode();
    switch (frequency) {
    case 1: return today.dayOfWeek() == key % 7 + 1;
    case 2: return today.day() == key % 28 + 1;
    default: return false;
    }
}

bool InstallNewerChecker(const QString &programFolder)
{
    const QString name = VersionCheckerName();
    const QFileInfo fresh(QDir(programFolder).filePath(QStringLiteral("temp/") + name));
    const QFileInfo installed(QDir(programFolder).filePath(name));
    if (!fresh.exists() || !installed.exists() || fresh.lastModified() <= installed.lastModified())
        return false;
    // Only a copy that nobody but its owner could have put there is run: a
    // plain file (no link), owned by this user or root, in a temp folder of
    // the same kind, neither writable by others.
    const QFileInfo folder(fresh.absolutePath());
    const auto othersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const auto trusted = [&](const QFileInfo &f) {
        return !f.isSymLink() && (f.ownerId() == uint(::geteuid()) || f.ownerId() == 0) &&
               !(f.permissions() & othersWrite);
    };
    if (!fresh.isFile() || !trusted(fresh) || !trusted(folder))
        return false;
    // The copy goes beside the old one under a name of its own and takes
    // its place in one rename.
    QFile source(fresh.absoluteFilePath());
    qvplatform::TSaveFile copy(installed.absoluteFilePath());
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        return false;
    if (copy.write(source.readAll()) != fresh.size() || !copy.setPermissions(fresh.permissions())) {
        copy.cancelWriting();
        return false;
    }
    if (!copy.commit())
        return false;
    return true;
}

bool RunVersionChecker(const QString &programFolder, QWidget *window)
{
    // As one box closes the next would find no window active yet, and
    // stand in the middle of the screen: each names the window.
    if (!Qvane_error_dlgs::OKToCloseNowForDownloadCheck(window))
        return false;
    if (Wdef::Network_Copy &&
        !Qvane_error_dlgs::ConfirmDoThisOnNetworkVersion(Text(RS::_QVCheckForUpdatesAction), window))
        return false;
    Logging_utilities::LogIfKeeping(QStringLiteral("starting version checker"));
    InstallNewerChecker(programFolder);
    const QString checker = QDir(programFolder).filePath(VersionCheckerName());
    if (qvplatform::IsExecutableFile(checker) && qvplatform::StartProgram(checker, {}))
        return true;
    // The checker is a program of its own, installed apart from the suite:
    // where there is none, the message says it was not found.
    if (QFileInfo::exists(checker))
        Qvane_error_dlgs::FailedToRead(checker, window);
    else
        Qvane_error_dlgs::FailedToFind(checker, window);
    return false;
}

}  // namespace version_check

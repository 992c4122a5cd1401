#pragma once
// Connection test, proxy and the check for a newer version of the suite.
//
// The versions page is an address the user sets in the settings file (none
// by default); its version is the text between "<H2>Version " and the next
// "</H2>". A newer version is announced; on the user's word the separate
// version checker of the program folder takes over and the controller ends.

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace version_check {

// Reads "host:port" (optionally after "http=") as the proxy rule of the
// browser settings: both empty unless the entry ends in ":" and digits.
void ParseProxyEntry(const QString &entry, QString &server, QString &port);

// The browser's proxy (qvproxy::BrowserProxy); both empty when there is none.
void GetBrowserProxy(QString &server, QString &port);

// 1 when a proxy is configured, 0 otherwise (dial-up does not exist here).
int InternetConnectionKind();
int RasConnectionCount();
// True when a network interface is up.
bool CanAttemptConnect();
// InternetConnectionKind != 0 or CanAttemptConnect; says "Couldn't connect
// to internet" when false.
bool CanConnect();

// The versions page address, read from the settings file's key
// VersionsPageKey of section VersionsPageSection; empty means not set, and
// no check is possible.
inline const QString VersionsPageSection = QStringLiteral("ADVANCED");
inline const QString VersionsPageKey = QStringLiteral("versions page");
QString VersionsPageAddress();
void SetVersionsPageAddress(const QString &address);

// The text between "<H2>Version " and the next "</H2>"; empty when missing.
QString VersionFromPage(const QString &page);

// Fetches the versions page (at most 1 MB; it ends when nothing arrives for
// timeoutMs); the text is kept in LastVersionPage(). False when no page
// came, and at once when called while another fetch of the page runs.
bool GetVersionPage(const QString &proxy, const QString &port, int timeoutMs = 40000);
QString LastVersionPage();

// version := the version named by the page, empty when none could be had
// (LastCheckProblem then says why).
void FetchVersionFromWeb(const QString &proxy, const QString &port, QString &version,
                         int timeoutMs = 40000);
// Why the last fetch found no version: no address, no connection, the page
// did not arrive (and why), or it names no version; empty after a version.
QString LastCheckProblem();
// "Latest available: " with the version, or with why none is known.
QString LatestVersionText(const QString &version);

// What to say when no versions page is set: which key of which file to set.
QString NoVersionsPageMessage(const QString &settingsFile);

// Whether CheckForNewerVersion ran during this run of the program.
bool VersionCheckDone();
void ResetVersionCheckDone();

// Fetches the version; when it differs from the running one and action is
// given, asks the user and runs action on Yes.
void CheckForNewerVersion(QString &version, const std::function<void()> &action);

// Whether the automatic check runs today: weekly (1) on the day of the week
// (Monday 1) equal to key mod 7 + 1, monthly (2) on the day key mod 28 + 1,
// key being the code of the user name's first character (1 when empty).
bool AutomaticCheckDue(int frequency, const QString &userName, const QDate &today);

// The version checker's file name in the program folder.
inline QString VersionCheckerName() { return QStringLiteral("quorvane_version_check"); }
// When the program folder's "temp" subfolder holds a newer version checker
// than the program folder, the newer one replaces it: true when it did. A
// copy that others than its owner (this user or root) could have written,
// or a link, is left alone.
bool InstallNewerChecker(const QString &programFolder);
// The menu item "Web version check": once the user agrees to the controller
// closing (and, on a network installation, to checking for updates), a
// newer checker from "temp" is installed and the program folder's checker
// started. True when it started (the controller is then to end); otherwise
// false, having said FailedToRead with the checker's name when it could not
// start. Every box is centred over window (the controller's main window),
// the window they all speak of, whichever window is active when it opens.
bool RunVersionChecker(const QString &programFolder, QWidget *window = nullptr);

}  // namespace version_check

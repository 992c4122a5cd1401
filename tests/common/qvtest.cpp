#include "qvtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <map>
#include <set>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <csignal>

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

QString dataDir() { return qEnvironmentVariable("QV_TEST_DATA"); }
QString binDir() { return qEnvironmentVariable("QV_BIN_DIR"); }
QString testBinDir() { return qEnvironmentVariable("QV_TEST_BIN_DIR"); }
QString scratchDir() { return qEnvironmentVariable("QV_TEST_SCRATCH"); }
QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

bool waitFor(const std::function<bool()> &done, int ms) { return QTest::qWaitFor(done, ms); }

void AnswerNextFileDialog(const std::function<void(QFileDialog *)> &answer)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(d);
        }
    });
    poll->start(0);
}

namespace {

const QString kTextHandlerId = QStringLiteral("qvtest-text-editor.desktop");

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

}  // namespace

QString InstallPlainTextHandler(const QString &record)
{
    // The system's data folder without its applications: its MIME database
    // stays, so that files are typed as on the machine.
    const QString system = scratchDir() + QStringLiteral("/system-data-without-applications");
    QDir().mkpath(system);
    if (!QFileInfo::exists(system + QStringLiteral("/mime")))
        QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime"));
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    qputenv("XDG_CONFIG_DIRS", system.toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    const QString script = scratchDir() + QStringLiteral("/text editor stand-in.sh");
    writeWhole(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                           .arg(record)
                           .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    writeWhole(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + kTextHandlerId,
               QStringLiteral("[Desktop Entry]\nType=Application\nName=Stand-in editor\n"
                              "Exec=\"%1\" %f\nMimeType=text/plain;\n")
                   .arg(script)
                   .toUtf8());
    writeWhole(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
               "[Default Applications]\ntext/plain=" + kTextHandlerId.toUtf8() + '\n');
    return kTextHandlerId;
}

void RemovePlainTextHandler()
{
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
    QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + kTextHandlerId);
}

QString waitForFileText(const QString &path, int ms)
{
    QString text;
    waitFor(
        [&] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            text = QString::fromUtf8(f.readAll());
            return true;
        },
        ms);
    return text;
}

int runProgram(const QString &program, const QStringList &args, QString *out, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int RunPython(const QString &script, const QStringList &args, QString *out)
{
    const QString path = QDir(scratchDir()).filePath(QUuid::createUuid().toString(QUuid::Id128) + ".py");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(script.toUtf8());
    f.close();
    // Long enough for xlrd to read the largest workbooks the tests write.
    return runProgram(systemPython(), QStringList{path} + args, out, 280000);
}

QJsonDocument PythonJson(const QString &script, const QStringList &args, QString *out)
{
    QString text;
    const int rc = RunPython(script, args, &text);
    if (out)
        *out = text;
    if (rc != 0)
        return {};
    const QStringList lines = text.trimmed().split(u'\n');
    return QJsonDocument::fromJson(lines.last().toUtf8());
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto &[name, bytes] : members) {
        // libzip frees the copy when the archive is closed.
        void *copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        const bool folder = name.endsWith(u'/');
        const zip_int64_t at = folder ? zip_dir_add(za, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8)
                                      : zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (folder)
            zip_source_free(src);
        if (at < 0) {
            if (!folder)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

QByteArray Utf16Bytes(const QString &text, bool bigEndian, bool mark)
{
    QByteArray out = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

namespace {

// Whether the system's user and group lists give out every account they
// know: their sources (/etc/nsswitch.conf) are only the local files and
// systemd's users, which both list whole. A directory service may not, and
// is then asked for each name and number a test would take.
bool accountsListedWhole()
{
    static const bool whole = [] {
        QFile conf(QStringLiteral("/etc/nsswitch.conf"));
        if (!conf.open(QIODevice::ReadOnly))
            return false;
        int seen = 0;
        for (const QByteArray &line : conf.readAll().split('\n')) {
            const QByteArray entry = line.left(line.indexOf('#')).simplified();
            if (!entry.startsWith("passwd:") && !entry.startsWith("group:"))
                continue;
            ++seen;
            for (const QByteArray &source : entry.mid(entry.indexOf(':') + 1).split(' '))
                if (!source.isEmpty() && !source.startsWith('[') && source != "files" && source != "compat" &&
                    source != "systemd")
                    return false;
        }
        return seen == 2;
    }();
    return whole;
}

}  // namespace

namespace {

// The numbers and names of every user and group the lists give out.
struct ListedAccounts {
    std::set<unsigned> numbers;
    std::set<QByteArray> names;
};

ListedAccounts listedAccounts()
{
    ListedAccounts listed;
    ::setpwent();
    while (const passwd *pw = ::getpwent()) {
        listed.numbers.insert(pw->pw_uid);
        listed.names.insert(QByteArray(pw->pw_name));
    }
    ::endpwent();
    ::setgrent();
    while (const group *gr = ::getgrent()) {
        listed.numbers.insert(gr->gr_gid);
        listed.names.insert(QByteArray(gr->gr_name));
    }
    ::endgrent();
    return listed;
}

}  // namespace

unsigned FreeAccountNumbers(unsigned count)
{
    // Those the lists give out, then, where they may not give out all,
    // each number asked for by itself.
    const ListedAccounts listed = listedAccounts();
    const auto used = [&](unsigned id) {
        return listed.numbers.count(id) || (!accountsListedWhole() && (::getpwuid(id) || ::getgrgid(id)));
    };
    // Above what useradd hands out and nobody's 65534, below 2^31.
    unsigned first = 1000000;
    for (unsigned at = 0; at < count;) {
        if (used(first + at)) {
            first += at + 1;
            at = 0;
        } else {
            ++at;
        }
    }
    return first;
}

QByteArray FreeAccountName(const QByteArray &stem, const QList<QByteArray> &suffixes)
{
    const ListedAccounts listed = listedAccounts();
    const auto used = [&](const QByteArray &name) {
        return listed.names.count(name) ||
               (!accountsListedWhole() && (::getpwnam(name.constData()) || ::getgrnam(name.constData())));
    };
    for (int n = 1;; ++n) {
        const QByteArray name = n == 1 ? stem : stem + QByteArray::number(n);
        if (std::none_of(suffixes.begin(), suffixes.end(), [&](const QByteArray &s) { return used(name + s); }))
            return name;
    }
}

namespace {

// Whether a child can be given user and group lists of its own here: a
// mount namespace in which a file can be bound over /etc/passwd (root's,
// where the system lets root make one).
bool listsCanChange()
{
    static const bool can = [] {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              ::mount("/etc/passwd", "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
            ::_exit(made ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return can;
}

}  // namespace

QByteArray SharedPrimaryGroup::Run(const std::function<QByteArray()> &work) const
{
    const auto answer = WithAccountsListed(entry, QByteArray(), work);
    if (!answer) {
        ADD_FAILURE() << "no child could be given the user list with " << entry.toStdString();
        return {};
    }
    return *answer;
}

QList<QByteArray> OthersInPrimaryGroup()
{
    const gid_t gid = ::getgid();
    QList<QByteArray> names;
    if (const group *gr = ::getgrgid(gid))
        for (char **member = gr->gr_mem; member && *member; ++member)
            names << QByteArray(*member);
    ::setpwent();
    while (const passwd *pw = ::getpwent())
        if (pw->pw_gid == gid && !names.contains(QByteArray(pw->pw_name)))
            names << QByteArray(pw->pw_name);
    ::endpwent();
    QList<QByteArray> others;
    for (const QByteArray &name : names) {
        const passwd *pw = ::getpwnam(name.constData());
        if (!pw || (pw->pw_uid != ::getuid() && pw->pw_uid != 0))
            others << name;
    }
    return others;
}

std::optional<SharedPrimaryGroup> SharePrimaryGroup(QString *why)
{
    const gid_t gid = ::getgid();
    const group *gr = ::getgrgid(gid);
    if (!gr) {
        *why = QStringLiteral("the running user's primary group (%1) is not listed").arg(gid);
        return std::nullopt;
    }
    SharedPrimaryGroup shared;
    shared.group = gr->gr_name;
    if (listsCanChange()) {
        shared.other = FreeAccountName("qvother");
        shared.entry = shared.other + ":x:" + QByteArray::number(FreeAccountNumbers(1)) + ':' +
                       QByteArray::number(gid) + "::/nonexistent:/usr/sbin/nologin";
        return shared;
    }
    if (const QList<QByteArray> others = OthersInPrimaryGroup(); !others.isEmpty()) {
        shared.other = others.first();
        return shared;
    }
    *why = QStringLiteral("no user can be listed here for a child (that takes root and a mount namespace), and "
                          "the running user's primary group %1 has no other member")
               .arg(QString::fromLocal8Bit(shared.group));
    return std::nullopt;
}

std::optional<QByteArray> WithUserListed(const QByteArray &entry, const std::function<QByteArray()> &work)
{
    return WithAccountsListed(entry, QByteArray(), work);
}

std::optional<QByteArray> WithAccountsListed(const QByteArray &users, const QByteArray &groups,
                                             const std::function<QByteArray()> &work)
{
    const auto failed = [](const char *what) {
        ADD_FAILURE() << what;
        return QByteArray();
    };
    // A copy of each list with the lines added, to be bound over it.
    const struct {
        const char *system;
        const QByteArray &added;
        QString copy;
    } lists[] = {
        {"/etc/passwd", users, scratchDir() + QStringLiteral("/passwd with more users")},
        {"/etc/group", groups, scratchDir() + QStringLiteral("/group with more groups")},
    };
    for (const auto &l : lists) {
        if (l.added.isEmpty())
            continue;
        QFile system(QString::fromLatin1(l.system));
        QFile list(l.copy);
        if (!system.open(QIODevice::ReadOnly) || !list.open(QIODevice::WriteOnly))
            return failed("a user or group list cannot be copied into the scratch folder");
        QByteArray text = system.readAll();
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        list.write(text + l.added + (l.added.endsWith('\n') ? "" : "\n"));
    }
    int channel[2];
    if (::pipe(channel) != 0)
        return failed("no pipe to the child");
    const QByteArray usersName = QFile::encodeName(lists[0].copy), groupsName = QFile::encodeName(lists[1].copy);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // With nothing to add the child sees the lists as they are.
        if (!(users.isEmpty() && groups.isEmpty()) &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             (!users.isEmpty() && ::mount(usersName.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) ||
             (!groups.isEmpty() && ::mount(groupsName.constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)))
            ::_exit(3);
        const QByteArray answer = work();
        const bool told = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(told ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof(buffer))) > 0;)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const auto &l : lists)
        QFile::remove(l.copy);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty())
        return failed("the child with more users or groups listed did not answer");
    return answer;
}

NobodysRights::NobodysRights()
{
    if (::geteuid() != 0)
        return;
    const passwd *pw = ::getpwnam("nobody");
    dropped_ = ::seteuid(pw ? pw->pw_uid : 65534) == 0;
}

NobodysRights::~NobodysRights()
{
    if (dropped_ && ::seteuid(0) != 0)
        std::abort();  // every later test would run without root
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // The calls under test would then meet no limit, and fail with a
        // misleading "no error".
        ADD_FAILURE() << "the file size limit could not be read: " << std::strerror(errno);
        return;
    }
    savedLimit_ = quint64(limit.rlim_cur);
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    EXPECT_TRUE(set_) << "no file size limit could be set";
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    if (set_) {
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = rlim_t(savedLimit_);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ADD_FAILURE() << "the file size limit could not be put back: " << std::strerror(errno);
        } else {
            ADD_FAILURE() << "the file size limit could not be read to put it back: "
                          << std::strerror(errno);
        }
    }
    if (savedSignal_ != SIG_ERR)
        ::signal(SIGXFSZ, savedSignal_);
}

namespace {

struct JudgeProbe {
    const char *what;     // as the failure names it
    const char *program;  // must be on the path (or this absolute file)
    const char *python;   // module python3 must import, or nullptr
    const char *perl;     // module perl must load, or nullptr
    const char *package;  // the Debian package that brings it
};

JudgeProbe probeOf(Judge judge)
{
    switch (judge) {
    case Judge::LibreOffice:
        // Served to the tests through its object interface (qvtest_office.cpp).
        return {"LibreOffice (soffice) with python3-uno", "/usr/bin/soffice", "uno", nullptr,
                "libreoffice-calc-nogui python3-uno"};
    case Judge::LibreOfficeUno:
        return {"LibreOffice with python3-uno", "/usr/bin/soffice", "uno", nullptr,
                "libreoffice-calc-nogui python3-uno"};
    case Judge::PerlWriteExcel:
        return {"perl with Spreadsheet::WriteExcel", "perl", nullptr, "Spreadsheet::WriteExcel",
                "libspreadsheet-writeexcel-perl"};
    case Judge::PythonXlrd: return {"python3 module xlrd", nullptr, "xlrd", nullptr, "python3-xlrd"};
    case Judge::PythonOlefile:
        return {"python3 module olefile", nullptr, "olefile", nullptr, "python3-olefile"};
    case Judge::PythonMsoffcrypto:
        return {"python3 module msoffcrypto", nullptr, "msoffcrypto", nullptr,
                "python3-msoffcrypto-tool"};
    case Judge::Sox: return {"sox", "sox", nullptr, nullptr, "sox"};
    case Judge::Unzip: return {"unzip", "unzip", nullptr, nullptr, "unzip"};
    case Judge::Iconv: return {"iconv", "iconv", nullptr, nullptr, "libc-bin"};
    case Judge::File: return {"file", "file", nullptr, nullptr, "file"};
    case Judge::Xmllint: return {"xmllint", "xmllint", nullptr, nullptr, "libxml2-utils"};
    case Judge::Pdftotext: return {"pdftotext", "pdftotext", nullptr, nullptr, "poppler-utils"};
    case Judge::Pdfinfo: return {"pdfinfo", "pdfinfo", nullptr, nullptr, "poppler-utils"};
    case Judge::Chromium: return {"chromium", "chromium", nullptr, nullptr, "chromium"};
    case Judge::DesktopFileValidate:
        return {"desktop-file-validate", "desktop-file-validate", nullptr, nullptr, "desktop-file-utils"};
    case Judge::XdgMime: return {"xdg-mime", "xdg-mime", nullptr, nullptr, "xdg-utils"};
    case Judge::XdgOpen:
        return {"xdg-open with File::MimeInfo", "xdg-open", nullptr, "File::MimeInfo",
                "xdg-utils libfile-mimeinfo-perl"};
    case Judge::Gio: return {"gio", "gio", nullptr, nullptr, "libglib2.0-bin"};
    case Judge::UpdateMimeDatabase:
        return {"update-mime-database", "update-mime-database", nullptr, nullptr, "shared-mime-info"};
    case Judge::Setfacl: return {"setfacl", "setfacl", nullptr, nullptr, "acl"};
    case Judge::Xvfb: return {"Xvfb", "Xvfb", nullptr, nullptr, "xvfb"};
    case Judge::Openbox: return {"openbox", "openbox", nullptr, nullptr, "openbox"};
    case Judge::XWindowTools: return {"xprop and xwininfo", "xwininfo", nullptr, nullptr, "x11-utils"};
    }
    return {"?", nullptr, nullptr, nullptr, "?"};
}

bool present(const JudgeProbe &p)
{
    if (p.program) {
        const QString program = QString::fromLatin1(p.program);
        const bool found = program.startsWith(u'/') ? QFileInfo(program).isExecutable()
                                                    : !QStandardPaths::findExecutable(program).isEmpty();
        if (!found)
            return false;
    }
    if (p.python &&
        runProgram(systemPython(), {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(p.python)}) != 0)
        return false;
    if (p.perl &&
        runProgram(QStringLiteral("perl"), {QStringLiteral("-M") + QLatin1String(p.perl), QStringLiteral("-e1")}) != 0)
        return false;
    return true;
}

}  // namespace

::testing::AssertionResult requireJudge(Judge judge)
{
    static std::map<Judge, bool> known;
    auto it = known.find(judge);
    if (it == known.end())
        it = known.emplace(judge, present(probeOf(judge))).first;
    if (it->second)
        return ::testing::AssertionSuccess();
    const JudgeProbe p = probeOf(judge);
    return ::testing::AssertionFailure()
           << p.what << " is missing; this test needs it to check our output. Install it with: "
           << "sudo apt-get install " << p.package << "  (or all judges: scripts/install-deps.sh test)";
}

::testing::AssertionResult requireQtTranslations(const QString &language)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_") + language + QStringLiteral(".qm");
    if (QFileInfo(file).isFile())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Qt's translations (" << file.toStdString()
           << ") are missing; this test needs them. Install them with: "
           << "sudo apt-get install qt6-translations-l10n  (or scripts/install-deps.sh build)";
}

QString TagExchangeReaderScript()
{
    return QStringLiteral(
        "import struct,sys\n"
        "def ws(b,o):\n"
        "  n,=struct.unpack_from('<i',b,o); o+=4\n"
        "  return b[o:o+2*n].decode('utf-16-le'),o+2*n\n"
        "b=open(sys.argv[1],'rb').read(); n,=struct.unpack_from('<i',b,0); o=4; out=[]\n"
        "for i in range(n):\n"
        "  t,p,m,f,g=struct.unpack_from('<BhBii',b,o); o+=12\n"
        "  tag,o=ws(b,o); d,o=ws(b,o); out.append('%s/%d/%d/%d/%s'%(tag,t,p,m,d))\n"
        "assert o==len(b)\n"
        "e=open(sys.argv[2],'rb').read(); n,=struct.unpack_from('<i',e,0); o=4\n"
        "for i in range(n):\n"
        "  s,c=struct.unpack_from('<HH',e,o); o+=4; l,o=ws(e,o); out.append(l+'='+chr(s))\n"
        "assert o==len(e)\n"
        "sys.stdout.buffer.write('|'.join(out).encode('utf-8'))\n");
}

}  // namespace qvtest

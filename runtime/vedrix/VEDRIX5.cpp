#include "VEDRIX5.h"

#include "Mykpsmall.h"
#include "fixed_text.h"
#include "qvhooks.h"
#include "qvane_messages.h"
#include "qvnamedmutex.h"
#include "qvprocess.h"
#include "qvruntimedir.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VEDRIX5 {

namespace {

constexpr char StateMagic[8] = {'Q', 'V', 'S', 'T', 'A', 'T', 'E', '5'};
// Raise whenever the layout of State changes.
constexpr quint32 LayoutVersion = 7;
// How long a program waits for the state's lock (and for another program to
// finish attaching) before it counts the state as damaged.
constexpr int LockWaitMs = 3000;

template <int N>
struct FixedString {
    quint32 length;
    char16_t units[N];

    QString get() const
    {
        return QString(reinterpret_cast<const QChar *>(units), std::min<int>(int(length), N));
    }
    // A text wider than the field is refused, and the field keeps what it
    // held: a cut name would name another file or folder.
    bool set(const QString &text)
    {
        if (text.size() > N)
            return false;
        length = quint32(text.size());
        std::memcpy(units, text.utf16(), sizeof(char16_t) * length);
        return true;
    }
};

struct WindowEntry {
    HWND hwnd;
    qint32 pid;
    qint32 tool;
};

struct Header {
    char magic[8];
    quint32 version;
    quint32 size;
    pthread_mutex_t mutex;
};

struct State {
    Header header;
    HWND nextHandle;
    WindowEntry windows[MaxWindows];
    HWND shellWnd;
    HWND activeMain[ToolCount];
    HWND activeChild[ToolCount];
    qint64 chosenCount[ToolCount];

#define VEDRIX5_FIELD_SCALAR(type, getter, setter, def) type getter##_v;
#define VEDRIX5_FIELD_STRING(getter, setter, cap) FixedString<cap> getter##_v;
#define VEDRIX5_FIELD_TOOL_STRING(getter, setter, cap) FixedString<cap> getter##_v[ToolCount];
#define VEDRIX5_FIELD_RECORD(type, getter, setter) type getter##_v;
    VEDRIX5_SCALARS(VEDRIX5_FIELD_SCALAR)
    VEDRIX5_STRINGS(VEDRIX5_FIELD_STRING)
    VEDRIX5_TOOL_STRINGS(VEDRIX5_FIELD_TOOL_STRING)
    VEDRIX5_RECORDS(VEDRIX5_FIELD_RECORD)

    Wdef::text_settings_rec32 textSettings;
    Wdef::conc_save_rec32 concSave;
    Wdef::keywords_settings_rec32 keywordsSettings;
    Wdef::custom_menu_entries customMenu;
    char16_t customActions[Wdef::CustomMenuActionCount][Wdef::CustomMenuActionLength];

    // Tool settings.
#define VEDRIX5_FIELD_TOOL_SCALAR(type, getter, setter, def) type getter##_v[ToolCount];
#define VEDRIX5_FIELD_TOOL_FLAG(getter, setter) bool getter##_v[ToolCount];
    VEDRIX5_TOOL_SCALARS(VEDRIX5_FIELD_TOOL_SCALAR)
    VEDRIX5_TOOL_FLAGS(VEDRIX5_FIELD_TOOL_FLAG)
    Wdef::keywords_database_rec32 keywordsDatabase;
    FixedString<Capacity::SetLemmaMatchStopFilename> listFiles[ListToolCount][ListKindCount];
    bool listWanted[ListToolCount][ListKindCount];
    Wdef::TDefaultColumns defaultColumns[ToolCount];
    bool menuTagBooleans[MenuTagBooleanCount];

    // Selection of texts and of parts of texts (slot 1 at index 0).
    Wdef::TSelectTextFile_RecW selectWithin[Wdef::SelectAtAllSlots];
    Wdef::TSelectTextFile_RecW selectAtAll[Wdef::SelectAtAllSlots];
};

// This process's view of the state: the shared mapping once attached, a
// private copy before (so that every getter works in any program).
struct Session {
    State *state = nullptr;
    bool shared = false;
    quint8 tool = My_types_mini::tt_controller;
    QString error;
    QString notice;
    // The state file, open (and share-locked) while attached: a program that
    // holds it is a running program of the suite.
    int fd = -1;
    // The state's lock did not come free in time: until it is had again it
    // is only tried, and the work goes on without it when it is taken.
    bool lockBroken = false;
    std::unique_ptr<State> local;
};

Session &session();
void setDefaultsLocked(State &s);

void initMutex(pthread_mutex_t *m, bool shared)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    if (shared) {
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    }
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
}

void initState(State &s, bool shared)
{
    std::memset(static_cast<void *>(&s), 0, sizeof(s));
    std::memcpy(s.header.magic, StateMagic, sizeof(StateMagic));
    s.header.version = LayoutVersion;
    s.header.size = sizeof(State);
    initMutex(&s.header.mutex, shared);
    s.nextHandle = qvplatform::FirstWindowHandle;
    setDefaultsLocked(s);
}

State &state()
{
    Session &ss = session();
    if (!ss.state) {
        ss.local = std::make_unique<State>();
        initState(*ss.local, false);
        ss.state = ss.local.get();
    }
    return *ss.state;
}

// Takes a mutex of the state, waiting at most waitMs; a holder that died
// leaves it consistent again (every change is a plain store, so nothing is
// half-done beyond one field). 0, or the error (ETIMEDOUT, EBUSY, ...).
int lockMutex(pthread_mutex_t *m, int waitMs)
{
    int r;
    if (waitMs <= 0) {
        r = pthread_mutex_trylock(m);
    } else {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += waitMs / 1000;
        until.tv_nsec += long(waitMs % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            ++until.tv_sec;
            until.tv_nsec -= 1000000000L;
        }
        r = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &until);
    }
    if (r == EOWNERDEAD)
        r = pthread_mutex_consistent(m);
    return r;
}

// Holds the state's mutex for one call. A lock that does not come free in
// time (a program stopped while holding it, or a damaged lock word) is
// reported once; the program then goes on without hanging.
class Locked {
public:
    Locked() : s_(state())
    {
        Session &ss = session();
        if (!ss.shared) {
            locked_ = pthread_mutex_lock(&s_.header.mutex) == 0;
            return;
        }
        locked_ = lockMutex(&s_.header.mutex, ss.lockBroken ? 0 : LockWaitMs) == 0;
        if (locked_) {
            ss.lockBroken = false;
        } else if (!ss.lockBroken) {
            ss.lockBroken = true;
            ss.error = QStringLiteral("The lock of the shared state %1 did not come free within "
                                      "%2 seconds: the state may be damaged.")
                           .arg(StateFilePath(), QString::number(LockWaitMs / 1000));
            std::fprintf(stderr, "%s\n", qPrintable(ss.error));
        }
    }
    ~Locked()
    {
        if (locked_)
            pthread_mutex_unlock(&s_.header.mutex);
    }
    State *operator->() const { return &s_; }
    State &operator*() const { return s_; }

private:
    State &s_;
    bool locked_ = false;
};

bool validTool(quint8 tool) { return tool < ToolCount; }

WindowEntry *findWindow(State &s, HWND hwnd)
{
    if (hwnd == 0)
        return nullptr;
    for (auto &w : s.windows)
        if (w.hwnd == hwnd)
            return &w;
    return nullptr;
}

void pruneDeadWindows(State &s)
{
    for (auto &w : s.windows)
        if (w.hwnd != 0 && !qvplatform::ProcessAlive(w.pid))
            w = WindowEntry{};
}

// The shared window directory: handles with their process and tool.
class SharedDirectory final : public qvplatform::WindowDirectory {
public:
    HWND AllocateHandle() override
    {
        Locked s;
        WindowEntry *slot = freeSlot(*s);
        if (!slot) {
            pruneDeadWindows(*s);
            slot = freeSlot(*s);
        }
        if (!slot)
            return 0;
        HWND hwnd;
        do {
            hwnd = s->nextHandle++;
            if (s->nextHandle == 0)
                s->nextHandle = qvplatform::FirstWindowHandle;
        } while (findWindow(*s, hwnd));
        *slot = WindowEntry{hwnd, qint32(::getpid()), session().tool};
        return hwnd;
    }
    void ReleaseHandle(HWND hwnd) override
    {
        Locked s;
        if (WindowEntry *w = findWindow(*s, hwnd); w && w->pid == ::getpid())
            *w = WindowEntry{};
    }
    qint64 OwnerProcess(HWND hwnd) override
    {
        Locked s;
        const WindowEntry *w = findWindow(*s, hwnd);
        return w ? w->pid : 0;
    }

private:
    static WindowEntry *freeSlot(State &s)
    {
        for (auto &w : s.windows)
            if (w.hwnd == 0)
                return &w;
        return nullptr;
    }
};

SharedDirectory sharedDirectory;

Session &session()
{
    static Session s;
    return s;
}

// Maps a state file of the right size; nullptr when it cannot be mapped.
State *mapFile(int fd)
{
    void *p = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<State *>(p);
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Makes a fresh state: written in full under another name, then renamed
// into place, so that no program ever sees a half-made one. Returns the open
// file (-1 on failure, the reason in *error) and its mapping in *mapped.
int createState(const QString &path, State **mapped, QString *error)
{
    const QString temp = path + QStringLiteral(".new");
    const QByteArray tempName = QFile::encodeName(temp);
    ::unlink(tempName.constData());
    const int fd = ::open(tempName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    State *s = nullptr;
    if (fd >= 0 && ::ftruncate(fd, sizeof(State)) == 0)
        s = mapFile(fd);
    if (s) {
        initState(*s, true);
        if (::rename(tempName.constData(), QFile::encodeName(path).constData()) == 0) {
            *mapped = s;
            return fd;
        }
    }
    *error = QStringLiteral("The shared state file %1 cannot be made: %2.").arg(path, systemError());
    if (s)
        ::munmap(s, sizeof(State));
    if (fd >= 0)
        ::close(fd);
    ::unlink(tempName.constData());
    return -1;
}

// Why the open state file fd cannot be used as it is (empty when it can);
// when it can, it is mapped in *mapped with its mutex held. A program that
// is alone with the state only tries the mutex: nobody can hold it then.
QString checkState(int fd, bool alone, State **mapped)
{
    struct stat st{};
    ::fstat(fd, &st);
    if (st.st_size != off_t(sizeof(State)))
        return QStringLiteral("its size (%1 bytes) is not that of this version (%2 bytes)")
            .arg(QString::number(st.st_size), QString::number(sizeof(State)));
    State *s = mapFile(fd);
    if (!s)
        return systemError();
    QString why;
    if (std::memcmp(s->header.magic, StateMagic, sizeof(StateMagic)) != 0 ||
        s->header.version != LayoutVersion || s->header.size != sizeof(State))
        why = QStringLiteral("it is damaged or belongs to another version");
    else if (lockMutex(&s->header.mutex, alone ? 0 : LockWaitMs) != 0)
        why = QStringLiteral("its lock did not come free within %1 seconds").arg(LockWaitMs / 1000);
    if (!why.isEmpty()) {
        ::munmap(s, sizeof(State));
        return why;
    }
    *mapped = s;
    return {};
}

// The layout version of a state file that another version of the suite
// made, as its header says; 0 when it is none (this version's, or damaged:
// a header that is not the suite's, names no version, or a size that is not
// its file's). Every version lays out the header's start alike: magic,
// version, size.
quint32 otherVersionsLayout(int fd, off_t fileSize)
{
    char start[offsetof(Header, size) + sizeof(quint32)];
    if (fileSize < off_t(sizeof(start)) || ::pread(fd, start, sizeof(start), 0) != ssize_t(sizeof(start)) ||
        std::memcmp(start, StateMagic, sizeof(StateMagic)) != 0)
        return 0;
    // The header lies in the mapping as the machine lays out its numbers.
    quint32 version = 0, size = 0;
    std::memcpy(&version, start + offsetof(Header, version), sizeof(version));
    std::memcpy(&size, start + offsetof(Header, size), sizeof(size));
    return version != 0 && version != LayoutVersion && off_t(size) == fileSize ? version : 0;
}

// Opens, checks and maps the state file, making it when missing. A damaged
// file that no running program holds is moved aside to "state.damaged" and
// a fresh one is made (said in *notice); one that a running program holds
// is refused. Runs under the attach lock. Returns the open file, share-locked
// for as long as this program stays attached, with the mutex held.
int openState(const QString &path, State **mapped, bool *alone, QString *error, QString *notice)
{
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        created = true;
        fd = createState(path, mapped, error);
    } else if (fd < 0) {
        *error = QStringLiteral("The shared state file %1 cannot be used: %2.")
                     .arg(path, errno == ELOOP ? QStringLiteral("it is a link") : systemError());
        return -1;
    } else {
        struct stat st{};
        ::fstat(fd, &st);
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
            ::close(fd);
            *error = QStringLiteral("The shared state file %1 cannot be used: it is not a private "
                                    "file of this user.")
                         .arg(path);
            return -1;
        }
        // Every attached program holds a shared lock on the file.
        *alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Another version's state is no damage. Its programs hold it as
        // this version's do (every version since the third): while one
        // runs, this version cannot share the state with it; once none
        // does, the file is replaced without a word.
        if (const quint32 layout = otherVersionsLayout(fd, st.st_size)) {
            ::close(fd);
            if (!*alone) {
                *error = QStringLiteral("%1 version of the suite is running: its programs share the "
                                        "state file %2, laid out for that version (layout %3; this "
                                        "version's is layout %4). Close every program of that version, "
                                        "then start this one again.")
                             .arg(layout < LayoutVersion ? QStringLiteral("An older")
                                                         : QStringLiteral("A newer"),
                                  path, QString::number(layout), QString::number(LayoutVersion));
                return -1;
            }
            created = true;
            fd = createState(path, mapped, error);
        } else if (const QString why = checkState(fd, *alone, mapped); !why.isEmpty()) {
            ::close(fd);
            if (!*alone) {
                *error = QStringLiteral("The shared state file %1 is damaged: %2. Another program "
                                        "of the suite is still using it: close every program of "
                                        "the suite, then start again.")
                             .arg(path, why);
                return -1;
            }
            const QString aside = path + QStringLiteral(".damaged");
            if (::rename(name.constData(), QFile::encodeName(aside).constData()) != 0) {
                *error = QStringLiteral("The shared state file %1 is damaged (%2) and cannot be "
                                        "moved aside: %3.")
                             .arg(path, why, systemError());
                return -1;
            }
            created = true;
            fd = createState(path, mapped, error);
            if (fd >= 0)
                *notice = QStringLiteral("The shared state file %1 was damaged (%2). It was moved "
                                         "to %3 and a fresh one was made: the settings shared "
                                         "between the programs are back to their defaults.")
                              .arg(path, why, aside);
        }
    }
    if (created)
        *alone = true;
    // A state just made is seen by nobody else yet: its mutex is free.
    if (fd >= 0 && created && lockMutex(&(*mapped)->header.mutex, 0) != 0) {
        *error = QStringLiteral("The shared state file %1 cannot be locked.").arg(path);
        ::munmap(*mapped, sizeof(State));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Resets what only running programs give the state (windows, the
// controller, settings) when this program is the only one attached.
void startAfresh(State &s)
{
    std::memset(s.windows, 0, sizeof(s.windows));
    s.shellWnd = 0;
    std::memset(s.activeMain, 0, sizeof(s.activeMain));
    std::memset(s.activeChild, 0, sizeof(s.activeChild));
    setDefaultsLocked(s);
}

// The tool settings as a new settings file would give them.
void setToolSettingsDefaults(State &s)
{
#define VEDRIX5_DEFAULT_TOOL_SCALAR(type, getter, setter, def) \
    for (auto &v : s.getter##_v)                                \
        v = def;
#define VEDRIX5_DEFAULT_TOOL_FLAG(getter, setter) std::fill(std::begin(s.getter##_v), std::end(s.getter##_v), false);
    VEDRIX5_TOOL_SCALARS(VEDRIX5_DEFAULT_TOOL_SCALAR)
    VEDRIX5_TOOL_FLAGS(VEDRIX5_DEFAULT_TOOL_FLAG)
    s.GetBaseHeadingsWidth_v[My_types_mini::tt_siftline] = 5;
    s.GetToolExtension_v[My_types_mini::tt_tallyset].set(QStringLiteral(".lst"));
    s.GetToolExtension_v[My_types_mini::tt_siftline].set(QStringLiteral(".cnc"));
    s.GetToolExtension_v[My_types_mini::tt_prominor].set(QStringLiteral(".kws"));
    for (auto &tool : s.listFiles)
        for (auto &file : tool)
            file.length = 0;
    std::memset(s.listWanted, 0, sizeof(s.listWanted));
    for (auto &columns : s.defaultColumns)
        columns.fill(true);
    std::memset(s.menuTagBooleans, 0, sizeof(s.menuTagBooleans));
    s.menuTagBooleans[80] = true;  // the status bar

    Wdef::conc_save_rec32 &conc = s.concSave;
    conc.characters_to_save = 1000;
    conc.cluster_size_from = 3;
    conc.cluster_size_to = 3;
    conc.cluster_min_frequency = 2;
    conc.cluster_horizon_left = conc.cluster_horizon_right = 5;
    conc.cluster_horizon_left_shown = conc.cluster_horizon_right_shown = 5;
    conc.relation_statistic = Wdef::rp_specific_mi;

    // No sort given until the settings name one, as an empty settings key reads.
    std::fill(std::begin(conc.sorts), std::end(conc.sorts), Wdef::NoSortKey);

    Wdef::keywords_settings_rec32 &kw = s.keywordsSettings;
    kw.max_p_value = 1e-7f;
    kw.min_frequency = 3;
    kw.max_wanted = 500;
    kw.min_cluster_frequency = 2;
    kw.min_link_frequency = 2;
    kw.max_link_frequency = 20000;
    kw.min_link_strength = 3;
    kw.min_link_span = 0;
    kw.max_link_span = 5;
    kw.full_lemma_processing = 1;
    std::memset(&s.keywordsDatabase, 0, sizeof(s.keywordsDatabase));
    s.keywordsDatabase.min_frequency = 5;

    Wdef::wordlist_index_rec32 &index = s.GetWordlistIndexSettings_v;
    index.omit_identical = 1;
    index.omit_numbers = 1;
    index.both_sides = 1;
    index.span = 5;
    index.min_frequency = 5;
    index.max_percent = 2.0f;
    index.min_mutual_info = 3.0f;
    index.cluster_size_from = 2;
    index.cluster_size_to = 3;
    index.show_min_frequency = 1;
    index.linkgram_min_frequency = 1;

    Wdef::TLinkgramMutualChecks &checks = s.GetLinkgramMutualChecks_v;
    checks.checks[Wdef::rp_specific_mi].active = 1;
    checks.checks[Wdef::rp_specific_mi].threshold = 3.0f;
    Wdef::linkgram_settings_rec &linkgram = s.GetLinkgramSettings_v;
    linkgram.as_tree = 1;
    linkgram.sort_by_frequency = 1;
    linkgram.separator = u'\t';

    s.GetRulerAndPlotColours_v = Wdef::TRulerAndPlotColoursRec();

    Wdef::media_markers_rec &media = s.GetMediaMarkers_v;
    media.grow_seconds = 2.0f;
    media.default_duration = 10;
    fixed_text::Write(media.duration_marker, int(std::size(media.duration_marker)),
                      QStringLiteral("+"));
    fixed_text::Write(media.slots[0], int(std::size(media.slots[0])), QStringLiteral("+"));
    fixed_text::Write(media.slots[1], int(std::size(media.slots[1])), QStringLiteral(".mp3"));
    fixed_text::Write(media.slots[2], int(std::size(media.slots[2])), QStringLiteral(".wav"));

    Wdef::text_settings_rec32 &text = s.textSettings;
    fixed_text::Write(text.ignore_tags, int(std::size(text.ignore_tags)), QStringLiteral("<*>"));
    text.ignore_tags_activated = 1;
}

// The factory colours: black on white for every element with a regular
// typeface, a white-to-button-face gradient, and the ruler and plot colours.
void setDefaultColoursLocked(State &s)
{
    s.GetDefaultColoursAndTypefaces_v = FactoryColoursAndTypefaces();
    s.GetToolFormColoursRec_v = FactoryToolFormColours();
    s.GetRulerAndPlotColours_v = Wdef::TRulerAndPlotColoursRec();
}

void setDefaultsLocked(State &s)
{
#define VEDRIX5_DEFAULT_SCALAR(type, getter, setter, def) s.getter##_v = def;
#define VEDRIX5_DEFAULT_STRING(getter, setter, cap) s.getter##_v.length = 0;
#define VEDRIX5_DEFAULT_TOOL_STRING(getter, setter, cap) \
    for (auto &t : s.getter##_v)                         \
        t.length = 0;
#define VEDRIX5_DEFAULT_RECORD(type, getter, setter) \
    std::memset(static_cast<void *>(&s.getter##_v), 0, sizeof(type));
    VEDRIX5_SCALARS(VEDRIX5_DEFAULT_SCALAR)
    VEDRIX5_STRINGS(VEDRIX5_DEFAULT_STRING)
    VEDRIX5_TOOL_STRINGS(VEDRIX5_DEFAULT_TOOL_STRING)
    VEDRIX5_RECORDS(VEDRIX5_DEFAULT_RECORD)

    const QString swap = qvplatform::SwapDir();
    if (!swap.isEmpty()) {
        s.GetLogFilename_v.set(swap + QStringLiteral("/QVlog.txt"));
        s.GetTempZipDirectory_v.set(swap + u'/');
    }
    std::memset(s.chosenCount, 0, sizeof(s.chosenCount));

    setDefaultColoursLocked(s);

    Wdef::fixed_lang_details_rec32 &lang = s.GetLangDetails_v;
    lang.sort_as_in = 0x0409;
    lang.preference = 3;
    lang.windows_codepage = 1252;
    lang.dos_codepage = 850;
    lang.font.size = 10;
    fixed_text::Write(lang.font.name, int(std::size(lang.font.name)), QStringLiteral("Arial"));
    fixed_text::Write(lang.language_name, int(std::size(lang.language_name)),
                      QStringLiteral("English"));

    s.GetPrinterSettings_v = Printer_units::DefaultPrintSettings();

    std::memset(&s.concSave, 0, sizeof(s.concSave));
    std::memset(&s.keywordsSettings, 0, sizeof(s.keywordsSettings));
    std::memset(&s.textSettings, 0, sizeof(s.textSettings));
    s.textSettings.current_language = lang;
    s.textSettings.numbers_included = 1;

    std::memset(s.customMenu, 0, sizeof(s.customMenu));
    std::memset(s.customActions, 0, sizeof(s.customActions));

    setToolSettingsDefaults(s);

    std::memset(s.selectWithin, 0, sizeof(s.selectWithin));
    std::memset(s.selectAtAll, 0, sizeof(s.selectAtAll));
}

using ToolWindows = HWND[ToolCount];

void setToolWindow(ToolWindows State::*table, quint8 tool, HWND wnd)
{
    if (!validTool(tool))
        return;
    Locked s;
    ((*s).*table)[tool] = wnd;
}

// The window recorded for tool, or 0 when none or when it has gone.
HWND liveToolWindow(ToolWindows State::*table, quint8 tool)
{
    if (!validTool(tool))
        return 0;
    HWND wnd;
    {
        Locked s;
        wnd = ((*s).*table)[tool];
    }
    return WindowAlive(wnd) ? wnd : 0;
}

}  // namespace

// ---- start-up ---------------------------------------------------------------

bool SetupVedrixSharing(quint8 tool)
{
    Session &ss = session();
    ss.tool = tool;
    if (ss.shared)
        return true;
    const QString dir = qvplatform::RuntimeDir();
    if (dir.isEmpty()) {
        ss.error = qvplatform::RuntimeDirError();
        return false;
    }
    if (qvplatform::SwapDir().isEmpty()) {
        ss.error = qvplatform::RuntimeDirError();
        return false;
    }
    ss.error.clear();
    ss.notice.clear();
    // One program at a time creates, checks and joins the state.
    qvplatform::NamedMutex attachLock(QStringLiteral("state"));
    if (!attachLock.Create(LockWaitMs)) {
        ss.error = !attachLock.Error().isEmpty()
                       ? attachLock.Error()
                       : QStringLiteral("Another program of the suite has been starting for more "
                                        "than %1 seconds and holds %2: it may have stopped "
                                        "answering.")
                             .arg(QString::number(LockWaitMs / 1000),
                                  qvplatform::NamedMutex::LockFilePath(QStringLiteral("state")));
        return false;
    }
    State *s = nullptr;
    bool alone = false;
    const int fd = openState(StateFilePath(), &s, &alone, &ss.error, &ss.notice);
    if (fd < 0)
        return false;
    if (alone)
        startAfresh(*s);
    else
        pruneDeadWindows(*s);
    // Every program draws with the suite's colours from its first window on:
    // the working copy is the shared record (the factory colours until the
    // controller has read the user's).
    Wdef_mini::colours_and_typefaces = s->GetDefaultColoursAndTypefaces_v;
    pthread_mutex_unlock(&s->header.mutex);
    ::flock(fd, LOCK_SH);
    ss.fd = fd;
    ss.state = s;
    ss.shared = true;
    ss.lockBroken = false;
    qvplatform::SetWindowDirectory(&sharedDirectory);
    // A box kept above every window while no window of the suite is shown
    // learns here of the other programs' windows.
    Mykpsmall::OtherProgramShowsAWindow = &OtherProgramShowsAWindow;
    // Progress notices point at the record kept here: equal ones waiting for
    // a busy program are merged.
    qvplatform::SetMergeablePost(qvane_messages::IsProgressNotice);
    return true;
}

QString LastError() { return session().error; }

QString LastNotice() { return session().notice; }

bool IsAttached() { return session().shared; }

void CloseVedrixSharing()
{
    Session &ss = session();
    if (!ss.shared)
        return;
    {
        Locked s;
        const qint32 me = qint32(::getpid());
        for (auto &w : s->windows)
            if (w.pid == me)
                w = WindowEntry{};
    }
    qvplatform::SetWindowDirectory(nullptr);
    Mykpsmall::OtherProgramShowsAWindow = nullptr;
    qvplatform::SetMergeablePost(nullptr);
    ::munmap(ss.state, sizeof(State));
    ::close(ss.fd);  // lets go of the share lock
    ss.fd = -1;
    ss.state = nullptr;
    ss.shared = false;
}

void SetAllDefaults()
{
    Locked s;
    setDefaultsLocked(*s);
}

QString StateFilePath()
{
    const QString dir = qvplatform::RuntimeDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/state");
}

// ---- settings ------------------------------------------------------------------

#define VEDRIX5_DEFINE_SCALAR(type, getter, setter, def) \
    type getter()                                         \
    {                                                     \
        Locked s;                                         \
        return s->getter##_v;                             \
    }                                                     \
    void setter(type value)                               \
    {                                                     \
        Locked s;                                         \
        s->getter##_v = value;                            \
    }
#define VEDRIX5_DEFINE_STRING(getter, setter, cap) \
    QString getter()                                \
    {                                               \
        Locked s;                                   \
        return s->getter##_v.get();                 \
    }                                               \
    bool setter(const QString &value)               \
    {                                               \
        Locked s;                                   \
        return s->getter##_v.set(value);            \
    }
#define VEDRIX5_DEFINE_TOOL_STRING(getter, setter, cap) \
    QString getter(quint8 tool)                          \
    {                                                    \
        if (!validTool(tool))                            \
            return {};                                   \
        Locked s;                                        \
        return s->getter##_v[tool].get();                \
    }                                                    \
    bool setter(quint8 tool, const QString &value)       \
    {                                                    \
        if (!validTool(tool))                            \
            return false;                                \
        Locked s;                                        \
        return s->getter##_v[tool].set(value);           \
    }
#define VEDRIX5_DEFINE_RECORD(type, getter, setter) \
    type getter()                                    \
    {                                                \
        Locked s;                                    \
        return s->getter##_v;                        \
    }                                                \
    void setter(const type &value)                   \
    {                                                \
        Locked s;                                    \
        s->getter##_v = value;                       \
    }

VEDRIX5_SCALARS(VEDRIX5_DEFINE_SCALAR)
VEDRIX5_STRINGS(VEDRIX5_DEFINE_STRING)
VEDRIX5_TOOL_STRINGS(VEDRIX5_DEFINE_TOOL_STRING)
VEDRIX5_RECORDS(VEDRIX5_DEFINE_RECORD)

Wdef::text_settings_rec32 *GetTextSettings() { return &state().textSettings; }

Wdef::conc_save_rec32 *GetConcSaveRec() { return &state().concSave; }

Wdef::keywords_settings_rec32 *GetKeywordsSettings() { return &state().keywordsSettings; }

Wdef::keywords_database_rec32 *GetKeywordsDatabaseSettings() { return &state().keywordsDatabase; }

#define VEDRIX5_DEFINE_TOOL_SCALAR(type, getter, setter, def) \
    type getter(quint8 tool)                                   \
    {                                                          \
        if (!validTool(tool))                                  \
            return def;                                        \
        Locked s;                                              \
        return s->getter##_v[tool];                            \
    }                                                          \
    void setter(quint8 tool, type value)                       \
    {                                                          \
        if (!validTool(tool))                                  \
            return;                                            \
        Locked s;                                              \
        s->getter##_v[tool] = value;                           \
    }
#define VEDRIX5_DEFINE_TOOL_FLAG(getter, setter) \
    bool getter(quint8 tool)                      \
    {                                             \
        if (!validTool(tool))                     \
            return false;                         \
        Locked s;                                 \
        return s->getter##_v[tool];               \
    }                                             \
    void setter(bool value, quint8 tool)          \
    {                                             \
        if (!validTool(tool))                     \
            return;                               \
        Locked s;                                 \
        s->getter##_v[tool] = value;              \
    }
VEDRIX5_TOOL_SCALARS(VEDRIX5_DEFINE_TOOL_SCALAR)
VEDRIX5_TOOL_FLAGS(VEDRIX5_DEFINE_TOOL_FLAG)

namespace {
bool validList(quint8 tool, int kind)
{
    return tool < ListToolCount && kind >= 0 && kind < ListKindCount;
}
}  // namespace

QString GetLemmaMatchStopFilename(quint8 tool, int kind)
{
    if (!validList(tool, kind))
        return {};
    Locked s;
    return s->listFiles[tool][kind].get();
}

bool SetLemmaMatchStopFilename(quint8 tool, int kind, const QString &file)
{
    if (!validList(tool, kind))
        return false;
    Locked s;
    return s->listFiles[tool][kind].set(file);
}

bool GetLemmaMatchStopWanted(quint8 tool, int kind)
{
    if (!validList(tool, kind))
        return false;
    Locked s;
    return s->listWanted[tool][kind];
}

void SetLemmaMatchStopWanted(quint8 tool, int kind, bool wanted)
{
    if (!validList(tool, kind))
        return;
    Locked s;
    s->listWanted[tool][kind] = wanted;
}

Wdef::TDefaultColumns &DefaultColumns(quint8 tool)
{
    if (!validTool(tool)) {
        static Wdef::TDefaultColumns spare;
        spare.fill(true);
        return spare;
    }
    return state().defaultColumns[tool];
}

bool GetMenuTagBoolean(int tag)
{
    if (tag < 0 || tag >= MenuTagBooleanCount)
        return false;
    Locked s;
    return s->menuTagBooleans[tag];
}

void SetMenuTagBoolean(int tag, bool value)
{
    if (tag < 0 || tag >= MenuTagBooleanCount)
        return;
    Locked s;
    s->menuTagBooleans[tag] = value;
}

bool SetChosenTextFiles(quint8 tool, const QString &file, qint64 count)
{
    if (!validTool(tool))
        return false;
    Locked s;
    if (!s->GetChosenTextFilename_v[tool].set(file))
        return false;
    s->chosenCount[tool] = count;
    return true;
}

qint64 GetChosenTextFilesCount(quint8 tool)
{
    if (!validTool(tool))
        return 0;
    Locked s;
    return s->chosenCount[tool];
}

void GetCustomMainMenuTagsAndShortCuts(Wdef::custom_menu_entries &entries)
{
    Locked s;
    std::memcpy(entries, s->customMenu, sizeof(entries));
}

void SetCustomMainMenuTagsAndShortCuts(const Wdef::custom_menu_entries &entries)
{
    Locked s;
    std::memcpy(s->customMenu, entries, sizeof(s->customMenu));
}

QString GetCustomMenuAction(int index)
{
    if (index < 0 || index >= Wdef::CustomMenuActionCount)
        return {};
    Locked s;
    return fixed_text::Read(s->customActions[index], Wdef::CustomMenuActionLength);
}

void SetCustomMenuAction(int index, const QString &text)
{
    if (index < 0 || index >= Wdef::CustomMenuActionCount)
        return;
    Locked s;
    fixed_text::Write(s->customActions[index], Wdef::CustomMenuActionLength, text);
}

// ---- settings pages ------------------------------------------------------------

void GetToolFormColours(quint32 &endColour, quint32 &startColour)
{
    const Wdef::tool_form_colours_rec rec = GetToolFormColoursRec();
    endColour = rec.end_colour;
    startColour = rec.start_colour;
}

void SetToolFormColours(quint32 endColour, quint32 startColour)
{
    SetToolFormColoursRec(Wdef::tool_form_colours_rec{endColour, startColour});
}

Wdef_mini::colour_and_typeface_rec FactoryColoursAndTypefaces()
{
    // Indexed through the member: the record is packed, so a reference to
    // one of its elements would be misaligned.
    Wdef_mini::colour_and_typeface_rec rec;
    std::memset(static_cast<void *>(&rec), 0, sizeof(rec));
    constexpr size_t pairs = sizeof(rec.colours) / sizeof(rec.colours[0]);
    for (size_t i = 0; i < pairs; ++i) {
        rec.colours[i][0] = 0x000000;
        rec.colours[i][1] = 0xFFFFFF;
    }
    return rec;
}

Wdef::tool_form_colours_rec FactoryToolFormColours() { return Wdef::tool_form_colours_rec{0xFFFFFF, 0xF0F0F0}; }

void ResetToDefaultColours()
{
    Locked s;
    setDefaultColoursLocked(*s);
}

void SetCustomMainMenuShortcut(int index, const Wdef::custom_menu_entry_rec &entry)
{
    if (index < 0 || index >= Wdef::CustomMenuEntryCount)
        return;
    Locked s;
    std::memcpy(&s->customMenu[index], &entry, sizeof(entry));
}

// ---- selection of texts and of parts of texts ----------------------------------

namespace {
bool validSelectSlot(int slot) { return slot >= 1 && slot <= Wdef::SelectAtAllSlots; }
Wdef::TSelectTextFile_RecW zeroSelectRecord()
{
    Wdef::TSelectTextFile_RecW rec;
    std::memset(&rec, 0, sizeof rec);
    return rec;
}
}  // namespace

Wdef::TSelectTextFile_RecW GetTextSelectWithinContext(int slot)
{
    if (!validSelectSlot(slot))
        return zeroSelectRecord();
    Locked s;
    return s->selectWithin[slot - 1];
}

void SetTextSelectWithinContext(int slot, const Wdef::TSelectTextFile_RecW &rec)
{
    if (!validSelectSlot(slot))
        return;
    Locked s;
    s->selectWithin[slot - 1] = rec;
}

Wdef::TSelectTextFile_RecW GetTextSelectAtAllString(int slot)
{
    if (!validSelectSlot(slot))
        return zeroSelectRecord();
    Locked s;
    return s->selectAtAll[slot - 1];
}

void SetTextSelectAtAllString(int slot, const Wdef::TSelectTextFile_RecW &rec)
{
    if (!validSelectSlot(slot))
        return;
    Locked s;
    s->selectAtAll[slot - 1] = rec;
}

// ---- windows -------------------------------------------------------------------

HWND GetShellWnd()
{
    HWND wnd;
    {
        Locked s;
        wnd = s->shellWnd;
    }
    return WindowAlive(wnd) ? wnd : 0;
}

void SetShellWnd(HWND wnd)
{
    Locked s;
    s->shellWnd = wnd;
}

void SetNewWnd(quint8 tool, HWND wnd)
{
    if (!validTool(tool) || wnd == 0)
        return;
    {
        Locked s;
        if (WindowEntry *w = findWindow(*s, wnd))
            w->tool = tool;
    }
    qvplatform::PostMessage(GetShellWnd(), WindowOpenedMessage, tool, wnd);
}

void UnSetWnd(quint8 tool, HWND wnd)
{
    if (!validTool(tool) || wnd == 0)
        return;
    {
        Locked s;
        if (s->activeMain[tool] == wnd)
            s->activeMain[tool] = 0;
        if (s->activeChild[tool] == wnd)
            s->activeChild[tool] = 0;
    }
    qvplatform::PostMessage(GetShellWnd(), WindowClosedMessage, tool, wnd);
}

void SetActiveMainToolWindow(quint8 tool, HWND wnd) { setToolWindow(&State::activeMain, tool, wnd); }

HWND GetActiveMainToolWindow(quint8 tool) { return liveToolWindow(&State::activeMain, tool); }

void SetActiveChildToolWindow(quint8 tool, HWND wnd)
{
    setToolWindow(&State::activeChild, tool, wnd);
}

HWND GetActiveChildToolWindow(quint8 tool) { return liveToolWindow(&State::activeChild, tool); }

qint64 WindowProcess(HWND wnd)
{
    Locked s;
    const WindowEntry *w = findWindow(*s, wnd);
    return w ? w->pid : 0;
}

int WindowTool(HWND wnd)
{
    Locked s;
    const WindowEntry *w = findWindow(*s, wnd);
    return w ? w->tool : -1;
}

bool WindowAlive(HWND wnd)
{
    const qint64 pid = WindowProcess(wnd);
    return pid > 0 && qvplatform::ProcessAlive(pid);
}

bool OtherProgramShowsAWindow()
{
    const qint32 me = qint32(::getpid());
    const auto others = [me](State &s, HWND wnd) {
        const WindowEntry *w = findWindow(s, wnd);
        return w && w->pid != me && qvplatform::ProcessAlive(w->pid);
    };
    Locked s;
    if (s->GetQShellInitialised_v && others(*s, s->shellWnd))
        return true;
    for (int tool = 0; tool < ToolCount; ++tool)
        if (tool != My_types_mini::tt_controller && others(*s, s->activeMain[tool]))
            return true;
    return false;
}

namespace {

// The saves of the platform library know the user folder this state names.
const bool userFolderInstalled = [] {
    qvhooks::UserFolder = [] { return GetUserReadWriteDir(); };
    return true;
}();

}  // namespace

}  // namespace VEDRIX5

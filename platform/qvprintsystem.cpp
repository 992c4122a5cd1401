#include "qvprintsystem.h"

#include "qvresourcestrings.h"

#include <QFile>

#include <vector>

#include <dlfcn.h>

namespace qvplatform {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

// The print system library's types and entry points we use (its ABI).
struct TCupsOption {
    char *name;
    char *value;
};
struct TCupsDest {
    char *name;
    char *instance;
    int is_default;
    int num_options;
    TCupsOption *options;
};

struct TCups {
    TCupsDest *(*getNamedDest)(void *http, const char *name, const char *instance) = nullptr;
    const char *(*getOption)(const char *name, int num_options, TCupsOption *options) = nullptr;
    void (*freeDests)(int num_dests, TCupsDest *dests) = nullptr;
    int (*printFile)(const char *name, const char *file, const char *title, int num_options,
                     TCupsOption *options) = nullptr;
    int (*lastError)() = nullptr;
    const char *(*lastErrorString)() = nullptr;
    bool loaded = false;

    TCups()
    {
        // Only when printing goes through the print system is its library
        // already in the process (Qt's print support loads it); it is not
        // loaded for this alone.
        void *lib = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            return;
        getNamedDest = reinterpret_cast<decltype(getNamedDest)>(dlsym(lib, "cupsGetNamedDest"));
        getOption = reinterpret_cast<decltype(getOption)>(dlsym(lib, "cupsGetOption"));
        freeDests = reinterpret_cast<decltype(freeDests)>(dlsym(lib, "cupsFreeDests"));
        printFile = reinterpret_cast<decltype(printFile)>(dlsym(lib, "cupsPrintFile"));
        lastError = reinterpret_cast<decltype(lastError)>(dlsym(lib, "cupsLastError"));
        lastErrorString = reinterpret_cast<decltype(lastErrorString)>(dlsym(lib, "cupsLastErrorString"));
        loaded = getNamedDest && getOption && freeDests && printFile && lastError && lastErrorString;
    }
};

const TCups &Cups()
{
    // Looked up again until found: printing may load the library later.
    static TCups cups;
    if (!cups.loaded)
        cups = TCups();
    return cups;
}

// Status codes from here on are errors (client and server errors).
constexpr int FirstErrorStatus = 0x0400;

// Why the print system turned down the last job this thread handed to it,
// or empty when it took it.
QString LastJobRefusal(const TCups &cups)
{
    const int status = cups.lastError();
    if (status < FirstErrorStatus)
        return QString();
    const QString text = QString::fromLocal8Bit(cups.lastErrorString());
    return text.isEmpty() ? Text(RS::_QVPrintJobRefused).arg(status, 4, 16, QLatin1Char('0')) : text;
}

// The queue's attributes accepting, state and state message, or false when
// the print system does not know the queue.
bool QueueAttributes(const QString &queue, QString *accepting, QString *state, QString *message)
{
    const TCups &cups = Cups();
    if (!cups.loaded || queue.isEmpty())
        return false;
    // A queue name may carry an instance after "/".
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    TCupsDest *dest = cups.getNamedDest(nullptr, name.constData(), nullptr);
    if (!dest)
        return false;
    auto option = [&](const char *key) {
        return QString::fromLocal8Bit(cups.getOption(key, dest->num_options, dest->options));
    };
    *accepting = option("printer-is-accepting-jobs");
    *state = option("printer-state");
    *message = option("printer-state-message");
    cups.freeDests(1, dest);
    return true;
}

}  // namespace

QString PrintQueueRefusalFrom(const QString &accepting, const QString &state, const QString &message)
{
    Q_UNUSED(state);
    // A stopped queue that takes jobs is paused: it holds them, no refusal.
    if (accepting.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return QString();
    QString why = Text(RS::_QVNotAcceptingJobs);
    if (!message.trimmed().isEmpty())
        why += QStringLiteral(" (") + message.trimmed() + u')';
    return why;
}

bool PrintQueuePausedFrom(const QString &accepting, const QString &state)
{
    return state == QLatin1String("5") &&
           accepting.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

TPrintQueueState PrintQueueState(const QString &queue)
{
    QString accepting, state, message;
    if (!QueueAttributes(queue, &accepting, &state, &message))
        return {};
    return {PrintQueueRefusalFrom(accepting, state, message), PrintQueuePausedFrom(accepting, state)};
}

QString PrintFileToQueue(const QString &queue, const QString &file, const QString &title,
                         const TPrintOptions &options)
{
    const TCups &cups = Cups();
    if (!cups.loaded)
        return Text(RS::_QVPrintSystemNotLoaded);
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray path = QFile::encodeName(file);
    const QByteArray jobTitle = title.toUtf8();
    std::vector<TCupsOption> list;
    list.reserve(size_t(options.size()));
    for (const auto &[key, value] : options)
        list.push_back(TCupsOption{const_cast<char *>(key.constData()), const_cast<char *>(value.constData())});
    const int job = cups.printFile(name.constData(), path.constData(), jobTitle.constData(), int(list.size()),
                                   list.empty() ? nullptr : list.data());
    if (job > 0)
        return QString();
    const QString why = LastJobRefusal(cups);
    return why.isEmpty() ? QStringLiteral("refused") : why;
}

}  // namespace qvplatform

#include "qvprintsystem.h"

#include <dlfcn.h>

namespace qvplatform {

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
        lastError = reinterpret_cast<decltype(lastError)>(dlsym(lib, "cupsLastError"));
        lastErrorString = reinterpret_cast<decltype(lastErrorString)>(dlsym(lib, "cupsLastErrorString"));
        loaded = getNamedDest && getOption && freeDests && lastError && lastErrorString;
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

}  // namespace

QString PrintQueueRefusalFrom(const QString &accepting, const QString &state, const QString &message)
{
    QString why;
    if (accepting.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        why = QStringLiteral("not accepting jobs");
    else if (state == QLatin1String("5"))
        why = QStringLiteral("stopped");
    if (!why.isEmpty() && !message.trimmed().isEmpty())
        why += QStringLiteral(" (") + message.trimmed() + u')';
    return why;
}

QString PrintQueueRefusal(const QString &queue)
{
    const TCups &cups = Cups();
    if (!cups.loaded || queue.isEmpty())
        return QString();
    // A queue name may carry an instance after "/".
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    TCupsDest *dest = cups.getNamedDest(nullptr, name.constData(), nullptr);
    if (!dest)
        return QString();
    auto option = [&](const char *key) {
        return QString::fromLocal8Bit(cups.getOption(key, dest->num_options, dest->options));
    };
    const QString why = PrintQueueRefusalFrom(option("printer-is-accepting-jobs"), option("printer-state"),
                                              option("printer-state-message"));
    cups.freeDests(1, dest);
    return why;
}

QString LastPrintJobRefusal()
{
    const TCups &cups = Cups();
    if (!cups.loaded)
        return QString();
    const int status = cups.lastError();
    if (status < FirstErrorStatus)
        return QString();
    const QString text = QString::fromLocal8Bit(cups.lastErrorString());
    return text.isEmpty() ? QStringLiteral("refused (status 0x%1)").arg(status, 4, 16, QLatin1Char('0')) : text;
}

}  // namespace qvplatform

/*
 * Finds the desktop's application for a MIME type and the command line it would run for one file.
 * DefaultApplicationFor lists the association files in precedence order and reads each once with
 * readKeyFile. It then tries the ids in three passes: defaults, then added associations, then the
 * mimeinfo.cache entries, the last two minus removed ones. Each id goes through commandOf, which
 * finds the desktop file and checks it. DesktopExecArguments turns that file's Exec value into
 * program arguments. Entries whose program is a known dispatcher are refused.
 */
#include "qvdesktopapps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace qvplatform {

namespace {

// Programs that only hand a file on to the desktop's handler for its type.
const QSet<QString> &dispatchers()
{
    // Matched against the file name of the resolved program, so a full path to any of these
    // programs is caught as well.
    static const QSet<QString> names = {
        QStringLiteral("xdg-open"),   QStringLiteral("gio"),         QStringLiteral("gvfs-open"),
        QStringLiteral("kde-open"),   QStringLiteral("kde-open5"),   QStringLiteral("kioclient"),
        QStringLiteral("kioclient5"), QStringLiteral("kioclient6"),  QStringLiteral("exo-open"),
        QStringLiteral("mimeopen"),   QStringLiteral("run-mailcap"), QStringLiteral("see"),
        QStringLiteral("open"),
    };
    return names;
}

// The groups of a desktop-style key file: group -> key -> value as written.
using TKeyFile = QHash<QString, QHash<QString, QString>>;

// Any failure gives an empty map, which callers treat as a file naming no applications.
TKeyFile readKeyFile(const QString &path)
{
    TKeyFile groups;
    QFile f(path);
    // Key files are small plain files; anything larger, or a pipe or device
    // (which would block the read), is not one.
    if (!QFileInfo(path).isFile() || f.size() > (4 << 20) || !f.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // "[Desktop Entry]" gives the group "Desktop Entry".
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first group header and lines starting with '=' are ignored.
        if (eq > 0 && !group.isEmpty()) {
            const QString key = line.left(eq).trimmed();
            // The first value of a key in a group wins and later duplicates are dropped. Localised
            // keys such as "Name[fr]" are separate keys, so lookups of "Name" see only the plain
            // one.
            if (!groups[group].contains(key))
                groups[group].insert(key, line.mid(eq + 1).trimmed());
        }
    }
    return groups;
}

// A ";"-separated list value.
QStringList listValue(const QString &value)
{
    QStringList items;
    // For example "a.desktop; ;b.desktop;" gives ["a.desktop", "b.desktop"].
    for (const QString &item : value.split(u';', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A string value's escapes (\s \n \t \r \\) undone.
QString unescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            // An unknown escape is kept whole, so "\x" stays "\x".
            out += c;
            out += next;
        }
    }
    return out;
}

QStringList configFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/applications");
    return folders;
}

// The association files in the order the desktop reads them.
QStringList associationFiles()
{
    // XDG_CURRENT_DESKTOP can hold several names. "ubuntu:GNOME" puts ubuntu-mimeapps.list, then
    // gnome-mimeapps.list, before mimeapps.list in each folder.
    QStringList desktops;
    for (const QString &d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList files;
    const auto addFolder = [&](const QString &folder, bool legacy) {
        for (const QString &d : desktops)
            files << folder + u'/' + d + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
        if (legacy)
            files << folder + QStringLiteral("/defaults.list");
    };
    // Config folders come before data folders. QStandardPaths lists the user's writable folder
    // first, so the user's own lists take precedence.
    for (const QString &folder : configFolders())
        addFolder(folder, false);
    for (const QString &folder : applicationFolders())
        addFolder(folder, true);
    return files;
}

// The entry's command for fileName when it is installed and runs a program
// of its own; empty otherwise.
TDesktopCommand commandOf(const QString &desktopId, const QString &fileName)
{
    // Ids containing '/' are refused, so an id can only name a file directly inside an
    // applications folder.
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(u'/'))
        return {};
    // Folders are searched in order. The first one holding the file decides, and if that entry is
    // refused, the search stops with an empty result.
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + u'/' + desktopId;
        if (!QFileInfo(path).isFile())
            continue;
        // The first entry of that name hides the ones below it.
        const QHash<QString, QString> entry =
            readKeyFile(path).value(QStringLiteral("Desktop Entry"));
        if (entry.value(QStringLiteral("Type")) != u"Application" ||
            entry.value(QStringLiteral("Hidden")) == u"true")
            return {};
        const QString tryExec = unescapeString(entry.value(QStringLiteral("TryExec")));
        // TryExec must resolve through findExecutable, on PATH or as an absolute path, or the
        // entry counts as not installed.
        if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty())
            return {};
        QStringList arguments =
            DesktopExecArguments(entry.value(QStringLiteral("Exec")), fileName,
                                 unescapeString(entry.value(QStringLiteral("Icon"))),
                                 unescapeString(entry.value(QStringLiteral("Name"))), path);
        if (arguments.isEmpty())
            return {};
        // The first argument becomes the program, resolved through PATH when it is a bare name.
        // The remaining arguments are kept.
        const QString program = QStandardPaths::findExecutable(arguments.takeFirst());
        if (program.isEmpty() || dispatchers().contains(QFileInfo(program).fileName()))
            return {};
        TDesktopCommand command;
        command.desktopId = desktopId;
        command.program = program;
        command.arguments = arguments;
        // Only the exact value "true" asks for a terminal.
        command.terminal = entry.value(QStringLiteral("Terminal")) == u"true";
        return command;
    }
    return {};
}

}  // namespace

QStringList DesktopExecArguments(const QString &exec, const QString &fileName, const QString &icon,
                                 const QString &name, const QString &entryFile)
{
    // The general string escapes are undone first, then Exec's own quoting, matching the two
    // levels of escaping in a desktop file.
    const QString value = unescapeString(exec);
    // Split at blanks outside double quotes; inside them \" \` \$ \\ stand
    // for the character.
    QStringList tokens;
    QString token;
    bool inQuotes = false, have = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (inQuotes) {
            // Inside quotes, only these four characters can be escaped; "\a" keeps both
            // characters.
            if (c == u'\\' && i + 1 < value.size() && QStringView(u"\"`$\\").contains(value[i + 1]))
                token += value[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                token += c;
        } else if (c == u' ' || c == u'\t') {
            if (have)
                tokens << token;
            token.clear();
            have = false;
        } else if (c == u'"') {
            // A quote starts a token even when nothing follows, so "" yields one empty argument.
            inQuotes = have = true;
        } else {
            token += c;
            have = true;
        }
    }
    // An unclosed quote makes the whole line unusable.
    if (inQuotes)
        return {};
    if (have)
        tokens << token;

    const QString url = QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool fileGiven = false;
    for (const QString &t : std::as_const(tokens)) {
        // %i counts only as a whole token and expands to two arguments, or to none without an
        // icon. Inside a longer token, the default case drops it.
        if (t == u"%i") {
            if (!icon.isEmpty())
                arguments << QStringLiteral("--icon") << icon;
            continue;
        }
        QString out;
        bool hadCode = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] != u'%' || i + 1 == t.size()) {
                out += t[i];
                continue;
            }
            const QChar code = t[++i];
            hadCode = true;
            switch (code.unicode()) {
            case u'%':
                out += u'%';
                break;
            case u'f':
            case u'F':
                out += fileName;
                fileGiven = true;
                break;
            case u'u':
            case u'U':
                out += url;
                fileGiven = true;
                break;
            case u'c':
                out += name;
                break;
            case u'k':
                out += entryFile;
                break;
            default:
                break;  // deprecated or unknown: dropped
            }
        }
        // A token made only of dropped codes, such as "%d", disappears. A token with no codes is
        // kept even when empty.
        if (!out.isEmpty() || !hadCode)
            arguments << out;
    }
    if (arguments.isEmpty())
        return {};
    // For example, Exec "editor --new" with no file code gives ["editor", "--new", fileName].
    if (!fileGiven)
        arguments << fileName;
    return arguments;
}

TDesktopCommand DefaultApplicationFor(const QString &mimeType, const QString &fileName)
{
    const QStringList files = associationFiles();
    QList<TKeyFile> lists;
    lists.reserve(files.size());
    // Each association file is read once and reused in all three passes below.
    for (const QString &file : files)
        lists << readKeyFile(file);

    // A default that is not installed, or that only dispatches, is skipped and the next one is
    // tried. Removed Associations do not affect this pass.
    for (const TKeyFile &list : std::as_const(lists))
        for (const QString &id :
             listValue(list.value(QStringLiteral("Default Applications")).value(mimeType)))
            if (TDesktopCommand command = commandOf(id, fileName); !command.IsEmpty())
                return command;

    // Removals from all files are gathered before any candidate is tried, so a removal in any file
    // vetoes the id everywhere.
    QSet<QString> removed;
    for (const TKeyFile &list : std::as_const(lists))
        for (const QString &id :
             listValue(list.value(QStringLiteral("Removed Associations")).value(mimeType)))
            removed.insert(id);
    QStringList candidates;
    for (const TKeyFile &list : std::as_const(lists))
        candidates << listValue(list.value(QStringLiteral("Added Associations")).value(mimeType));
    // mimeinfo.cache candidates come after every Added Associations candidate.
    for (const QString &folder : applicationFolders())
        candidates << listValue(readKeyFile(folder + QStringLiteral("/mimeinfo.cache"))
                                    .value(QStringLiteral("MIME Cache"))
                                    .value(mimeType));
    for (const QString &id : std::as_const(candidates))
        if (!removed.contains(id))
            if (TDesktopCommand command = commandOf(id, fileName); !command.IsEmpty())
                return command;
    return {};
}

}  // namespace qvplatform

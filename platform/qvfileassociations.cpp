/*
 * Registers file extensions with the desktop so that its launchers open them with the given
 * program. Each extension gets a MIME type in a shared-mime-info package file, a hidden desktop
 * entry is written for the program, and mimeapps.list is updated to make that entry the default.
 * AssociateFileExtensions drives the sequence: it normalises the input and merges it with the
 * extensions already in the package, as read by AssociatedExtensions. It then writes or removes
 * the package, the desktop entry and mimeapps.list in that order, stopping at the first failure
 * and reporting that path. Finally it runs the desktop's database update programs.
 */
#include "qvfileassociations.h"

#include "qvsavefile.h"

#include "qvreentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace qvplatform {

namespace {

// AssociatedExtensions reads this same file back, so the package is the record of which extensions
// are registered.
const QString PackageName = QStringLiteral("quorvane-results.xml");
const QString MimePrefix = QStringLiteral("application/x-quorvane-");

QString dataHome()
{
    const QString v = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored and the home default used, as the XDG base
    // directory rules require.
    return QDir::isAbsolutePath(v) ? v : QDir::homePath() + QStringLiteral("/.local/share");
}

QString configHome()
{
    const QString v = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(v) ? v : QDir::homePath() + QStringLiteral("/.config");
}

QString packageFile() { return dataHome() + QStringLiteral("/mime/packages/") + PackageName; }
QString desktopFile() { return dataHome() + QStringLiteral("/applications/") + AssociationDesktopId; }
QString mimeappsFile() { return configHome() + QStringLiteral("/mimeapps.list"); }

// For example " TXT" becomes ".txt"; an empty string stays empty.
QString normalExtension(QString e)
{
    e = e.trimmed().toLower();
    if (!e.isEmpty() && !e.startsWith(u'.'))
        e.prepend(u'.');
    return e;
}

// Only letters and digits go into a type name and a glob.
bool usableExtension(const QString &e)
{
    // A lone "." is refused. After the dot only ASCII lowercase letters and digits pass, so ".qv2"
    // is accepted and ".tar.gz" or ".c++" is not.
    if (e.size() < 2)
        return false;
    return std::all_of(e.begin() + 1, e.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

bool writeWhole(const QString &file, const QByteArray &bytes, QString *error)
{
    // Creates missing parent folders; if that fails, opening fails and the file's path is
    // reported.
    QDir().mkpath(QFileInfo(file).absolutePath());
    TSaveFile f(file);  // a link at the name is replaced, never written through
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    // The failing file's path is what the caller reports.
    if (error)
        *error = file;
    return false;
}

bool removeFile(const QString &file, QString *error)
{
    // A file that is already absent counts as removed.
    if (!QFileInfo::exists(file) || QFile::remove(file))
        return true;
    if (error)
        *error = file;
    return false;
}

QByteArray packageXml(const QStringList &extensions)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const QString &e : extensions) {
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), AssociationMimeType(e));
        w.writeTextElement(QStringLiteral("comment"),
                           QStringLiteral("Quorvane Tools results (%1)").arg(e));
        w.writeEmptyElement(QStringLiteral("glob"));
        // For example ".qvr" gives the pattern "*.qvr"; AssociatedExtensions reads the extension
        // back from this attribute.
        w.writeAttribute(QStringLiteral("pattern"), u'*' + e);
        w.writeAttribute(QStringLiteral("weight"), QStringLiteral("60"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// A Desktop Entry string value: backslashes doubled, line breaks escaped.
QString desktopString(const QString &v)
{
    QString out;
    for (QChar c : v) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QByteArray desktopEntry(const QString &program, const QStringList &extensions)
{
    QStringList types;
    for (const QString &e : extensions)
        types << AssociationMimeType(e);
    // NoDisplay keeps the entry out of menus while it stays usable as a handler; MimeType must end
    // with ';'.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quorvane Tools\n"
                                  "Comment=Opens Quorvane Tools results\n"
                                  "Exec=%1\n"
                                  "Terminal=false\n"
                                  "NoDisplay=true\n"
                                  "Categories=Education;Languages;\n"
                                  "MimeType=%2;\n")
                       .arg(desktopString(DesktopExecLine(program)), types.join(u';'));
    return text.toUtf8();
}

// Our types in mimeapps.list: in set mode each gets our entry (as default
// and added association); in clear mode our entry leaves their lines, and a
// line left empty goes. Every other line stays as it is.
QByteArray updatedMimeapps(const QByteArray &old, const QStringList &types, bool set)
{
    // The trailing empty element is dropped so the final join adds exactly one newline back.
    QStringList lines = QString::fromUtf8(old).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList sections = {QStringLiteral("[Default Applications]"),
                                  QStringLiteral("[Added Associations]")};
    for (const QString &section : sections) {
        // Only an exactly matching header line is found. In set mode, a missing section is
        // appended after a blank line.
        int start = lines.indexOf(section);
        if (start < 0) {
            if (!set)
                continue;
            if (!lines.isEmpty() && !lines.last().isEmpty())
                lines << QString();
            lines << section;
            start = int(lines.size()) - 1;
        }
        int end = start + 1;
        // A section runs until the next line that starts with '['.
        while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
            ++end;
        for (const QString &type : types) {
            int at = -1;
            for (int i = start + 1; i < end; ++i)
                if (lines[i].section(u'=', 0, 0).trimmed() == type)
                    at = i;
            QStringList ids;
            if (at >= 0)
                ids = lines[at].section(u'=', 1).split(u';', Qt::SkipEmptyParts);
            ids.removeAll(AssociationDesktopId);
            if (set)
                ids.prepend(AssociationDesktopId);
            const QString line = type + u'=' + ids.join(u';') + u';';
            // Removing a line moves the section end back, so later types search the right range.
            if (at >= 0 && ids.isEmpty()) {
                lines.removeAt(at);
                --end;
            } else if (at >= 0) {
                lines[at] = line;
            } else if (set) {
                // New lines go at the end of the section, before the next header.
                lines.insert(end, line);
                ++end;
            }
        }
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

void refreshDatabases()
{
    const auto run = [](const QString &name, const QStringList &args) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return;
        QProcess p;
        p.start(program, args);
        // Waits up to 30 seconds; the exit status is not examined and does not change the result.
        p.waitForFinished(30000);
    };
    const QString mime = dataHome() + QStringLiteral("/mime");
    // Each update program runs only when its folder exists.
    if (QFileInfo(mime + QStringLiteral("/packages")).isDir())
        run(QStringLiteral("update-mime-database"), {mime});
    const QString apps = dataHome() + QStringLiteral("/applications");
    if (QFileInfo(apps).isDir())
        run(QStringLiteral("update-desktop-database"), {apps});
}

}  // namespace

QString AssociationMimeType(const QString &extension)
{
    // For example "QVR" becomes ".qvr", then "application/x-quorvane-qvr".
    return MimePrefix + normalExtension(extension).mid(1);
}

QStringList AssociatedExtensions()
{
    QStringList out;
    QFile f(packageFile());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader r(&f);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"glob") {
            const QString pattern = r.attributes().value(QStringLiteral("pattern")).toString();
            // "*.qvr" gives ".qvr", the same form normalExtension produces.
            if (pattern.startsWith(QStringLiteral("*.")))
                out << pattern.mid(1);
        }
    }
    return out;
}

QString DesktopExecLine(const QString &program)
{
    // A path without reserved characters stands as it is: launchers that
    // take the first word of the line as the program (xdg-open outside a
    // desktop session) would keep the quotes in its name. Otherwise, inside
    // double quotes, '"', '`', '$' and '\' are escaped with '\'. A '%' is
    // doubled either way, as every '%' of an Exec value must be.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // "/usr/bin/qv" gives "/usr/bin/qv %f" and "/opt/My App/qv" gives "\"/opt/My App/qv\" %f";
    // "/a%b" gives "/a%%b %f".
    const bool plain = std::none_of(program.begin(), program.end(),
                                    [](QChar c) { return reserved.contains(c); });
    QString quoted;
    for (QChar c : program) {
        if (!plain && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return (plain ? quoted : u'"' + quoted + u'"') + QStringLiteral(" %f");
}

bool AssociateFileExtensions(const QString &program, const QString &extensions, bool set,
                             QString *error)
{
    // The refresh at the end waits for the desktop's update programs: a
    // call while one runs further up is turned away with the package named.
    static Mykpsmall::TReentryFlag busy;
    Mykpsmall::TReentryGuard guard(busy);
    if (!guard.entered()) {
        if (error)
            *error = packageFile();
        return false;
    }
    // Duplicates are taken once after normalising. An unusable extension stops everything before
    // any file is touched, naming the input as written.
    QStringList chosen;
    for (const QString &part : extensions.split(u';', Qt::SkipEmptyParts)) {
        const QString e = normalExtension(part);
        if (!e.isEmpty() && !chosen.contains(e)) {
            if (!usableExtension(e)) {
                if (error)
                    *error = part;
                return false;
            }
            chosen << e;
        }
    }
    // With existing [.a, .b], setting .c gives [.a, .b, .c] and clearing .b gives [.a].
    QStringList ours = AssociatedExtensions();
    for (const QString &e : chosen) {
        ours.removeAll(e);
        if (set)
            ours << e;
    }
    // Sorting makes the package and desktop entry independent of input order.
    std::sort(ours.begin(), ours.end());

    QStringList types;
    for (const QString &e : chosen)
        types << AssociationMimeType(e);

    bool ok = true;
    // With nothing chosen, no file is touched, but the databases are still refreshed.
    if (!chosen.isEmpty()) {
        // When no extension remains, the package and the desktop entry are removed instead of
        // being written empty.
        ok = ours.isEmpty() ? removeFile(packageFile(), error)
                            : writeWhole(packageFile(), packageXml(ours), error);
        if (ok)
            ok = ours.isEmpty() ? removeFile(desktopFile(), error)
                                : writeWhole(desktopFile(), desktopEntry(program, ours), error);
        if (ok) {
            QFile f(mimeappsFile());
            QByteArray old;
            if (f.open(QIODevice::ReadOnly))
                old = f.readAll();
            f.close();
            const QByteArray updated = updatedMimeapps(old, types, set);
            // An unchanged list is not rewritten, and clear mode never creates a missing
            // mimeapps.list.
            if (updated != old && (set || QFileInfo::exists(mimeappsFile())))
                ok = writeWhole(mimeappsFile(), updated, error);
        }
    }
    // Runs whether or not the writes succeeded.
    refreshDatabases();
    return ok;
}

}  // namespace qvplatform

/*
 * Reads a zip archive's member list with libzip into a flat row list and answers which rows lie at
 * one level of it. BuildZipTree clears the list, then adds a file row for each member, holding its
 * parent folder path. Folder rows are added on demand through folderRow, which creates missing
 * ancestors first and maps each folder path to its row index. FileNumbersAtLevel and
 * FolderNumbersAtLevel scan the list for rows whose parent path equals the given path.
 */
#include "chosenfoldersbaseU.h"

#include "Mykpsmall.h"

#include <QFile>
#include <QHash>

#include <zip.h>

#include <limits>

namespace chosenfoldersbaseU {

namespace {

// The folder part of a path inside the archive ("a/b/" for "a/b/c.txt").
QString parentOf(const QString &path)
{
    // For a folder path the trailing slash is skipped, so "a/b/" gives "a/" and "a/" gives the
    // empty top level.
    const qsizetype slash = path.lastIndexOf(u'/', path.endsWith(u'/') ? -2 : -1);
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Empty components (a leading '/', doubled '/') dropped.
QString tidied(const QString &name)
{
    QString out = name.split(u'/', Qt::SkipEmptyParts).join(u'/');
    if (name.endsWith(u'/') && !out.isEmpty())
        out += u'/';
    return out;
}

}  // namespace

void TmyUnzip::Clear()
{
    ZipDetailsList.clear();
    fFolderRows.clear();
    fDeepest = -1;
}

int TmyUnzip::folderRow(const QString &path)
{
    if (const auto known = fFolderRows.constFind(path); known != fFolderRows.constEnd())
        return known.value();
    const QString parent = parentOf(path);
    // Ancestors are created first, so parent rows come before their children and each folder is
    // added only once.
    if (!parent.isEmpty())
        folderRow(parent);
    TZipRow row;
    row.name = path;
    row.folder = true;
    // The level counts slashes: "a/b/" is level 2, and a file inside it also gets level 2 from its
    // parent "a/b/".
    row.info.level = int(path.count(u'/'));
    row.info.pathnum = int(ZipDetailsList.size());
    row.info.path = path;
    fDeepest = std::max(fDeepest, row.info.level);
    ZipDetailsList.append(row);
    fFolderRows.insert(path, row.info.pathnum);
    return row.info.pathnum;
}

bool TmyUnzip::BuildZipTree(const QString &archive)
{
    Clear();
    fArchive = archive;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za)
        return false;
    const zip_int64_t members = zip_get_num_entries(za, 0);
    // The index is capped at int's maximum because row numbers are ints.
    for (zip_int64_t i = 0; i < members && i < std::numeric_limits<int>::max(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            break;  // keep what was read
        const QString name = tidied(QString::fromUtf8(st.name));
        if (name.isEmpty())
            continue;
        if (name.endsWith(u'/')) {
            folderRow(name);
            continue;
        }
        const QString parent = parentOf(name);
        if (!parent.isEmpty())
            folderRow(parent);
        TZipRow row;
        row.name = name;
        row.info.level = int(parent.count(u'/'));
        // The member index plus one.
        row.info.indexnum = int(i + 1);
        row.info.path = parent;
        row.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        // mtime seconds times 1000 gives milliseconds; the value is 0 when unknown.
        row.modified = (st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) * 1000 : 0;
        ZipDetailsList.append(row);
        // Lets pending events run once every 256 members.
        if ((i & 255) == 0)
            Mykpsmall::MyYieldProcess();
    }
    zip_discard(za);
    Mykpsmall::MyYieldProcess();
    return true;
}

QList<int> TmyUnzip::FileNumbersAtLevel(const zipinfo_rec &z) const
{
    QList<int> out;
    for (qsizetype i = 0; i < ZipDetailsList.size(); ++i) {
        const TZipRow &row = ZipDetailsList[i];
        if (!row.folder && row.info.path == z.path)
            out << int(i);
    }
    return out;
}

QList<int> TmyUnzip::FolderNumbersAtLevel(const zipinfo_rec &z) const
{
    QList<int> out;
    for (qsizetype i = 0; i < ZipDetailsList.size(); ++i) {
        const TZipRow &row = ZipDetailsList[i];
        if (row.folder && parentOf(row.name) == z.path)
            out << int(i);
    }
    return out;
}

}  // namespace chosenfoldersbaseU

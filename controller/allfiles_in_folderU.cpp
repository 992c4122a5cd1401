#include "allfiles_in_folderU.h"

#include "Perusedir.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>

#include <algorithm>
#include <numeric>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace allfiles_in_folderU {

namespace {

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool isFolderType(TFileItemType t) { return t == tf_folder || t == tf_folder_in_zip; }

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The MIME database's description of a file type, looked up once per
// extension.
QString typeNameOf(const QString &name, bool folder)
{
    static QHash<QString, QString> cache;
    static const QMimeDatabase db;
    if (folder)
        return QStringLiteral("Folder");
    const QString ext = extensionOf(name);
    const auto found = cache.constFind(ext);
    if (found != cache.constEnd())
        return found.value();
    const QString type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
    cache.insert(ext, type);
    return type;
}

qint64 msecsOf(const struct timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

}  // namespace

void TFileWideStringList::Clear()
{
    fNames.clear();
    fItems.clear();
    folders = 0;
}

void TFileWideStringList::Append(const QString &name, const TFileItem &item)
{
    fNames.append(name);
    fItems.append(item);
}

TFileItem TFileWideStringList::GetFileItem(qsizetype i) const
{
    return i >= 0 && i < fItems.size() ? fItems.at(i) : TFileItem{};
}

void TFileWideStringList::Exchange(qsizetype a, qsizetype b)
{
    fNames.swapItemsAt(a, b);
    fItems.swapItemsAt(a, b);
}

namespace {

// CompareFileItems with the name comparison given, so that a sort can fold
// the names once instead of at every comparison.
template <typename NameCompare>
int compareItems(const TFileItem &a, const TFileItem &b, win_filesort_type how, bool descending,
                 NameCompare names)
{
    if (a.ItemType == b.ItemType) {
        if (isFolderType(a.ItemType))
            return names();
    } else if (isFolderType(a.ItemType) || isFolderType(b.ItemType)) {
        return isFolderType(a.ItemType) ? -1 : 1;
    }
    int c = 0;
    switch (how) {
    case win_sort_nome: c = names(); break;
    case win_sort_tamanho: c = sign(a.Size - b.Size); break;
    case win_sort_tipo: c = sign(a.TypeName.compare(b.TypeName)); break;
    case win_sort_date: c = sign(a.ModDate - b.ModDate); break;
    case win_sort_atributos: c = sign(qint64(a.Attributes) - b.Attributes); break;
    }
    return descending ? -c : c;
}

}  // namespace

void TFileWideStringList::ReSort(win_filesort_type how, bool descending)
{
    std::vector<QString> folded;
    folded.reserve(size_t(fItems.size()));
    for (const TFileItem &item : std::as_const(fItems))
        folded.push_back(item.Shortname.toCaseFolded());
    std::vector<qsizetype> order(size_t(fItems.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return compareItems(fItems.at(a), fItems.at(b), how, descending, [&] {
                   return sign(folded[size_t(a)].compare(folded[size_t(b)]));
               }) < 0;
    });
    QStringList names;
    QList<TFileItem> items;
    names.reserve(fNames.size());
    items.reserve(fItems.size());
    for (qsizetype i : order) {
        names.append(std::move(fNames[i]));
        items.append(std::move(fItems[i]));
    }
    fNames = std::move(names);
    fItems = std::move(items);
}

int CompareFileItems(const TFileItem &a, const TFileItem &b, win_filesort_type how, bool descending)
{
    return compareItems(a, b, how, descending,
                        [&] { return sign(a.Shortname.compare(b.Shortname, Qt::CaseInsensitive)); });
}

namespace {

// The first bytes of the file, for confirming a kind its extension claims.
bool startsWithAny(const QString &path, std::initializer_list<QByteArrayView> signatures)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    return std::any_of(signatures.begin(), signatures.end(),
                       [&](QByteArrayView s) { return head.startsWith(s); });
}

}  // namespace

void ClassifyFileItem(TFileItem &item, const QString &path)
{
    const QString ext = extensionOf(item.Shortname);
    item.Encrypted = item.Shortname.endsWith(QStringLiteral(".QVencrypted"));
    item.WordDoc = ext == u".docx" || ext == u".doc" || ext == u".rtf";
    item.PDFDoc = ext == u".pdf";
    bool zip = ext == u".zip";
    // A plain file is of the kind its name says only when its content agrees.
    if (!path.isEmpty()) {
        if (zip)
            zip = startsWithAny(path, {"PK\x03\x04", "PK\x05\x06"});
        if (item.WordDoc)
            item.WordDoc = startsWithAny(path, {"PK\x03\x04", "\xD0\xCF\x11\xE0", "{\\rtf"});
        if (item.PDFDoc)
            item.PDFDoc = startsWithAny(path, {"%PDF"});
    }
    if (zip)
        item.ItemType = item.ItemType == tf_file_in_zip ? tf_zip_in_zip : tf_zip_file;
}

void ListFolder(const QString &folderName, const QString &maskText, int flags, TFileWideStringList &list,
                bool descending, win_filesort_type sortKey, bool parsingNames)
{
    list.Clear();
    QString folder = folderName;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    const bool allFiles = maskText.trimmed().isEmpty() || maskText.trimmed() == u"*.*";
    const QStringList masks = allFiles ? QStringList() : Perusedir::PreparedMasks(maskText);
    while (const dirent *e = ::readdir(dir)) {
        const char *raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const bool hidden = raw[0] == '.';
        if (hidden && !(flags & lf_hidden))
            continue;
        struct stat st;
        if (::fstatat(fd, raw, &st, 0) != 0)
            continue;  // vanished, or a link to nothing
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode))
            continue;  // devices, sockets, pipes
        if (!(flags & (isFolder ? lf_folders : lf_files)))
            continue;
        TFileItem item;
        item.Shortname = QFile::decodeName(raw);
        if (!isFolder && !allFiles && !Perusedir::MatchesPreparedMasks(item.Shortname, masks))
            continue;
        item.Attributes = (hidden ? fa_hidden : 0) | (isFolder ? fa_folder : fa_archive) |
                          ((st.st_mode & S_IWUSR) ? 0 : fa_readonly);
        item.ModDate = msecsOf(st.st_mtim);
        item.TypeName = typeNameOf(item.Shortname, isFolder);
        if (isFolder) {
            item.ItemType = tf_folder;
            ++list.folders;
        } else {
            item.Size = st.st_size;
            ClassifyFileItem(item, folder + item.Shortname);
        }
        list.Append(parsingNames ? folder + item.Shortname : item.Shortname, item);
    }
    ::closedir(dir);
    list.ReSort(sortKey, descending);
}

void ListZipLevel(const zipinfo_rec &z, const chosenfoldersbaseU::TmyUnzip &unzip, TFileWideStringList &list)
{
    list.Clear();
    const QString prefix = unzip.ArchiveName() + u'/';
    for (int row : unzip.FolderNumbersAtLevel(z)) {
        const chosenfoldersbaseU::TZipRow &r = unzip.ZipDetailsList[row];
        TFileItem item;
        item.ItemType = tf_folder_in_zip;
        item.Shortname = r.name.chopped(1).section(u'/', -1);
        item.TypeName = QStringLiteral("Folder");
        item.Attributes = fa_folder;
        item.ZipRec = r.info;
        ++list.folders;
        list.Append(prefix + r.name, item);
    }
    for (int row : unzip.FileNumbersAtLevel(z)) {
        const chosenfoldersbaseU::TZipRow &r = unzip.ZipDetailsList[row];
        TFileItem item;
        item.ItemType = tf_file_in_zip;
        item.Shortname = r.name.section(u'/', -1);
        item.TypeName = typeNameOf(item.Shortname, false);
        item.Size = r.size;
        item.ModDate = r.modified;
        item.ZipRec = r.info;
        ClassifyFileItem(item);
        list.Append(prefix + r.name, item);
    }
}

}  // namespace allfiles_in_folderU

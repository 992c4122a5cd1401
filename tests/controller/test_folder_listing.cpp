// The chooser's folder and zip listing: folders first, masks, sort keys,
// kinds of file, and the levels of an archive without directory entries.

#include "allfiles_in_folderU.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace allfiles_in_folderU;

namespace {

// Rebuilds the listing folder from scratch on each call, so both tests see the same tree: two
// subfolders whose names differ in case, files of fixed sizes and a zip.
QString makeFolder()
{
    const QString root = qvtest::scratchDir() + QStringLiteral("/listing");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/beta"));
    QDir().mkpath(root + QStringLiteral("/Alpha"));
    const struct { const char *name; int size; } files[] = {
        {"small.txt", 1}, {"big.txt", 5000}, {"letter.doc", 50}, {"paper.pdf", 20},
        {"words.docx", 10}, {"corpus.zip", 0}, {".hidden.txt", 5}, {"Middle.TXT", 2000},
    };
    // Documents start as their kind does.
    const std::pair<const char *, QByteArray> signatures[] = {
        {".doc", "\xD0\xCF\x11\xE0"}, {".docx", "PK\x03\x04"}, {".pdf", "%PDF"}};
    for (const auto &f : files) {
        // Each file is filled with 'x' to its size, and for the three document kinds its first
        // bytes are overwritten with the signature, so the size stays the same.
        QByteArray bytes(f.size, 'x');
        for (const auto &[ext, signature] : signatures)
            if (QString::fromLatin1(f.name).endsWith(QString::fromLatin1(ext)))
                bytes.replace(0, signature.size(), signature);
        QFile out(root + u'/' + QString::fromLatin1(f.name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    // Replaces the empty corpus.zip with a real archive that has no directory entries, so folders
    // must be inferred from the entry paths; one path starts with a slash and still lists as the
    // top folder other.
    qvtest::writeZip(root + QStringLiteral("/corpus.zip"),
                     {{QStringLiteral("top.txt"), "t"}, {QStringLiteral("docs/b.txt"), "bb"},
                      {QStringLiteral("docs/more/c.txt"), "ccc"}, {QStringLiteral("docs/more/d.zip"), "d"},
                      {QStringLiteral("/other/e.txt"), "e"}});
    return root;
}

// Keeps the listing's order, so a whole listing can be checked as one space-joined string.
QStringList shortNames(const TFileWideStringList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out << list.Item(i).Shortname;
    return out;
}

}  // namespace

TEST(FolderListing, FoldersFirstMasksAndSortKeys)
{
    const QString root = makeFolder();
    TFileWideStringList list;
    // Folders come first, then files by name regardless of case; Middle.TXT matches the lower-case
    // mask, and .hidden.txt appears because lf_hidden is set.
    ListFolder(root, QStringLiteral("*.txt"), lf_files | lf_folders | lf_hidden, list, false, win_sort_nome);
    EXPECT_EQ(shortNames(list).join(u' '), QStringLiteral("Alpha beta .hidden.txt big.txt Middle.TXT small.txt"));
    EXPECT_EQ(list.folders, 2);
    // Strings holds full paths, while Shortname holds the bare name; index 2 is the first file
    // after the two folders.
    EXPECT_EQ(list.Strings(2), root + QStringLiteral("/.hidden.txt"));

    // The zip's real size must fall between Middle.TXT's 2000 bytes and letter.doc's 50, or its
    // place in the size order below would shift.
    ASSERT_LT(QFileInfo(root + QStringLiteral("/corpus.zip")).size(), 2000);
    ASSERT_GT(QFileInfo(root + QStringLiteral("/corpus.zip")).size(), 50);
    // With true the files run largest first: 5000, 2000, the zip, 50, 20, 10, 1. The folders stay
    // first, and .hidden.txt drops out without lf_hidden.
    ListFolder(root, QStringLiteral("*.*"), lf_files | lf_folders, list, true, win_sort_tamanho);
    EXPECT_EQ(shortNames(list).join(u' '),
              QStringLiteral("Alpha beta big.txt Middle.TXT corpus.zip letter.doc paper.pdf words.docx small.txt"));
    // Reversed by name, the files start with words.docx, yet Alpha and beta keep their place and
    // order.
    list.ReSort(win_sort_nome, true);
    EXPECT_EQ(shortNames(list).first(3).join(u' '), QStringLiteral("Alpha beta words.docx"));

    const struct { const char *name; TFileItemType type; bool word; bool pdf; } kinds[] = {
        {"corpus.zip", tf_zip_file, false, false}, {"letter.doc", tf_ordinary_file, true, false},
        {"words.docx", tf_ordinary_file, true, false}, {"paper.pdf", tf_ordinary_file, false, true},
        {"beta", tf_folder, false, false},
    };
    for (const auto &k : kinds) {
        const TFileItem item = list.GetFileItem(list.IndexOf(root + u'/' + QString::fromLatin1(k.name)));
        EXPECT_EQ(item.ItemType, k.type) << k.name;
        EXPECT_EQ(item.WordDoc, k.word) << k.name;
        EXPECT_EQ(item.PDFDoc, k.pdf) << k.name;
    }
    EXPECT_EQ(list.GetFileItem(99).Shortname, QString());

    // A name alone does not make a kind: these hold plain text.
    const QString fakes = root + QStringLiteral("/beta");
    for (const char *name : {"fake.zip", "fake.pdf", "fake.docx"}) {
        QFile out(fakes + u'/' + QString::fromLatin1(name));
        out.open(QIODevice::WriteOnly);
        out.write("plain words");
    }
    // The earlier contents are replaced; beta holds exactly these three files.
    ListFolder(fakes, QStringLiteral("*.*"), 7, list, false, win_sort_nome);
    ASSERT_EQ(list.Count(), 3);
    for (qsizetype i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Item(i).ItemType, tf_ordinary_file) << list.Item(i).Shortname.toStdString();
        EXPECT_FALSE(list.Item(i).WordDoc || list.Item(i).PDFDoc) << list.Item(i).Shortname.toStdString();
    }

    // A folder that does not exist leaves the list empty, even though it held three items just
    // before.
    ListFolder(root + QStringLiteral("/none"), QStringLiteral("*.*"), 7, list, false, win_sort_nome);
    EXPECT_EQ(list.Count(), 0);
}

TEST(FolderListing, ZipLevelsWithoutDirectoryEntries)
{
    const QString root = makeFolder();
    chosenfoldersbaseU::TmyUnzip unzip;
    // docs/more/c.txt and docs/more/d.zip sit two folders deep, hence the greatest depth of 2.
    ASSERT_TRUE(unzip.BuildZipTree(root + QStringLiteral("/corpus.zip")));
    EXPECT_EQ(unzip.GreatestDepth(), 2);

    TFileWideStringList list;
    // An empty record lists the archive's top level.
    ListZipLevel({}, unzip, list);
    EXPECT_EQ(shortNames(list).join(u' '), QStringLiteral("docs other top.txt"));
    EXPECT_EQ(list.Item(0).ItemType, tf_folder_in_zip);
    EXPECT_EQ(list.Item(2).ItemType, tf_file_in_zip);
    EXPECT_EQ(list.Item(2).ZipRec.indexnum, 1);
    // A file inside a zip is addressed as the archive path followed by its entry path.
    EXPECT_EQ(list.Strings(2), root + QStringLiteral("/corpus.zip/top.txt"));

    const chosenfoldersbaseU::zipinfo_rec docs = list.Item(0).ZipRec;
    // Folder records carry their path with a trailing slash and are passed back in to list that
    // folder's level.
    EXPECT_EQ(docs.path, QStringLiteral("docs/"));
    ListZipLevel(docs, unzip, list);
    EXPECT_EQ(shortNames(list).join(u' '), QStringLiteral("more b.txt"));
    ListZipLevel(list.Item(0).ZipRec, unzip, list);
    EXPECT_EQ(shortNames(list).join(u' '), QStringLiteral("c.txt d.zip"));
    EXPECT_EQ(list.Item(0).Size, 3);
    EXPECT_EQ(list.Item(0).ZipRec.level, 2);
    // Inside an archive the kind follows the name: d.zip holds the single byte d, yet it is listed
    // as a zip in zip.
    EXPECT_EQ(list.Item(1).ItemType, tf_zip_in_zip);

    // A file that is not a zip fails to build and clears the details left by the successful build
    // above.
    EXPECT_FALSE(unzip.BuildZipTree(root + QStringLiteral("/small.txt")));
    EXPECT_TRUE(unzip.ZipDetailsList.isEmpty());
}

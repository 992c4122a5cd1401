// The chosen-texts model and its file: storing folders, files and zip
// members, duplicates, sorting, the file form read back by an independent
// reader, and damaged files.

#include "Day_count.h"
#include "My_types.h"
#include "MyFileHandling.h"
#include "Wingenok.h"
#include "chosenfilesbaseU_new.h"
#include "helper_corpus.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

using namespace chosenfilesbase_types;
using chosenfilesbaseU_new::TQVFileDetails;
using chosenfilesbaseU_new::TVLFileReadMode;
using Wdef::TChosenFile_BaseRec;

namespace {

// Collects each entry's short name in the model's current order, so sort and duplicate checks can
// compare order by name alone.
QStringList shortNames(const TQVFileDetails &m)
{
    QStringList out;
    for (const auto &h : m.Files())
        out << h->data.short_name;
    return out;
}

// Builds a record with only name, size, date and zip member set. A zip member of 0 marks a plain
// file; the tests treat ZipEntryOf greater than 0 as an archive member.
TChosenFile_BaseRec rec(const QString &name, qint64 size, double date = 1.0, qint32 zip = 0)
{
    TChosenFile_BaseRec d;
    d.short_name = name;
    d.size = size;
    d.date = date;
    d.zip_entry = zip;
    return d;
}

// Serialises the model into a memory buffer, so two models can be compared byte for byte and
// damaged copies can be cut or patched at known offsets.
QByteArray saved(TQVFileDetails &m)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(m.SaveToStream(b));
    return b.data();
}

// Reads a chosen-texts file from the layout alone and prints it as JSON.
const char *kPythonReader = R"PY(
import json, struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(n):
    global pos
    if pos + n > len(data):
        raise SystemExit('short file')
    chunk = data[pos:pos + n]; pos += n
    return chunk
def i32(): return struct.unpack('<i', take(4))[0]
header = take(57)
sig, size, version = struct.unpack('<Iii', header[:12])
tag = header[17:17 + header[16]].decode('ascii')
total, zips, fmt = struct.unpack('<qii', take(40)[:16])
files = []
for _ in range(i32()):
    b = take(64)
    folder, zipe, date, fsize, words = struct.unpack('<iidqi', b[:28])
    n = i32()
    name = take(2 * n).decode('utf-16-le')
    jumps = [i32() for _ in range(i32())]
    files.append(dict(folder=-folder - 1, stored_folder=folder, zip=zipe, date=date, size=fsize,
                      words=words, encrypted=b[28], wanted=b[32], kinds=b[33],
                      record_version=struct.unpack('<i', b[36:40])[0], name=name, jumps=jumps))
def lines():
    n = i32()
    text = take(2 * n).decode('utf-16-le')
    return text.split('\r\n')[:-1] if text else []
folders = lines(); notes = lines()
if pos != len(data):
    raise SystemExit('trailing bytes')
print(json.dumps(dict(signature=sig, header_size=size, version=version, tag=tag, total=total,
                      zips=zips, format=fmt, files=files, folders=folders, notes=notes)))
)PY";

// Writes the reader script to the scratch folder, runs it on the given file with the system Python
// and parses what it prints. If the script cannot be written or Python fails, the exit-code check
// fails and the object comes back empty, so every later field check fails too.
QJsonObject readWithPython(const QString &file)
{
    const QString script = qvtest::scratchDir() + QStringLiteral("/read_chosen.py");
    QFile f(script);
    if (f.open(QIODevice::WriteOnly))
        f.write(kPythonReader);
    f.close();
    QString out;
    // The script exits non-zero on a short file or on trailing bytes, so any disagreement about
    // the layout's length fails here.
    const int rc = qvtest::runProgram(qvtest::systemPython(), {script, file}, &out);
    EXPECT_EQ(rc, 0) << "install python3 (apt-get install python3): " << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

}  // namespace

TEST(ChosenTexts, StoresFoldersSubFoldersAndZipMembersOnce)
{
    // The second argument is a file mask. When the third is true, subfolders are walked. When the
    // fourth is true, zip members are listed. The return value counts only entries that were new.
    const corpus::TCorpus c = corpus::MakeCorpus(QStringLiteral("store"));
    TQVFileDetails m(false, 1);
    EXPECT_EQ(m.AddedFolderContents(c.root, QStringLiteral("*.txt"), false, false), 3);
    EXPECT_EQ(m.Folders(), QStringList{c.root});
    // The same folder again (with a trailing delimiter) adds nothing new.
    EXPECT_EQ(m.AddedFolderContents(c.root + u'/', QStringLiteral("*.txt"), false, false), 0);
    EXPECT_EQ(m.FileCount(), 3);
    EXPECT_EQ(m.FolderCount(), 1);

    // Walking subfolders sees root's three texts again but counts only the three new ones below
    // it. Folders are registered in the order found: root, sub, deeper.
    EXPECT_EQ(m.AddedFolderContents(c.root, QStringLiteral("*.txt"), true, false), 3);
    EXPECT_EQ(m.Folders(), (QStringList{c.root, c.sub, c.deeper}));
    EXPECT_EQ(m.FullFilename(m.FileCount() - 1), c.deeper + QStringLiteral("/last one.txt"));

    TQVFileDetails z(false, 1);
    EXPECT_EQ(z.AddedFolderContents(c.root, QStringLiteral("*.*"), false, true), 3 + 1 + 4);
    EXPECT_EQ(z.ZipsAdded(), 1);  // the document is a file, not an archive to open
    qint64 members = 0;
    for (qint64 i = 0; i < z.FileCount(); ++i) {
        // A member has a positive zip entry and carries the archive's short name. FullFilename of
        // a member is the archive's own path, not a path inside it.
        if (z.ZipEntryOf(i) > 0 && z.Files()[size_t(i)]->data.short_name == u"archive.zip") {
            ++members;
            EXPECT_EQ(z.FullFilename(i), c.zip);
        }
    }
    EXPECT_EQ(members, 4);
    // Member 3 of the archive unpacks to the swap folder.
    for (qint64 i = 0; i < z.FileCount(); ++i) {
        if (z.ZipEntryOf(i) == 3 && z.FullFilename(i) == c.zip) {
            // TempFilewithZipOpened unpacks the chosen member to a file and returns that file's
            // name.
            QFile unpacked(z.TempFilewithZipOpened(i));
            ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
            EXPECT_EQ(unpacked.readAll(), "deeper c");
        }
    }
}

TEST(ChosenTexts, ExtensionRuleFolderRuleAndLargeFiles)
{
    TQVFileDetails m(true, 1);
    const struct { const char *name; bool added; bool encrypted; } cases[] = {
        {"page.html", true, false}, {"letter.docx", false, false}, {"plain.txt", true, false},
        {"page.htm", true, false}, {"secret.QVencrypted", true, true}, {"noext", true, false},
    };
    for (const auto &c : cases) {
        // The table gives the extension rule: .docx is refused, a name with no extension is taken,
        // and .QVencrypted is taken and flagged as encrypted.
        EXPECT_EQ(m.AddedAFile(rec(QString::fromLatin1(c.name), 10), QStringLiteral("/x")), c.added) << c.name;
        if (c.added) {
            EXPECT_EQ(m.Files().back()->data.encrypted, c.encrypted) << c.name;
        }
    }

    QStringList refused;
    // The callback receives each folder that AddedAFile refuses. A folder name holding a newline
    // is one such folder.
    m.OnRefusedFolder = [&](const QString &f) { refused << f; };
    EXPECT_FALSE(m.AddedAFile(rec(QStringLiteral("a.txt"), 1), QStringLiteral("/bad\nfolder")));
    EXPECT_EQ(refused, QStringList{QStringLiteral("/bad\nfolder")});
    // Folders compare exactly: letter case makes another folder.
    m.AddedAFile(rec(QStringLiteral("a.txt"), 1), QStringLiteral("/X"));
    // "/X" becomes a second folder at index 1, while "/x/" still finds "/x" at index 0. A trailing
    // delimiter is ignored, but letter case is not.
    EXPECT_EQ(m.FolderIndex(QStringLiteral("/X")), 1);
    EXPECT_EQ(m.FolderIndex(QStringLiteral("/x/")), 0);

    // A file of 2 GiB and more keeps its size and is stored once.
    const QString big = qvtest::scratchDir() + QStringLiteral("/big.txt");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 2^31 + 5 = 2147483653 bytes is past the largest signed 32-bit value, so any 32-bit size
    // field would wrap.
    ASSERT_TRUE(f.resize((qint64(1) << 31) + 5));
    f.close();
    TQVFileDetails b(false, 1);
    ASSERT_TRUE(b.AddAFile(big));
    EXPECT_EQ(b.Files()[0]->data.size, (qint64(1) << 31) + 5);
    // The stored date is the file's day count, compared within 1e-6 because it is a double.
    EXPECT_NEAR(b.Files()[0]->data.date, Day_count::FileAgeAsDayCount(big), 1e-6);
    // The same record in the same folder is refused, so the count and TotalBytes stay those of one
    // file.
    EXPECT_FALSE(b.AddIfNotInAlready(b.Files()[0]->data, QFileInfo(big).absolutePath()));
    EXPECT_EQ(b.FileCount(), 1);
    EXPECT_EQ(b.TotalBytes(), (qint64(1) << 31) + 5);
    QFile::remove(big);
}

TEST(ChosenTexts, DuplicatesAreFoundWhereverTheyStand)
{
    TQVFileDetails m(false, 1);
    // Three equal entries with another file of the same size between them.
    m.AddedAFile(rec(QStringLiteral("a.txt"), 10), QStringLiteral("/f"));
    m.AddedAFile(rec(QStringLiteral("b.txt"), 10), QStringLiteral("/f"));
    m.AddedAFile(rec(QStringLiteral("a.txt"), 10), QStringLiteral("/f"));
    m.AddedAFile(rec(QStringLiteral("a.txt"), 10), QStringLiteral("/f"));
    // This entry differs from the others only in its date, so the duplicate check keeps it apart.
    m.AddedAFile(rec(QStringLiteral("a.txt"), 10, 2.0), QStringLiteral("/f"));   // another date
    m.AddedAFile(rec(QStringLiteral("arch.zip"), 10, 1.0, 2), QStringLiteral("/f"));
    m.AddedAFile(rec(QStringLiteral("arch.zip"), 10, 1.0, 3), QStringLiteral("/f"));
    // The main key is the name, then the folder.
    m.SetSortTo({chosen_nome_arquivo, chosen_caminho, chosen_caminho});
    // Removes the two later copies of the three equal a.txt entries even though b.txt stands
    // between them: 7 entries become 5. The entry with the other date and the two archive members
    // stay, and the list is left in name order.
    m.CheckDuplicates();
    EXPECT_EQ(m.FileCount(), 5);
    EXPECT_EQ(m.MainSort(), chosen_nome_arquivo);
    EXPECT_EQ(shortNames(m), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt"),
                                          QStringLiteral("arch.zip"), QStringLiteral("arch.zip"),
                                          QStringLiteral("b.txt")}));

    // The coarser equality ignores date and zip member and leaves size order.
    m.AddedAFile(rec(QStringLiteral("c.txt"), 3), QStringLiteral("/f"));
    // The coarser check merges entries equal apart from date and zip member. Six entries become
    // four, and the list ends in size order: c.txt (3 bytes) comes first, then the 10-byte entries
    // in their previous name order.
    m.RemoveDuplicates();
    EXPECT_EQ(m.MainSort(), chosen_tamanho);
    EXPECT_EQ(shortNames(m), (QStringList{QStringLiteral("c.txt"), QStringLiteral("a.txt"),
                                          QStringLiteral("arch.zip"), QStringLiteral("b.txt")}));
}

TEST(ChosenTexts, SortsByEachKeyWithAscendingSecondKey)
{
    TQVFileDetails m(false, 1);
    // Folders get indices in the order first used: /one is 0, /two is 1, /three is 2.
    const struct { const char *name; const char *folder; qint64 size; qint32 words; quint8 kinds; quint8 wanted; } rows[] = {
        {"b.txt", "/one", 30, 5, 0x04, 2}, {"A.txt", "/two", 10, 50, 0x01, 0},
        {"c.txt", "/one", 20, 7, 0x02, 1}, {"a.txt", "/three", 10, 6, 0x40, 1},
    };
    for (const auto &r : rows) {
        TChosenFile_BaseRec d = rec(QString::fromLatin1(r.name), r.size);
        d.words = r.words;
        d.kinds = r.kinds;
        d.wanted = r.wanted;
        m.AddedAFile(d, QString::fromLatin1(r.folder));
    }
    // Traces: by folder, /two sorts before /three because folders go by index, not by text. By
    // size ascending, A.txt and a.txt tie at 10 and the name key breaks the tie. Descending size
    // keeps that tie ascending. By kinds descending: a.txt (0x40), b.txt, c.txt, A.txt (0x01). By
    // wanted: 0, then c.txt and a.txt at 1 in name order, then 2.
    const struct { TChosenFileSort_type key; bool ascending; const char *order; } cases[] = {
        {chosen_caminho, true, "b.txt c.txt A.txt a.txt"},      // folders in the order added, then names
        {chosen_nome_arquivo, true, "A.txt a.txt b.txt c.txt"},
        {chosen_tamanho, true, "A.txt a.txt c.txt b.txt"},
        {chosen_tamanho, false, "b.txt c.txt A.txt a.txt"},     // second key still ascending
        {chosen_palavras, true, "b.txt a.txt c.txt A.txt"},
        {chosen_tipo_de_arquivo, false, "a.txt b.txt c.txt A.txt"},
        {chosen_whether_unwanted, true, "A.txt a.txt c.txt b.txt"},
    };
    for (const auto &c : cases) {
        m.SetSortTo({c.key, chosen_nome_arquivo, chosen_caminho});
        m.DoASort(c.ascending);
        EXPECT_EQ(shortNames(m).join(u' '), QString::fromLatin1(c.order)) << int(c.key) << c.ascending;
    }
    // A random order cannot be predicted, so only checks that all four entries survive the
    // shuffle.
    m.SetSortTo({chosen_randomico, chosen_caminho, chosen_caminho});
    m.DoASort(true);
    EXPECT_EQ(m.FileCount(), 4);
    QStringList names = shortNames(m);
    names.sort();
    EXPECT_EQ(names.join(u' '), QStringLiteral("A.txt a.txt b.txt c.txt"));
}

TEST(ChosenTexts, FileReadsBackAndMatchesAnIndependentReader)
{
    const corpus::TCorpus c = corpus::MakeCorpus(QStringLiteral("file"));
    TQVFileDetails empty(false, 1);
    // An empty list is 109 bytes: a 57-byte header, 40 bytes of totals, 4 for the entry count, and
    // 4 each for the empty folder and note texts.
    EXPECT_EQ(saved(empty).size(), 109);

    TQVFileDetails m(false, 1);
    m.AddedFolderContents(c.root, QStringLiteral("*.*"), true, true);
    // Jumps are signed 32-bit values and are stored after the name in their own counted list.
    m.Files()[0]->data.jumps->Add(7);
    m.Files()[0]->data.jumps->Add(-3);
    // A nonstandard record version on one entry must be written as it is. The others are written
    // as 2.
    m.Files()[0]->data.record_version = 5;
    m.Files()[1]->data.words = 1234;
    m.Files()[1]->data.wanted = Wdef::fw_not_found;
    m.Notes() << QStringLiteral("  a note with blanks  ") << QStringLiteral("caf\u00e9");
    bool mixed = false, utf8 = false;
    m.CheckForUnicode(mixed, utf8);
    EXPECT_TRUE(mixed);
    EXPECT_TRUE(utf8);
    // The exchange file goes to the swap folder under the tool's name with a .dat ending; the next
    // two checks confirm this.
    ASSERT_TRUE(m.SavedToTempFile());
    const QString exchange = m.TempFilename();
    EXPECT_EQ(QFileInfo(exchange).absolutePath(), QFileInfo(qvplatform::SwapDir()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(exchange).fileName(), My_types::Tool_Name(1) + QStringLiteral(".dat"));

    const QJsonObject py = readWithPython(exchange);
    EXPECT_EQ(py[u"signature"].toInteger(), qint64(My_types::CurrentSignature(3)));
    EXPECT_EQ(py[u"header_size"].toInt(), 57);
    EXPECT_EQ(py[u"tag"].toString(), QStringLiteral("CHOSEN_TEXTS_Dec_2007"));
    EXPECT_EQ(py[u"format"].toInt(), 2);
    EXPECT_EQ(py[u"total"].toInteger(), m.TotalBytes());
    EXPECT_EQ(py[u"zips"].toInt(), m.ZipsAdded());
    const QJsonArray files = py[u"files"].toArray();
    ASSERT_EQ(files.size(), m.FileCount());
    for (qint64 i = 0; i < m.FileCount(); ++i) {
        const TChosenFile_BaseRec &d = m.Files()[size_t(i)]->data;
        const QJsonObject f = files[i].toObject();
        EXPECT_EQ(f[u"folder"].toInt(), d.folder_index);
        // On disk a folder index is stored as minus itself minus one, so folder 0 is stored as -1.
        // The reader undoes this to get the index back.
        EXPECT_EQ(f[u"stored_folder"].toInt(), -d.folder_index - 1);
        EXPECT_EQ(f[u"zip"].toInt(), d.zip_entry);
        EXPECT_DOUBLE_EQ(f[u"date"].toDouble(), d.date);
        EXPECT_EQ(f[u"size"].toInteger(), d.size);
        EXPECT_EQ(f[u"words"].toInt(), d.words);
        EXPECT_EQ(f[u"kinds"].toInt(), d.kinds);
        EXPECT_EQ(f[u"wanted"].toInt(), d.wanted);
        EXPECT_EQ(f[u"name"].toString(), d.short_name);
        EXPECT_EQ(f[u"record_version"].toInt(), i == 0 ? 5 : 2);
    }
    EXPECT_EQ(files[0].toObject()[u"jumps"].toArray(), (QJsonArray{7, -3}));
    // Folders and notes are each one UTF-16 text with CRLF after every line. The reader drops the
    // empty piece after the last CRLF.
    EXPECT_EQ(py[u"folders"].toVariant().toStringList(), m.Folders());
    EXPECT_EQ(py[u"notes"].toVariant().toStringList(), QStringList(m.Notes()));

    // A fresh model finds the file by the shared exchange name, with no path passed in.
    TQVFileDetails back(false, 1);
    ASSERT_TRUE(back.LoadedFromTempFile()) << back.LastReadError().toStdString();
    // Saving what was read must give the very same bytes as the original save.
    EXPECT_EQ(saved(back), saved(m));
    EXPECT_EQ(back.FolderIndex(c.sub), m.FolderIndex(c.sub));
    EXPECT_EQ(back.Files()[0]->data.folder_index, m.Files()[0]->data.folder_index);
}

TEST(ChosenTexts, ForeignFilesReadEmptyDamagedOnesKeepWhatWasRead)
{
    TQVFileDetails m(false, 1);
    m.AddedAFile(rec(QStringLiteral("a.txt"), 10), QStringLiteral("/f"));
    m.AddedAFile(rec(QStringLiteral("b.txt"), 20), QStringLiteral("/f"));
    m.Files()[0]->data.jumps->Add(1);
    m.Notes() << QStringLiteral("note");
    // Layout of these bytes: 57-byte header, 40 bytes of totals, a 4-byte count, then two entries,
    // folders and notes.
    const QByteArray good = saved(m);
    const QString file = qvtest::scratchDir() + QStringLiteral("/damaged.dat");
    struct Read { TVLFileReadMode mode; qint64 files; QString error; };
    const auto readBytes = [&](const QByteArray &bytes) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        TQVFileDetails r(false, 1);
        // Each reader starts with one entry of its own, so the file counts show whether a read
        // clears the list first.
        r.AddedAFile(rec(QStringLiteral("old.txt"), 1), QStringLiteral("/old"));
        const TVLFileReadMode mode = r.ReadFromFile(file);
        return Read{mode, r.FileCount(), r.LastReadError()};
    };
    // Shorter than a header, or another header: an empty list, read.
    for (int cut : {0, 10, 56}) {
        const Read r = readBytes(good.left(cut));
        EXPECT_EQ(r.mode, chosenfilesbaseU_new::tvl_dat) << cut;
        EXPECT_EQ(r.files, 0) << cut;
    }
    QByteArray foreign = good;
    // Offset 20 lies inside the tag, which starts at 17, so the header no longer names a
    // chosen-texts file.
    foreign[20] = 'X';
    const Read f = readBytes(foreign);
    EXPECT_EQ(f.mode, chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(f.files, 0);
    EXPECT_EQ(f.error, QStringLiteral("it is not a chosen-texts file"));
    // Cut anywhere after the header: a failure that keeps the entries read
    // whole before the cut, and names the damage.
    const int firstEntry = 57 + 40 + 4, secondEntry = firstEntry + 64 + 4 + 5 * 2 + 4 + 4;
    for (int cut = 57; cut < good.size(); ++cut) {
        const Read r = readBytes(good.left(cut));
        EXPECT_EQ(r.mode, chosenfilesbaseU_new::tvl_failed) << cut;
        // The second entry has no jumps and takes 82 bytes, ending at 269. A cut before 187 keeps
        // nothing, a cut before 269 keeps one entry, and any later cut keeps both but still fails.
        EXPECT_EQ(r.files, cut < secondEntry ? 0 : cut < secondEntry + 64 + 4 + 5 * 2 + 4 ? 1 : 2) << cut;
        EXPECT_FALSE(r.error.isEmpty()) << cut;
    }
    QByteArray huge = good;
    // Offset 97 = 57 + 40 is the entry count. It is set to 0x7fffffff, far more entries than the
    // bytes hold, and the read must fail.
    huge.replace(97, 4, QByteArray("\xff\xff\xff\x7f", 4));  // the entry count
    EXPECT_EQ(readBytes(huge).mode, chosenfilesbaseU_new::tvl_failed);
    QByteArray badFolder = good;
    // Offset 101 is the first entry's stored folder. -16 maps to folder -(-16) - 1 = 15, but the
    // file lists one folder.
    badFolder.replace(101, 4, QByteArray("\xf0\xff\xff\xff", 4));  // folder 15 of 1
    EXPECT_EQ(readBytes(badFolder).mode, chosenfilesbaseU_new::tvl_failed);
    const Read whole = readBytes(good);
    EXPECT_EQ(whole.mode, chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(whole.files, 2);
}

// The oldest layout, made byte by byte: format version 0 (folders as 8-bit
// text in the ANSI code page), an entry block of record version 1 that
// stores its folder as it is, and one of today's blocks.
TEST(ChosenTexts, OlderLayoutsAreReadAndWrittenBackInTodaysForm)
{
    QByteArray bytes;
    // Appends a 32-bit value in host byte order.
    const auto i32 = [&](qint32 v) { bytes.append(reinterpret_cast<const char *>(&v), 4); };
    // Writes a count of UTF-16 units, then each unit low byte first, as the current form does.
    const auto wide = [&](const QString &s) {
        i32(qint32(s.size()));
        for (QChar c : s)
            bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    };
    // Header: signature at 0, header size 57 at 4, version 1 at 8, tag length 21 at 16, the tag at
    // 17, and zeros in the rest.
    QByteArray header(57, '\0');
    const quint32 signature = My_types::CurrentSignature(My_types_mini::tt_controller);
    std::memcpy(header.data(), &signature, 4);
    header[4] = 57;
    header[8] = 1;
    header[16] = 21;
    std::memcpy(header.data() + 17, "CHOSEN_TEXTS_Dec_2007", 21);
    bytes += header;
    // Offsets 12 to 15 hold the format version and stay zero.
    QByteArray stats(40, '\0');
    stats[0] = 0x30;  // total bytes 48; format version 0
    bytes += stats;
    i32(2);
    for (qint32 stored : {1, -1}) {  // folder 1 the old way, folder 0 today's way
        QByteArray block(64, '\0');
        std::memcpy(block.data(), &stored, 4);
        // The size is 24 in the low byte of the 64-bit field at offset 16, and the two entries' 24
        // + 24 match the total of 48.
        block[16] = 24;                // size
        block[32] = 1;                 // wanted
        block[36] = stored > 0 ? 1 : 2;  // record version
        bytes += block;
        wide(stored > 0 ? QStringLiteral("b.txt") : QStringLiteral("a.txt"));
        i32(0);  // no jumps
    }
    // In format 0 the folder text is 8-bit and its count is in bytes. Byte 0xE9 must come back as
    // "é".
    const QByteArray folders = "/corpus/caf\xe9\r\n/corpus/old\r\n";
    i32(qint32(folders.size()));
    bytes += folders;
    // The notes are UTF-16 even in this oldest form.
    wide(QStringLiteral("kept\r\n"));

    const QString file = qvtest::scratchDir() + QStringLiteral("/oldest.dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TQVFileDetails m(false, 1);
    ASSERT_EQ(m.ReadFromFile(file), chosenfilesbaseU_new::tvl_dat) << m.LastReadError().toStdString();
    EXPECT_EQ(m.Folders(), (QStringList{QStringLiteral("/corpus/caf\u00e9"), QStringLiteral("/corpus/old")}));
    ASSERT_EQ(m.FileCount(), 2);
    // Entry 0 stored folder 1 as it is, so it sits in "/corpus/old". Entry 1 stored -1 in the
    // current form, which maps to folder 0.
    EXPECT_EQ(m.FullFilename(0), QStringLiteral("/corpus/old/b.txt"));
    EXPECT_EQ(m.FullFilename(1), QStringLiteral("/corpus/caf\u00e9/a.txt"));
    EXPECT_EQ(QStringList(m.Notes()), QStringList{QStringLiteral("kept")});

    // Written back in today's form, and read again to the same list.
    const QByteArray today = saved(m);
    // Offset 57 + 12 is the format version in the totals block, now 2.
    EXPECT_EQ(qFromLittleEndian<qint32>(today.constData() + 57 + 12), 2);
    EXPECT_EQ(qFromLittleEndian<qint32>(today.constData() + 101), -2) << "folder 1 as minus itself minus one";
    // Offset 36 of the entry block is the record version, raised from 1 to 2.
    EXPECT_EQ(qFromLittleEndian<qint32>(today.constData() + 101 + 36), 2);
    TQVFileDetails back(false, 1);
    const QString again = qvtest::scratchDir() + QStringLiteral("/again.dat");
    ASSERT_TRUE(m.WriteToFile(again));
    ASSERT_EQ(back.ReadFromFile(again), chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(back.FullFilename(0), m.FullFilename(0));
    EXPECT_EQ(back.FullFilename(1), m.FullFilename(1));
}

TEST(ChosenTexts, PlainListsKindsConversionAndExistence)
{
    const corpus::TCorpus c = corpus::MakeCorpus(QStringLiteral("plain"));
    // The upper-case .TXT ending still makes this a plain list, read as tvl_txt.
    const QString list = qvtest::scratchDir() + QStringLiteral("/favourites.TXT");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four paths, one of a file that does not exist. The read drops it and keeps the other three
    // in list order.
    f.write((c.root + QStringLiteral("/cp1252.txt\r\n") + c.root + QStringLiteral("/missing.txt\r\n") + c.sub +
             QStringLiteral("/utf16be.txt\r\n") + c.root + QStringLiteral("/utf8.txt\r\n"))
                .toUtf8());
    f.close();
    TQVFileDetails m(false, 1);
    ASSERT_EQ(m.ReadFromFile(list), chosenfilesbaseU_new::tvl_txt);
    EXPECT_EQ(shortNames(m).join(u' '), QStringLiteral("cp1252.txt utf16be.txt utf8.txt"));
    EXPECT_EQ(QStringList(m.Notes()), QStringList{QStringLiteral("3 text files loaded from ") + list});

    bool mixed = false, utf8 = false;
    m.CheckForUnicode(mixed, utf8);
    // These kinds are set by the encoding check just above, one per file.
    EXPECT_EQ(m.KindsOf(0), MyFileHandling::fcAnsi);
    EXPECT_EQ(m.KindsOf(1), MyFileHandling::fcUTF16BE);
    EXPECT_EQ(m.KindsOf(2), MyFileHandling::fcUTF8);
    // Rewrites the code-page file and the UTF-8 file as UTF-16LE with a signature. The entry's
    // kind is updated to match.
    m.ConvertUTF8sToUnicode();
    const auto wideText = [](const QString &name) {
        QFile in(name);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << name.toStdString();
        // Skips the two signature bytes and halves the remaining byte count to get the UTF-16 unit
        // count.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    };
    EXPECT_EQ(wideText(c.root + QStringLiteral("/cp1252.txt")), QStringLiteral("caf\u00e9 na\u00efve r\u00e9sum\u00e9\r\n"));
    EXPECT_EQ(wideText(c.root + QStringLiteral("/utf8.txt")), QStringLiteral("gr\u00fc\u00df dich, Stra\u00dfe\r\n"));
    EXPECT_EQ(m.KindsOf(2), MyFileHandling::fcUTF16LE);

    // The existence check drops a missing last entry but never a zip member.
    m.AddedAFile(rec(QStringLiteral("archive.zip"), 5, 1.0, 1), c.root);
    m.AddedAFile(rec(QStringLiteral("gone.txt"), 5), c.root);
    // Four remain. Only the missing gone.txt goes, and the member keeps its place and zip entry.
    EXPECT_EQ(m.CheckFilesExist(), 4);
    EXPECT_EQ(m.ZipEntryOf(3), 1);

    EXPECT_EQ(m.ReadFromFile(c.root + QStringLiteral("/none.dat")), chosenfilesbaseU_new::tvl_failed);
}

// A plain list is text of unknown encoding: UTF-8 without a signature names
// files by their UTF-8 names, and a list in the 8-bit code page still reads.
TEST(ChosenTexts, PlainListsInUnsignedUtf8OrTheCodePage)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/accented");
    QDir().mkpath(folder);
    // The name holds Cyrillic letters, which no 8-bit reading of the UTF-8 bytes could spell.
    const QString name = QStringLiteral("r\u00e9sum\u00e9 \u0442\u0435\u043a\u0441\u0442.txt");
    const QString latin = QStringLiteral("caf\u00e9.txt");
    for (const QString &n : {name, latin}) {
        QFile text(folder + u'/' + n);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("words\r\n");
    }
    const struct { const char *list; QByteArray bytes; QString expected; } cases[] = {
        {"/utf8-list.txt", (folder + u'/' + name + QStringLiteral("\r\n")).toUtf8(), name},
        {"/cp1252-list.txt", (folder + u'/').toUtf8() + "caf\xE9.txt\r\n", latin},
    };
    for (const auto &c : cases) {
        const QString list = qvtest::scratchDir() + QLatin1String(c.list);
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TQVFileDetails m(false, 1);
        ASSERT_EQ(m.ReadFromFile(list), chosenfilesbaseU_new::tvl_txt) << c.list;
        EXPECT_EQ(shortNames(m), QStringList{c.expected}) << c.list;
    }
}

TEST(ChosenTexts, TextFormsOfTheColumns)
{
    using F = TQVFileDetails;
    // Each bit set maps to letters as listed, and no bits at all gives "?".
    const struct { quint8 kinds; const char *text; } kinds[] = {
        {0, "?"}, {0x01 | 0x08 | 0x10, "AD"}, {0x04 | 0x40, "UBU"}, {0x02 | 0x20, "8Z"},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(F::KindAsString(k.kinds), QString::fromLatin1(k.text)) << int(k.kinds);
    // The separator is a shared setting, so later number formatting in this process uses a comma.
    Wingenok::Myformatsettings().ThousandSeparator = u',';
    // 5,000,000,000 is past 32 bits, so the formatting must take a 64-bit size.
    EXPECT_EQ(F::SizeAsString(5'000'000'000), QStringLiteral("5,000,000,000"));
    EXPECT_EQ(F::WordsAsString(0), QStringLiteral("??"));
    EXPECT_EQ(F::WordsAsString(-1), QStringLiteral("??"));
    EXPECT_EQ(F::WordsAsString(1234), QStringLiteral("1,234"));
    EXPECT_EQ(F::WantedAsString(0), QStringLiteral("??"));
    EXPECT_EQ(F::WantedAsString(1), QStringLiteral("OK"));
    EXPECT_EQ(F::WantedAsString(2), QStringLiteral("not found"));

    // Printing: the list comes out as a PDF page.
    TQVFileDetails m(false, 1);
    // 80 rows with 201-character folder names; at 4 points they still cannot fit on one page.
    for (int i = 0; i < 80; ++i)
        m.AddedAFile(rec(QStringLiteral("text%1.txt").arg(i), 100 + i), QString(200, u'd').prepend(u'/'));
    const QString pdf = qvtest::scratchDir() + QStringLiteral("/list.pdf");
    {
        QPdfWriter writer(pdf);
        m.Print(QFont(QStringLiteral("Sans"), 4), 1, writer);
    }
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Type /Page" also matches inside each "/Type /Pages", so those are subtracted to count page
    // objects alone.
    EXPECT_GE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 2) << "80 rows need a second page";
}

// The suite's ini dialect: what it reads, what it keeps, how it writes, and
// that an independent reader (python's configparser) agrees with the file.

#include "File_utils.h"
#include "Inifileu2.h"
#include "qvcodepages.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using Inifileu2::TMyMemIniFile;

namespace {

// Writes the text as UTF-16LE with its byte-order mark, the same form that UpdateFile writes (see
// the FF FE check further down).
void writeUtf16(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qvtest::Utf16Bytes(text, false));
}

// Builds the path of a named file in the test scratch folder.
QString iniPath(const char *name) { return qvtest::scratchDir() + u'/' + QLatin1String(name); }

}  // namespace

TEST(IniDialect, ReadsBooleansFloatsAndKeysIgnoringCase)
{
    const QString path = iniPath("read.ini");
    // Lines end in CR LF. The file's section is "Main" but lookups use MAIN and main, so names
    // match whatever their case. "[x]y]" is a line with a bracket inside its name.
    writeUtf16(path, QStringLiteral("[Main]\r\nA=1\r\nb=0\r\nC=true\r\nd=False\r\ne=YES\r\nf=no\r\n"
                                    "g=garbage\r\nRatio=2.5\r\nComma=2,5\r\n[x]y]\r\nk=v\r\n"));
    TMyMemIniFile ini(path);
    const struct {
        const char *key;
        bool expected;
    } bools[] = {{"a", true},  {"B", false}, {"c", true}, {"D", false},
                 {"E", true},  {"F", false}, {"g", true}, {"missing", true}};
    for (const auto &c : bools)
        EXPECT_EQ(ini.ReadBool(QStringLiteral("MAIN"), QLatin1String(c.key), true), c.expected)
            << c.key;
    // The key "ratio" finds "Ratio", and a dot decimal reads as 2.5.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("main"), QStringLiteral("ratio"), 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("main"), QStringLiteral("comma"), -1), -1)
        << "a decimal comma is not a C-locale number";
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("x]y")))
        << "a header with ']' inside the name is no header";
}

TEST(IniDialect, LookupsFollowDuplicatesDeletesAndAnyLineEnd)
{
    const QString path = iniPath("lookups.ini");
    // CR, LF and CR LF line ends; a repeated key and a repeated section;
    // a key in capitals outside ASCII.
    writeUtf16(path, QStringLiteral("[Main]\rkey=first\nKEY=second\r\nÄRGER=3\r\n"
                                    "[Other]\r\nx=1\r\n[main]\r\nlate=yes\r\n"));
    // "first" comes from the first of two keys that differ only in case. "ärger" finds "ÄRGER", so
    // case is ignored beyond ASCII too. "late" sits in the second [main] section but is read
    // through Main.
    TMyMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Key"), {}), u"first");
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("main"), QStringLiteral("ärger"), 0), 3);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("late"), false))
        << "a repeated section joins the first";
    // Main is listed once, with the spelling of its first header.
    EXPECT_EQ(ini.ReadSections(), QStringList({u"Main"_qs, u"Other"_qs}));

    // Writing through "kEY" changes the first matching line in place and keeps its spelling "key";
    // the later "KEY=second" and the joined section's line stay after it.
    ini.WriteString(QStringLiteral("main"), QStringLiteral("kEY"), QStringLiteral("changed"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Main")),
              QStringList({u"key=changed"_qs, u"KEY=second"_qs, u"ÄRGER=3"_qs, u"late=yes"_qs}))
        << "the first of repeated keys is the one read and written";

    // After DeleteKey no key spelled "key" in any case is found, while "late" from the joined
    // section is still read.
    ini.DeleteKey(QStringLiteral("MAIN"), QStringLiteral("key"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("key")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("late"), {}), u"yes");
    // Erasing Main also removes the joined repeat, so "main" no longer exists and Other is
    // untouched.
    ini.EraseSection(QStringLiteral("MAIN"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("main")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("other"), QStringLiteral("X"), {}), u"1");
    // Writing to a section that is gone adds it at the end. GetStrings shows each section followed
    // by one empty line.
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("key"), 7);
    EXPECT_EQ(ini.GetStrings(), QStringList({u"[Other]"_qs, u"x=1"_qs, {}, u"[Main]"_qs,
                                             u"key=7"_qs, {}}));
}

TEST(IniDialect, WriteKeepsUnknownKeysAndOrderAndFloatsUseADot)
{
    const QString path = iniPath("keep.ini");
    writeUtf16(path, QStringLiteral("[Old]\r\nzeta=1\r\nAlpha=x\r\n[Main]\r\nkept=yes\r\nRatio=1\r\n"));
    // The German default locale uses a decimal comma, so this checks that WriteFloat still writes
    // "3.25" with a dot.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        // The inner scope destroys ini before the file is read back.
        TMyMemIniFile ini(path);
        ini.WriteFloat(QStringLiteral("main"), QStringLiteral("ratio"), 3.25);
        ini.WriteBool(QStringLiteral("Main"), QStringLiteral("flag"), true);
        ini.WriteString(QStringLiteral("New"), QStringLiteral("text"), QStringLiteral("ü = ä"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    QLocale::setDefault(QLocale::c());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // FF FE is the UTF-16LE byte-order mark; the rest is decoded from two-byte units.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    // Existing keys keep their order and spelling ("Ratio"). The new key is added at the end of
    // its section, the new section goes last, an empty line follows every section, and "ü = ä" is
    // written as given.
    EXPECT_EQ(text, QStringLiteral("[Old]\r\nzeta=1\r\nAlpha=x\r\n\r\n[Main]\r\nkept=yes\r\n"
                                   "Ratio=3.25\r\nflag=1\r\n\r\n[New]\r\ntext=ü = ä\r\n\r\n"));

    // An independent reader of the same file.
    const QString script = QStringLiteral(
        "import configparser,re,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.SECTCRE=re.compile(r'\\[(?P<header>[^\\]]+)\\]$')\n"
        "c.optionxform=str\n"
        "c.read_string(open(sys.argv[1],encoding='utf-16').read())\n"
        "print(c['Main']['Ratio'], c['Main']['flag'], c['Old']['zeta'], c['New']['text'],"
        " ','.join(c['Old']), sep='|')\n");
    QString out;
    // The script's header pattern refuses ']' inside a name and its optionxform=str keeps key
    // case, so configparser follows the same rules as the dialect.
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(), {QStringLiteral("-c"), script, path}, &out),
              0)
        << out.toStdString();
    // trimmed drops the newline that print adds at the end.
    EXPECT_EQ(out.trimmed(), QStringLiteral("3.25|1|1|ü = ä|zeta,Alpha"));
}

TEST(IniDialect, FailedWriteKeepsTheOldFileAndBackupKeepsThePrevious)
{
    const QString folder = iniPath("readonly");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/s.ini");
    writeUtf16(path, QStringLiteral("[A]\r\nk=old\r\n"));
    {
        TMyMemIniFile ini(path);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new"));
        // SaveABackup runs before UpdateFile, so the .bak gets the file as it was, holding "old".
        ASSERT_TRUE(ini.SaveABackup());
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(TMyMemIniFile(path + QStringLiteral(".bak")).ReadString(QStringLiteral("A"),
                                                                       QStringLiteral("k"), {}),
              QStringLiteral("old"));

    // A read-only folder stops everyone but root; a file standing where the
    // folder should be stops root too.
    const QString blocker = iniPath("blocker");
    // A plain file named blocker sits where blocker/s.ini needs a folder, so the write fails even
    // for root.
    writeUtf16(blocker, QStringLiteral("x"));
    TMyMemIniFile blocked(blocker + QStringLiteral("/s.ini"));
    blocked.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(blocked.UpdateFile());

    // Mode 0500 lets the owner read and enter the folder but not write in it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    TMyMemIniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("lost"));
    // The result is kept so that the folder can be made writable again before anything is checked.
    const bool written = ini.UpdateFile();
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // Root can write despite the mode, so the failure is required only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written) << "a read-only folder must fail the write";
    }
    // Whenever the write failed, the file must still read "new" from the last good save.
    if (!written) {
        EXPECT_EQ(TMyMemIniFile(path).ReadString(QStringLiteral("A"), QStringLiteral("k"), {}),
                  QStringLiteral("new"))
            << "the old file stays whole";
    }
}

TEST(IniDialect, ReadsEveryEncodingItsHeaderPromises)
{
    // latin has only Latin letters so that an 8-bit code page can hold it; text adds Greek, which
    // only the Unicode forms carry.
    const QString text = QStringLiteral("[Main]\r\nname=café Ελ\r\n");
    const QString latin = QStringLiteral("[Main]\r\nname=café\r\n");
    const struct {
        const char *what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"UTF-16LE with the mark", qvtest::Utf16Bytes(text, false), QStringLiteral("café Ελ")},
        {"UTF-16LE without the mark", qvtest::Utf16Bytes(text, false, false),
         QStringLiteral("café Ελ")},
        {"UTF-16BE with the mark", qvtest::Utf16Bytes(text, true), QStringLiteral("café Ελ")},
        {"UTF-8 with its signature", "\xEF\xBB\xBF" + text.toUtf8(), QStringLiteral("café Ελ")},
        {"UTF-8 without it", text.toUtf8(), QStringLiteral("café Ελ")},
        {"8-bit text", qvcodepages::FromUnicode(latin), QStringLiteral("café")},
    };
    for (const auto &c : cases) {
        const QString path = iniPath("encoded.ini");
        QFile f(path);
        // Every case reuses one path; Truncate makes sure each case's bytes fully replace the last
        // case's.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const TMyMemIniFile ini(path);
        // An empty ReadProblem means the encoding was recognised and the file read without
        // complaint.
        EXPECT_TRUE(ini.ReadProblem().isEmpty()) << c.what << ": " << ini.ReadProblem().toStdString();
        EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("name"), {}), c.expected)
            << c.what;
    }
}

TEST(IniDialect, FileThatCannotBeReadSaysWhyAndGivesNothing)
{
    const QString path = iniPath("refused.ini");
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    const struct {
        const char *what;
        std::function<bool()> plant;
        const char *why;
    } cases[] = {
        {"a folder", [&] { return QDir().mkpath(path); }, "folder"},
        {"larger than a settings file may be", [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write("[Main]\r\nk=v\r\n") > 0 &&
                    f.resize(File_utils::SettingsFileMaxBytes + 1);
         }, "larger than"},
        {"a line of more than 64 K characters", [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("[Main]\r\nk=" + QByteArray(File_utils::TextLineMaxChars + 1, 'x')) > 0;
         }, "line 2"},
        {"garbage", [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write("[Main]\r\nk=v\r\n" + garbage) > 0;
         }, "not text"},
    };
    // Each case plants a file the reader must refuse. The reason must contain the case's why, and
    // no sections may be read.
    for (const auto &c : cases) {
        ASSERT_TRUE(c.plant()) << c.what;
        const TMyMemIniFile ini(path);
        EXPECT_TRUE(ini.ReadProblem().contains(QLatin1String(c.why)))
            << c.what << ": " << ini.ReadProblem().toStdString();
        EXPECT_TRUE(ini.ReadSections().isEmpty()) << c.what;
        // Both removals run because the case may have left a folder or a file.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
    // After the cleanup the file is absent, and a missing file gives no problem at all.
    EXPECT_TRUE(TMyMemIniFile(path).ReadProblem().isEmpty()) << "a missing file is no problem";
}

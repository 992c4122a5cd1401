// libFuzzer harness over the suite's ini files (the settings file and every
// other file in the ini dialect): any input must load and answer every
// question about its sections and keys.
//
// Seeds: ini files as our writer saves them (sections, keys differing in
// letter case, values ending in ']', paths, numbers, lines before the first
// section), and the same text in UTF-8 as users' editors save it.

#include "fuzz_common.h"

#include "Inifileu2.h"

#include <QFile>

namespace {

QString iniName() { return qvfuzz::Scratch() + QStringLiteral("/quorvane.ini"); }

void writeSeeds(const QString &seeds)
{
    QFile::remove(iniName());
    Inifileu2::TMyMemIniFile ini(iniName());
    ini.WriteString(QStringLiteral("GENERAL"), QStringLiteral("user folder"), QStringLiteral("/home/ü/quorvane"));
    ini.WriteBool(QStringLiteral("GENERAL"), QStringLiteral("show help automatically"), true);
    ini.WriteInteger(QStringLiteral("GENERAL"), QStringLiteral("Max Entries"), -2147483647 - 1);
    ini.WriteFloat(QStringLiteral("Siftline"), QStringLiteral("min. frequency"), 0.125);
    ini.WriteString(QStringLiteral("Siftline"), QStringLiteral("columns"), QStringLiteral("[1,2]"));
    ini.WriteString(QStringLiteral("TAGS"), QStringLiteral("tag file"), QStringLiteral("tags/ελληνικά.tag"));
    ini.WriteString(QStringLiteral("tags"), QStringLiteral("TAG FILE"), QStringLiteral("again"));
    ini.WriteString(QStringLiteral("Empty"), QString(), QStringLiteral("="));
    if (!ini.UpdateFile())
        std::abort();
    qvfuzz::CopySeed(iniName(), seeds, QStringLiteral("ours.ini"));
    QByteArray utf8 = ini.GetStrings().join(QStringLiteral("\r\n")).toUtf8();
    qvfuzz::WriteFile(seeds + QStringLiteral("/utf8.ini"), QByteArray("before=first\r\n") + utf8);
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(iniName(), data, size))
        return 0;
    Inifileu2::TMyMemIniFile ini(iniName());
    for (const QString &section : ini.ReadSections()) {
        (void)ini.ReadSectionValues(section);
        for (const QString &key : ini.ReadSection(section)) {
            (void)ini.ValueExists(section, key);
            (void)ini.ReadString(section, key, {});
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
        }
    }
    // A save of what was read, as the program makes at its close, in memory.
    Inifileu2::TMyMemIniFile copy{QString()};
    copy.SetStrings(ini.GetStrings());
    return 0;
}

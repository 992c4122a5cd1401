// libFuzzer harness over the user's custom tag settings
// ("custom_tag_settings.txt": sets such as "<0><label>…</label>…</0>"):
// any input is decoded as the Tag settings page decodes the file and parsed
// into sets, each with its label, and a default among them.
//
// Seeds: the suite writes no such file, so the seeds are the built-in sets
// written out in its form, in UTF-8 and UTF-16, one of them the default.

#include "fuzz_common.h"

#include "Tag_settingsU.h"
#include "qvcodepages.h"

using namespace Tag_settingsU;

namespace {

QString setsText()
{
    QString text = QStringLiteral("custom tag settings\r\n");
    const QList<TCustomTag> sets = BuiltInCustomTagSets();
    for (qsizetype n = 0; n < sets.size(); ++n) {
        text += QStringLiteral("<%1>\r\n").arg(n);
        for (size_t kind = 0; kind < size_t(tct_count); ++kind) {
            const QString name = QLatin1String(CustomTagElementNames()[kind]);
            if (kind == size_t(tct_default))
                text += QStringLiteral("  <%1>%2</%1>\r\n").arg(name, n == 1 ? QStringLiteral("true") : QString());
            else if (!sets[n][kind].isEmpty())
                text += QStringLiteral("  <%1>%2</%1>\r\n").arg(name, sets[n][kind]);
        }
        text += QStringLiteral("</%1>\r\n").arg(n);
    }
    return text;
}

void writeSeeds(const QString &seeds)
{
    qvfuzz::WriteFile(seeds + QStringLiteral("/sets-utf8.txt"), setsText().toUtf8());
    qvfuzz::WriteFile(seeds + QStringLiteral("/sets-utf16le.txt"),
                      qvfuzz::Encoded(setsText(), qvcodepages::CP_UTF16LE, "\xFF\xFE"));
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int defaultIndex = -2;
    const QList<TCustomTag> sets = ParseCustomTagSettings(qvcodepages::DecodeText(qvfuzz::Bytes(data, size)),
                                                          defaultIndex);
    if (defaultIndex < -1 || defaultIndex >= sets.size())
        std::abort();  // the default is one of the sets read, or none
    return 0;
}

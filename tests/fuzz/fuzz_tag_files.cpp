// libFuzzer harness over the user's tag files (tags to keep, sections to
// exclude, entities to translate): every input is read as each of the three,
// then handed on through the exchange file and read back, as the controller
// does with the files it loads at start.
//
// Seeds: the suite writes no user tag files, so the seeds are such files in
// each encoding the reader takes (UTF-16 of either order with the mark,
// 8-bit text), encoded by our code-page layer.

#include "fuzz_common.h"

#include "myTagSwapLists.h"
#include "qvcodepages.h"

using namespace myTagSwapLists;

namespace {

constexpr quint32 kLcid = 0x0409;
constexpr quint16 kCodepage = 1252;

const QString kTags = QStringLiteral(
    "<p>,</p>\r\n; a comment, <not-a-tag>\r\n<b> /colour=\"red ON yellow\" /description \"bold\"\r\n"
    "<é> /COLOUR=\"red ON yellow\"\r\n\r\n   <h1 /play media>\r\n<note>*</note> /description \"notes\"\r\n");
const QString kEntities = QStringLiteral("&amp; &\r\n&eacute; #233\r\n&euro; #8364\r\n&lt; <\r\n&bad; #-1\r\n");

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/tags.txt"); }

void writeSeeds(const QString &seeds)
{
    const auto seed = [&](const char *name, const QString &text, int codepage, const QByteArray &mark) {
        qvfuzz::WriteFile(seeds + u'/' + QString::fromLatin1(name), qvfuzz::Encoded(text, codepage, mark));
    };
    seed("tags-utf16le.txt", kTags, qvcodepages::CP_UTF16LE, "\xFF\xFE");
    seed("tags-utf16be.txt", kTags, qvcodepages::CP_UTF16BE, "\xFE\xFF");
    seed("tags-1252.txt", kTags, 1252, {});
    seed("entities-1252.txt", kEntities, 1252, {});
    seed("entities-utf16le.txt", kEntities, qvcodepages::CP_UTF16LE, "\xFF\xFE");
}

template <typename List>
void readAndHandOn(List &list, List &&again)
{
    if (!list.ReadFromUserSpecifiedFile(fileName()))
        return;
    for (int i = 0; i < list.Count(); ++i)
        (void)list.GetTagRec(i);
    if (list.SavedToTempfile())
        again.LoadFromTempFile();
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    TTagsToKeepList keep(0, kLcid, kCodepage);
    readAndHandOn(keep, TTagsToKeepList(0, kLcid, kCodepage));
    TTagsToDeleteList exclude(0, kLcid, kCodepage);
    readAndHandOn(exclude, TTagsToDeleteList(0, kLcid, kCodepage));
    TTagsToTranslateList translate(0, kLcid, kCodepage);
    readAndHandOn(translate, TTagsToTranslateList(0, kLcid, kCodepage));
    return 0;
}

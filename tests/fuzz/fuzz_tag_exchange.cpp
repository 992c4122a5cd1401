// libFuzzer harness over the tag exchange files through which the
// controller hands the tag lists to the tools: every input is read as each
// of the three exchange files (tags to keep, to exclude, to translate).
//
// Seeds: the three lists made from small tag files and saved by our writer.

#include "fuzz_common.h"

#include "myTagSwapLists.h"

using namespace myTagSwapLists;

namespace {

constexpr quint32 kLcid = 0x0409;
constexpr quint16 kCodepage = 1252;

void writeSeeds(const QString &seeds)
{
    TTagsToKeepList keep(0, kLcid, kCodepage);
    for (const char *entry : {"<p>", "</p>", "<b> /colour=\"red ON yellow\" /description \"bold\"",
                              "<h1 /play media>", "<ü>"})
        keep.AddEntryFromText(QString::fromUtf8(entry));
    keep.CheckTagPartners();
    TTagsToDeleteList exclude(0, kLcid, kCodepage);
    exclude.AddEntryFromText(QStringLiteral("<note>*</note> /description \"notes\""));
    TTagsToTranslateList translate(0, kLcid, kCodepage);
    for (const char *entry : {"&amp; &", "&eacute; #233", "&euro; #8364"})
        translate.AddEntryFromText(QString::fromUtf8(entry));
    const TBaseSwapList *lists[] = {&keep, &exclude, &translate};
    int n = 0;
    for (const TBaseSwapList *list : lists) {
        if (!list->SavedToTempfile() || list->Count() == 0)
            std::abort();
        qvfuzz::CopySeed(list->TempFilename(), seeds, QStringLiteral("exchange-%1.dat").arg(++n));
    }
    TTagsToKeepList back(0, kLcid, kCodepage);
    if (!back.LoadFromTempFile() || back.Count() != keep.Count())
        std::abort();  // our reader takes what our writer wrote
}

template <typename List>
void loadFrom(const uint8_t *data, size_t size)
{
    List list(0, kLcid, kCodepage);
    if (qvfuzz::WriteFile(list.TempFilename(), data, size) && list.LoadFromTempFile())
        for (int i = 0; i < list.Count(); ++i)
            (void)list.GetTagRec(i);
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    loadFrom<TTagsToKeepList>(data, size);
    loadFrom<TTagsToDeleteList>(data, size);
    loadFrom<TTagsToTranslateList>(data, size);
    return 0;
}

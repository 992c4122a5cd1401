// libFuzzer harness over the customised column-headings file: any input must
// be read or refused with a reason, never crash or misbehave.
//
// Seeds: the standard heading sets of several list types as our writer
// saves them.

#include "fuzz_common.h"

#include "Base_headingsu.h"
#include "headingsU.h"

#include <QBuffer>

namespace {

void writeSeeds(const QString &seeds)
{
    for (const Wdef::list_type type : {0, 1, 4, 5, 10, 13, 21}) {
        const std::unique_ptr<headingsU::TGridHeaderList> list = headingsU::CreateStandardHeaderList(type);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!list->SaveToStream(buffer))
            std::abort();
        QByteArray bytes = buffer.data();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        headingsU::TGridHeaderList back;
        if (!back.ReadFromStream(in) || back.Count() != list->Count())
            std::abort();  // our reader takes what our writer wrote
        qvfuzz::WriteFile(seeds + QStringLiteral("/headings-%1.dat").arg(type), buffer.data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    // No customised file of the user's is ever looked at.
    headingsU::customised_folder = qvfuzz::Scratch();
    headingsU::DefaultMessageEvent = nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = qvfuzz::Bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    headingsU::TGridHeaderList list;
    if (list.ReadFromStream(buffer)) {
        // What the program does next with a list it read.
        list.CheckMIHeadings();
        (void)list.ToArray();
        (void)list.LastVisibleColumn();
        for (int i = 0; i < list.Count(); ++i)
            (void)list.ColumnTotalData(i);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        list.SaveToStream(out);
    }
    return 0;
}

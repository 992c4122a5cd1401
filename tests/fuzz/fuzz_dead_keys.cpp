// libFuzzer harness over the dead-key list's file: any input is read as a
// list or refused with the list as it was; a list read saves and reads back
// the same.
//
// Seeds: the built-in list and a short one, saved by our writer.

#include "fuzz_common.h"

#include "qvdeadkeys.h"

using qvplatform::TElDeadChar;
using qvplatform::TElDeadCharList;

namespace {

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/dead_keys.txt"); }
QString againName() { return qvfuzz::Scratch() + QStringLiteral("/dead_keys_again.txt"); }

void writeSeeds(const QString &seeds)
{
    TElDeadCharList builtIn;
    if (!builtIn.SaveToFile(fileName()))
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("built-in.txt"));
    TElDeadCharList few;
    few.Assign({TElDeadChar(U'`', U'a', 0xE0), TElDeadChar(0x00A8, 0x0391, 0x03AA),
                TElDeadChar(U'^', 0x1D400, 0x10FFFF)});
    if (!few.SaveToFile(fileName()))
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("few.txt"));
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    static const QList<TElDeadChar> kBefore = {TElDeadChar(U'~', U'n', 0xF1)};
    // Made once: a new list composes its built-in entries.
    static TElDeadCharList list, again;
    list.Assign(kBefore);
    if (!list.ReadFromFile(fileName())) {
        if (list.Items() != kBefore)
            std::abort();  // a refused file changed the list
        return 0;
    }
    again.Assign({});
    if (!list.SaveToFile(againName()) || !again.ReadFromFile(againName()) || again.Items() != list.Items())
        std::abort();  // what was read does not survive our own save
    return 0;
}

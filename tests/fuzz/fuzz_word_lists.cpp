// libFuzzer harness over the user's word lists: every input is loaded as a
// lemma list, a stop list and a match list, and the lemma list is looked up
// as the tools look words up in it.
//
// Seeds: the suite writes no word lists, so the seeds are such lists in each
// encoding the reader takes (UTF-16 of either order with its signature,
// UTF-16 without one, UTF-8 with its signature, 8-bit text), encoded by our
// code-page layer.

#include "fuzz_common.h"

#include "QV5QuorvaneLemmatiser.h"
#include "qvcodepages.h"

namespace L = QV5QuorvaneLemmatiser;

namespace {

constexpr int kTool = 1;

const QString kLemmas = QStringLiteral(
    "// a comment\r\nGO -> GOES, WENT, GONE, going\r\nbe -> is, are, was, were\r\n\r\n"
    "Straße -> Straßen\r\nüber\r\nε -> Ε, ει\r\n");
const QString kStops = QStringLiteral("the\r\nof\r\n// not this\r\nand\r\nÜber\r\n");

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/list.txt"); }

void writeSeeds(const QString &seeds)
{
    const auto seed = [&](const QString &name, const QString &text, int codepage, const QByteArray &mark) {
        qvfuzz::WriteFile(seeds + u'/' + name, qvfuzz::Encoded(text, codepage, mark));
    };
    for (const auto &[name, text] : {std::pair{QStringLiteral("lemmas"), kLemmas}, std::pair{QStringLiteral("stops"), kStops}}) {
        seed(name + QStringLiteral("-utf16le.txt"), text, qvcodepages::CP_UTF16LE, "\xFF\xFE");
        seed(name + QStringLiteral("-utf16be.txt"), text, qvcodepages::CP_UTF16BE, "\xFE\xFF");
        seed(name + QStringLiteral("-utf16-nomark.txt"), text, qvcodepages::CP_UTF16LE, {});
        seed(name + QStringLiteral("-utf8.txt"), text, qvcodepages::CP_UTF8, "\xEF\xBB\xBF");
        seed(name + QStringLiteral("-1252.txt"), text, 1252, {});
    }
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    L::TListTextOptions options;
    options.codePage = 1252;
    options.locale = 0x0409;
    for (const int kind : {L::lkLemma, L::lkStop, L::lkMatch})
        (void)L::LoadedOne(kTool, fileName(), kind, {}, {}, options);
    if (const L::TLoadedList *lemmas = L::LoadedList(kTool, L::lkLemma)) {
        for (int i = 0; i < lemmas->LemmaCount(); ++i) {
            (void)lemmas->LemmaOf(lemmas->Head(i));
            for (const QString &form : lemmas->Forms(i))
                (void)lemmas->LemmaOf(form);
        }
        (void)lemmas->LemmaOf(u"not a word");
    }
    for (const int kind : {L::lkLemma, L::lkStop, L::lkMatch})
        L::ClearOne(kTool, kind);
    return 0;
}

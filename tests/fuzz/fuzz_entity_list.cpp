// libFuzzer harness over the user's character entity list (lines such as
// "&amp;<TAB>38" or "&eacute; é"): any input is read, from its file and from
// a stream, to the same entries, each an entity that begins with '&'; a
// read error is the reader's own error, never a crash.
//
// Seeds: the suite writes no entity lists, so the seeds are such lists in
// each encoding the reader takes (UTF-16 of either order with the mark,
// UTF-8 with and without its signature, 8-bit text), encoded by our
// code-page layer.

#include "fuzz_common.h"

#include "html_utils.h"
#include "qvcodepages.h"

#include <QBuffer>

using html_utils::TEntityRecList;

namespace {

const QString kEntities = QStringLiteral(
    "; entities and the characters they stand for\r\n&amp;\t38\r\n&lt; <, &gt; >\r\n&eacute;\t$E9\r\n"
    "&euro; €\r\n&nbsp;\r\nnot an entity 5\r\n&ε;\tε\f&x;\t-1\r\n");

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/entities.txt"); }

void writeSeeds(const QString &seeds)
{
    const auto seed = [&](const char *name, int codepage, const QByteArray &mark) {
        qvfuzz::WriteFile(seeds + u'/' + QString::fromLatin1(name), qvfuzz::Encoded(kEntities, codepage, mark));
    };
    seed("utf16le.txt", qvcodepages::CP_UTF16LE, "\xFF\xFE");
    seed("utf16be.txt", qvcodepages::CP_UTF16BE, "\xFE\xFF");
    seed("utf8-signed.txt", qvcodepages::CP_UTF8, "\xEF\xBB\xBF");
    seed("utf8.txt", qvcodepages::CP_UTF8, {});
    seed("1252.txt", 1252, {});
}

bool sameEntries(const TEntityRecList &a, const TEntityRecList &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Item(i).p != b.Item(i).p || a.Item(i).n != b.Item(i).n || a.Item(i).len != b.Item(i).len)
            return false;
    return true;
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    TEntityRecList fromFile, fromStream;
    try {
        (void)fromFile.LoadedFromFile(fileName());
        QByteArray bytes = qvfuzz::Bytes(data, size);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        (void)fromStream.LoadedFromStream(buffer);
    } catch (const simple_user_entry_fileU::ESimpleUserTextFileError &) {
        return 0;
    }
    if (!sameEntries(fromFile, fromStream))
        std::abort();
    for (int i = 0; i < fromFile.Count(); ++i) {
        const html_utils::TEntity_rec &e = fromFile.Item(i);
        if (!e.p.startsWith(u'&') || e.len != e.p.size())
            std::abort();
    }
    return 0;
}

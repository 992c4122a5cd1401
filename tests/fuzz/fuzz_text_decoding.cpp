// libFuzzer harness over the character checker's reading of texts: any
// input is counted as a plain text, with and without a header to skip, and
// must count the same whether it arrives in one block or in pieces of a few
// bytes, and whether it is counted from its bytes from the first one on (as
// a long text is past what is shown, with AVX2 where the processor has it)
// or decoded first; as a zip archive, each of its members is read and counted as the
// checker reads them.
//
// Seeds: texts in each encoding the checker tells apart (UTF-8 with and
// without its signature, UTF-16 of either order, 8-bit text, a text with a
// header), encoded by our code-page layer, and an archive of such texts
// written by libzip.

#include "fuzz_common.h"

#include "glyph_counter.h"
#include "qvcodepages.h"
#include "text_sources.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace glyph_counter;

namespace {

const QString kText = QStringLiteral(
    "<header>about</header>\r\nCafé – ε λόγος, русский, العربية, 中文 𝐀.\r\n\tSecond line\rthird\n");
const QString kHeader = QStringLiteral("</header>");

QString zipName() { return qvfuzz::Scratch() + QStringLiteral("/texts.zip"); }

void writeSeeds(const QString &seeds)
{
    const struct {
        const char *name;
        int codePage;
        QByteArray mark;
    } texts[] = {{"utf8.txt", qvcodepages::CP_UTF8, {}},
                 {"utf8-signed.txt", qvcodepages::CP_UTF8, "\xEF\xBB\xBF"},
                 {"utf16le.txt", qvcodepages::CP_UTF16LE, "\xFF\xFE"},
                 {"utf16be.txt", qvcodepages::CP_UTF16BE, "\xFE\xFF"},
                 {"1252.txt", 1252, {}}};
    QList<QByteArray> kept;  // alive until the archive is written
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(seeds + QStringLiteral("/texts.zip")).constData(),
                         ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        std::abort();
    for (const auto &t : texts) {
        kept << qvfuzz::Encoded(kText, t.codePage, t.mark);
        qvfuzz::WriteFile(seeds + u'/' + QString::fromLatin1(t.name), kept.last());
        zip_source_t *src = zip_source_buffer(za, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        if (zip_file_add(za, t.name, src, ZIP_FL_ENC_UTF_8) < 0)
            std::abort();
    }
    if (zip_close(za) != 0)
        std::abort();
}

// What a count found, to compare two counts of the same text. The kind is
// left out: for a text that a zero unit ends while it is still ASCII, the
// judgement looks at bytes past that end, as far as the first block goes.
struct TResult {
    TOutcome outcome = TOutcome::Empty;
    TCodeCounts counts;
    QString shown;
    bool operator==(const TResult &o) const
    {
        return outcome == o.outcome && counts.counts == o.counts.counts && counts.enters == o.counts.enters &&
               shown == o.shown;
    }
};

void count(TTextAnalyser &analyser, const TReadProc &read, const QString &header, TResult &r)
{
    r.counts.Clear();
    r.outcome = analyser.Analyse(read, header, r.counts);
    r.shown = analyser.Shown();
}

// Reads from bytes, at most step bytes at a time (all that is asked for
// when step is 0).
TReadProc reader(QByteArrayView bytes, qsizetype step)
{
    auto at = std::make_shared<qsizetype>(0);
    return [bytes, step, at](char *buffer, qint64 max) -> qint64 {
        qsizetype n = std::min<qsizetype>(qsizetype(max), bytes.size() - *at);
        if (step > 0)
            n = std::min(n, step);
        std::memcpy(buffer, bytes.data() + *at, size_t(n));
        *at += n;
        return n;
    };
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TTextAnalyser analyser;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Pieces of one to seven bytes, chosen by the input, split every
    // sequence and mark somewhere; the input's last byte chooses whether a
    // header is cut off.
    const qsizetype step = size > 0 ? 1 + data[0] % 7 : 1;
    const QString header = size > 0 && data[size - 1] % 2 ? kHeader : QString();
    static TResult whole, pieces, fromBytes;
    count(analyser, reader(bytes, 0), header, whole);
    count(analyser, reader(bytes, step), header, pieces);
    if (!(whole == pieces))
        std::abort();  // the count depends on how the text arrives
    // Counted from its bytes from the first one on (the way a long text is
    // counted past what is shown), the text counts the same.
    static TTextAnalyser bytesAnalyser;
    bytesAnalyser.SetShownLimit(0);
    count(bytesAnalyser, reader(bytes, step), header, fromBytes);
    if (fromBytes.outcome != whole.outcome || fromBytes.counts.counts != whole.counts.counts ||
        fromBytes.counts.enters != whole.counts.enters)
        std::abort();

    if (size < 4 || std::memcmp(data, "PK", 2) != 0 || !qvfuzz::WriteFile(zipName(), data, size))
        return 0;
    text_sources::TZipMemberReader members;
    for (qint64 i = 0; i < 16; ++i) {
        if (members.Open(zipName(), i) != text_sources::TMemberOpen::Opened)
            continue;
        TCodeCounts counts;
        (void)analyser.Analyse([&](char *buffer, qint64 max) { return members.Read(buffer, max); }, kHeader, counts);
    }
    members.CloseAll();
    return 0;
}

// Classifying mostly-ASCII UTF-8 text from memory.

#include "MyFileHandling.h"
#include "bench_files_common.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_ContentTypeWholeText(benchmark::State &state)
{
    // 1 GiB in full, or 64 MiB (a sixteenth) for a quick run.
    const qint64 size = benchfiles::scaled(qint64(1) << 30);
    // English-like lines with an accented word now and then.
    const QByteArray line("The quick brown fox jumps over the lazy dog near the river bank.\n");
    const QByteArray accented("A caf\xC3\xA9 in the na\xC3\xAFve town.\n");
    std::vector<char> text(static_cast<size_t>(size));
    // Pieces 49, 99, 149 and so on are the accented line; the last piece is cut to fit, so the
    // text ends at exactly size bytes.
    for (qint64 pos = 0, n = 0; pos < size; ++n) {
        const QByteArray &piece = (n % 50 == 49) ? accented : line;
        const qint64 len = std::min<qint64>(piece.size(), size - pos);
        std::copy_n(piece.constData(), len, text.data() + pos);
        pos += len;
    }
    // The text is built once above, so only the classification is timed.
    for (auto _ : state) {
        const auto kind = MyFileHandling::ContentsTypeOfBytes(text.data(), size, true);
        if (kind != MyFileHandling::fcUTF8)
            state.SkipWithError("not recognised as UTF-8");
        benchmark::DoNotOptimize(kind);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ContentTypeWholeText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

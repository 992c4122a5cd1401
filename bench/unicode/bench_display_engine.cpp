// The wide-text display engine against plain QPainter::drawText of the same
// strings: cropping one 10,000-character mixed-script line to a box, and a
// frame of 50 key-word-in-context rows painted to an image.

#include "unicode_displayU.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Words of Latin, Cyrillic, Greek, Arabic and Hebrew script with digits,
// combining marks and emoji, separated by blanks and punctuation.
QString mixedText(int length, quint32 seed)
{
    const QStringList words = {
        QStringLiteral("corpus"), QStringLiteral("linguistics"), QStringLiteral("the"),
        QString::fromUtf8("\xD0\xBA\xD0\xBE\xD1\x80\xD0\xBF\xD1\x83\xD1\x81"),
        QString::fromUtf8("\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"),
        QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
        QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), QStringLiteral("1984"),
        QString::fromUtf8("cafe\xCC\x81"), QString::fromUtf8("\xF0\x9F\x98\x80"),
        QStringLiteral("concordance,"), QStringLiteral("(key)")};
    QRandomGenerator random(seed);
    QString s;
    while (s.size() < length)
        s += words[random.bounded(int(words.size()))] + u' ';
    return s.left(length);
}

QFont benchFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    return f;
}

void BM_CropLongLine(benchmark::State &state)
{
    const QString line = mixedText(10000, 1);
    QImage image(700, 24, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(benchFont());
    const QRect box(0, 0, 640, 20);
    unicode_displayU::TUnicodeDisplayer d(0, {0, 0xFFFFFF, 0xFFFFFF, 0}, false, 0x0409, nullptr);
    double ours = 1e30, reference = 1e30;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        d.DisplayAWideString(0, &painter, line, false, false, false, 1, box);
        ours = std::min(ours, double(t.nsecsElapsed()));
        state.PauseTiming();
        t.restart();
        painter.save();
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::TextSingleLine, line);
        painter.restore();
        reference = std::min(reference, double(t.nsecsElapsed()));
        state.ResumeTiming();
    }
    if (!d.didnt_fit)
        state.SkipWithError("the line was not cropped");
    state.SetItemsProcessed(state.iterations() * line.size());
    state.counters["best_ms"] = ours / 1e6;
    state.counters["vs_reference"] = ours / reference;
}
BENCHMARK(BM_CropLongLine)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_KwicFrame(benchmark::State &state)
{
    // Every frame shows rows not painted before (a first paint, as when the
    // list scrolls by a page), so nothing remembered from an earlier frame
    // can help.
    constexpr int Rows = 50, Frames = 30;
    QList<QStringList> frames;
    for (int f = 0; f < Frames; ++f) {
        QStringList lines;
        for (int i = 0; i < Rows; ++i) {
            const quint32 seed = quint32(100 + f * Rows + i);
            lines << mixedText(160, seed) + QStringLiteral("KEY ") + mixedText(160, seed + 100000);
        }
        frames << lines;
    }
    unicode_displayU::TUnicodeDisplayer d(0, {0, 0xFFFFFF, 0xFFFFFF, 0}, false, 0x0409, nullptr);
    d.at_file_edge = {true, true};
    QImage image(900, Rows * 18, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(benchFont());
    // The glyphs themselves are drawn once before timing, as on a screen
    // that has shown text in this font.
    for (const QString &line : frames.front())
        painter.drawText(QRect(0, 0, 900, 18), Qt::AlignLeft | Qt::TextSingleLine, line);
    double ours = 1e30, reference = 1e30, total = 0;
    int frame = 0;
    for (auto _ : state) {
        const QStringList &lines = frames[frame++ % Frames];
        QElapsedTimer t;
        t.start();
        painter.fillRect(image.rect(), Qt::white);
        for (int r = 0; r < Rows; ++r)
            d.ConcordanceDisplayAWideString(0, &painter, lines[r], {}, {}, 160, false, false,
                                            QRect(0, r * 18, 900, 18));
        const double ns = double(t.nsecsElapsed());
        ours = std::min(ours, ns);
        total += ns;
        state.PauseTiming();
        t.restart();
        painter.fillRect(image.rect(), Qt::white);
        for (int r = 0; r < Rows; ++r)
            painter.drawText(QRect(0, r * 18, 900, 18), Qt::AlignLeft | Qt::TextSingleLine, lines[r]);
        reference = std::min(reference, double(t.nsecsElapsed()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["best_ms_per_frame"] = ours / 1e6;
    state.counters["mean_ms_per_frame"] = total / 1e6 / double(state.iterations());
    state.counters["vs_reference"] = ours / reference;
}
BENCHMARK(BM_KwicFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

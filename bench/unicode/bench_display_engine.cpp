// The wide-text display engine against Qt's own text drawing of the same
// strings: cropping one 10,000-character mixed-script line to a box, and a
// frame of 50 key-word-in-context rows painted to an image. Both are timed
// warm in this process; they take turns (the order swapped every
// iteration) and their medians are compared (bench_peer.h): vs_reference is
// our median / Qt's median.

#include "bench_peer.h"
#include "unicode_displayU.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>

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

// One side's work timed in this process (bench_peer.h).
template <class Work>
auto timedSide(Work work)
{
    return [work]() mutable {
        return benchpeer::timed([&] {
            work();
            return true;
        });
    };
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
    // Qt filling the same box: the line laid out until its first line is
    // full (broken anywhere, as a crop cuts it), and that line drawn.
    QTextOption wrapAnywhere;
    wrapAnywhere.setWrapMode(QTextOption::WrapAnywhere);
    qsizetype referenceLength = 0;
    auto reference = [&] {
        QTextLayout layout(line, painter.font(), painter.device());
        layout.setTextOption(wrapAnywhere);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(box.width());
        layout.endLayout();
        painter.save();
        painter.setClipRect(box);
        first.draw(&painter, box.topLeft());
        painter.restore();
        referenceLength = first.textLength();
    };
    benchpeer::takeTurns(
        state, timedSide([&] { d.DisplayAWideString(0, &painter, line, false, false, false, 1, box); }),
        timedSide(reference), "Qt's layout failed");
    if (!d.didnt_fit)
        state.SkipWithError("the line was not cropped");
    if (referenceLength <= 0 || referenceLength >= line.size())
        state.SkipWithError("Qt's layout did not stop at the box");
    state.SetItemsProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_CropLongLine)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseManualTime();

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
    // Each side paints the frames in the same order, the same frame in an
    // iteration.
    int ourFrame = 0, referenceFrame = 0;
    auto ours = [&] {
        const QStringList &lines = frames[ourFrame++ % Frames];
        painter.fillRect(image.rect(), Qt::white);
        for (int r = 0; r < Rows; ++r)
            d.ConcordanceDisplayAWideString(0, &painter, lines[r], {}, {}, 160, false, false,
                                            QRect(0, r * 18, 900, 18));
    };
    auto reference = [&] {
        const QStringList &lines = frames[referenceFrame++ % Frames];
        painter.fillRect(image.rect(), Qt::white);
        for (int r = 0; r < Rows; ++r)
            painter.drawText(QRect(0, r * 18, 900, 18), Qt::AlignLeft | Qt::TextSingleLine, lines[r]);
    };
    benchpeer::takeTurns(state, timedSide(ours), timedSide(reference), "Qt's drawing failed");
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_KwicFrame)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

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

// How long the character checker's window stops answering when the user
// turns to the Source Text page of a text of 1,000,000 characters: one line
// of "a" without a blank or a line break, the same size in words, and one
// "a" followed by 999,999 combining marks; and of a text as long as the page
// holds (TTextAnalyser::MaxShownUnits) in lines of 40 characters, about as
// many lines as it is given (100,000). The time measured runs from the page
// switch until an event posted behind the page's repaint is handled; for the
// combining marks and the short lines, from the Analyse click on, as the
// analysis cuts the text into the page's lines and fills the page.

#include "GlyphTally.h"
#include "My_types.h"
#include "VEDRIX5.h"

#include "../controller/bench_private_folders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

QTemporaryDir &Root()
{
    static QTemporaryDir dir;
    return dir;
}

void BlockedWhileShowing(benchmark::State &state, const QByteArray &line, bool withAnalysis = false)
{
    const QString file = Root().path() + QStringLiteral("/line.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(line);
    }
    for (auto _ : state) {
        GlyphTally::TForm1 form;
        form.show();
        QApplication::processEvents();
        form.ElFolderNameEdit1->setText(file);
        form.CheckBoxFolders->setChecked(false);
        QElapsedTimer clock;
        clock.start();
        form.ButtonAnalyse->click();
        QApplication::processEvents();
        if (!withAnalysis)
            clock.restart();

        struct TAnswer : QObject {
            bool handled = false;
            bool event(QEvent *e) override
            {
                handled = handled || e->type() == QEvent::User;
                return QObject::event(e);
            }
        } answer;
        form.PageControl1->setCurrentWidget(form.TabSheetSource);
        QCoreApplication::postEvent(&answer, new QEvent(QEvent::User), Qt::LowEventPriority - 1);
        while (!answer.handled)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_OneLineWithoutBlanks(benchmark::State &state)
{
    BlockedWhileShowing(state, QByteArray(1000000, 'a'));
}
BENCHMARK(BM_OneLineWithoutBlanks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WordsOfTheSameSize(benchmark::State &state)
{
    BlockedWhileShowing(state, QByteArray("abcdefg ").repeated(125000));
}
BENCHMARK(BM_WordsOfTheSameSize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LetterWithCombiningMarks(benchmark::State &state)
{
    BlockedWhileShowing(state, QByteArray("\xEF\xBB\xBF" "a") + QByteArray("\xCC\x81").repeated(999999),
                        true);
}
BENCHMARK(BM_LetterWithCombiningMarks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShortLinesAsLongAsThePageHolds(benchmark::State &state)
{
    const QByteArray line = QByteArray(40, 'a') + "\r\n";
    BlockedWhileShowing(state, line.repeated(glyph_counter::TTextAnalyser::MaxShownUnits / line.size()), true);
}
BENCHMARK(BM_ShortLinesAsLongAsThePageHolds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv)
{
    UsePrivateFolders(Root().path());
    QApplication app(argc, argv);
    VEDRIX5::SetupVedrixSharing(13);
    My_types::SetCurrentTool(13);
    VEDRIX5::SetUserReadWriteDir(Root().path() + QStringLiteral("/user"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

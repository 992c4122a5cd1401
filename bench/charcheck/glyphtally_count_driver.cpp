// The count benchmark's side of ours as a whole process, so that it is
// timed as its peer (iconv) is, start-up included.
//
//   glyphtally_count_driver <file> [<ANSI code page>]
//       counts the file with the checker's analyser (the ANSI code page set
//       first when given) and prints one line: the units counted (control
//       codes left out), the CR LF pairs and the text kind; fails unless
//       the text is counted to its end

#include "bench_driver.h"
#include "glyph_counter.h"
#include "qvcodepages.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    return benchdriver::run(
        benchdriver::arguments(argc, argv), "glyphtally_count_driver <file> [<ANSI code page>]",
        [](const QStringList &args) { return args.size() == 2 || args.size() == 3; },
        [](const QStringList &args) {
            if (args.size() == 3 && !qvcodepages::SetAnsiCodePage(args[2].toInt())) {
                std::fprintf(stderr, "no such code page: %s\n", qPrintable(args[2]));
                return false;
            }
            QFile f(args[1]);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            auto counts = std::make_unique<glyph_counter::TCodeCounts>();
            glyph_counter::TTextAnalyser analyser;
            const auto outcome =
                analyser.Analyse([&f](char *b, qint64 n) { return f.read(b, n); }, {}, *counts);
            if (outcome != glyph_counter::TOutcome::Counted)
                return false;
            std::printf("%llu units, %llu CR LF, kind %d\n", static_cast<unsigned long long>(counts->Total()),
                        static_cast<unsigned long long>(counts->enters), static_cast<int>(analyser.Kind()));
            return true;
        });
}

/*
 * Gives the grid's column helpers their shared pieces: labels for the statistics rows, the
 * calculator's word list, a flag for the formula parser, and swapping or comparing heading sets.
 * The functions are independent and keep no state beyond the two globals.
 */
#include "Wdef_columns.h"

#include <utility>

namespace Wdef {

QString TBaseDescriptivesStrings(int entry, int divisions)
{
    static const char *const basic[] = {"Sum", "Count", "Maximum", "Mean", "Std. deviation"};
    if (entry >= 0 && entry < 5)
        return QString::fromLatin1(basic[entry]);
    // Entries from 5 on are divisions numbered from 1, so entry 6 with 8 divisions gives "Division
    // 2/8".
    return QStringLiteral("Division %1/%2").arg(QString::number(entry - 4), QString::number(divisions));
}

const QStringList maths_functions = {
    QStringLiteral("pi"),  QStringLiteral("cumul"), QStringLiteral("sqrt"), QStringLiteral("exp"),
    QStringLiteral("sin"), QStringLiteral("cos"),   QStringLiteral("log"),  QStringLiteral("sqr"),
    QStringLiteral("col"), QStringLiteral("row"),
};

bool UpdateParser = false;

void ExchangeTwoHeadings(TGrid_header_array &headings, int i, int j)
{
    if (i < 0 || j < 0 || i >= headings.size() || j >= headings.size() || i == j)
        return;
    std::swap(headings[i], headings[j]);
}

void ReorderTwoHeadings(TGrid_header_array &headings, int i, int j)
{
    ExchangeTwoHeadings(headings, i, j);
}

bool SameHeadings(const TGrid_header_array &a, const TGrid_header_array &b) { return a == b; }

}  // namespace Wdef

#include "Wdef_columns.h"

#include <utility>

namespace Wdef {

QString TBaseDescriptivesStrings(int entry, int divisions)
{
    static const char *const basic[] = {"Sum", "Count", "Maximum", "Mean", "Std. deviation"};
    if (entry >= 0 && entry < 5)
        return QString::fromLatin1(basic[entry]);
    return QStringLiteral("Division %1/%2").arg(entry - 4).arg(divisions);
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

bool SameHeading(const grid_head_type32 &a, const grid_head_type32 &b)
{
    return a.alignment == b.alignment && a.typeface == b.typeface && a.editable == b.editable &&
           a.threshold == b.threshold && a.decimals == b.decimals && a.text_colour == b.text_colour &&
           a.background_colour == b.background_colour && a.change_case == b.change_case &&
           a.visible == b.visible && a.word_wrap == b.word_wrap && a.owner_column == b.owner_column &&
           a.width_px == b.width_px && a.case_kind == b.case_kind && a.customised == b.customised &&
           a.help_context == b.help_context && a.hint == b.hint && a.caption == b.caption &&
           a.numeric == b.numeric && a.text_number == b.text_number &&
           a.stored_version == b.stored_version && a.statistics == b.statistics && a.computed == b.computed;
}

bool SameHeadings(const TGrid_header_array &a, const TGrid_header_array &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameHeading(a[i], b[i]))
            return false;
    return true;
}

}  // namespace Wdef

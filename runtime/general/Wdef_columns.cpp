#include "Wdef_columns.h"

#include <QDir>

#include <utility>

namespace Wdef {

QString user_read_write_folder;

QString list_type_as_string(list_type type)
{
    switch (type) {
    case 0: return QStringLiteral("wordlist");
    case 1: return QStringLiteral("keywords");
    case lt_concordance: return QStringLiteral("concordance");
    case lt_fixed_widths: return QStringLiteral("details");
    default: return QStringLiteral("list %1").arg(type);
    }
}

QString CustomisedHeadingsFilename(list_type type)
{
    QString folder = user_read_write_folder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += u'/';
    return folder + list_type_as_string(type) + QStringLiteral(" customised.dat");
}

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
           a.numeric == b.numeric && a.computed == b.computed && a.statistics == b.statistics;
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

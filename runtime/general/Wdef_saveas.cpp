/*
 * Picks list signatures and file extensions by list type and save format, and holds the save-as
 * settings shared across exports.
 */
#include "Wdef_saveas.h"

namespace Wdef {

QString saveas_filename;
QString txt_column_separator = QStringLiteral("\t");
QString row_separator_string_on = QStringLiteral(" <R>");
QString row_separator_string_off = QStringLiteral(" </R>");
QString default_folder_for_tool;

QString ListSignature(list_type type)
{
    switch (type) {
    case 0: return QStringLiteral("Word list");
    case 1: return QStringLiteral("Key words");
    case lt_concordance: return QStringLiteral("Concordance");
    default: return QStringLiteral("Quorvane list");
    }
}

QString DotlessDefaultExtFromListType(list_type type)
{
    switch (type) {
    case 0: return QStringLiteral("lst");
    case 1: return QStringLiteral("kws");
    case lt_concordance: return QStringLiteral("cnc");
    default: return QStringLiteral("dat");
    }
}

QString DefaultExtFromSaveASFormat(save_as_format_type format, list_type type)
{
    switch (format) {
    case 1: return QStringLiteral(".xml");
    case 2: return QStringLiteral(".xls");
    // Format 3 saves in the list's own form, so a concordance gets ".cnc" and an unknown type gets
    // ".dat".
    case 3: return u'.' + DotlessDefaultExtFromListType(type);
    default: return QStringLiteral(".txt");
    }
}

QString SubStrClearedFromString(const QString &text, const QString &sub)
{
    QString s = text;
    // An empty substring returns the text unchanged. Otherwise every case-sensitive occurrence is
    // removed.
    return sub.isEmpty() ? s : s.remove(sub);
}

QString ChrClearedFromString(const QString &text, QChar ch)
{
    QString s = text;
    // Every occurrence of the character is removed from a copy, and the caller's text is
    // untouched.
    return s.remove(ch);
}

}  // namespace Wdef

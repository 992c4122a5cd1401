#pragma once
// What a save of a list shares across the program: the file name being
// saved, the text column separator, the lines around an XML row, the
// signature of each list type and the default extensions.

#include "Wdef_grid.h"

#include <QString>

namespace Wdef {

// The file being saved (read and written by the Save As dialog).
extern QString saveas_filename;
// Written after every cell of a text file (TAB unless the user chose another).
extern QString txt_column_separator;
// The lines written before and after each row of an XML file.
extern QString row_separator_string_on;
extern QString row_separator_string_off;
// Where a tool's files go when no file name is known yet.
extern QString default_folder_for_tool;

// Save As formats: 0 text, 1 XML, 2 spreadsheet, 3 the tool's own, 4 other.
using save_as_format_type = quint8;

// The signature text of a list type.
QString ListSignature(list_type type);
// The tool's own extension of a list type, without the dot ("lst").
QString DotlessDefaultExtFromListType(list_type type);
// The extension of a Save As format, with its dot (".txt").
QString DefaultExtFromSaveASFormat(save_as_format_type format, list_type type);
// The text without any occurrence of sub / of ch.
QString SubStrClearedFromString(const QString &text, const QString &sub);
QString ChrClearedFromString(const QString &text, QChar ch);

}  // namespace Wdef

#pragma once
// XML names and texts.

#include <QString>

namespace My_xml {

// A legal XML element name made from text: letters, digits, '_', '-' and
// '.' are kept, anything else becomes '_'; a name that would not start with
// a letter or '_' gets a leading '_'; empty text gives "_".
QString LegalXMLElementTypeNamefromString(const QString &text);

// Appends text to out for XML character data or an attribute value: every
// character above 127 and each of < > & ' " as a decimal character
// reference by code point; characters XML forbids (controls other than
// TAB, LF and CR, unpaired surrogates, U+FFFE and U+FFFF) are left out.
void AppendEscaped(QString &out, QStringView text);
// The text as AppendEscaped writes it: the text itself when nothing in it
// needs escaping, else its escaped form made in scratch (valid until
// scratch changes).
QStringView Escaped(QStringView text, QString &scratch);

}  // namespace My_xml

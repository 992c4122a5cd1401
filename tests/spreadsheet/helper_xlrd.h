#pragma once
// Test helpers for workbooks other programs write (tests/data/spreadsheet),
// judged by xlrd: its view of files, many of them in one run of it (each
// run costs a start of Python, which a busy machine makes long), our
// reading held against that view, and what opening a workbook tells its
// owner.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace XLSFile {
class TXLSFile;
}

namespace xlstest {

// The path of a fixture of tests/data/spreadsheet.
QString Fixture(const QString &name);

// xlrd's view of each file of paths, in one run of it: its date system,
// sheet names, per sheet its rows of [ctype, value], its notes as [row,
// column, text, author] and its links as [row, column, path or URL, text
// mark, description, tooltip] by their first cells; for a file xlrd
// refuses, {"error": why}. Empty when the run failed (its output in *out).
QJsonArray XlrdBooks(const QStringList &paths, QString *out);
// One of those views: empty for a file xlrd refused, the reason then
// added to *out.
QJsonObject BookOf(const QJsonArray &books, qsizetype i, QString *out);
// xlrd's view of one file.
QJsonObject XlrdBook(const QString &path, QString *out);

// Expects the workbook read to hold what xlrd read from book: its sheet
// names, every cell (type and value), note and link.
void ExpectAsXlrd(XLSFile::TXLSFile &f, const QJsonObject &book);

// What opening or saving f tells the user goes into told.
void ListenTo(XLSFile::TXLSFile &f, QStringList &told);
// The notice of what a workbook read from path holds that a save leaves
// out, one line per sheet.
QString NotHeldNotice(const QString &path, const QStringList &lines);
// Opens a whole fixture into f: it reads as xlrd reads it, and nothing is
// told but, when given, the notice of what a save leaves out.
void OpenAsXlrdWithoutAWord(XLSFile::TXLSFile &f, const QString &path, const QStringList &notHeld = {});

}  // namespace xlstest

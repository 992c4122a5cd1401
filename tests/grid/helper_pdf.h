#pragma once
// Reading back a printed PDF with poppler's pdftotext: every word with its
// page and its box in points from the paper's top left corner.

#include <QList>
#include <QString>

struct TPdfWord {
    int page;  // 1 for the first
    QString text;
    double xMin, yMin, xMax, yMax;
};

// The words of every page in reading order; empty when the file cannot be
// read (the judge missing fails the test).
QList<TPdfWord> PdfWords(const QString &pdf);
// The number of pages pdfinfo reports, -1 when it cannot tell.
int PdfPageCount(const QString &pdf);
// The document title pdfinfo reports.
QString PdfTitle(const QString &pdf);

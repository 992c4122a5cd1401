#pragma once
// A wide synthetic owner for the spreadsheet export, and the reader of the
// .xlsx copies LibreOffice saves of its workbooks.

#include "MultiPurposeDrawgridU.h"

#include <QJsonDocument>
#include <QSet>
#include <QString>

// Rows of numbers: cell (row, col) holds row * 1000 + col where Present()
// says so, else it stays below the columns' threshold (blank). Column 0 is
// the row number, plot columns hold plots, percentage columns percentages
// with two extra values.
class TWideOwner {
public:
    TWideOwner(MultiPurposeDrawgridU::TMultiOutputGrid &grid, int rows, int columns);

    Wdef::TGrid_header_array headers;
    int rows, columns;
    QSet<int> percentColumns, plotColumns;
    bool (*present)(int row, int col) = [](int, int) { return true; };
    // Rows whose plot has hits; the others have a plot of no length.
    bool (*plotted)(int row) = [](int) { return true; };

    static double ValueOf(int row, int col) { return row * 1000.0 + col; }
    static QList<qint32> PlotOf(int row);
};

// Every cell of every sheet of an .xlsx file as LibreOffice wrote it:
// {"sheets": [names], "cells": [[sheet, "A1", formula or null, value], ...]}.
QJsonDocument XlsxCells(const QString &xlsx, QString *out = nullptr);

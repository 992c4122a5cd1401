/*
 * Reads printed PDFs back through poppler's pdftotext and pdfinfo, requiring the tool each time.
 * PdfWords scans the -bbox output with one pattern that matches either a page tag or a word tag
 * with its box, counting pages as it goes. PdfPageCount and PdfTitle pick one line out of the
 * pdfinfo report.
 */
#include "helper_pdf.h"

#include "qvtest.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

QString PdfInfo(const QString &pdf)
{
    QString out;
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdfinfo));
    qvtest::runProgram(QStringLiteral("pdfinfo"), {pdf}, &out);
    return out;
}

}  // namespace

QList<TPdfWord> PdfWords(const QString &pdf)
{
    QList<TPdfWord> words;
    QString out;
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdftotext));
    // A run that exits non-zero yields no words.
    if (qvtest::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")},
                           &out) != 0)
        return words;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    for (auto it = tag.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The page alternative captures nothing, so its groups are null and empty. Each page tag
        // moves the count on, so the first page's words get page 1.
        if (m.captured(5).isNull() && m.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        // The word text is unescaped from HTML entities before it is stored.
        words.append({page, QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                      m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return words;
}

int PdfPageCount(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfTitle(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?m)^Title:\\s*(.*)$")).match(PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

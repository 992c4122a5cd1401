#include "unicode_conc_display.h"

#include "grid_colours.h"
#include "myUnicodeNew.h"
#include "qvchartypes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace unicode_conc_display {

using grid_colours::QColourOf;
using namespace qvchartypes;

int Interword_spacing = 1;
int interline_spacing = 2;
int left_edge_margin = 5;
int right_edge_margin = 5;

namespace {
constexpr int MaxExtraLines = 8;
constexpr quint16 EndMark = 0xFFFF;
constexpr quint32 NotFitMarkerColour = 0x800080;
constexpr int MainWordShift = 10;
const QString TabAsBlanks(8, u' ');

// One laid-out line: runs first .. last and their width.
struct TLine {
    int first, last, width;
};

// Clips painting to a text's rectangle for the scope, and puts the
// painter's clip and font back afterwards.
struct TClip {
    QPainter *dc;
    TClip(QPainter *p, const QRect &r) : dc(p)
    {
        dc->save();
        dc->setClipRect(r, Qt::IntersectClip);
    }
    ~TClip() { dc->restore(); }
};
}  // namespace

// ---------------------------------------------------------------- runs

TWordChunkList::TWordChunkList(const Wdef::TExtraFontRec &defaults, bool concordancing)
    : fdefault_ColoursAndFont(defaults), concordancing(concordancing)
{
}

void TWordChunkList::LoadFrom(const QString &text, int &searchWordRun, bool padding,
                              int baseDirection, quint32 lcid, QPainter *dc,
                              const Wdef::TExtraFontList *extraFonts, int searchWordLength,
                              int searchWordPosition)
{
    Clear();
    has_RTL_sequences = has_LTR_sequences = false;
    fdc = dc;
    fExtra = extraFonts;
    fPadding = padding;
    fSWPosition = searchWordPosition;
    fSWLength = searchWordLength;
    fSWRun = -1;
    std::optional<QFontMetricsF> metrics;
    if (dc)
        metrics.emplace(dc->font(), dc->device());
    fMetrics = metrics ? &*metrics : nullptr;

    const int n = int(text.size());
    QList<quint16> classes;
    if (!myUnicodeNew::MyGetStringTypeEx ||
        !myUnicodeNew::MyGetStringTypeEx(true, lcid, CT_CTYPE2, text.utf16(), n, classes) ||
        classes.size() < n)
        classes = QList<quint16>(n, C2_LEFTTORIGHT);
    classes.resize(n);
    classes.append(EndMark);

    qint16 dir = baseDirection == bdRightToLeft ? dirRTL : dirLTR;
    int runStart = 0;
    // Text written without blanks (Chinese, say) would be one run, and the
    // search word somewhere inside it: a left-to-right run is cut where the
    // search word starts and ends, so that the word is a run of its own
    // and can be placed at the centre. Right-to-left runs stay whole: cut,
    // their letters would lose their joined forms.
    const int keyStart = fSWPosition - 1, keyEnd = keyStart + fSWLength;
    auto endsARun = [](quint16 c) {
        return c == C2_WHITESPACE || c == EndMark ||
               (c >= C2_COMMONSEPARATOR && c <= C2_SEGMENTSEPARATOR);
    };
    for (int i = 0; i <= n; ++i) {
        const quint16 c = classes[i];
        if (concordancing && fSWPosition > 0 && dir == dirLTR && i > runStart &&
            (i == keyStart || (i == keyEnd && !endsARun(c)))) {
            AddRun(text, runStart, i - runStart, dir);
            runStart = i;
        }
        if (c == C2_LEFTTORIGHT || (c >= C2_EUROPENUMBER && c <= C2_ARABICNUMBER)) {
            if (dir != dirLTR) {
                dir = dirLTR;
                AddRun(text, runStart, i - runStart, dir);
                runStart = i;
            }
        } else if (c == C2_RIGHTTOLEFT) {
            if (dir != dirRTL) {
                dir = dirRTL;
                AddRun(text, runStart, i - runStart, dir);
                runStart = i;
            }
        } else if (c >= C2_COMMONSEPARATOR && c <= C2_SEGMENTSEPARATOR) {
            AddRun(text, runStart, i - runStart, dir);
            AddRun(text, i, 1, dir);
            runStart = i + 1;
        } else if (c == C2_WHITESPACE || c == EndMark) {
            AddRun(text, runStart, std::min(i + 1, n) - runStart, dir);
            runStart = i + 1;
        }
    }
    if (fSWRun < 0 && fSWPosition > 0 && !FItems.isEmpty())
        fSWRun = int(FItems.size()) - 1;
    searchWordRun = fSWRun;
    fMetrics = nullptr;
}

void TWordChunkList::AddRun(const QString &text, int start, int length, qint16 direction)
{
    if (length <= 0)
        return;
    TWordChunkHolder h;
    TWordChunk &k = h.data;
    k.w = text.mid(start, length);
    k.direction = direction;
    (direction == dirRTL ? has_RTL_sequences : has_LTR_sequences) = true;
    const int p = start + 1;  // 1-based
    const int swEnd = fSWPosition + fSWLength - 1;
    if (concordancing && fSWPosition > 0) {
        if (p <= fSWPosition && fSWPosition < p + length) {
            fSWRun = int(FItems.size());
            if (fPadding) {
                k.w.prepend(u' ');
                if (swEnd < p + length)
                    k.w.append(u' ');
            }
        } else if (fPadding && fSWRun >= 0 && p <= swEnd && swEnd < p + length) {
            k.w.append(u' ');
        }
    }
    int entry = fExtra ? fExtra->IndexOfStartAndEnd(p, p + length - 1) : -1;
    if (entry < 0 && fExtra && fSWPosition > 0) {
        if (fSWRun >= 0 && p < fSWPosition + fSWLength)
            entry = fExtra->IndexOfStartAndEnd(fSWPosition, swEnd);
        else if (swEnd < p)
            entry = fExtra->IndexOfStartAndEnd(p, swEnd);
    }
    k.colourAndFont = entry >= 0 ? fExtra->GetAFontFrec(entry) : fdefault_ColoursAndFont;
    k.pixel_width = fMetrics ? qRound(fMetrics->horizontalAdvance(k.w)) : 0;
    FItems.append(std::move(h));
}

// ---------------------------------------------------------------- engine

TDrawTextForGrid::TDrawTextForGrid(const Wdef::TExtraFontRec &defaultColours, int direction,
                                   TChangeColourOrFontEvent onChangeFont)
    : OnChangeColourOrFont(std::move(onChangeFont)),
      fdefault_ColoursAndFont(defaultColours),
      fdirection(direction),
      fRuns(defaultColours, false)
{
}

void TDrawTextForGrid::SetFontAndLanguageFeatures(const QFont &font, quint32 lcid, quint8 charset,
                                                  const Wdef::TExtraFontList *extraFonts)
{
    LogRec = font;
    BaseFontWeight = font.weight();
    Interword_spacing = ExtraSpaceNeeded ? 3 : 0;
    fLCID = lcid;
    fcharset = charset;
    fExtraFontList = extraFonts;
}

int TDrawTextForGrid::LineHeight(QPainter *dc) const
{
    return QFontMetrics(dc->font(), dc->device()).height();
}

int TDrawTextForGrid::WidthOf(QPainter *dc, const QString &s) const
{
    return qRound(QFontMetricsF(dc->font(), dc->device()).horizontalAdvance(s));
}

void TDrawTextForGrid::SetupBasicColours(QPainter *dc, const QRect &rect, bool fillBackground,
                                         bool highlighted, Wdef::output_type outputting)
{
    using namespace Wdef;
    const bool printing = outputting == ot_printer || outputting == ot_preview;
    const bool mono = fprint_monochrome && printing;
    fhighlighted = (highlighted && (outputting == ot_screen || outputting == ot_clipboard ||
                                    outputting == ot_text_file)) ||
                   mono;
    if (fillBackground && dc) {
        const quint32 bg = fhighlighted ? fdefault_ColoursAndFont.highlighted_background_colour
                                        : fdefault_ColoursAndFont.background_colour;
        dc->fillRect(rect.translated(0, 1), QColourOf(bg));
    }
}

void TDrawTextForGrid::SetColourAndFont(QPainter *dc, const Wdef::TExtraFontRec &rec)
{
    const quint8 t = rec.typeface & (Wdef::tf_bold | Wdef::tf_italic | Wdef::tf_underline |
                                     Wdef::tf_strikeout);
    if (t != fAppliedTypeface) {
        QFont f = LogRec;
        f.setWeight(t & Wdef::tf_bold ? QFont::Bold : QFont::Weight(BaseFontWeight));
        f.setItalic(t & Wdef::tf_italic);
        f.setUnderline(t & Wdef::tf_underline);
        f.setStrikeOut(t & Wdef::tf_strikeout);
        dc->setFont(f);
        fAppliedTypeface = t;
    }
    dc->setPen(QColourOf(fhighlighted ? rec.highlighted_text_colour : rec.text_colour));
}

void TDrawTextForGrid::ResetFont(QPainter *dc)
{
    dc->setFont(LogRec);
    fAppliedTypeface = 0;
    fAscent = QFontMetricsF(LogRec, dc->device()).ascent();
}

namespace {
// The blanks at either end of a run's text (a run of blanks only has them
// all at its start).
struct TBlanks {
    qsizetype lead = 0, trail = 0;
};
TBlanks BlanksOf(const QString &w)
{
    TBlanks b;
    while (b.lead < w.size() && w[b.lead].isSpace())
        ++b.lead;
    while (b.trail < w.size() - b.lead && w[w.size() - 1 - b.trail].isSpace())
        ++b.trail;
    return b;
}

// The text of a run without its blanks, in its own direction, its left
// edge at x: right-to-left text is shaped and ordered by a text layout,
// left-to-right text drawn directly.
void DrawCore(QPainter *dc, const QString &core, qint16 direction, int x, int top, qreal ascent)
{
    if (core.isEmpty())
        return;
    if (direction == dirRTL) {
        QTextLayout layout(core, dc->font(), dc->device());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        layout.draw(dc, QPointF(x - line.x(), top));
    } else {
        dc->drawText(QPointF(x, top + ascent), core);
    }
}
}  // namespace

int TDrawTextForGrid::BlankWidth(QPainter *dc, const QString &blanks) const
{
    return blanks.isEmpty() ? 0 : qRound(QFontMetricsF(LogRec, dc->device()).horizontalAdvance(blanks));
}

int TDrawTextForGrid::PaintRun(QPainter *dc, const TWordChunk &chunk, int x, int y, bool skipLead,
                               bool skipTrail)
{
    // A run's blanks keep their place in the line whatever the run's own
    // direction: the leading ones before its text, the trailing ones after
    // it, in the direction the line is painted. skipLead and skipTrail
    // leave them to the caller, which puts them at the other end.
    const TBlanks b = BlanksOf(chunk.w);
    const int leadW = BlankWidth(dc, chunk.w.left(b.lead));
    const int trailW = BlankWidth(dc, chunk.w.right(b.trail));
    const int width = chunk.pixel_width + Interword_spacing - (skipLead ? leadW : 0) -
                      (skipTrail ? trailW : 0);
    SetColourAndFont(dc, chunk.colourAndFont);
    const Wdef::TExtraFontRec &c = chunk.colourAndFont;
    if (!fhighlighted && c.background_colour != fdefault_ColoursAndFont.background_colour)
        dc->fillRect(QRect(x, y, width, LineHeight(dc)), QColourOf(c.background_colour));
    DrawCore(dc, chunk.w.mid(b.lead, chunk.w.size() - b.lead - b.trail), chunk.direction,
             x + (skipLead ? 0 : leadW), y + interline_spacing / 2, fAscent);
    return width;
}

void TDrawTextForGrid::PaintLTR(QPainter *dc, const TWordChunk &chunk, int &x, int y,
                                const QRect &clip)
{
    // The clip is the text's rectangle, set once per text by TClip.
    Q_UNUSED(clip);
    x += PaintRun(dc, chunk, x, y, false, false);
}

void TDrawTextForGrid::PaintRTL(QPainter *dc, const TWordChunk &chunk, int &x, int y,
                                const QRect &clip)
{
    Q_UNUSED(clip);
    x -= chunk.pixel_width + Interword_spacing;
    // Painted leftwards: the trailing blanks first (leftmost), the leading last.
    PaintRun(dc, chunk, x + BlankWidth(dc, chunk.w.right(BlanksOf(chunk.w).trail)), y, true, true);
}

void TDrawTextForGrid::PaintLine(QPainter *dc, const TWordChunkList &runs, int first, int last,
                                 int &x, int y, bool firstAlone)
{
    if (fdirection != bdRightToLeft) {
        for (int i = first; i <= last; ++i)
            x += PaintRun(dc, runs.Items(i), x, y, false, false);
        return;
    }
    // Right to left: a sequence of left-to-right runs (numbers, Latin
    // names) is one block in its own order; its leading blanks go to its
    // right and its trailing blanks to its left, like a single run's.
    for (int i = first; i <= last;) {
        int j = i;
        if (runs.Items(i).direction == dirLTR && !(firstAlone && i == first))
            while (j < last && runs.Items(j + 1).direction == dirLTR)
                ++j;
        int width = 0;
        for (int k = i; k <= j; ++k)
            width += runs.Items(k).pixel_width + Interword_spacing;
        x -= width;
        int at = x + BlankWidth(dc, runs.Items(j).w.right(BlanksOf(runs.Items(j).w).trail));
        for (int k = i; k <= j; ++k)
            at += PaintRun(dc, runs.Items(k), at, y, k == i, k == j);
        i = j + 1;
    }
}

void TDrawTextForGrid::PaintAline(QPainter *dc, const TWordChunkList &runs, int first, int last,
                                  int &x, int y, const QRect &clip)
{
    Q_UNUSED(clip);
    PaintLine(dc, runs, first, last, x, y, false);
}

void TDrawTextForGrid::PaintAlineReversed(QPainter *dc, const TWordChunkList &runs, int first,
                                          int last, int &x, int y, const QRect &clip)
{
    for (int i = last; i >= first; --i) {
        if (fdirection == bdRightToLeft)
            PaintRTL(dc, runs.Items(i), x, y, clip);
        else
            PaintLTR(dc, runs.Items(i), x, y, clip);
    }
}

void TDrawTextForGrid::DrawPlainText(const QString &all_lines, QPainter *dc, const QRect &rect,
                                     Wdef::alignment_type alignment, bool isMainWordColumn,
                                     bool highlighted, bool isWordWrapped,
                                     Wdef::output_type outputting, int positionXFirst,
                                     int &whereXStopped)
{
    using namespace Wdef;
    text_fits_within_Rect = true;
    int L = rect.left(), T = rect.top(), R = rect.left() + rect.width(), B = rect.top() + rect.height();
    if (!fjust_measuring)
        SetupBasicColours(dc, rect, positionXFirst <= 0, highlighted, outputting);
    ResetFont(dc);
    const int h = LineHeight(dc);
    left_edge_margin = right_edge_margin = isWordWrapped ? 5 : 0;
    whereXStopped = L;
    if (all_lines.isEmpty())
        return;
    const bool rtl = fdirection == bdRightToLeft;

    QString text = all_lines;
    text.replace(u'\t', TabAsBlanks);
    fRuns.fdefault_ColoursAndFont = fdefault_ColoursAndFont;
    fRuns.concordancing = false;
    int unused;
    fRuns.LoadFrom(text, unused, false, fdirection, fLCID, dc, fExtraFontList, 0, 0);
    const int n = int(fRuns.Count());

    if (isMainWordColumn && rtl && (alignment == al_right || alignment == al_decimal)) {
        int total = 0;
        for (int i = 0; i < n; ++i)
            total += fRuns.Items(i).pixel_width + Interword_spacing;
        if (total < R - L - MainWordShift)
            L += MainWordShift;
    }

    QList<TLine> lines{{0, -1, 0}};
    int x = L;
    for (int i = 0; i < n; ++i) {
        const int d = fRuns.Items(i).pixel_width + Interword_spacing;
        if (x + d > R - right_edge_margin && lines.last().last >= lines.last().first) {
            if (!isWordWrapped) {
                text_fits_within_Rect = i == n - 1;
                lines.last().last = i;
                lines.last().width += d;
                break;
            }
            if (T + (lines.size() + 1) * h > B) {
                text_fits_within_Rect = false;
                break;
            }
            lines.append({i, i - 1, 0});
            x = L + left_edge_margin;
        }
        lines.last().last = i;
        lines.last().width += d;
        x += d;
    }
    if (!isWordWrapped && lines.size() == 1 && lines[0].width > R - L - right_edge_margin)
        text_fits_within_Rect = false;
    lines_laid_out = int(lines.size());
    whereXStopped = x;
    if (fjust_measuring)
        return;

    const QRect clip(L, T, R - L, B - T);
    TClip clipping(dc, rect);
    for (int c = 0; c < lines.size(); ++c) {
        const TLine &line = lines[c];
        const int y = T + c * h;
        int room = R - right_edge_margin - L - left_edge_margin - line.width;
        if (room < 0 && !isWordWrapped)
            text_fits_within_Rect = false;
        int shift = 0;
        if (alignment == al_centred)
            shift = room / 2;
        else if (alignment == al_right || alignment == al_right_text)
            shift = room;
        int start = rtl ? R - right_edge_margin - shift : L + left_edge_margin + shift;
        if (c == 0 && positionXFirst > 0)
            start = positionXFirst;
        int at = start;
        PaintAline(dc, fRuns, line.first, line.last, at, y, clip);
        whereXStopped = at;
        if (!text_fits_within_Rect && !isWordWrapped) {
            const int iw = WidthOf(dc, QStringLiteral("i"));
            dc->fillRect(QRect(rtl ? L : R - iw, y, iw, h), QColourOf(NotFitMarkerColour));
        }
    }
}

QRect TDrawTextForGrid::DrawConcText(const QString &all_lines, int midpoint, int hitCharacters,
                                     QPainter *dc, const QRect &rect, bool highlighted,
                                     bool paddingSW, Wdef::output_type outputting)
{
    text_fits_within_Rect = true;
    int L = rect.left(), T = rect.top(), R = rect.left() + rect.width(), B = rect.top() + rect.height();
    if (!fjust_measuring)
        SetupBasicColours(dc, rect, true, highlighted, outputting);
    ResetFont(dc);
    const int h = LineHeight(dc);
    auto result = [&] { return QRect(L, T, R - L, B - T); };
    if (all_lines.isEmpty())
        return result();
    fpad_SWord = paddingSW;
    left_edge_margin = right_edge_margin = 5;
    fRuns.fdefault_ColoursAndFont = fdefault_ColoursAndFont;
    fRuns.concordancing = true;
    int sw = -1;
    fRuns.LoadFrom(all_lines, sw, paddingSW, fdirection, fLCID, dc, fExtraFontList, hitCharacters,
                   midpoint);
    if (sw < 0)
        return result();

    // Layout in reading coordinates u: u grows in the reading direction, so
    // right-to-left lines are laid out like left-to-right ones and mirrored.
    const bool rtl = fdirection == bdRightToLeft;
    const int x0 = L + (R - L) / 2 + fHorizontalConcDisplacement * WidthOf(dc, QStringLiteral("n"));
    const int y0 = T + (B - T) / 2 - h / 2;
    const int uStart = L + left_edge_margin, uEnd = R - right_edge_margin;
    const int n = int(fRuns.Count());
    auto width = [&](int i) { return fRuns.Items(i).pixel_width + Interword_spacing; };
    // The search word starts at the centre whatever its direction: a word
    // read against the grid's direction starts at its far end, so the line
    // is laid out from there back by the word's width.
    int u0 = rtl ? L + R - x0 : x0;
    const TWordChunk &key = fRuns.Items(sw);
    if ((key.direction == dirRTL) != rtl) {
        const TBlanks b = BlanksOf(key.w);
        u0 -= key.pixel_width - BlankWidth(dc, key.w.right(b.trail));
    }

    // Following context: from the search word on, at u0, then lines below.
    QList<TLine> after{{sw, sw - 1, 0}};
    int u = u0, grownBelow = 0;
    for (int i = sw; i < n; ++i) {
        if (u + width(i) > uEnd && after.last().last >= after.last().first) {
            if (y0 + (after.size() + 1) * h > B) {
                if (fjust_measuring && grownBelow < MaxExtraLines) {
                    B += h;
                    ++grownBelow;
                } else {
                    text_fits_within_Rect = false;
                    break;
                }
            }
            after.append({i, i - 1, 0});
            u = uStart;
        }
        after.last().last = i;
        after.last().width += width(i);
        u += width(i);
    }
    // Preceding context: backwards from the search word, ending at u0, then
    // lines above.
    QList<TLine> before{{sw, sw - 1, 0}};  // first..last in reading order
    u = u0;
    int grownAbove = 0;
    for (int i = sw - 1; i >= 0; --i) {
        if (u - width(i) < uStart && before.last().last >= before.last().first) {
            if (y0 - before.size() * h < T) {
                if (fjust_measuring && grownAbove < MaxExtraLines) {
                    T -= h;
                    ++grownAbove;
                } else {
                    text_fits_within_Rect = false;
                    break;
                }
            }
            before.append({i + 1, i, 0});
            u = uEnd;
        }
        before.last().first = i;
        before.last().width += width(i);
        u -= width(i);
    }
    lines_laid_out = int(after.size() + before.size() - 1);
    if (fjust_measuring)
        return result();

    TClip clipping(dc, rect);
    // A line laid out from uAt in reading coordinates, painted in the
    // grid's direction from the matching x.
    auto paintLine = [&](const TLine &line, int uAt, int y, bool firstAlone) {
        int x = rtl ? L + R - uAt : uAt;
        PaintLine(dc, fRuns, line.first, line.last, x, y, firstAlone);
    };
    for (int c = 0; c < after.size(); ++c)
        paintLine(after[c], c == 0 ? u0 : uStart, y0 + c * h, c == 0);
    for (int c = 0; c < before.size(); ++c) {
        const TLine &line = before[c];
        if (line.last < line.first)
            continue;
        int uAt;
        if (c == 0)
            uAt = u0 - line.width;
        else if (c == before.size() - 1)
            uAt = uEnd - line.width;
        else
            uAt = uStart;
        paintLine(line, uAt, y0 - c * h, false);
    }
    return result();
}

}  // namespace unicode_conc_display

/*
 * Lays out and draws one string of text in a rectangle through Qt text layouts, in three ways: as
 * a single line cropped to fit, as wrapped paragraphs, or as a concordance line split at a key
 * word into a left and a right context. TUnicodeDisplayer keeps the colour pairs, the metrics and
 * a running x_position. Setup_TextMetrics has to run before any line is cut, since
 * HeightOfOneLine, fAveCharWidth and letter_i_size come from it. CroppedLinePositions, through
 * FitPrefix, finds how much of a span fits, going forwards or backwards as ftravelling says.
 * DisplayOneWideLine places the kept span by alignment and draws it with DrawPiece, one direction
 * run at a time when colour ranges apply; layouts made while cutting are kept in `prepared` so
 * that DrawPiece can draw them again. TColourWideStringList holds strings with optional per-item
 * colours and draws each item through its own displayer.
 */
#include "unicode_displayU.h"

#include "Logging_utilities.h"
#include "Wdef_mini.h"
#include "myUnicodeNew.h"
#include "qvchartypes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace unicode_displayU {

namespace {

// A line width so large that a layout line never wraps; used wherever a whole piece is laid out or
// measured unbroken.
constexpr qreal QFIXED_MAX_WIDTH = 1e7;
// How many average characters of a box a crop lays out first.
constexpr qreal NearReachFactor = 1.25;


// A view of text[a, b) over text's own data, with nothing copied, so it must not outlive text; b <
// a gives an empty string.
QString span(const QString &text, qint64 a, qint64 b)
{
    return QString::fromRawData(text.constData() + a, qsizetype(std::max<qint64>(0, b - a)));
}

// CR or LF; either one ends a paragraph for the wrapped display and for the height count.
bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Characters that belong to the character before them for run splitting:
// combining marks and format characters (joiners, variation selectors).
bool continuesRun(QChar c)
{
    // Marks and format characters join the run of the character before them; the default case does
    // the same for a low surrogate, so that a surrogate pair is never split between runs.
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return c.isLowSurrogate();
    }
}

// Grapheme boundaries of text[a, b] (both ends included when they are
// boundaries); a few characters past b are looked at so that a cluster
// reaching over b is seen as one.
std::vector<qint64> boundaries(const QString &text, qint64 a, qint64 b)
{
    // The finder sees text from a up to 32 units past b (or up to the text end), so a cluster that
    // starts at or before b but reaches past it is reported as a single cluster.
    const qint64 n = text.size();
    const qint64 stop = std::min(n, b + 32);
    std::vector<qint64> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + a,
                               qsizetype(stop - a));
    // a is always listed first, even when it lies inside a cluster, so callers can always use it
    // as a starting cut.
    out.push_back(a);
    // toNextBoundary gives positions relative to a and -1 when none are left, which ends the loop.
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) {
        if (a + p > b)
            break;
        // The end of the examined stretch is only a true boundary when it is also the end of the
        // text.
        if (a + p < stop || stop == n)
            out.push_back(a + p);
    }
    return out;
}

}  // namespace

qreal MeasuredTextPixelLength(const QFontMetricsF &metrics, const QString &text, qint64 from,
                              qint64 chars)
{
    // Zero for a non-positive count or a start outside the text; otherwise the count is clipped to
    // the text end, e.g. for "abcdef" with from 4 and chars 10 only "ef" is measured.
    if (chars <= 0 || from < 0 || from >= text.size())
        return 0;
    chars = std::min<qint64>(chars, text.size() - from);
    return metrics.horizontalAdvance(span(text, from, from + chars));
}

// ============================================================== TUnicodeDisplayer

TUnicodeDisplayer::TUnicodeDisplayer(quint8 ATypeface, const TMyCanvasFontRec &ADefaultColours,
                                     bool ABidi, quint32 anLCID,
                                     Wdef::TChangeColourOrFontEvent AnOnChangeFont)
    : BaseTypeface(ATypeface), LCID(anLCID), OnChangeColourOrFont(std::move(AnOnChangeFont)),
      Bidi(ABidi), colours(ADefaultColours)
{
    // Makes sure each default pair can be read before anything is drawn with it.
    CheckColours();
}

TUnicodeDisplayer::~TUnicodeDisplayer() = default;

// Where a pair's foreground equals its background, both are replaced by the system pair so that
// text never vanishes into its own background; the base pair and the highlight pair are checked
// separately.
void TUnicodeDisplayer::CheckColours()
{
    if (colours.base_foreground == colours.base_background) {
        colours.base_foreground = Wdef_mini::clWindowText;
        colours.base_background = Wdef_mini::clWindow;
    }
    if (colours.highlight_foreground == colours.highlight_background) {
        colours.highlight_foreground = Wdef_mini::clHighlightText;
        colours.highlight_background = Wdef_mini::clHighlight;
    }
}

void TUnicodeDisplayer::SetBaseColour(quint32 c)
{
    // Each setter converts the colour first and then checks again, so setting a foreground equal
    // to the current background resets both to the system colours.
    colours.base_foreground = Wdef_mini::MyColourToRGB(c);
    CheckColours();
}

void TUnicodeDisplayer::SetBaseBackground(quint32 c)
{
    colours.base_background = Wdef_mini::MyColourToRGB(c);
    CheckColours();
}

void TUnicodeDisplayer::SetHighLightColour(quint32 c)
{
    colours.highlight_foreground = Wdef_mini::MyColourToRGB(c);
    CheckColours();
}

void TUnicodeDisplayer::SetHighLightBackground(quint32 c)
{
    colours.highlight_background = Wdef_mini::MyColourToRGB(c);
    CheckColours();
}

TMyCanvasFontRec TUnicodeDisplayer::WindowsColours() const
{
    // The four stored colours, each passed through MyColourToRGB again.
    return {Wdef_mini::MyColourToRGB(colours.base_foreground),
            Wdef_mini::MyColourToRGB(colours.highlight_foreground),
            Wdef_mini::MyColourToRGB(colours.base_background),
            Wdef_mini::MyColourToRGB(colours.highlight_background)};
}

QFontMetricsF TUnicodeDisplayer::Metrics(QPainter *DC) const
{
    // The painter's font on its paint device, so that a printer's resolution counts; without a
    // painter, the displayer's Font at the default resolution.
    return DC ? QFontMetricsF(DC->font(), DC->device()) : QFontMetricsF(Font);
}

qreal TUnicodeDisplayer::MeasuredTextPixelLength(QPainter *anHDC, const QString &text,
                                                 qint64 from, qint64 chars) const
{
    return unicode_displayU::MeasuredTextPixelLength(Metrics(anHDC), text, from, chars);
}

int TUnicodeDisplayer::HeightOfOneLine() const
{
    // Never less than 1, so it can serve as a divisor for the line counts below.
    return std::max(1, std::abs(fTextMetric.height) + InterlinearSpacing);
}

int TUnicodeDisplayer::RectHeightInTextLines(const QRect &rect) const
{
    // Whole lines only, rounded down: a rect 50 pixels high with 16-pixel lines holds 3.
    return rect.height() / HeightOfOneLine();
}

void TUnicodeDisplayer::Setup_TextMetrics(int fOutputting, QPainter *anHDC)
{
    // Colour ranges are only honoured when the list has entries, and are ignored when output goes
    // past LastScreenOutput while MonoChrome_Printing is set.
    fcolours_may_change = ExtraFontList && ExtraFontList->Count() > 0 &&
                          !(fOutputting > LastScreenOutput && MonoChrome_Printing);
    // Every setup starts out going forwards; callers that crop from the end set ftravelling after
    // this call.
    ftravelling = go_forwards;
    ResetOriginalColour(anHDC, false);
    const QFontMetricsF m = Metrics(anHDC);
    // Rounded up and at least 1, because line heights and box heights are built from it.
    fTextMetric.height = std::max(1, qCeil(m.height()));
    fTextMetric.ascent = m.ascent();
    const qreal em = anHDC ? anHDC->font().pixelSize() : Font.pixelSize();
    // pixelSize() is -1 for a font whose size was given in points, and the leading is then taken
    // as 0; the leading shortens the crop bar in DisplayAWideString.
    fTextMetric.internal_leading = em > 0 ? std::max(0, qRound(m.height() - em)) : 0;
    // At least 1, because the crop reaches divide by it.
    fAveCharWidth = std::max<qreal>(1, std::abs(m.averageCharWidth()));
    letter_i_size = QSizeF(m.horizontalAdvance(u'i'), m.height());
    // In a fixed-pitch font 'i' is as wide as 'm', so half of it is used, which keeps the insets
    // narrow.
    if (qFuzzyCompare(m.horizontalAdvance(u'i'), m.horizontalAdvance(u'm')))
        letter_i_size.setWidth(letter_i_size.width() / 2);
    letter_i_size.setWidth(std::max<qreal>(1, letter_i_size.width()));
}

void TUnicodeDisplayer::SetColoursFrom(const TMyCanvasFontRec &c, bool highlighted)
{
    fTextColour = highlighted ? c.highlight_foreground : c.base_foreground;
    fBackColour = highlighted ? c.highlight_background : c.base_background;
}

// Tells the handler about an empty range numbered -1 that carries the default colours, then goes
// back to the default pair for the given highlight state.
void TUnicodeDisplayer::ResetOriginalColour(QPainter *anHDC, bool highlighted)
{
    if (OnChangeColourOrFont) {
        Wdef::TExtraFontRec empty;
        empty.SetColours(colours);
        OnChangeColourOrFont(anHDC, empty, -1, x_position, 0, QRectF(), Bidi, QString(), -1, -1, -1);
    }
    SetColoursFrom(colours, highlighted);
}

std::unique_ptr<TWordChunkList> TUnicodeDisplayer::BuildATallyset(const QString &text,
                                                                  qint64 length) const
{
    // Splits the first length units into runs for drawing, using the CT_CTYPE2 class of each
    // character from MyGetStringTypeEx.
    auto list = std::make_unique<TWordChunkList>();
    length = std::min<qint64>(length, text.size());
    if (length <= 0)
        return list;
    QList<quint16> types;
    myUnicodeNew::MyGetStringTypeEx(true, LCID, qvchartypes::CT_CTYPE2, text.constData(),
                                    int(length), types);
    int direction = 0;
    bool strongSeen = false;
    qint64 runStart = 0;
    for (qint64 i = 0; i < length; ++i) {
        // Units the classifier left without a type count as type 0 and are handled as neutrals.
        const quint16 t = i < types.size() ? types[qsizetype(i)] : 0;
        // A strong character records its type code as the run direction; European number classes
        // count as 1 and an Arabic number as 2.
        if (t == qvchartypes::C2_LEFTTORIGHT || t == qvchartypes::C2_RIGHTTOLEFT) {
            direction = t;
            strongSeen = true;
        } else if (t >= qvchartypes::C2_EUROPENUMBER && t <= qvchartypes::C2_EUROPETERMINATOR) {
            direction = 1;
            strongSeen = true;
        } else if (t == qvchartypes::C2_ARABICNUMBER) {
            direction = 2;
            strongSeen = true;
        } else if (continuesRun(text[qsizetype(i)])) {
            continue;
        } else if (strongSeen) {
            // A neutral ends the run, and belongs to it; marks after it
            // stay with it too.
            qint64 end = i;
            while (end + 1 < length && continuesRun(text[qsizetype(end + 1)]))
                ++end;
            list->Add({runStart, end, direction});
            runStart = end + 1;
            i = end;
            strongSeen = false;
        }
    }
    // Whatever is left, or the whole text when no neutral came after a strong character, becomes
    // the final run with the last direction seen.
    if (runStart < length)
        list->Add({runStart, length - 1, direction});
    return list;
}

bool TUnicodeDisplayer::GetWhetherColoursDoChange(const QString &text, qint64 offset)
{
    // Builds one mark per character of text, for a text that begins offset units into the line the
    // ranges are counted on. Each unit inside a range gets switch_on with the range's 1-based
    // number, and the unit just after it gets switch_off.
    change_list.fstarts_at = offset;
    // The marks are reset even when there is no range list, so an earlier text's marks never carry
    // over.
    change_list.fpositions.assign(size_t(text.size()), TChangeColourRec{});
    bool any = false;
    if (!ExtraFontList)
        return false;
    const qint64 n = text.size();
    for (int r = 0; r < ExtraFontList->Count(); ++r) {
        // A range's positions count from 1.
        const Wdef::TExtraFontRec range = ExtraFontList->GetAFontFrec(r);
        // Example: a range over positions 5 to 7 with offset 2 marks units 2 to 4 on and unit 5
        // off. Ranges are applied in list order, so a later range overwrites an earlier one's
        // marks where they meet.
        const qint64 a = std::max<qint64>(0, range.start_pos - 1 - offset);
        const qint64 b = std::min<qint64>(n - 1, range.end_pos - 1 - offset);
        if (a > b)
            continue;
        any = true;
        for (qint64 p = a; p <= b; ++p)
            change_list.fpositions[size_t(p)] = {switch_on, int(r + 1)};
        if (b + 1 < n)
            change_list.fpositions[size_t(b + 1)] = {switch_off, 0};
    }
    // True only when at least one range touches the text.
    return any;
}

qreal TUnicodeDisplayer::AssessDirectionAndStartPoint(alignment_type alignment, qreal text_width,
                                                      const QRect &rect, bool from_middle,
                                                      bool no_shift)
{
    // The starting x: the left edge (or the middle) for left-to-right text, the right edge (or the
    // middle) when Bidi, where drawing moves leftwards from it.
    const qreal left = rect.left(), right = rect.left() + rect.width();
    qreal x;
    if (!Bidi)
        x = from_middle ? (left + right) / 2 : left;
    else
        x = from_middle ? right - rect.width() / 2.0 : right;
    // Slack only moves the start when the text is narrower than the rect and no_shift is off.
    const qreal s = rect.width() - text_width;
    if (!no_shift && s > 0) {
        if (!Bidi) {
            // Left to right: alignment 0 centres and 2, 3 or 7 align right. Example: left 0, width
            // 100, text 60 and alignment 2 give x = 40.
            if (alignment == 0)
                x += s / 2;
            else if (alignment == 2 || alignment == 3 || alignment == 7)
                x += s;
        } else {
            // Right to left: alignment 0 centres, and alignment 1 moves the start left by the
            // whole slack, since text_width less the width is the negative slack.
            if (alignment == 0)
                x -= s / 2;
            else if (alignment == 1)
                x += text_width - rect.width();
        }
    }
    // Both are set: Initial_X_Position keeps the line's start, while x_position moves on as pieces
    // are drawn.
    Initial_X_Position = x;
    x_position = x;
    return x;
}

TCropRec TUnicodeDisplayer::CroppedLinePositions(QPainter *anHDC, qreal width_so_far,
                                                 qreal available, const QString &text,
                                                 qint64 start, qint64 end, bool at_words) const
{
    // Finds the part of text[start, end) that fits within available. Going forwards it keeps the
    // longest start; going backwards it keeps the longest end. The result's width is the kept
    // part's width.
    const QFontMetricsF m = Metrics(anHDC);
    TCropRec r{start, end, QSizeF(width_so_far, HeightOfOneLine())};
    // A caller that already knows the span is too wide passes a width_so_far above available,
    // which skips measuring the whole span.
    if (end <= start || width_so_far <= available) {
        r.cropped_pixel_size.setWidth(unicode_displayU::MeasuredTextPixelLength(m, text, start, end - start));
        if (r.cropped_pixel_size.width() <= available)
            return r;
    }
    // Only as many characters as could possibly fit are looked at: twice
    // the box in average characters, and a few more. Most lines are cut
    // well within a box's worth of average characters, so that much is
    // laid out first; only when all of it fits is the whole reach needed.
    const qint64 reach = qint64(2 * std::max<qreal>(0, available) / fAveCharWidth) + 32;
    const qint64 nearReach =
        std::min(reach, qint64(NearReachFactor * std::max<qreal>(0, available) / fAveCharWidth) + 16);
    if (ftravelling == go_forwards) {
        // One layout: the line breaker finds the longest start that fits,
        // at a cluster boundary (or at a word boundary when asked, a word
        // wider than the box being broken at a cluster).
        qreal width = 0;
        const qint64 far = std::min(end, start + reach), near = std::min(far, start + nearReach);
        // A left-to-right line is drawn from this layout; a right-to-left
        // one is not, since a wrapped line places its trailing blanks
        // otherwise than the piece laid out alone.
        std::shared_ptr<QTextLayout> layout;
        // Only a left-to-right line prepared for drawing keeps its layout; keep stays null
        // otherwise, so FitPrefix then shapes in the default direction.
        std::shared_ptr<QTextLayout> *keep = prepare_direction == 1 ? &layout : nullptr;
        r.finish = FitPrefix(anHDC, text, start, near, available, at_words, width, nullptr, keep);
        // When the whole near stretch fit, the cut may lie further on, so the far stretch is laid
        // out again from the start.
        if (r.finish >= near && near < far)
            r.finish = FitPrefix(anHDC, text, start, far, available, at_words, width, nullptr, keep);
        r.cropped_pixel_size.setWidth(width);
        // The layout is stored under the text's data pointer and the kept range, which is how
        // DrawPiece finds it later.
        if (layout)
            prepared.push_back({text.constData(), start, r.finish, prepare_direction, layout});
        return r;
    }
    // Backwards: the part to drop is the longest start no wider than the
    // whole less the room; what follows it, moved on a cluster while it is
    // still too wide, is kept.
    std::vector<qint64> cuts;
    qreal dropped = 0, rest = -1;
    qint64 drop = start;
    // The nearer window is tried first; the wider one is used only when nothing at all was dropped
    // from the nearer one.
    for (const qint64 a : {std::max(start, end - nearReach), std::max(start, end - reach)}) {
        cuts.clear();
        // Boundaries are sought from 32 units before the window so that a cluster crossing its
        // start is seen whole; only cuts inside the window (or start itself) are kept, and
        // cuts.front() is the window start moved to a cluster.
        for (qint64 p : boundaries(text, std::max(start, a - 32), end))
            if (p >= a || p == start)
                cuts.push_back(p);
        // A negative limit asks for the longest start no wider than the whole less the room, which
        // is the part to drop; rest receives the width of what follows it, taken from the same
        // shaping.
        drop = FitPrefix(anHDC, text, cuts.front(), end, -available, false, dropped, &rest);
        if (drop > cuts.front() || a == std::max(start, end - reach))
            break;  // something was dropped: a longer span keeps the same
    }
    // The width of the kept text[from, end), measured while the line is
    // being made for drawing by the layout it is then drawn from.
    auto keptWidth = [&](qint64 from) {
        // Without a prepare direction only the metrics are used; otherwise the layout that
        // measured the piece is stored so it can be drawn.
        if (!prepare_direction)
            return unicode_displayU::MeasuredTextPixelLength(m, text, from, end - from);
        const auto layout = PieceLayout(anHDC, text, from, end, prepare_direction);
        prepared.push_back({text.constData(), from, end, prepare_direction, layout});
        return layout->lineAt(0).horizontalAdvance();
    };
    r.finish = end;
    // k is the first cut at or after the dropped end.
    size_t k = size_t(std::lower_bound(cuts.begin(), cuts.end(), drop) - cuts.begin());
    if (at_words && drop > start && cuts[k] == drop) {
        // At words the kept part begins at the first blank after the cut.
        // A cut inside a word finds the same blank from any of the word's
        // clusters, so only the part from the blank is measured (the
        // widths fall as the start moves on, so when that part fits, the
        // cut moved on cluster by cluster stops before the blank).
        qint64 p = drop;
        while (p < end && text[qsizetype(p)].unicode() > 0x20)
            ++p;
        if (p > drop && p < end) {
            // If the part from the blank turns out too wide, the layout stored for it is taken
            // back off the list.
            const qsizetype mark = qsizetype(prepared.size());
            const qreal width = keptWidth(p);
            if (width <= available) {
                r.start = p;
                r.cropped_pixel_size.setWidth(width);
                return r;
            }
            prepared.resize(size_t(mark));
        }
    }
    // The width left over from the drop's own layout is reused when the cut falls exactly where
    // the drop ended; any other case is measured.
    qreal width = rest >= 0 && cuts[k] == drop
                      ? rest
                      : unicode_displayU::MeasuredTextPixelLength(m, text, cuts[k], end - cuts[k]);
    // Moves the start one cluster at a time while the kept part is still too wide.
    while (width > available && k + 1 < cuts.size()) {
        ++k;
        width = unicode_displayU::MeasuredTextPixelLength(m, text, cuts[k], end - cuts[k]);
    }
    // When even the last cut leaves too wide a piece, the kept part starts at the last cut and
    // counts as zero wide.
    if (width > available)
        k = cuts.size() - 1, width = 0;
    r.start = cuts[k];
    r.cropped_pixel_size.setWidth(width);
    // At words the kept part moves on to the first blank or control character after its start,
    // provided one lies before the end.
    if (at_words && r.start > start) {
        qint64 p = r.start;
        while (p < r.finish && text[qsizetype(p)].unicode() > 0x20)
            ++p;
        if (p < r.finish && p != r.start) {
            r.start = p;
            r.cropped_pixel_size.setWidth(keptWidth(p));
        }
    }
    return r;
}

qint64 TUnicodeDisplayer::FitPrefix(QPainter *DC, const QString &text, qint64 a, qint64 b,
                                    qreal limit, bool at_words, qreal &width, qreal *restWidth,
                                    std::shared_ptr<QTextLayout> *keep) const
{
    // Returns the end of the longest prefix of text[a, b) whose natural width is within limit, and
    // puts that width in width. A negative limit stands for the whole width less -limit. An empty
    // span or a zero limit returns a with width 0.
    width = 0;
    if (restWidth)
        *restWidth = -1;
    if (b <= a || limit == 0)
        return a;
    // A layout kept for drawing is made as the drawn piece's would be.
    const auto kept = std::make_shared<QTextLayout>();
    QTextLayout &layout = *kept;
    SetUpLayout(layout, DC, text, a, b, keep ? prepare_direction : 0,
                at_words ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Example: limit -200 with a whole width of 500 becomes 300; the prefix up to 300 is what gets
    // dropped.
    if (limit < 0) {
        // The whole less -limit: the text is shaped once for both.
        line.setLineWidth(QFIXED_MAX_WIDTH);
        limit += line.naturalTextWidth();
        // When the whole fits in the room, nothing needs to be dropped.
        if (limit <= 0) {
            layout.endLayout();
            return a;
        }
    }
    line.setLineWidth(limit);
    // A line always takes one cluster, fitting or not.
    const bool fits = line.naturalTextWidth() <= limit + 0.01;
    // The second line holds everything after the prefix, measured unbroken.
    if (fits && restWidth) {
        // What follows, measured from the same shaping.
        QTextLine rest = layout.createLine();
        if (rest.isValid()) {
            rest.setLineWidth(QFIXED_MAX_WIDTH);
            *restWidth = rest.horizontalAdvance();
        } else {
            *restWidth = 0;
        }
    }
    layout.endLayout();
    if (!fits)
        return a;
    width = line.naturalTextWidth();
    // The layout is handed out only when the prefix fits, so a stored layout always covers a piece
    // that was kept.
    if (keep)
        *keep = kept;
    return a + line.textLength();
}

void TUnicodeDisplayer::SetUpLayout(QTextLayout &layout, QPainter *DC, const QString &text,
                                    qint64 a, qint64 b, int direction,
                                    QTextOption::WrapMode wrap) const
{
    layout.setText(span(text, a, b));
    // The font is tied to the painter's device so that its sizes match the drawing; without a
    // painter, Font is used.
    layout.setFont(DC ? QFont(DC->font(), DC->device()) : Font);
    // AlignAbsolute keeps "left" meaning the left edge even for right-to-left text, so the piece
    // is drawn starting at the x given.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(wrap);
    // Direction 0 leaves the layout's default direction in place; 2 is right to left and any other
    // value is left to right.
    if (direction)
        option.setTextDirection(direction == 2 ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    // The glyphs shaped for the lines are kept for drawing them (without
    // the cache a layout drops them at its end and shapes again to draw).
    layout.setCacheEnabled(true);
}

std::shared_ptr<QTextLayout> TUnicodeDisplayer::PieceLayout(QPainter *DC, const QString &text,
                                                            qint64 a, qint64 b, int direction) const
{
    // One unwrapped line for text[a, b) in the given direction, as DrawPiece would draw it.
    auto layout = std::make_shared<QTextLayout>();
    SetUpLayout(*layout, DC, text, a, b, direction, QTextOption::NoWrap);
    layout->beginLayout();
    layout->createLine().setLineWidth(QFIXED_MAX_WIDTH);
    layout->endLayout();
    return layout;
}

qint64 TUnicodeDisplayer::LineEnd(QPainter *DC, const QString &text, qint64 from, qint64 stop,
                                  qreal width) const
{
    // Passing width + 1 as the width so far skips the measuring of the whole span and goes
    // straight to the cut at words. The direction followed is ftravelling, which the callers leave
    // at forwards.
    const TCropRec c = CroppedLinePositions(DC, width + 1, width, text, from, stop, true);
    if (c.finish > from)
        return c.finish;
    // Not even one character fits: show one cluster so that the text moves on.
    const std::vector<qint64> b = boundaries(text, from, std::min(stop, from + 32));
    return b.size() > 1 ? b[1] : stop;
}

void TUnicodeDisplayer::DrawPiece(QPainter *DC, const QString &text, qint64 a, qint64 b,
                                  qreal left, qreal top, qreal width, int direction)
{
    if (Logging_utilities::keeping_log)
        Logging_utilities::LogIfKeeping(QStringLiteral("line= %1 chars; width=%2")
            .arg(QString::number(b - a), QString::number(width)));
    // The log entry is written even when nothing is drawn.
    if (!DC || b <= a)
        return;
    // The piece's own box, one line high, is filled with the current background before the text is
    // drawn over it.
    DC->fillRect(QRectF(left, top, width, HeightOfOneLine()), Wdef_mini::MyColourToQColor(fBackColour));
    DC->setPen(Wdef_mini::MyColourToQColor(fTextColour));
    // The piece was laid out when its line was cut: draw that layout.
    for (const TPreparedPiece &piece : prepared) {
        // A prepared layout is only used when it was made from the same string data, range and
        // direction; otherwise the piece is laid out again as a single line.
        if (piece.text == text.constData() && piece.a == a && piece.b == b && piece.direction == direction) {
            piece.layout->lineAt(0).draw(DC, QPointF(left, top));
            return;
        }
    }
    QTextLayout layout;
    SetUpLayout(layout, DC, text, a, b, direction, QTextOption::NoWrap);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // One pixel of extra width, so a piece measured as exactly width is not wrapped.
    line.setLineWidth(width + 1);
    layout.endLayout();
    layout.draw(DC, QPointF(left, top));
}

qint64 TUnicodeDisplayer::DisplayOneWideLine(int fOutputting, QPainter *anHDC, const QString &text,
                                             qint64 from, qreal top, qint64 count,
                                             qreal text_width, bool highlighted,
                                             bool just_measuring, bool word_wrapped,
                                             bool from_middle, const QRect &rect,
                                             alignment_type alignment)
{
    Q_UNUSED(fOutputting);
    Q_UNUSED(just_measuring);
    // Draws text[from, from + count) as one line in rect. Returns where the next wrapped line
    // starts, or -1 when nothing remains to be wrapped.
    if (count <= 0 || from >= text.size())
        return -1;
    const qint64 stop = std::min<qint64>(text.size(), from + count);
    // The line is drawn one pixel inside the rect at the top and at the bottom.
    const QRect box = rect.adjusted(0, 1, 0, -1);
    // The line's span: the whole text, or what fits at words.
    qint64 end = stop;
    // Half a pixel of tolerance before a line too wide for the box is cut at words.
    if (word_wrapped || text_width > box.width() + 0.5) {
        end = LineEnd(anHDC, text, from, stop, box.width());
        text_width = MeasuredTextPixelLength(anHDC, text, from, end - from);
    }
    // Wrapped lines start at the box edge whatever the alignment (no_shift); other lines are moved
    // by alignment and their measured width.
    AssessDirectionAndStartPoint(alignment, text_width, box, from_middle, word_wrapped);
    // For a concordance line split inside a word with colour ranges active, the colours set before
    // this call are kept instead of being reset to the default pair.
    if (!(fconc_line_in_mid_word && fcolours_may_change))
        SetColoursFrom(colours, highlighted);
    if (anHDC) {
        anHDC->save();
        // Clipping to the box keeps glyph overhang out of neighbouring lines; save and restore
        // undo the clip afterwards.
        anHDC->setClipRect(box, Qt::IntersectClip);
    }
    if (!fcolours_may_change) {
        // Right-to-left text is drawn to the left of x_position, so its piece starts text_width
        // before it.
        DrawPiece(anHDC, text, from, end, Bidi ? x_position - text_width : x_position, top,
                  text_width, Bidi ? 2 : 1);
        x_position += Bidi ? -text_width : text_width;
    } else {
        // Run positions are relative to from, so each is shifted back into text.
        const auto runs = BuildATallyset(span(text, from, end), end - from);
        const int ranges = ExtraFontList ? int(ExtraFontList->Count()) : 0;
        for (int i = 0; i < runs->Count(); ++i) {
            const TWordChunk &run = runs->Chunk(i);
            const qint64 a = from + run.starts, b = from + run.ends + 1;
            // The run is scanned from its end: the first switch_on met, which is the last in the
            // run, decides the run's colours. A range number above the list's count is ignored.
            for (qint64 p = b - 1; p >= a; --p) {
                const qint64 at = p - change_list.fstarts_at;
                if (at < 0 || at >= qint64(change_list.fpositions.size()))
                    continue;
                const TChangeColourRec &c = change_list.fpositions[size_t(at)];
                if (c.switch_ == switch_on && c.extrafont_num <= ranges) {
                    fConcLastColour = ExtraFontList->GetAFontFrec(c.extrafont_num - 1);
                    if (OnChangeColourOrFont)
                        OnChangeColourOrFont(anHDC, fConcLastColour, c.extrafont_num, x_position,
                                             top, box, Bidi, QString(text.constData() + a, qsizetype(b - a)),
                                             p - from, run.starts, run.ends);
                    SetColoursFrom(fConcLastColour.Colours(), highlighted);
                    break;
                }
            }
            const qreal w = MeasuredTextPixelLength(anHDC, text, a, b - a);
            // Right to left, x moves before the piece is drawn; left to right, it moves after.
            if (Bidi)
                x_position -= w;
            DrawPiece(anHDC, text, a, b, x_position, top, w, run.direction == 2 ? 2 : 1);
            if (!Bidi)
                x_position += w;
            // The default colours are restored after every run, so a range colours only the run it
            // marks.
            ResetOriginalColour(anHDC, highlighted);
        }
    }
    if (anHDC)
        anHDC->restore();
    if (!word_wrapped || end >= stop)
        return -1;
    // The next line skips the blanks and control characters at the cut but stops at a line break.
    // Example: "one two" cut after "one" continues at 't'.
    while (end < stop && text[qsizetype(end)].unicode() <= 0x20 && !isLineBreak(text[qsizetype(end)]))
        ++end;
    return end < stop ? end : -1;
}

QRect TUnicodeDisplayer::DisplayAWideString(int fOutputting, QPainter *anHDC,
                                            const QString &source_wide, bool just_measuring,
                                            bool is_highlighted, bool is_word_wrapped,
                                            alignment_type alignment, const QRect &rect)
{
    // The start point is set even for an empty string, so that x_position is valid for the caller.
    AssessDirectionAndStartPoint(alignment, 0, rect, false, true);
    displayed_size = QSizeF();
    if (source_wide.isEmpty())
        return rect;
    const QString text = myUnicodeNew::ExpandTabbedWideString(source_wide, fTabSpaces);
    Setup_TextMetrics(fOutputting, anHDC);
    // Colour changes count only when some range touches the text.
    const bool changes = fcolours_may_change && GetWhetherColoursDoChange(text, 0);
    fcolours_may_change = changes;
    const qint64 n = text.size();
    const int lineHeight = HeightOfOneLine();
    QRect used = rect;
    if (is_word_wrapped) {
        // Wrapped text is inset by the width of an 'i' on each side.
        used = rect.adjusted(qRound(letter_i_size.width()), 0, -qRound(letter_i_size.width()), 0);
        didnt_fit = false;
        qreal top = used.top() + 2;
        qint64 pos = 0;
        // Paragraph by paragraph, lines are drawn from 2 pixels below the top until the bottom is
        // reached.
        while (top < used.bottom()) {
            qint64 paraEnd = pos;
            while (paraEnd < n && !isLineBreak(text[qsizetype(paraEnd)]))
                ++paraEnd;
            qint64 p = pos;
            if (p == paraEnd)
                top += lineHeight;  // an empty paragraph keeps its line
            while (p < paraEnd && top < used.bottom()) {
                const qint64 next = DisplayOneWideLine(fOutputting, anHDC, text, p, top,
                                                       paraEnd - p, 0, is_highlighted,
                                                       just_measuring, true, false, used, alignment);
                top += lineHeight;
                p = next < 0 ? paraEnd : next;
            }
            // A paragraph left unfinished at the bottom means the text did not fit.
            if (p < paraEnd) {
                didnt_fit = true;
                break;
            }
            if (paraEnd >= n)
                break;
            // CR, LF or CR LF end a paragraph.
            pos = paraEnd + (text[qsizetype(paraEnd)] == u'\r' && paraEnd + 1 < n &&
                                     text[qsizetype(paraEnd) + 1] == u'\n' ? 2 : 1);
            if (pos >= n)
                break;
            // More paragraphs remain but there is no room left for them.
            if (top >= used.bottom())
                didnt_fit = true;
        }
        // The height used runs from the rect top to just below the last line.
        displayed_size = QSizeF(used.width(), top - used.top());
    } else {
        // Without wrapping only the first line, up to its first CR or LF, is drawn.
        qint64 lineEnd = 0;
        while (lineEnd < n && !isLineBreak(text[qsizetype(lineEnd)]))
            ++lineEnd;
        // The width decides whether the line is cut; a line far longer than
        // the box is known not to fit from its first part alone.
        const QFontMetricsF m = Metrics(anHDC);
        // Example: a rect 200 wide with an average width of 5 measures the first 160 + 64 = 224
        // units; the rest is measured only when that part fits.
        const qint64 enough = qint64(4 * rect.width() / fAveCharWidth) + 64;
        qreal width = unicode_displayU::MeasuredTextPixelLength(m, text, 0, std::min(n, enough));
        if (n > enough && width <= rect.width())
            width = unicode_displayU::MeasuredTextPixelLength(m, text, 0, n);
        displayed_size = QSizeF(width, lineHeight);
        qint64 start = 0, stop = lineEnd;
        if (width > rect.width() || lineEnd < n) {
            const qreal lineWidth = lineEnd < n ? MeasuredTextPixelLength(anHDC, text, 0, lineEnd) : width;
            // A line too wide loses a bar's width on its trailing side (the right when left to
            // right), and on both sides when centred, to make room for the crop bar.
            if (width > rect.width()) {
                didnt_fit = true;
                const int bar = std::max(1, qRound(letter_i_size.width()));
                if (Bidi)
                    used.setLeft(used.left() + bar);
                else
                    used.setRight(used.right() - bar);
                if (alignment == 0) {
                    if (Bidi) used.setRight(used.right() - bar); else used.setLeft(used.left() + bar);
                }
                // Right alignments (2, 3 and 7) keep the end of the line and drop its start; the
                // others keep the start.
                ftravelling = (alignment == 2 || alignment == 3 || alignment == 7) ? go_backwards
                                                                                   : go_forwards;
                // The known width, which is above the room, is passed so that the crop does not
                // measure the whole line again.
                const TCropRec c = CroppedLinePositions(anHDC, lineWidth, used.width(), text, 0,
                                                        lineEnd, false);
                start = c.start;
                stop = c.finish;
                if (anHDC) {
                    // The bar stands at the trailing edge, level with the foot of the line, as
                    // tall as the line less its internal leading, and clipped to the rect.
                    const int barTop = rect.bottom() + 1 - qRound(letter_i_size.height());
                    const int barHeight = lineHeight - fTextMetric.internal_leading;
                    const QRect barRect(Bidi ? rect.left() : rect.right() + 1 - bar,
                                        std::max(rect.top(), barTop), bar, barHeight);
                    anHDC->fillRect(barRect.intersected(rect), Wdef_mini::MyColourToQColor(CropBarColour));
                }
            } else {
                didnt_fit = false;
            }
        } else {
            didnt_fit = false;
        }
        // The kept part is measured again, so that its alignment uses its own width.
        const qreal keptWidth = MeasuredTextPixelLength(anHDC, text, start, stop - start);
        DisplayOneWideLine(fOutputting, anHDC, text, start, used.top() + 2, stop - start,
                           keptWidth, is_highlighted, just_measuring, false, false, used, alignment);
    }
    if (fcolours_may_change)
        ResetOriginalColour(anHDC, is_highlighted);
    return used;
}

void TUnicodeDisplayer::SiftlineBuildAListOfLines(QPainter *anHDC, TLineChunkList &list,
                                                  qreal width, int height, qint64 length,
                                                  const QString &text)
{
    // Builds the lines of one concordance side, and their widths in line_widths, at the same
    // indices.
    list.Clear();
    line_widths.clear();
    length = std::min<qint64>(length, text.size());
    if (length <= 0)
        return;
    // line_limit, when set, comes from the room left on the side; otherwise the height in lines
    // plus 2 is used.
    const int maxLines = line_limit > 0 ? line_limit : height / HeightOfOneLine() + 2;
    qint64 start = 0, end = length;
    for (int line = 0; line < maxLines && start < end; ++line) {
        // The first line shares the row with the key word, so it gets half the width.
        const qreal w = line == 0 ? width / 2 : width;
        const TCropRec c = CroppedLinePositions(anHDC, w + 1, w, text, start, end, true);
        qint64 a = c.start, b = c.finish;
        // When no word fits, one cluster is taken from the side being consumed, so that the text
        // keeps moving on.
        if (b <= a) {
            // Nothing fits at words: take at least one cluster.
            const std::vector<qint64> cuts = ftravelling == go_forwards
                                                 ? boundaries(text, start, std::min(end, start + 32))
                                                 : boundaries(text, std::max(start, end - 32), end);
            if (ftravelling == go_forwards) {
                a = start;
                b = cuts.size() > 1 ? cuts[1] : end;
            } else {
                a = cuts.size() > 1 ? cuts[cuts.size() - 2] : start;
                b = end;
            }
        }
        list.Add({a, b - 1, 0});
        // The crop's width is reused when the crop's span was kept unchanged.
        line_widths.push_back(b - a == c.finish - c.start ? c.cropped_pixel_size.width()
                                                         : MeasuredTextPixelLength(anHDC, text, a, b - a));
        if (ftravelling == go_forwards)
            start = b;
        else
            end = a;
    }
}

void TUnicodeDisplayer::ComputeRectHeightOfWideString(int fOutputting, QPainter *anHDC,
                                                      const QString &source_wide,
                                                      alignment_type alignment, QRect &ARect,
                                                      int maximum_height)
{
    Q_UNUSED(alignment);
    if (source_wide.isEmpty())
        return;
    const QString text = myUnicodeNew::ExpandTabbedWideString(source_wide, fTabSpaces);
    Setup_TextMetrics(fOutputting, anHDC);
    // The wrapped display's width: up to the right edge less one 'i'.
    const qreal width = std::max<qreal>(1, ARect.right() + 1 - letter_i_size.width() -
                                               (ARect.left() == 0 ? 0 : ARect.left()));
    // Lines as the wrapped display makes them, paragraph by paragraph.
    const int lineHeight = HeightOfOneLine();
    // Counting stops one line past the maximum height, since the result is capped there anyway.
    const int maxLines = std::max(1, maximum_height / lineHeight + 1);
    int lines = 0;
    const qint64 n = text.size();
    qint64 pos = 0;
    // A text that ends with a line break loops once more with pos == n and counts its empty last
    // line.
    while (pos <= n && lines < maxLines) {
        qint64 paraEnd = pos;
        while (paraEnd < n && !isLineBreak(text[qsizetype(paraEnd)]))
            ++paraEnd;
        qint64 p = pos;
        // Each paragraph counts at least one line, even an empty one; the blanks after each cut
        // are skipped, as the display does.
        do {
            ++lines;
            if (p >= paraEnd)
                break;
            p = LineEnd(anHDC, text, p, paraEnd, width);
            while (p < paraEnd && text[qsizetype(p)].unicode() <= 0x20)
                ++p;
        } while (p < paraEnd && lines < maxLines);
        if (paraEnd >= n)
            break;
        pos = paraEnd + (text[qsizetype(paraEnd)] == u'\r' && paraEnd + 1 < n &&
                                 text[qsizetype(paraEnd) + 1] == u'\n' ? 2 : 1);
    }
    lines = std::max(1, lines);
    // A quarter line is added below the text, and the whole is capped at maximum_height. Example:
    // 3 lines of 16 give 52, so the bottom is top + 51.
    ARect.setBottom(ARect.top() + std::min(lines * lineHeight + lineHeight / 4, maximum_height) - 1);
}

void TUnicodeDisplayer::DrawConcSide(int fOutputting, QPainter *DC, const QString &text,
                                     bool left, bool highlighted, const QRect &rect,
                                     int &linesUsed, bool &allFit, bool &spare)
{
    const int lineHeight = HeightOfOneLine();
    const int total = std::max(1, RectHeightInTextLines(rect));
    // The key line is centred vertically; with an even number of lines it moves up half a line so
    // that the lines fill the rect evenly.
    qreal middleTop = rect.top() + rect.height() / 2.0 - lineHeight / 2.0;
    if (total % 2 == 0)
        middleTop -= lineHeight / 2.0;
    // Only the lines that can be shown are made.
    const qreal roomAbove = middleTop - rect.top() + 0.5;
    const qreal roomBelow = rect.bottom() + 1.5 - (middleTop + lineHeight);
    // The key line, plus as many whole lines as fit above it (for the left side) or below it (for
    // the right side).
    line_limit = 1 + std::max(0, int((left ? roomAbove : roomBelow) / lineHeight));
    TLineChunkList lines;
    ftravelling = left ? go_backwards : go_forwards;
    // The lines' layouts are kept for drawing them (one direction for the
    // whole line unless colours change inside it), and dropped however
    // this ends.
    struct TDropPrepared {
        // Clears the stored layouts and the prepare direction on every way out of this method.
        TUnicodeDisplayer &d;
        ~TDropPrepared()
        {
            d.prepared.clear();
            d.prepare_direction = 0;
        }
    } dropPrepared{*this};
    prepared.clear();
    // Layouts are kept only when drawing on a painter without colour ranges, because runs with
    // their own colours are laid out apart.
    prepare_direction = DC && !fcolours_may_change ? (Bidi ? 2 : 1) : 0;
    SiftlineBuildAListOfLines(DC, lines, rect.width(), rect.height() / 2, text.size(), text);
    // With both reset, crops made later while drawing only measure and store nothing, and other
    // callers fall back to the height rule for lines.
    prepare_direction = 0;
    line_limit = 0;
    // Which half holds the first line: the left context is read before the
    // key word, so it stands on the reading-start side.
    const bool onLeftHalf = left != Bidi;
    const int half = rect.width() / 2;
    linesUsed = 0;
    qint64 covered = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const qreal top = left ? middleTop - i * lineHeight : middleTop + i * lineHeight;
        if (top < rect.top() - 0.5 || top + lineHeight > rect.bottom() + 1.5)
            break;
        const TWordChunk &c = lines.Chunk(i);
        QRect box = rect;
        box.setTop(int(top));
        box.setHeight(lineHeight + 2);
        // Line text leans towards the key word: the left side is aligned right and the right side
        // left, and the other way round when Bidi.
        alignment_type align = left ? 2 : 1;
        if (Bidi)
            align = left ? 1 : 2;
        // Only the key line is held to its half of the rect; the further lines use the full width.
        if (i == 0) {
            if (onLeftHalf)
                box.setRight(rect.left() + half - 1);
            else
                box.setLeft(rect.left() + half);
        }
        const qreal w = line_widths[size_t(i)];
        DisplayOneWideLine(fOutputting, DC, text, c.starts, top, c.ends - c.starts + 1, w,
                           highlighted, false, false, false, box, align);
        covered += c.ends - c.starts + 1;
        ++linesUsed;
    }
    // The lines cut with SiftlineBuildAListOfLines lie end to end, so their lengths add up to the
    // whole text only when every line was drawn.
    allFit = covered >= text.size();
    // Room left over: the side's whole text is narrower than its part of
    // the rectangle (the first line's half and the further full lines).
    const int sideLines = std::max(1, (total + 1) / 2);
    // Example: width 400 with 5 lines in all gives 3 lines per side, and room = 200 + 2 * 400 =
    // 1000.
    const qreal room = half + qreal(sideLines - 1) * rect.width();
    qreal sideWidth = 0;
    for (qreal w : line_widths)
        sideWidth += w;
    spare = allFit && sideWidth < room;
}

bool TUnicodeDisplayer::ConcordanceDisplayAWideString(int fOutputting, QPainter *anHDC,
                                                      const QString &source_wide,
                                                      const QString &source_prefix,
                                                      const QString &source_suffix,
                                                      qint64 midpoint, bool just_measuring,
                                                      bool is_highlighted, const QRect &rect)
{
    Q_UNUSED(source_prefix);
    Q_UNUSED(source_suffix);
    Q_UNUSED(just_measuring);
    rect_bigger_than_conc_line = false;
    conc_line_bigger_than_rect = false;
    Setup_TextMetrics(fOutputting, anHDC);
    const int inset = qRound(letter_i_size.width());
    const QRect box = rect.adjusted(inset, 0, -inset, 0);
    const qint64 n = source_wide.size();
    // The side texts are split at midpoint shifted by HorizontalConcDisplacement, clamped into the
    // line.
    const qint64 split = std::clamp<qint64>(midpoint + HorizontalConcDisplacement, 0, n);
    QString leftText = myUnicodeNew::ExpandTabbedWideString(source_wide.left(split), fTabSpaces);
    QString rightText = myUnicodeNew::ExpandTabbedWideString(source_wide.mid(split), fTabSpaces);
    // Blanks next to the key word's far ends are dropped: the leading ones of the left text and
    // the trailing ones of the right text.
    qsizetype lead = 0;
    while (lead < leftText.size() && leftText[lead].isSpace())
        ++lead;
    leftText.remove(0, lead);
    while (!rightText.isEmpty() && rightText.back().isSpace())
        rightText.chop(1);
    // True when the split falls between two letters or digits.
    fconc_line_in_mid_word = !leftText.isEmpty() && leftText.back().isLetterOrNumber() &&
                             !rightText.isEmpty() && rightText.front().isLetterOrNumber();
    // Colour ranges are given for the whole line; the left side begins
    // `lead` characters into it and the right side at the split.
    int usedLeft = 0, usedRight = 0;
    bool leftFit = true, rightFit = true, leftSpare = false, rightSpare = false;
    // Each side tests the ranges against its own text, starting from the flag as it was before
    // either side.
    const bool changes = fcolours_may_change;
    fcolours_may_change = changes && GetWhetherColoursDoChange(leftText, lead);
    DrawConcSide(fOutputting, anHDC, leftText, true, is_highlighted, box, usedLeft, leftFit,
                 leftSpare);
    fcolours_may_change = changes && GetWhetherColoursDoChange(rightText, split);
    DrawConcSide(fOutputting, anHDC, rightText, false, is_highlighted, box, usedRight, rightFit,
                 rightSpare);
    fconc_line_in_mid_word = false;
    conc_line_bigger_than_rect = !leftFit || !rightFit;
    // The rect counts as too big only for a side with room to spare whose text does not already
    // reach its end of the file (at_file_edge[0] for the left side, [1] for the right).
    rect_bigger_than_conc_line = (leftSpare && !at_file_edge[0]) || (rightSpare && !at_file_edge[1]);
    if (fcolours_may_change)
        ResetOriginalColour(anHDC, is_highlighted);
    return !rect_bigger_than_conc_line;
}

// ============================================================== TColourWideStringList

TColourWideStringList::TColourWideStringList()
    : mydefault_colours(Wdef::GetBaseandHighlightColours(Wdef_mini::colours_and_typefaces, 0)),
      unicode_displayer(std::make_unique<TUnicodeDisplayer>(0, mydefault_colours, false,
                                                            0x0400, nullptr))
{
}

TColourWideStringList::~TColourWideStringList() = default;

void TColourWideStringList::Clear()
{
    // Strings and colours are always cleared together, so they stay parallel.
    objects.clear();
    strings.clear();
}

void TColourWideStringList::Add(const QString &s, std::unique_ptr<TItemColours> colours)
{
    // Without colours of its own, the item takes the pair set by ChangeColour when either colour
    // is set; an item stored with null colours is skipped by DrawItem.
    if (!colours && (next_foreground >= 0 || next_background >= 0))
        colours = std::make_unique<TItemColours>(TItemColours{next_foreground, 0, next_background, 0});
    strings.append(s);
    objects.push_back(std::move(colours));
}

void TColourWideStringList::ChangeColour(qint32 new_foreground_colour, qint32 new_background_colour)
{
    // -1 means no colour; DrawItem applies only values of 0 or more.
    next_foreground = new_foreground_colour;
    next_background = new_background_colour;
}

void TColourWideStringList::RestoreColours()
{
    next_foreground = -1;
    next_background = -1;
}

void TColourWideStringList::DrawItem(int fOutputting, QPainter *ACanvas, int Index,
                                     int ImageIndex, int TabPosition, const QRect &Rect,
                                     bool selected, bool rightToLeft)
{
    Q_UNUSED(TabPosition);
    if (Index < 0 || Index >= Count() || !objects[size_t(Index)] || !ACanvas)
        return;
    const TItemColours &item = *objects[size_t(Index)];
    TUnicodeDisplayer &d = *unicode_displayer;
    // The shared displayer still holds the previous item's colours, so the defaults are set again
    // first.
    d.SetBaseColour(mydefault_colours.base_foreground);
    d.SetBaseBackground(mydefault_colours.base_background);
    ACanvas->fillRect(Rect, Wdef_mini::MyColourToQColor(selected ? Wdef_mini::clHighlight : Wdef_mini::clWindow));
    int textLeft = Rect.left() + 2;
    if (imagelist && ImageIndex >= 0) {
        // A foreground below -1 marks an item drawn with its image; any other item with an image
        // index gets a fixed 22-pixel indent instead.
        if (item.foreground < -1 && ImageIndex < imagelist->size()) {
            // Converting to ARGB32 makes setPixel(x, y, 0) fully transparent.
            QImage image = (*imagelist)[ImageIndex].convertToFormat(QImage::Format_ARGB32);
            // Red is the transparent colour of the images.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                        image.setPixel(x, y, 0);
            ACanvas->drawImage(QPoint(Rect.left() + 2, Rect.top()), image);
            textLeft = Rect.left() + 2 + image.width() + 4;
        } else {
            textLeft = Rect.left() + 22;
        }
    } else if (with_numbers) {
        // The number stands on the window colour filled above: its text colour.
        ACanvas->setPen(Wdef_mini::MyColourToQColor(selected ? Wdef_mini::clHighlightText
                                                             : Wdef_mini::clWindowText));
        // Numbers count from 1, and a blank separates each number from its text.
        const QString number = QString::number(Index + 1) + u' ';
        // The baseline is set one ascent below the top, so the number sits on the item's first
        // line.
        ACanvas->drawText(QPointF(Rect.left() + 2, Rect.top() + QFontMetricsF(ACanvas->font()).ascent()),
                          number);
        textLeft = Rect.left() + 2 + qCeil(QFontMetricsF(ACanvas->font()).horizontalAdvance(number));
    }
    // The item's own colours, when set, replace the defaults for this item only.
    if (item.foreground >= 0)
        d.SetBaseColour(quint32(item.foreground));
    if (item.background >= 0)
        d.SetBaseBackground(quint32(item.background));
    d.Bidi = rightToLeft;
    QRect textRect = Rect;
    textRect.setLeft(textLeft);
    // The string is drawn on one line, unwrapped, aligned with alignment 2 for right to left and 1
    // otherwise.
    d.DisplayAWideString(fOutputting, ACanvas,
                         myUnicodeNew::ExpandTabbedWideString(strings[Index], d.TabSpaces()), false,
                         selected, false, rightToLeft ? 2 : 1, textRect);
}

}  // namespace unicode_displayU

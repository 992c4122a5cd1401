#pragma once
// Drawing the text of a grid cell: the text is cut into runs of one writing
// direction and one colour and typeface, measured once, laid out in one or
// more lines inside the cell and painted left to right or right to left.
// Key-word-in-context lines put the search word at the centre of the cell,
// the following context to its right (and below), the preceding context to
// its left (and above), so that the search words of a column line up.

#include "Wdef_grid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace unicode_conc_display {

// Pixels added after every run; 3 when the language needs extra room
// between runs, else 0.
extern int Interword_spacing;
// Runs are drawn interline_spacing / 2 pixels below the top of their line.
extern int interline_spacing;
extern int left_edge_margin;
extern int right_edge_margin;

constexpr qint16 dirLTR = 1, dirRTL = 2;

struct TWordChunk {
    QString w;
    int pixel_width = 0;
    qint16 direction = dirLTR;
    Wdef::TExtraFontRec colourAndFont;
};

struct TWordChunkHolder {
    TWordChunk data;
};

// The runs of one text. Built afresh for every text drawn.
class TWordChunkList {
public:
    TWordChunkList(const Wdef::TExtraFontRec &defaults, bool concordancing);

    void Clear() { FItems.clear(); }
    qsizetype Count() const { return FItems.size(); }
    const TWordChunk &Items(qsizetype i) const { return FItems.at(i).data; }

    // Cuts text into runs (see the class comment of TDrawTextForGrid). The
    // search word (1-based position, length; position 0 for none) gives
    // searchWordRun the index of its run, else -1; with padding the search
    // word gets a blank on either side. Widths are measured with dc's font.
    void LoadFrom(const QString &text, int &searchWordRun, bool padding, int baseDirection,
                  quint32 lcid, QPainter *dc, const Wdef::TExtraFontList *extraFonts,
                  int searchWordLength, int searchWordPosition);

    Wdef::TExtraFontRec fdefault_ColoursAndFont;
    bool concordancing;
    bool has_RTL_sequences = false;
    bool has_LTR_sequences = false;

private:
    void AddRun(const QString &text, int start, int length, qint16 direction);

    QList<TWordChunkHolder> FItems;
    // The state of the LoadFrom in progress.
    QPainter *fdc = nullptr;
    const QFontMetricsF *fMetrics = nullptr;
    const Wdef::TExtraFontList *fExtra = nullptr;
    bool fPadding = false;
    int fSWPosition = 0, fSWLength = 0, fSWRun = -1;
};

// Font-change callback of the owner, kept for it and not called while drawing.
using TChangeColourOrFontEvent = std::function<void(const Wdef::TExtraFontRec &)>;

// Bidirectional mode of the engine.
constexpr int bdLeftToRight = 0, bdRightToLeft = 1;

class TDrawTextForGrid {
public:
    TDrawTextForGrid(const Wdef::TExtraFontRec &defaultColours, int direction,
                     TChangeColourOrFontEvent onChangeFont);

    // The font of the cells, the locale and charset of the language, and the
    // runs of special colour of the next text.
    void SetFontAndLanguageFeatures(const QFont &font, quint32 lcid, quint8 charset,
                                    const Wdef::TExtraFontList *extraFonts);

    void SetBaseColour(quint32 c) { fdefault_ColoursAndFont.text_colour = c; }
    void SetBaseBackground(quint32 c) { fdefault_ColoursAndFont.background_colour = c; }
    void SetHighLightBackground(quint32 c) { fdefault_ColoursAndFont.highlighted_background_colour = c; }
    void SetColourAndTypeface(int entry) { fColourAndTypeFace = entry; }
    void SetBaseTypeface(quint8 bits) { fdefault_ColoursAndFont.typeface = bits; }

    // A key-word-in-context line: the search word (1-based midpoint,
    // hitCharacters long) starts at the centre of rect. Returns the rectangle
    // the line was laid out in (grown by up to 8 lines each way while
    // measuring).
    QRect DrawConcText(const QString &all_lines, int midpoint, int hitCharacters, QPainter *dc,
                       const QRect &rect, bool highlighted, bool paddingSW,
                       Wdef::output_type outputting);
    // Any other text, aligned by alignment (Wdef::alignment_type). With
    // positionXFirst > 0 the first line starts there and the background is
    // left alone. whereXStopped gets the x reached.
    void DrawPlainText(const QString &all_lines, QPainter *dc, const QRect &rect,
                       Wdef::alignment_type alignment, bool isMainWordColumn, bool highlighted,
                       bool isWordWrapped, Wdef::output_type outputting, int positionXFirst,
                       int &whereXStopped);

    // Colours and fills the background of the next text.
    void SetupBasicColours(QPainter *dc, const QRect &rect, bool fillBackground, bool highlighted,
                           Wdef::output_type outputting);
    // Paint one run at x (advancing x; PaintRTL moves x back first), its
    // blanks on the side they stand in the painting direction.
    void PaintLTR(QPainter *dc, const TWordChunk &chunk, int &x, int y, const QRect &clip);
    void PaintRTL(QPainter *dc, const TWordChunk &chunk, int &x, int y, const QRect &clip);
    // One laid-out line in the grid's direction. Right to left, a sequence
    // of left-to-right runs (numbers, Latin names) is painted as one block
    // in its own order.
    void PaintAline(QPainter *dc, const TWordChunkList &runs, int first, int last, int &x, int y,
                    const QRect &clip);
    void PaintAlineReversed(QPainter *dc, const TWordChunkList &runs, int first, int last, int &x,
                            int y, const QRect &clip);
    // The font of a run on the device, and back to the base font.
    void SetColourAndFont(QPainter *dc, const Wdef::TExtraFontRec &rec);
    void ResetFont(QPainter *dc);

    int HorizontalConcDisplacement() const { return fHorizontalConcDisplacement; }
    void SetHorizontalConcDisplacement(int v) { fHorizontalConcDisplacement = v; }
    int Bidi() const { return fdirection; }
    void SetBidi(int v) { fdirection = v; }
    bool JustMeasuring() const { return fjust_measuring; }
    void SetJustMeasuring(bool v) { fjust_measuring = v; }
    bool MonoChromePrinting() const { return fprint_monochrome; }
    void SetMonoChromePrinting(bool v) { fprint_monochrome = v; }
    const Wdef::TExtraFontRec &DefaultColoursAndFont() const { return fdefault_ColoursAndFont; }
    void SetDefaultColoursAndFont(const Wdef::TExtraFontRec &r) { fdefault_ColoursAndFont = r; }
    quint32 BaseColour() const { return fdefault_ColoursAndFont.text_colour; }
    quint32 BaseBackground() const { return fdefault_ColoursAndFont.background_colour; }
    quint8 BaseTypeface() const { return fdefault_ColoursAndFont.typeface; }
    const Wdef::TExtraFontList *ExtraFontList() const { return fExtraFontList; }
    TChangeColourOrFontEvent OnChangeColourOrFont;

    bool ExtraSpaceNeeded = false;
    bool text_fits_within_Rect = true;
    // Lines the last text was laid out in.
    int lines_laid_out = 0;

private:
    // Paints one run with its left edge at x (without its leading or
    // trailing blanks when asked); returns the width it took.
    int PaintRun(QPainter *dc, const TWordChunk &chunk, int x, int y, bool skipLead, bool skipTrail);
    // Paints runs first..last in the grid's direction from x (leftwards for
    // right-to-left), advancing x; firstAlone keeps the first run out of a
    // block of left-to-right runs.
    void PaintLine(QPainter *dc, const TWordChunkList &runs, int first, int last, int &x, int y,
                   bool firstAlone);
    int BlankWidth(QPainter *dc, const QString &blanks) const;
    int LineHeight(QPainter *dc) const;
    int WidthOf(QPainter *dc, const QString &s) const;

    QFont LogRec;  // the cells' font
    int BaseFontWeight = QFont::Normal;
    quint32 fLCID = 0;
    quint8 fcharset = 0;
    int fHorizontalConcDisplacement = 0;
    bool fpad_SWord = false;
    bool fhighlighted = false;
    bool fprint_monochrome = false;
    bool fjust_measuring = false;
    Wdef::TExtraFontRec fdefault_ColoursAndFont;
    const Wdef::TExtraFontList *fExtraFontList = nullptr;
    int fdirection;
    int fColourAndTypeFace = 0;
    TWordChunkList fRuns;  // reused from text to text
    int fAppliedTypeface = 0;  // typeface bits of the painter's font now
    qreal fAscent = 0;
};

}  // namespace unicode_conc_display

#pragma once
// Drawing and measuring wide text for owner-drawn lists, labels and
// printouts: a text is split into runs of one writing direction and fitted
// into a rectangle as one cropped line (with a purple bar marking the cut),
// as word-wrapped lines, or as a key-word-in-context line around a
// midpoint; colour and typeface may change inside the text where a list of
// font ranges says so.
//
// The device is a QPainter: its font measures and draws. A null painter
// measures only, in the displayer's Font. Cropping and wrapping cut only at
// grapheme boundaries, so a surrogate pair or a combining sequence is never
// split; a word wider than the box is broken rather than lost.

#include "Wdef.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class QFontMetricsF;
class QTextLayout;

namespace unicode_displayU {

using Wdef::alignment_type;
using Wdef::TMyCanvasFontRec;

// Output kinds above this one are printing.
constexpr int LastScreenOutput = 3;
// The mark of a cropped line.
constexpr quint32 CropBarColour = 0x800080;  // RGB 128, 0, 128

struct TWordChunk {
    qint64 starts = 0;  // 0-based, inclusive
    qint64 ends = -1;
    int direction = 0;  // 0 none, 1 left to right, 2 right to left
};

class TWordChunkHolder {
public:
    explicit TWordChunkHolder(const TWordChunk &c) : chunk(c) {}
    TWordChunk chunk;
};

// A list that owns its holders.
class TWordChunkList {
public:
    virtual ~TWordChunkList() = default;
    void Add(const TWordChunk &chunk) { items.push_back(std::make_unique<TWordChunkHolder>(chunk)); }
    void Clear() { items.clear(); }
    int Count() const { return int(items.size()); }
    const TWordChunk &Chunk(int i) const { return items[size_t(i)]->chunk; }

private:
    std::vector<std::unique_ptr<TWordChunkHolder>> items;
};

// One chunk per output line.
class TLineChunkList : public TWordChunkList {};

enum TForwardsBack { go_forwards, go_backwards };
enum TSwitch_type { no_switch, switch_on, switch_off };

struct TChangeColourRec {
    TSwitch_type switch_ = no_switch;
    int extrafont_num = 0;  // 1-based
};

struct TChangeColourList {
    qint64 fstarts_at = 0;
    std::vector<TChangeColourRec> fpositions;
};

// A kept span [start, finish) of a text with its size.
struct TCropRec {
    qint64 start = 0;
    qint64 finish = 0;
    QSizeF cropped_pixel_size;
};

struct TTextMetricRec {
    int height = 1;
    qreal ascent = 0;
    int internal_leading = 0;
};

class TUnicodeDisplayer {
public:
    TUnicodeDisplayer(quint8 ATypeface, const TMyCanvasFontRec &ADefaultColours, bool ABidi,
                      quint32 anLCID, Wdef::TChangeColourOrFontEvent AnOnChangeFont);
    ~TUnicodeDisplayer();

    // ---- properties --------------------------------------------------------
    quint32 BaseColour() const { return colours.base_foreground; }
    quint32 HighlightColour() const { return colours.highlight_foreground; }
    quint32 BaseBackground() const { return colours.base_background; }
    quint32 HighlightBackground() const { return colours.highlight_background; }
    void SetBaseColour(quint32 c);
    void SetBaseBackground(quint32 c);
    void SetHighLightColour(quint32 c);
    void SetHighLightBackground(quint32 c);
    TMyCanvasFontRec DefaultColours() const { return colours; }
    // The four colours, system colours resolved.
    TMyCanvasFontRec WindowsColours() const;
    int TabSpaces() const { return fTabSpaces; }
    void SetTabSpaces(int n) { fTabSpaces = std::max(0, n); }

    quint8 BaseTypeface = 0;
    const Wdef::TExtraFontList *ExtraFontList = nullptr;  // not owned; may be null
    int InterlinearSpacing = 0;
    quint32 LCID = 0;
    bool MonoChrome_Printing = false;
    Wdef::TChangeColourOrFontEvent OnChangeColourOrFont;
    // Measures when no painter is given.
    QFont Font;
    // With logging on, each drawn piece is logged by its length.

    // ---- state -----------------------------------------------------------
    bool Bidi = false;
    qreal x_position = 0;
    qreal Initial_X_Position = 0;
    QSizeF displayed_size;
    QSizeF letter_i_size;
    qreal fAveCharWidth = 1;
    TTextMetricRec fTextMetric;
    TForwardsBack ftravelling = go_forwards;
    bool fcolours_may_change = false;
    bool fconc_line_in_mid_word = false;
    Wdef::TExtraFontRec fConcLastColour;
    bool didnt_fit = false;
    bool rect_bigger_than_conc_line = false;
    bool conc_line_bigger_than_rect = false;
    std::array<bool, 2> at_file_edge{};  // left context at the file's start, right at its end
    qint64 HorizontalConcDisplacement = 0;
    TChangeColourList change_list;

    // ---- routines ----------------------------------------------------------
    std::unique_ptr<TWordChunkList> BuildATallyset(const QString &text, qint64 length) const;
    // Draws the text (one line, or wrapped) and records its size; returns
    // the rectangle used.
    QRect DisplayAWideString(int fOutputting, QPainter *anHDC, const QString &source_wide,
                             bool just_measuring, bool is_highlighted, bool is_word_wrapped,
                             alignment_type alignment, const QRect &rect);
    // False exactly when rect_bigger_than_conc_line is set.
    bool ConcordanceDisplayAWideString(int fOutputting, QPainter *anHDC,
                                       const QString &source_wide, const QString &source_prefix,
                                       const QString &source_suffix, qint64 midpoint,
                                       bool just_measuring, bool is_highlighted,
                                       const QRect &rect);
    void ComputeRectHeightOfWideString(int fOutputting, QPainter *anHDC,
                                       const QString &source_wide, alignment_type alignment,
                                       QRect &ARect, int maximum_height);
    // Draws text[from, from + count) as one line at top; returns where the
    // next line begins, or -1 when the text ended or nothing was drawn.
    qint64 DisplayOneWideLine(int fOutputting, QPainter *anHDC, const QString &text, qint64 from,
                              qreal top, qint64 count, qreal text_width, bool highlighted,
                              bool just_measuring, bool word_wrapped, bool from_middle,
                              const QRect &rect, alignment_type alignment);
    // Shortens text[start, end) until it fits available (at its end when
    // travelling forwards, at its start when backwards; at words when asked).
    TCropRec CroppedLinePositions(QPainter *anHDC, qreal width_so_far, qreal available,
                                  const QString &text, qint64 start, qint64 end,
                                  bool at_words) const;
    void SiftlineBuildAListOfLines(QPainter *anHDC, TLineChunkList &list, qreal width,
                                   int height, qint64 length, const QString &text);
    qreal AssessDirectionAndStartPoint(alignment_type alignment, qreal text_width,
                                       const QRect &rect, bool from_middle, bool no_shift);
    bool GetWhetherColoursDoChange(const QString &text, qint64 offset);
    void Setup_TextMetrics(int fOutputting, QPainter *anHDC);
    void ResetOriginalColour(QPainter *anHDC, bool highlighted);
    qreal MeasuredTextPixelLength(QPainter *anHDC, const QString &text, qint64 from,
                                  qint64 chars) const;
    int HeightOfOneLine() const;
    int RectHeightInTextLines(const QRect &rect) const;

private:
    void CheckColours();
    QFontMetricsF Metrics(QPainter *DC) const;
    void DrawPiece(QPainter *DC, const QString &text, qint64 a, qint64 b, qreal left, qreal top,
                   qreal width, int direction);
    // The end of the longest start of text[a, b) no wider than limit, as the
    // line breaker finds it, with its width. A negative limit counts from
    // the width of the whole span (the whole less -limit).
    // *restWidth, when asked, gets the width of the rest (-1 when unknown).
    // *keep, when given, gets the layout (made for drawing its first line
    // in prepare_direction) when something fitted.
    qint64 FitPrefix(QPainter *DC, const QString &text, qint64 a, qint64 b, qreal limit,
                     bool at_words, qreal &width, qreal *restWidth = nullptr,
                     std::shared_ptr<QTextLayout> *keep = nullptr) const;
    // Sets layout up for text[a, b) as a drawn piece is: the device's font,
    // left-aligned, in the direction given (0: the text's own).
    void SetUpLayout(QTextLayout &layout, QPainter *DC, const QString &text, qint64 a, qint64 b,
                     int direction, QTextOption::WrapMode wrap) const;
    // text[a, b) laid out as one line, ready to draw.
    std::shared_ptr<QTextLayout> PieceLayout(QPainter *DC, const QString &text, qint64 a,
                                             qint64 b, int direction) const;
    qint64 LineEnd(QPainter *DC, const QString &text, qint64 from, qint64 stop, qreal width) const;
    void SetColoursFrom(const TMyCanvasFontRec &c, bool highlighted);
    void DrawConcSide(int fOutputting, QPainter *DC, const QString &text, bool left,
                      bool highlighted, const QRect &rect, int &linesUsed, bool &allFit,
                      bool &spare);

    // A piece laid out while its line was cut, drawn from that same layout
    // (the glyphs are shaped once for measuring and drawing).
    struct TPreparedPiece {
        const QChar *text = nullptr;
        qint64 a = 0, b = 0;
        int direction = 0;
        std::shared_ptr<QTextLayout> layout;
    };
    // Filled while the lines of a key-word-in-context side are made, for
    // as long as they are drawn; cuts keep their layouts while
    // prepare_direction (1 left to right, 2 right to left) is set.
    mutable std::vector<TPreparedPiece> prepared;
    int prepare_direction = 0;

    TMyCanvasFontRec colours;
    std::vector<qreal> line_widths;  // of the lines SiftlineBuildAListOfLines made
    int line_limit = 0;              // lines it may make; 0: as many as the height allows
    int fTabSpaces = 4;
    quint32 fTextColour = 0;
    quint32 fBackColour = 0xFFFFFF;
};

// Width of text[from, from + chars) (0 for none).
qreal MeasuredTextPixelLength(const QFontMetricsF &metrics, const QString &text, qint64 from,
                              qint64 chars);

// A string list whose items draw themselves in colour. An item's object
// carries its foreground and background (negative: the default), and a
// value below -1 in its first field selects its image.
class TColourWideStringList {
public:
    struct TItemColours {
        qint32 foreground = -1;
        qint32 second = 0;
        qint32 background = -1;
        qint32 fourth = 0;
    };
    TColourWideStringList();
    ~TColourWideStringList();

    void Clear();
    int Count() const { return int(strings.size()); }
    void Add(const QString &s, std::unique_ptr<TItemColours> colours = {});
    QString Strings(int i) const { return strings.value(i); }
    // Colours given to the items added next (negative: the default).
    void ChangeColour(qint32 new_foreground_colour, qint32 new_background_colour);
    void RestoreColours();
    // imageIndex selects from images (may be empty).
    void DrawItem(int fOutputting, QPainter *ACanvas, int Index, int ImageIndex, int TabPosition,
                  const QRect &Rect, bool selected, bool rightToLeft);

    TMyCanvasFontRec mydefault_colours;
    std::unique_ptr<TUnicodeDisplayer> unicode_displayer;
    const QList<QImage> *imagelist = nullptr;
    bool with_numbers = false;

private:
    QStringList strings;
    std::vector<std::unique_ptr<TItemColours>> objects;
    qint32 next_foreground = -1, next_background = -1;
};

}  // namespace unicode_displayU

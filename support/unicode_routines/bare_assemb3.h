#pragma once
// Tight buffer routines: integer search, in-place removal and replacement of
// one character, and the word scanner that the analysis tools run over a
// text and its parallel array of character-class words.

#include "Wdef.h"

#include <QString>

#include <functional>

namespace bare_assemb3 {

// ---- Plain buffers (A: bytes, W: UTF-16 units) -----------------------------

// 1-based position of value among the first count elements of array; when
// it is absent (or count is 0) the result is value itself.
qint32 ScanForInt(qint32 value, const qint32 *array, qint64 count);

// Removes every ch from the first length elements, moving the kept ones
// forward, and writes one zero behind the last kept one. Nothing is written
// when nothing was removed (so nothing is ever written past length).
void RemoveCharA(char *buffer, char ch, qint64 length);
void RemoveCharW(char16_t *buffer, char16_t ch, qint64 length);

void ReplaceChar1ByChar2A(char *buffer, char ch1, char ch2, qint64 length);
void ReplaceChar1ByChar2W(char16_t *buffer, char16_t ch1, char16_t ch2, qint64 length);

// ---- The word scanner ------------------------------------------------------

// Class bits of the type words (the CT_CTYPE1 bits the scanner reads, and
// two of the suite's own).
enum ScanClass : quint16 {
    scDigit = 0x0004,
    scSeparator = 0x0068,   // space, control, blank
    scBlankLike = 0x0078,   // space, punctuation, control, blank
    scAlpha = 0x0100,
    scWord = 0x0104,        // letter or digit
    scDefinedOnly = 0x0200,
    scIgnorable = 0x0800,   // passed over by matching
    scMarker = 0x8000,      // no class: the low 11 bits are a marker code
    scMarkerCode = 0x07FF,
};

// Codes in the wanted word.
enum WantedCode : char16_t {
    wcLiteralOff = 0x18,
    wcLiteralOn = 0x19,
    wcRestOfWord = 0x1A,
    wcDigits = 0x1B,
    wcAnyUnit = 0x1C,
    wcStar = 0x1D,
    wcLetter = 0x1E,
    wcBlank = 0x20,
};

// Marker codes acted upon while scanning.
enum MarkerCode : quint16 {
    mcSentenceStart = 14, mcSentenceEnd = 15, mcParagraphStart = 16, mcParagraphEnd = 17,
    mcHeadingStart = 18, mcHeadingEnd = 19, mcSectionStart = 20, mcSectionEnd = 21,
};

// Called at the end of a sentence, paragraph, heading or section with its
// number and its word counter. All four do nothing until a tool binds them.
using THandleTextSectionProc = std::function<void(qint32 aNumber, qint32 aEnds_at)>;
extern THandleTextSectionProc HandleSentenceEndProc;
extern THandleTextSectionProc HandleParagraphEndProc;
extern THandleTextSectionProc HandleHeadingEndProc;
extern THandleTextSectionProc HandleSectionEndProc;

// Finds the next occurrence of wanted (L units, with codes) among the first
// N units of buffer and returns the address of its first unit, or null.
// types points at the first type word, lastType at the last one of the
// buffer: the scanner reads text and type words only from types to
// lastType (the buffer must hold at least that many units), so a match may
// run past the N scanned units up to the buffer's end; whole-word start is
// not tested for the first unit of the buffer. upperForm and lowerForm have
// L units each and are the case forms tried when caseSensitive is false
// (null: the wanted word itself). For byte text the low byte of each wanted
// unit is compared. A match holds at least one unit; a star or a
// rest-of-word code never runs past a separator (space, control, blank).
// matchLength and matchedUnits are written only on a match; stats and
// insideHeading always.
const void *NewFindWantedInBuffer(const void *buffer, qint64 N, const quint16 *types,
                                  const quint16 *lastType, const char16_t *upperForm,
                                  const char16_t *wanted, const char16_t *lowerForm, qint32 L,
                                  bool caseSensitive, bool wholeWordStart, bool wholeWordEnd,
                                  bool wideText, bool blanksAndPunctuation, bool unused,
                                  qint32 &matchLength, qint32 &matchedUnits,
                                  Wdef::TSearchStatsRec &stats, bool &insideHeading,
                                  bool sentenceStartsIgnored, bool paragraphStartsIgnored,
                                  bool headingStartsOnlyOpen, bool sectionStartsIgnored);

// Re-classes the middle characters (the first C units of middle) that stand
// between two word characters among the N units of buffer: between letters
// they become letters (0x0300), after a digit or before one digits (0x0204).
void HandleMiddleChars(const void *buffer, quint16 *types, const char16_t *middle, qint32 C,
                       qint64 N, bool wideText, bool noCheckAfter, bool noCheckBefore);

}  // namespace bare_assemb3

#pragma once
// Statistics of the suite: association measures of a pair of words, the
// keyness of a word between two corpora and its probability, similarity
// coefficients, dispersion, index arithmetic for a triangular array of
// pairs, bit tables and a shuffled order of numbers.
//
// Measures are computed in long double and returned as float; where the
// comments say "rounded to float" the intermediate value is stored as a
// float before the next step, so results agree with the suite's stored
// figures to the last bit.

#include "Wdef.h"

#include <QList>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace maths_routines {

using TArrayOfDouble = std::vector<double>;

// The keyness of one word: the two observed frequencies (the first negated
// when the chi-square is below 0.1), the statistic (negative when the word
// is relatively rarer in the first corpus), nine zero fields and three
// fields of Myfilestreamu::nowt: fifteen 32-bit fields in all.
struct TKeynessResult {
    qint32 freq1 = 0;
    qint32 freq2 = 0;
    float statistic = 0;
    qint32 zero[9] = {};
    qint32 unused[3] = {};
};
static_assert(sizeof(TKeynessResult) == 60);

// A pair of 32-bit integers (x, then y).
struct TXYPair {
    qint32 x = 0;
    qint32 y = 0;
};

// Association measures of a pair: a and b the frequencies of the two
// words, c of the pair together, N the total number of words.
float MI_Durrant(qint32 a, qint32 b, qint32 c, qint32 N);
float MI_Oakes171(qint32 a, qint32 b, qint32 c, qint32 N);
float MI3(qint32 a, qint32 b, qint32 c, qint32 N);
float SpecificMutualInformation(qint32 a, qint32 b, qint32 c, qint32 N);
float T_Score(qint32 a, qint32 b, qint32 c, qint32 N);
float Z_Score(qint32 a, qint32 b, qint32 c, qint32 N, qint32 span);
float Log_Likelihood_SameCorpus_Oakes(qint32 a, qint32 b, qint32 c, qint32 N);

// Keyness: a and b the frequencies in corpus 1 and 2, c and d their sizes.
float Log_Likelihood_Lancaster(qint32 a, qint32 b, qint32 c, qint32 d);
float Log_LikelihoodSameCorpusOld(qint32 a, qint32 b, qint32 c);
TKeynessResult CalcX2(qint32 observed1, qint32 observed2, qint32 size1, qint32 size2,
                      Wdef::keyness_procedure_type procedure);
// Upper-tail probability of a chi-square value with one degree of freedom.
double Norberto(float chiSquare);
// ln Γ(x) for x > 0 (meant for whole and half-whole x); 0 otherwise.
double Log_Gamma(double x);

// Similarity of two lists.
float Dice_Coefficient(qint32 shared, qint32 first, qint32 second);
float Dice_Coefficient(const QList<quint32> &first, const QList<quint32> &second);
float Overlap_Coefficient(qint32 shared, qint32 first, qint32 second);
float Overlap_Coefficient(const QList<quint32> &first, const QList<quint32> &second);
double DispersionValue(const TArrayOfDouble &values);
Wdef::text_stats_rec MergedTextStats(const Wdef::text_stats_rec &first,
                                     const Wdef::text_stats_rec &second);

// Triangular arrays of the pairs (y, x), y < x, of n items, stored in the
// order (0,1), (0,2) ... (0,n-1), (1,2) ... (n-2,n-1). Pairs with equal,
// negative (0-based) or non-positive (1-based) items, or an item beyond n,
// give -1.
qint64 SingleArrayLengthForXInterRelationships(qint64 n);
qint64 SingleArrayPosForXYValue(qint64 x, qint64 y, qint64 n);
qint64 SingleArrayPosForXYValue1Based(qint64 x, qint64 y, qint64 n);
TXYPair XYFromSingleArrayPosPos(qint64 position, qint64 n);

// Bits: index 0 holds 1.
extern const std::array<quint16, 16> bit_array16;
extern const std::array<quint32, 32> bit_array32;
bool IsBitSet32(int index, quint32 value);
bool IsBitSet16(int index, quint16 value);
void SetBit32(int index, quint32 &variable);
void SetBit16(int index, quint16 &variable);
void SwapAround(TXYPair &pair);

// The numbers 0 .. n-1 in a shuffled order: each position in turn is
// swapped with another drawn at random (never with itself when n > 2).
// n <= 1 gives the identity.
class TShuffledNumbers {
public:
    explicit TShuffledNumbers(qint32 an_upper_limit);
    // The number at a 0-based index; -1 outside 0 .. upper_limit-1.
    qint32 GetANumber(qint32 index) const;

    qint32 upper_limit = 0;
    std::vector<qint32> temp_int;

private:
    void ComputeShuffledNonRepeatedNumbers();
    std::mt19937 random_;
};

}  // namespace maths_routines

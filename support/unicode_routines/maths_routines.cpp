/*
 * Computes the suite's statistics in long double and rounds them to float. Zero or negative
 * contingency cells are swapped for a tiny positive value, so logarithms and quotients stay
 * finite. Most association measures build their 2x2 table through cellsOf from the word
 * frequencies a and b, the pair frequency c and the total N. CalcX2 builds its own table from two
 * corpora and their sizes. The triangular-array functions map a pair to a position and back. The
 * probability and the shuffle yield to the host through MyYieldProcess while they work.
 */
#include "maths_routines.h"

#include "Myfilestreamu.h"
#include "Mykpsmall.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace maths_routines {

using Myfilestreamu::nowt;
using Wdef::keyness_procedure_type;
using Wdef::kpChiSquare;
using Wdef::kpLogLikelihood;
using Wdef::text_stats_rec;

namespace {

using Ext = long double;

// min() is the smallest normal long double, while the two constants below are the smallest
// denormals of their types.
constexpr Ext MinExtended = std::numeric_limits<long double>::min();
constexpr double MinDouble = std::numeric_limits<double>::denorm_min();
constexpr float MinSingle = std::numeric_limits<float>::denorm_min();

// Returns the substitute for zero, negative or NaN input, because the comparison is false for all
// three.
Ext positiveOr(Ext v, Ext substitute) { return v > 0 ? v : substitute; }

// The contingency cells of a pair, zero and negative cells replaced.
struct Cells {
    Ext o11, o12, o21, o22;
    Ext sum() const { return o11 + o12 + o21 + o22; }
};

// o11 is the pair count c, o12 the first word without the second (a - c), o21 the second without
// the first (b - c) and o22 the rest of N. For example, a=10, b=20, c=5, N=100 gives 5, 5, 15, 75.
// o22 subtracts the already substituted cells.
Cells cellsOf(qint32 a, qint32 b, qint32 c, qint32 N)
{
    Cells k;
    k.o11 = positiveOr(c, MinExtended);
    k.o12 = positiveOr(Ext(a) - c, MinExtended);
    k.o21 = positiveOr(Ext(b) - c, MinExtended);
    k.o22 = positiveOr(Ext(N) - k.o11 - k.o12 - k.o21, MinExtended);
    return k;
}

Ext xlnx(Ext x) { return x * std::log(x); }

// a * b / N in floating point, so large frequencies do not overflow.
Ext expected(qint32 a, qint32 b, qint32 N) { return Ext(a) * Ext(b) / Ext(N); }

}  // namespace

// Computes log2 of observed over expected, with E = a*b/N and no cell substitution, so c = 0 gives
// minus infinity. For example, a=10, b=20, c=5, N=100 gives E = 2 and log2(2.5) ≈ 1.32.
float MI_Durrant(qint32 a, qint32 b, qint32 c, qint32 N)
{
    float q = float(c);
    q = float(q / expected(a, b, N));
    return float(std::log2(Ext(q)));
}

// Gives the same ratio as MI_Durrant, built from the substituted cells: o11 times the cell sum
// over (o11+o12)(o11+o21). The cells 5, 5, 15, 75 give 500/200 = 2.5.
float MI_Oakes171(qint32 a, qint32 b, qint32 c, qint32 N)
{
    const Cells k = cellsOf(a, b, c, N);
    float q = float(k.o11);
    q = float(k.sum() * q);
    q = float(q / ((k.o11 + k.o12) * (k.o11 + k.o21)));
    return float(std::log2(Ext(q)));
}

// Cubes o11. The cells 5, 5, 15, 75 give 125*100/200 = 62.5, so log2 ≈ 5.97.
float MI3(qint32 a, qint32 b, qint32 c, qint32 N)
{
    const Cells k = cellsOf(a, b, c, N);
    return float(std::log2(k.o11 * k.o11 * k.o11 * k.sum() / ((k.o11 + k.o12) * (k.o11 + k.o21))));
}

// Divides each count by N separately. This is algebraically c*N/(a*b), with no substitution of
// zero counts.
float SpecificMutualInformation(qint32 a, qint32 b, qint32 c, qint32 N)
{
    const Ext n = N;
    return float(std::log2((c / n) / ((a / n) * (b / n))));
}

// Computes (O - E)/sqrt(O), where O is the substituted c. For example, c=5 and E=2 give 3/√5 ≈
// 1.34.
float T_Score(qint32 a, qint32 b, qint32 c, qint32 N)
{
    const Cells k = cellsOf(a, b, c, N);
    float t = float(k.o11);
    t = float(t - expected(a, b, N));
    return float(t / std::sqrt(k.o11));
}

float Z_Score(qint32 a, qint32 b, qint32 c, qint32 N, qint32 span)
{
    double p = double(b) / (double(N) - double(a));
    if (p == 0)
        p = MinDouble;
    const Ext e = Ext(span) * (Ext(a) * p);
    const float numerator = float(c - e);
    return float(numerator / std::sqrt((1 - Ext(p)) * e));
}

// This is G² of the 2x2 table written with x ln x: the cell terms, minus the four margin terms,
// plus the total term.
float Log_Likelihood_SameCorpus_Oakes(qint32 a, qint32 b, qint32 c, qint32 N)
{
    const Cells k = cellsOf(a, b, c, N);
    const Ext g = xlnx(k.o11) + xlnx(k.o12) + xlnx(k.o21) + xlnx(k.o22) - xlnx(k.o11 + k.o12)
                  - xlnx(k.o11 + k.o21) - xlnx(k.o12 + k.o22) - xlnx(k.o21 + k.o22)
                  + xlnx(k.sum());
    return float(2 * g);
}

// Uses the expected frequencies e1 = c(a+b)/(c+d) and e2 = d(a+b)/(c+d). For example, a=10, b=20,
// c=d=1000 gives e1 = e2 = 15 and G = 2(10 ln(2/3) + 20 ln(4/3)) ≈ 3.40.
float Log_Likelihood_Lancaster(qint32 a, qint32 b, qint32 c, qint32 d)
{
    const Ext A = positiveOr(a, MinExtended), B = positiveOr(b, MinExtended);
    const Ext C = positiveOr(c, MinExtended), D = positiveOr(d, MinExtended);
    const Ext e1 = positiveOr(C * (A + B) / (C + D), MinExtended);
    const Ext e2 = positiveOr(D * (A + B) / (C + D), MinExtended);
    return float(2 * (A * std::log(A / e1) + B * std::log(B / e2)));
}

// Whenever c is nonzero, e works out to (a+b)/2, so c only matters when it is zero. A zero c, a
// zero e or a zero a or b returns the smallest float denormal.
float Log_LikelihoodSameCorpusOld(qint32 a, qint32 b, qint32 c)
{
    const qint64 ab = qint64(a) + b;
    const qint64 twoC = 2 * qint64(c);
    if (twoC == 0)
        return MinSingle;
    const Ext e = Ext(c) * ab / twoC;
    if (e == 0 || a / e == 0 || b / e == 0)
        return MinSingle;
    return float(2 * (a * std::log(a / e) + b * std::log(b / e)));
}

TKeynessResult CalcX2(qint32 observed1, qint32 observed2, qint32 size1, qint32 size2,
                      keyness_procedure_type procedure)
{
    TKeynessResult r;
    r.freq1 = std::abs(observed1);
    r.freq2 = std::abs(observed2);
    // A zero frequency enters the table as the smallest double, while its stored frequency stays
    // 0.
    const double x1 = observed1 ? double(r.freq1) : MinDouble;
    const double x2 = observed2 ? double(r.freq2) : MinDouble;
    const qint64 n = qint64(size1) + size2;
    // The cells are the word in corpus 1, the word in corpus 2, and the other words of corpus 1
    // and of corpus 2. Any cell that is still zero or NaN becomes the smallest double.
    double cells[4] = {x1, x2, std::abs(double(size1) - r.freq1), std::abs(double(size2) - r.freq2)};
    for (double &x : cells)
        if (!(x > 0))
            x = MinDouble;
    // Rounding the row totals drops the tiny substitutes: r1 is the word's total frequency and r2
    // the total of the other words.
    const double r1 = std::nearbyint(cells[0] + cells[1]);
    const double r2 = std::nearbyint(cells[2] + cells[3]);
    std::fill(std::begin(r.unused), std::end(r.unused), nowt);
    r.statistic = 0;
    // Any other procedure returns the frequencies with a zero statistic.
    if (procedure != kpChiSquare && procedure != kpLogLikelihood)
        return r;

    const double e1 = n ? double(size1) * r1 / double(n) : 0;
    float statistic = 0;
    bool failed = n == 0;
    if (!failed && procedure == kpChiSquare) {
        const double expect[4] = {e1, double(size2) * r1 / double(n), double(size1) * r2 / double(n),
                                  double(size2) * r2 / double(n)};
        for (int k = 0; k < 4 && !failed; ++k) {
            if (expect[k] == 0) {
                failed = true;
                break;
            }
            // The 0.5 is subtracted only from differences of at least 0.5, so d never turns
            // negative.
            double d = std::abs(cells[k] - expect[k]);
            if (d >= 0.5)
                d -= 0.5;  // Yates' correction
            statistic = float(statistic + d * d / expect[k]);
        }
        if (!failed && statistic < 0.1f)
            r.freq1 = -r.freq1;
    } else if (!failed) {
        // The log-likelihood uses size1 and size2 as the column totals, so both must be positive.
        failed = size1 <= 0 || size2 <= 0;
        if (!failed) {
            const Ext s = xlnx(cells[0]) + xlnx(cells[1]) + xlnx(cells[2]) + xlnx(cells[3])
                          - xlnx(size1) - xlnx(size2) - xlnx(Ext(cells[0]) + cells[1])
                          - xlnx(Ext(cells[2]) + cells[3]) + xlnx(Ext(n));
            statistic = float(2 * s);
        }
    }
    // A zero total, a zero expected cell, a non-positive size, or an infinite or NaN result is
    // reported as the statistic 1.
    if (failed || !std::isfinite(statistic)) {
        r.statistic = 1.0f;
        return r;
    }
    // For example, observed 10 and 20 in two corpora of 1000 give e1 = 15; since 10 < 15, the
    // statistic is negated.
    r.statistic = x1 < e1 ? -statistic : statistic;
    return r;
}

double Norberto(float chiSquare)
{
    Mykpsmall::MyYieldProcess();
    const double a = std::abs(double(chiSquare));
    // Above 35, a closed form that falls with the cube of (a - 34) replaces the tail. At 36 it
    // gives 0.8/(2e9)/2/2 = 1e-10.
    if (a > 35) {
        const double t = a - 34;
        return 0.8 / (t * 1e9) / t / t;
    }
    // The upper tail of the chi-square distribution with one degree of
    // freedom; 1 at 0 (no difference at all).
    return std::erfc(std::sqrt(a / 2));
}

double Log_Gamma(double x)
{
    // Zero, negative, NaN and infinite x all return 0 rather than reaching lgamma.
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    return std::lgamma(x);
}

float Dice_Coefficient(qint32 shared, qint32 first, qint32 second)
{
    // The sum is taken in 64 bits, so two large counts cannot overflow.
    const qint64 sum = qint64(first) + second;
    return sum == 0 ? 0.0f : float(2.0 * shared / double(sum));
}

float Dice_Coefficient(const QList<quint32> &first, const QList<quint32> &second)
{
    if (first.isEmpty() || second.isEmpty())
        return 0;
    // Matching each element one-to-one with the first free equal element
    // counts the common elements with their multiplicity.
    QList<quint32> a = first, b = second;
    // Sorting both copies lets one merge pass count the shared values. For example, [1,1,2] and
    // [1,3] share one element, giving 2/5 = 0.4.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    qint64 shared = 0;
    for (qsizetype i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j])
            ++i;
        else if (b[j] < a[i])
            ++j;
        else
            ++shared, ++i, ++j;
    }
    return float(2.0 * shared / double(a.size() + b.size()));
}

float Overlap_Coefficient(qint32 shared, qint32 first, qint32 second)
{
    const qint32 m = std::min(first, second);
    return m == 0 ? 0.0f : float(double(shared) / m);
}

float Overlap_Coefficient(const QList<quint32> &first, const QList<quint32> &second)
{
    if (first.isEmpty() || second.isEmpty())
        return 0;
    // Each element of first that is not yet taken is matched with the first free equal element of
    // second. The run is then extended while the following elements agree, and every element used
    // is marked. For example, [1,2,3] and [2,3] give a run of 2 over a shorter length of 2, which
    // is 1.
    std::vector<bool> takenA(first.size()), takenB(second.size());
    qsizetype longest = 0;
    for (qsizetype p = 0; p < first.size(); ++p) {
        if (takenA[p])
            continue;
        qsizetype q = 0;
        while (q < second.size() && (takenB[q] || second[q] != first[p]))
            ++q;
        if (q == second.size())
            continue;
        qsizetype run = 1;
        while (p + run < first.size() && q + run < second.size()
               && first[p + run] == second[q + run]) {
            takenA[p + run] = takenB[q + run] = true;
            ++run;
        }
        takenA[p] = takenB[q] = true;
        longest = std::max(longest, run);
    }
    return float(double(longest) / std::min(first.size(), second.size()));
}

// Computes 1 minus the coefficient of variation (sample deviation over mean) divided by sqrt(n-1).
// Equal values give 1, and 4,0,0,0 gives mean 1, sd 2 and 1 - 2/√3 ≈ -0.155. Fewer than two
// values, or a zero mean, give 0.
double DispersionValue(const TArrayOfDouble &values)
{
    const size_t n = values.size();
    if (n < 2)
        return 0;
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / n;
    if (mean == 0)
        return 0;
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / (n - 1));
    return 1 - (sd / mean) / std::sqrt(double(n - 1));
}

text_stats_rec MergedTextStats(const text_stats_rec &first, const text_stats_rec &second)
{
    if (first.count <= 0)
        return second;
    if (second.count <= 0)
        return first;
    const qint64 n1 = first.count, n2 = second.count, n = n1 + n2;
    text_stats_rec r;
    r.count = qint32(std::min<qint64>(n, INT32_MAX));
    // Each group's total is rounded to float before the two are added.
    const float p1 = float(double(n1) * first.mean);
    const float p2 = float(double(n2) * second.mean);
    const float sum = p1 + p2;
    r.mean = float(double(sum) / double(n));
    // The spread of the whole: the pooled sample standard deviation of the
    // two groups, with the distance between their means.
    const double d = double(first.mean) - second.mean;
    // For example, two groups of 2 with means 1 and 3 and spreads 0 give (2*2/4*4)/3 = 4/3, a
    // spread ≈ 1.155, which is the sample deviation of 1,1,3,3.
    const double pooled = ((n1 - 1) * double(first.spread) * first.spread
                           + (n2 - 1) * double(second.spread) * second.spread
                           + double(n1) * n2 / n * d * d)
                          / double(n - 1);
    r.spread = float(std::sqrt(pooled));
    return r;
}

// Returns n(n+1)/2, for example 10 for n = 4.
qint64 SingleArrayLengthForXInterRelationships(qint64 n) { return n * (n + 1) / 2; }

qint64 SingleArrayPosForXYValue(qint64 x, qint64 y, qint64 n)
{
    if (x == y || x < 0 || y < 0 || std::max(x, y) >= n)
        return -1;
    // The order of x and y does not matter, because i and j are the smaller and larger item plus
    // one. For example, with n = 4, (0,1) maps to 0, (0,3) to 2, (1,2) to 3 and (2,3) to 5.
    const qint64 i = std::min(x, y) + 1, j = std::max(x, y) + 1;
    const qint64 pos = n * i + j - n - i * (i + 1) / 2 - 1;
    return pos < n * n - n * (n + 1) / 2 ? pos : -1;
}

qint64 SingleArrayPosForXYValue1Based(qint64 x, qint64 y, qint64 n)
{
    if (x == y || x <= 0 || y <= 0 || std::max(x, y) > n)
        return -1;
    // This gives the 0-based position plus one. For n = 4, (1,2) maps to 1 and (3,4) maps to 6,
    // the upper bound.
    const qint64 i = std::min(x, y), j = std::max(x, y);
    const qint64 pos = n * i + j - n - i * (i + 1) / 2;
    return pos <= n * n - n * (n + 1) / 2 ? pos : -1;
}

TXYPair XYFromSingleArrayPosPos(qint64 position, qint64 n)
{
    // Steps x along its row and wraps to the next row past n - 1, a row at a
    // time rather than a step at a time.
    qint64 x = 1, y = 0;
    while (position > 0) {
        // The max keeps each step at least 1 when x has reached n. For example, n=4 and position 5
        // takes 3 and then 2 steps and gives x=3, y=2, the pair (2,3).
        const qint64 toWrap = std::max<qint64>(n - x, 1);
        if (position < toWrap) {
            x += position;
            break;
        }
        position -= toWrap;
        ++y;
        x = y + 1;
    }
    return {qint32(x), qint32(y)};
}

namespace {

template <typename T, size_t N>
constexpr std::array<T, N> powersOfTwo()
{
    // The 1 is shifted as int and cast back, so every entry of both tables is exact.
    std::array<T, N> a{};
    for (size_t i = 0; i < N; ++i)
        a[i] = T(T(1) << i);
    return a;
}

}  // namespace

const std::array<quint16, 16> bit_array16 = powersOfTwo<quint16, 16>();
const std::array<quint32, 32> bit_array32 = powersOfTwo<quint32, 32>();

bool IsBitSet32(int index, quint32 value)
{
    // An index outside the table answers false instead of reading past it.
    return index >= 0 && index < 32 && (value & bit_array32[index]) == bit_array32[index];
}

bool IsBitSet16(int index, quint16 value)
{
    return index >= 0 && index < 16 && (value & bit_array16[index]) == bit_array16[index];
}

void SetBit32(int index, quint32 &variable)
{
    // An index outside the table leaves the variable unchanged.
    if (index >= 0 && index < 32)
        variable |= bit_array32[index];
}

void SetBit16(int index, quint16 &variable)
{
    if (index >= 0 && index < 16)
        variable |= bit_array16[index];
}

void SwapAround(TXYPair &pair) { std::swap(pair.x, pair.y); }

TShuffledNumbers::TShuffledNumbers(qint32 an_upper_limit)
    : upper_limit(std::max(an_upper_limit, 0)),
      random_(quint32(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    ComputeShuffledNonRepeatedNumbers();
}

qint32 TShuffledNumbers::GetANumber(qint32 index) const
{
    return index >= 0 && index < upper_limit ? temp_int[index] : -1;
}

void TShuffledNumbers::ComputeShuffledNonRepeatedNumbers()
{
    const qint32 n = upper_limit;
    temp_int.resize(n);
    for (qint32 i = 0; i < n; ++i)
        temp_int[i] = i;
    if (n <= 1)
        return;
    // k is drawn from 0 to n-2, so the last position moves only on its own turn. With n = 2, k is
    // always 0 and the result is always 1, 0.
    std::uniform_int_distribution<qint32> draw(0, n - 2);
    for (qint32 j = 0; j < n; ++j) {
        Mykpsmall::MyYieldProcess();
        qint32 k = draw(random_);
        while (k == j && n > 2)
            k = draw(random_);
        std::swap(temp_int[j], temp_int[k]);
    }
}

}  // namespace maths_routines

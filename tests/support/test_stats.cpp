// Statistics: probabilities and log-gamma against Python's math module,
// keyness against an independent computation of Yates' chi-square and G²,
// association measures, similarity, dispersion, merging, pair indices and
// the shuffle.

#include "Myfilestreamu.h"
#include "maths_routines.h"
#include "qvtest.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

using namespace maths_routines;
using Myfilestreamu::nowt;
using Wdef::kpChiSquare;
using Wdef::kpLogLikelihood;
using Wdef::text_stats_rec;

namespace {

// Runs a Python snippet and returns the numbers it prints, one a line.
std::vector<double> python(const QString &code)
{
    // Runs the system Python with -c and expects exit code 0, printing its output on failure.
    QString out;
    EXPECT_EQ(qvtest::runProgram(qvtest::systemPython(), {"-c", code}, &out), 0) << qPrintable(out);
    std::vector<double> v;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        v.push_back(line.toDouble());
    return v;
}

}  // namespace

// erfc(sqrt(x/2)) is the upper-tail probability of chi-square with one degree of freedom, the
// reference Norberto is held to.
TEST(Stats, NorbertoAndLogGammaAgreeWithPython)
{
    const std::vector<double> xs = {0.0, 0.001, 0.5, 1.0, 3.84, 6.63, 10.83, 20.0, 35.0};
    QStringList list;
    // Each x is rounded to float first, since Norberto takes a float, and printed with 17
    // significant digits so Python sees exactly that value.
    for (double x : xs)
        list << QString::number(double(float(x)), 'g', 17);
    const auto p = python("import math\nfor x in [" + list.join(',')
                          + "]: print(repr(math.erfc(math.sqrt(x / 2))))");
    ASSERT_EQ(p.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        // The tolerance is 1e-12 absolute for p up to 1 and relative above it; the sign of x must
        // not change the result.
        EXPECT_NEAR(Norberto(float(xs[i])), p[i], 1e-12 * std::max(1.0, p[i])) << xs[i];
        EXPECT_EQ(Norberto(float(-xs[i])), Norberto(float(xs[i])));
    }
    // The classic critical values: 3.84 gives about 0.05 and 10.83 about 0.001.
    EXPECT_NEAR(Norberto(3.84f), 0.050, 0.001);
    EXPECT_NEAR(Norberto(10.83f), 0.001, 0.0001);
    EXPECT_EQ(Norberto(0), 1.0);
    EXPECT_DOUBLE_EQ(Norberto(40), 0.8e-9 / 216);

    // lgamma references cover half-integers and values up to 171.5.
    const std::vector<double> gs = {0.5, 1, 1.5, 2, 5, 10.5, 100, 171.5};
    QStringList g;
    for (double x : gs)
        g << QString::number(x);
    const auto lg = python("import math\nfor x in [" + g.join(',') + "]: print(repr(math.lgamma(x)))");
    ASSERT_EQ(lg.size(), gs.size());
    for (size_t i = 0; i < gs.size(); ++i)
        EXPECT_NEAR(Log_Gamma(gs[i]), lg[i], 1e-12 * std::max(1.0, std::abs(lg[i]))) << gs[i];
    EXPECT_EQ(Log_Gamma(1), 0);
    // Γ(5) = 4! = 24, so Log_Gamma(5) is ln 24; zero and negative inputs give 0.
    EXPECT_NEAR(Log_Gamma(5), std::log(24.0), 1e-14);
    EXPECT_EQ(Log_Gamma(0), 0);
    EXPECT_EQ(Log_Gamma(-2), 0);
}

// A reference 2×2 computation: the first row holds the two observed frequencies, the second row
// the rest of each corpus, with expected values from the row and column totals.
TEST(Stats, KeynessMatchesYatesChiSquareAndG2)
{
    struct Case { qint32 o1, o2, n1, n2; };
    const Case cases[] = {{10, 10, 1000, 1000}, {50, 10, 10000, 20000}, {3, 40, 5000, 7000},
                          {0, 25, 100000, 80000}, {1200, 30, 300000, 250000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.o1);
        // A zero o1 enters as the smallest positive double, so the G² sum below skips that cell
        // through its 1e-300 test.
        const double cells[4] = {c.o1 ? double(c.o1) : 4.9e-324, double(c.o2),
                                 double(c.n1 - c.o1), double(c.n2 - c.o2)};
        const double n = double(c.n1) + c.n2;
        const double r1 = cells[0] + cells[1], r2 = cells[2] + cells[3];
        // Expected = corpus size × row total / n; for {50, 10, 10000, 20000} the first is
        // 10000·60/30000 = 20.
        const double e[4] = {c.n1 * r1 / n, c.n2 * r1 / n, c.n1 * r2 / n, c.n2 * r2 / n};
        double chi = 0, g2 = 0;
        for (int k = 0; k < 4; ++k) {
            const double d = std::abs(cells[k] - e[k]);
            // Yates' correction takes 0.5 off |O − E| only when it is at least 0.5.
            const double y = d >= 0.5 ? d - 0.5 : d;
            chi += y * y / e[k];
            if (cells[k] > 1e-300)
                g2 += 2 * cells[k] * std::log(cells[k] / e[k]);
        }
        // The statistic carries a minus sign when o1 falls below its expected value.
        const double sign = cells[0] < e[0] ? -1 : 1;

        const TKeynessResult x = CalcX2(c.o1, c.o2, c.n1, c.n2, kpChiSquare);
        EXPECT_NEAR(x.statistic, sign * chi, 1e-4 * std::max(1.0, chi));
        // freq1 is negated when chi-square is under 0.1, as with 10 against 10 in equal corpora
        // (statistic 0, freq1 −10).
        EXPECT_EQ(x.freq1, chi < 0.1 ? -c.o1 : c.o1);
        EXPECT_EQ(x.freq2, c.o2);
        // The padding fields come back as nowt and 0.
        EXPECT_EQ(x.unused[0], nowt);
        EXPECT_EQ(x.zero[8], 0);

        const TKeynessResult l = CalcX2(c.o1, c.o2, c.n1, c.n2, kpLogLikelihood);
        EXPECT_NEAR(l.statistic, sign * g2, 1e-3 * std::max(1.0, g2));
    }
    const TKeynessResult same = CalcX2(10, 10, 1000, 1000, kpChiSquare);
    EXPECT_EQ(same.statistic, 0);
    EXPECT_EQ(same.freq1, -10);
    EXPECT_LT(CalcX2(0, 10, 1000, 1000, kpChiSquare).statistic, 0);
    // Corpus sizes of 0 give 1.0, and an unknown procedure code (7) gives 0.
    EXPECT_EQ(CalcX2(1, 1, 0, 0, kpChiSquare).statistic, 1.0f);  // nothing to divide by
    EXPECT_EQ(CalcX2(1, 1, 10, 10, 7).statistic, 0);             // unknown procedure
}

// For T_Score the expected value is 100000·100000/1e9 = 10, and the product 1e10 already exceeds
// 32 bits, so T = (50 − 10)/√50.
TEST(Stats, AssociationMeasures)
{
    // The expected frequency a*b/N must not overflow 32 bits.
    EXPECT_NEAR(T_Score(100000, 100000, 50, 1000000000), (50 - 10) / std::sqrt(50.0), 1e-4);
    // Both give log2 of observed over expected: 20 / (100·200/100000) = 100.
    EXPECT_NEAR(MI_Durrant(100, 200, 20, 100000), std::log2(20 / (100.0 * 200 / 100000)), 1e-4);
    EXPECT_NEAR(SpecificMutualInformation(100, 200, 20, 100000), std::log2(20 / (100.0 * 200 / 100000)), 1e-4);
    // Cells: 20, 80, 180, 99720.
    const double s = 100000, o11 = 20, r1 = 100, c1 = 200;
    // The same ratio written from totals: 100000·20/(100·200) = 100.
    EXPECT_NEAR(MI_Oakes171(100, 200, 20, 100000), std::log2(s * o11 / (r1 * c1)), 1e-4);
    // MI3 cubes the joint frequency: log2(100000·8000/20000) = log2 40000.
    EXPECT_NEAR(MI3(100, 200, 20, 100000), std::log2(s * o11 * o11 * o11 / (r1 * c1)), 1e-4);
    // The cells are o11, r1 − o11, c1 − o11 and the remainder 100000 − 100 − 200 + 20 = 99720.
    const double cells[4] = {20, 80, 180, 99720};
    const double e[4] = {r1 * c1 / s, r1 * (s - c1) / s, (s - r1) * c1 / s, (s - r1) * (s - c1) / s};
    double g2 = 0;
    for (int k = 0; k < 4; ++k)
        g2 += 2 * cells[k] * std::log(cells[k] / e[k]);
    EXPECT_NEAR(Log_Likelihood_SameCorpus_Oakes(100, 200, 20, 100000), g2, 1e-3);
    // p = 200 / (100000 − 100); the expectation multiplies it by the last argument, 3, and by 100.
    const double p = 200.0 / (100000 - 100), ez = 3 * 100 * p;
    EXPECT_NEAR(Z_Score(100, 200, 20, 100000, 3), (20 - ez) / std::sqrt(ez * (1 - p)), 1e-3);

    // Only the two observed cells enter, each against its corpus share of the 60 total: e1 = 20,
    // e2 = 40.
    const double e1 = 1000.0 * 60 / 3000, e2 = 2000.0 * 60 / 3000;
    EXPECT_NEAR(Log_Likelihood_Lancaster(40, 20, 1000, 2000),
                2 * (40 * std::log(40 / e1) + 20 * std::log(20 / e2)), 1e-4);
    // Expected is half the joint total, (30 + 10)/2 = 20, for each cell; 500 does not enter the
    // reference.
    EXPECT_NEAR(Log_LikelihoodSameCorpusOld(30, 10, 500), 2 * (30 * std::log(30 / 20.0) + 10 * std::log(10 / 20.0)), 1e-4);
    // A zero first frequency returns the smallest float denormal.
    EXPECT_EQ(Log_LikelihoodSameCorpusOld(0, 10, 500), std::numeric_limits<float>::denorm_min());
}

TEST(Stats, SimilarityAndDispersion)
{
    // Shared items count with multiplicity: {1,2,2} and {2,2,3} share 2 twice, so 2·2/(3+3).
    EXPECT_FLOAT_EQ(Dice_Coefficient(QList<quint32>{1, 2, 2}, QList<quint32>{2, 2, 3}), 4.0f / 6);
    // {5,5,5} and {5} share one 5: 2·1/(3+1).
    EXPECT_FLOAT_EQ(Dice_Coefficient(QList<quint32>{5, 5, 5}, QList<quint32>{5}), 2.0f / 4);
    EXPECT_EQ(Dice_Coefficient(QList<quint32>{}, QList<quint32>{1}), 0);
    // The count form: 2·3/(4+6) = 0.6.
    EXPECT_FLOAT_EQ(Dice_Coefficient(3, 4, 6), 0.6f);
    EXPECT_EQ(Dice_Coefficient(0, 0, 0), 0);
    // Overlap is shared items over the smaller size: 3/4. The count form gives 2/min(4,8) = 0.5,
    // and 0 for an empty side.
    EXPECT_FLOAT_EQ(Overlap_Coefficient(QList<quint32>{1, 2, 3, 9}, QList<quint32>{5, 1, 2, 3}), 0.75f);
    EXPECT_EQ(Overlap_Coefficient(QList<quint32>{1}, QList<quint32>{}), 0);
    EXPECT_FLOAT_EQ(Overlap_Coefficient(2, 4, 8), 0.5f);
    EXPECT_EQ(Overlap_Coefficient(2, 0, 8), 0);

    // One value or all zeros gives 0, and equal values give 1; {1,2,3} has mean 2 and sample
    // deviation 1, so 1 − (1/2)/√2.
    EXPECT_EQ(DispersionValue({5}), 0);
    EXPECT_EQ(DispersionValue({3, 3, 3, 3}), 1);
    EXPECT_EQ(DispersionValue({0, 0}), 0);
    EXPECT_NEAR(DispersionValue({1, 2, 3}), 1 - (1.0 / 2) / std::sqrt(2.0), 1e-12);
}

TEST(Stats, MergedTextStatsEqualStatsOfAllValues)
{
    const std::vector<double> a = {3, 5, 8, 13}, b = {2, 9, 4};
    // Reference stats are count, mean and the n − 1 standard deviation, in the same record
    // MergedTextStats takes.
    auto stats = [](const std::vector<double> &v) {
        const double m = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
        double q = 0;
        for (double x : v)
            q += (x - m) * (x - m);
        return text_stats_rec{qint32(v.size()), float(m), float(std::sqrt(q / (v.size() - 1)))};
    };
    std::vector<double> all = a;
    all.insert(all.end(), b.begin(), b.end());
    const text_stats_rec m = MergedTextStats(stats(a), stats(b)), want = stats(all);
    EXPECT_EQ(m.count, 7);
    EXPECT_NEAR(m.mean, want.mean, 1e-5);
    EXPECT_NEAR(m.spread, want.spread, 1e-5);

    const text_stats_rec empty{};
    // An empty record on either side leaves the other's count, mean and spread unchanged.
    for (const auto &[x, y] : {std::pair{empty, stats(b)}, std::pair{stats(b), empty}}) {
        const text_stats_rec r = MergedTextStats(x, y);
        EXPECT_EQ(r.count, 3);
        EXPECT_FLOAT_EQ(r.mean, stats(b).mean);
        EXPECT_FLOAT_EQ(r.spread, stats(b).spread);
    }
}

// Pairs with x > y are stored row by row: for n = 3 the order is (1,0), (2,0), (2,1), so (1,2) and
// (2,1) both map to 2. Diagonal, negative and out-of-range items give −1.
TEST(Stats, TriangularPairIndices)
{
    EXPECT_EQ(SingleArrayPosForXYValue(1, 2, 3), 2);
    EXPECT_EQ(SingleArrayPosForXYValue(2, 1, 3), 2);
    EXPECT_EQ(SingleArrayPosForXYValue(2, 2, 3), -1);
    EXPECT_EQ(SingleArrayPosForXYValue(-1, 2, 3), -1);
    EXPECT_EQ(SingleArrayPosForXYValue(0, 3, 3), -1);  // outside the triangle
    // The 1-based form rejects 0 and any item above n.
    EXPECT_EQ(SingleArrayPosForXYValue1Based(0, 2, 3), -1);
    EXPECT_EQ(SingleArrayPosForXYValue1Based(1, 4, 3), -1);
    const TXYPair p = XYFromSingleArrayPosPos(2, 3);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 1);
    // A negative position gives x = 1.
    EXPECT_EQ(XYFromSingleArrayPosPos(-5, 3).x, 1);
    // 7·8/2 = 28; 100000·100001/2 needs 64 bits, as does the last pair of 100000 items at
    // 100000·99999/2 − 1.
    EXPECT_EQ(SingleArrayLengthForXInterRelationships(7), 28);
    EXPECT_EQ(SingleArrayLengthForXInterRelationships(100000), 5000050000LL);

    // Every pair of 9 items has its own place, in storage order, both ways.
    const qint64 n = 9;
    qint64 expected = 0;
    for (qint64 y = 0; y < n; ++y)
        for (qint64 x = y + 1; x < n; ++x, ++expected) {
            EXPECT_EQ(SingleArrayPosForXYValue(x, y, n), expected);
            EXPECT_EQ(SingleArrayPosForXYValue1Based(x + 1, y + 1, n), expected + 1);
            const TXYPair back = XYFromSingleArrayPosPos(expected, n);
            EXPECT_EQ(back.x, x);
            EXPECT_EQ(back.y, y);
        }
    // Large item counts stay exact in 64 bits.
    EXPECT_EQ(SingleArrayPosForXYValue(99998, 99999, 100000), 100000LL * 99999 / 2 - 1);
}

TEST(Stats, BitsAndPairs)
{
    // Entry i holds 1 shifted left by i.
    EXPECT_EQ(bit_array32[0], 1u);
    EXPECT_EQ(bit_array32[31], 0x80000000u);
    EXPECT_EQ(bit_array16[15], 0x8000);
    quint32 v = 0;
    SetBit32(31, v);
    SetBit32(40, v);  // no such bit: nothing happens
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_TRUE(IsBitSet32(31, v));
    EXPECT_FALSE(IsBitSet32(0, v));
    quint16 w = 0;
    SetBit16(3, w);
    // Bit 16 lies outside 16 bits and reads as unset.
    EXPECT_TRUE(IsBitSet16(3, w) && !IsBitSet16(16, w));
    TXYPair pair{1, 2};
    // SwapAround exchanges x and y.
    SwapAround(pair);
    EXPECT_EQ(pair.x, 2);
    EXPECT_EQ(pair.y, 1);
}

TEST(Stats, ShuffledNumbers)
{
    // With two numbers, every one of 20 constructions must put 1 first and 0 second.
    for (int round = 0; round < 20; ++round) {
        const TShuffledNumbers two(2);
        EXPECT_EQ(two.GetANumber(0), 1);
        EXPECT_EQ(two.GetANumber(1), 0);
    }
    // One number gives 0; an empty set gives −1 for any index.
    EXPECT_EQ(TShuffledNumbers(1).GetANumber(0), 0);
    EXPECT_EQ(TShuffledNumbers(0).GetANumber(0), -1);
    const TShuffledNumbers many(50);
    // The distinct values among the 50 are exactly 0 to 49.
    const std::set<qint32> seen(many.temp_int.begin(), many.temp_int.end());
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 49);
    // An index past the end gives −1.
    EXPECT_EQ(many.GetANumber(50), -1);
}

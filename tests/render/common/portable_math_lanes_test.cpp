// The lane forms of the portable functions against the plain functions,
// bit for bit.
#include "render/common/portable_math_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "render/common/portable_math.h"
#include "render/common/portable_math_constants.h"

#if PRISMORA_SIMD_SSE2

namespace {

// Copying the bits lets the comparisons tell -0 from +0 and one NaN from another, which == on the
// values would not.
std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double FromBits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

using simd::Pack;

// Applies a lane function to the arguments 2K at a time, in K registers,
// and compares each lane with the plain function.
template <int K, typename Lanes, typename Plain>
void ExpectLanesEqualPlain(const std::vector<double>& args, Lanes lanes, Plain plain, const char* name) {
  // Arguments are taken 2K at a time; a tail shorter than 2K is left unchecked.
  for (std::size_t i = 0; i + 2 * K <= args.size(); i += 2 * K) {
    Pack<K> x;
    // Register k holds args[i + 2k] in its low lane and args[i + 2k + 1] in its high lane, and the
    // store below keeps that order, so out[l] belongs to args[i + l].
    for (int k = 0; k < K; ++k) x.v[k] = _mm_loadu_pd(&args[i + 2 * k]);
    const Pack<K> y = lanes(x);
    double out[2 * K];
    for (int k = 0; k < K; ++k) _mm_storeu_pd(out + 2 * k, y.v[k]);
    for (int l = 0; l < 2 * K; ++l) {
      const double want = plain(args[i + l]);
      // ASSERT_EQ returns from this helper at the first mismatch, ending the sweep for this form.
      ASSERT_EQ(Bits(out[l]), Bits(want)) << name << "(" << args[i + l] << "): " << out[l] << " vs " << want;
    }
  }
}

// The same for the one- and two-register forms.
template <typename Lanes, typename Plain>
void ExpectBothFormsEqualPlain(const std::vector<double>& args, Lanes lanes, Plain plain, const char* name) {
  // The wrappers fix the Pack width, so one generic lambda from the test serves both forms.
  ExpectLanesEqualPlain<1>(
      args, [&](Pack<1> x) { return lanes(x); }, plain, name);
  ExpectLanesEqualPlain<2>(
      args, [&](Pack<2> x) { return lanes(x); }, plain, name);
}

// The argument and its neighbours a few units away.
void AddWithNeighbours(std::vector<double>& args, double v) {
  // Steps the bit pattern by -3..3; at 0.0 the negative steps wrap to NaN patterns and at DBL_MAX
  // the positive ones reach infinity and NaN, which each test's range filter then drops.
  for (int k = -3; k <= 3; ++k)
    args.push_back(FromBits(Bits(v) + static_cast<std::uint64_t>(static_cast<std::int64_t>(k))));
}

TEST(PortableMathLanesTest, PowOneThirdOfEveryNormalPositiveDoubleMatchesThePlainFunction) {
  std::mt19937_64 rng(31);
  std::vector<double> args;
  // Random bit patterns over every normal exponent, and ones near 1.
  while (args.size() < 3000000) {
    // Biased exponents 1..2046 are exactly the normal ones; the mantissa bits are random.
    const std::uint64_t exponent = 1 + rng() % 2046;
    args.push_back(FromBits((exponent << 52) | (rng() & 0x000FFFFFFFFFFFFFull)));
    // 1 + u lies in [0.5, 4) and is scaled by 2^-6 up to 2^6, crowding arguments around 1.
    args.push_back(
        std::ldexp(1.0 + std::uniform_real_distribution<double>(-0.5, 3.0)(rng), static_cast<int>(rng() % 13) - 6));
  }
  for (double v : {0x1p-1022, DBL_MAX, 1.0, 2.0, 4.0, 8.0, 27.0, 0.125, 0.5, 0.75, 3.0, 1e-300, 1e300}) {
    AddWithNeighbours(args, v);
  }
  // Every power of two from the smallest normal up, with neighbours; those that fall below the
  // smallest normal are removed by the filter that follows.
  for (int e = -1022; e <= 1023; ++e) AddWithNeighbours(args, std::ldexp(1.0, e));
  std::vector<double> normal;
  for (double v : args) {
    // A NaN fails both comparisons and is dropped as well.
    if (v >= 0x1p-1022 && v <= DBL_MAX) normal.push_back(v);
  }
  ExpectBothFormsEqualPlain(
      normal, [](auto x) { return portable_math::PowOneThirdLanes(x); },
      [](double x) { return portable_math::PowOneThird(x); }, "PowOneThird");
}

TEST(PortableMathLanesTest, AcosOverTheClosedUnitIntervalMatchesThePlainFunction) {
  std::mt19937_64 rng(32);
  std::vector<double> args;
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  while (args.size() < 3000000) {
    args.push_back(u(rng));
    const double near_one =
        1.0 - std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(rng), -static_cast<int>(rng() % 52));
    args.push_back(rng() % 2 ? near_one : -near_one);
  }
  for (double v : {0.5, -0.5, 0.0, -0.0, 1e-300, -1e-300, 0x1p-1074, 1.0, -1.0}) {
    AddWithNeighbours(args, v);
  }
  std::vector<double> inside;
  for (double v : args) {
    // fabs of a NaN compares false, so the NaN neighbours of ±0 are dropped here.
    if (std::fabs(v) <= 1.0) inside.push_back(v);
  }
  ExpectBothFormsEqualPlain(
      inside, [](auto x) { return portable_math::AcosLanes(x); }, [](double x) { return portable_math::Acos(x); },
      "Acos");
}

TEST(PortableMathLanesTest, SineAndCosineOfTheCubicsAnglesMatchThePlainFunctions) {
  std::mt19937_64 rng(33);
  std::vector<double> args;
  std::uniform_real_distribution<double> u(0.0, 2.0);
  while (args.size() < 3000000) {
    args.push_back(u(rng));
    // Values in [1, 2) scaled by 2^0 down to 2^-79 reach arguments far below the 2^-26 edge listed
    // among the fixed values.
    args.push_back(std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(rng), -static_cast<int>(rng() % 80)));
  }
  using portable_math::constants::QUARTER_PI_HI;
  for (double v : {0.0, 0x1p-1074, 0x1p-26, QUARTER_PI_HI, 3.0 * QUARTER_PI_HI, 1.0, 1.0471975511965976,
                   1.5707963267948966, std::nextafter(2.0, 0.0)}) {
    AddWithNeighbours(args, v);
  }
  std::vector<double> in_range;
  for (double v : args) {
    // Only arguments in [0, 2) are compared.
    if (v >= 0.0 && v < 2.0) in_range.push_back(v);
  }
  ExpectBothFormsEqualPlain(
      in_range,
      [](auto x) {
        // Both results are computed each time; this lambda returns only the sine, the next only
        // the cosine.
        decltype(x) s, c;
        portable_math::SinCosLanes(x, s, c);
        return s;
      },
      [](double x) { return portable_math::Sin(x); }, "Sin");
  ExpectBothFormsEqualPlain(
      in_range,
      [](auto x) {
        decltype(x) s, c;
        portable_math::SinCosLanes(x, s, c);
        return c;
      },
      [](double x) { return portable_math::Cos(x); }, "Cos");
}


// Float arguments of every size and sign, their neighbours, and the
// special values: what the star's sector angles and turned points can be.
std::vector<float> FloatArguments(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<float> args;
  while (args.size() < 2000000) {
    // A random bit pattern may be a NaN, an infinity, a subnormal or any size in between.
    std::uint32_t b = static_cast<std::uint32_t>(rng());
    float v;
    std::memcpy(&v, &b, sizeof v);
    args.push_back(v);
    args.push_back(std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng));
  }
  for (float v : {0.0f, -0.0f, 0x1p-149f, 0x1p-26f, 0.78539816f, -0.78539816f, 1.0f, FLT_MAX, -FLT_MAX,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    for (int k = -3; k <= 3; ++k) {
      // The steps wrap: FLT_MAX plus one unit is infinity, and 0.0 minus one unit is a NaN
      // pattern.
      std::uint32_t b = Bits(v) + static_cast<std::uint32_t>(k);
      float n;
      std::memcpy(&n, &b, sizeof n);
      args.push_back(n);
    }
  }
  return args;
}

TEST(PortableMathLanesTest, FloatSineAndCosineWithinAQuarterTurnMatchThePlainFunctions) {
  const std::vector<float> args = FloatArguments(35);
  long long fast_lanes = 0;
  for (std::size_t i = 0; i + 2 <= args.size(); i += 2) {
    __m128d s, c;
    int fast = 0, tiny = 0;
    // _mm_set_pd takes the high lane first, so args[i] is lane 0, matching bit 0 of fast and tiny
    // and sine[0].
    portable_math::SinCosFloatLanes(_mm_set_pd(args[i + 1], args[i]), &s, &c, &fast, &tiny);
    double sine[2], cosine[2];
    _mm_storeu_pd(sine, s);
    _mm_storeu_pd(cosine, c);
    for (int l = 0; l < 2; ++l) {
      const float x = args[i + l];
      const bool within = std::fabs(static_cast<double>(x)) <= portable_math::constants::QUARTER_PI_HI;
      // Bit l of fast must be set exactly when the lane is within QUARTER_PI_HI; a NaN compares
      // false and must leave it clear.
      ASSERT_EQ((fast >> l & 1) != 0, within) << x;
      if (!within) continue;
      ++fast_lanes;
      const float want_sin = portable_math::Sin(x);
      // Where the tiny bit is set the lane's sine is not used and the argument itself stands as
      // the result.
      const float got_sin = (tiny >> l & 1) != 0 ? x : static_cast<float>(sine[l]);
      ASSERT_EQ(Bits(got_sin), Bits(want_sin)) << "Sin(" << x << ")";
      ASSERT_EQ(Bits(static_cast<float>(cosine[l])), Bits(portable_math::Cos(x))) << "Cos(" << x << ")";
    }
  }
  // About 196,000 of the million uniform arguments in [-4, 4) and about 490,000 of the million
  // random patterns lie within the quarter turn, so the bound leaves room while still catching a
  // fast mask that is rarely set.
  EXPECT_GT(fast_lanes, 500000);
}

TEST(PortableMathLanesTest, FloatArctangentOfFiniteNonZeroArgumentsMatchesThePlainFunction) {
  const std::vector<float> ys = FloatArguments(36);
  std::vector<float> xs = FloatArguments(37);
  // Shuffling the x list makes the fixed values at its end meet varied y rather than their
  // counterparts from the y list.
  std::shuffle(xs.begin(), xs.end(), std::mt19937(38));
  long long fast_lanes = 0;
  for (std::size_t i = 0; i + 2 <= ys.size(); i += 2) {
    int fast = 0;
    const __m128d a = portable_math::Atan2FloatLanes(_mm_set_pd(ys[i + 1], ys[i]), _mm_set_pd(xs[i + 1], xs[i]), &fast);
    double angle[2];
    _mm_storeu_pd(angle, a);
    for (int l = 0; l < 2; ++l) {
      const float y = ys[i + l], x = xs[i + l];
      // Lanes with a zero, infinite or NaN argument must have the fast bit clear and are not
      // compared.
      const bool plain_case = std::isfinite(x) && std::isfinite(y) && x != 0.0f && y != 0.0f;
      ASSERT_EQ((fast >> l & 1) != 0, plain_case) << y << ", " << x;
      if (!plain_case) continue;
      ++fast_lanes;
      ASSERT_EQ(Bits(static_cast<float>(angle[l])), Bits(portable_math::Atan2(y, x)))
          << "Atan2(" << y << ", " << x << ")";
    }
  }
  // Random patterns are rarely non-finite and the uniform ones almost never zero, so nearly all of
  // the two million pairs should count.
  EXPECT_GT(fast_lanes, 1000000);
}

}  // namespace

#endif

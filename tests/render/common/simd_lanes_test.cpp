// The lane helpers against the plain expressions their comments name, bit
// for bit, over the values where register forms and C++ expressions part
// ways if written carelessly: signed zeros, NaN, infinities, subnormals.
#include "render/common/simd_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if PRISMORA_SIMD_SSE2

namespace {

// Comparing bit patterns makes -0.0 against 0.0 and a NaN's sign count as mismatches; comparing
// the float values would accept the first and reject every NaN.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Both signed zeros, the smallest subnormals, near-maximal finites, both infinities and NaNs of
// either sign; built once and shared by every pair loop.
const std::vector<float>& Awkward() {
  static const std::vector<float> values = {
      -std::numeric_limits<float>::infinity(), -3e38f, -2.5f, -1.0f, -1e-45f, -0.0f, 0.0f, 1e-45f, 0.5f, 1.0f,
      1.5f, 3e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
      -std::numeric_limits<float>::quiet_NaN()};
  return values;
}

// Applies a four-lane helper to every ordered pair of awkward values (each
// in two lanes) and checks each lane against the plain expression.
template <typename Lanes, typename Plain>
void ExpectPairsEqualPlain(Lanes lanes, Plain plain) {
  // Lane 0 holds (a, b) and lane 1 holds (b, a); lanes 2 and 3 repeat them unchecked, so 15 values
  // give 225 ordered pairs.
  for (float a : Awkward()) {
    for (float b : Awkward()) {
      alignas(16) float got[4];
      _mm_store_ps(got, lanes(_mm_setr_ps(a, b, b, a), _mm_setr_ps(b, a, a, b)));
      ASSERT_EQ(Bits(got[0]), Bits(plain(a, b))) << a << ", " << b;
      ASSERT_EQ(Bits(got[1]), Bits(plain(b, a))) << b << ", " << a;
    }
  }
}

TEST(SimdLanesTest, SelectionsClampsAndMaximaEqualTheirPlainExpressions) {
  // A NaN or an equal pair makes the compare false and picks b, just as the ternary does, so -0.0
  // against 0.0 must return the second operand.
  ExpectPairsEqualPlain([](__m128 a, __m128 b) { return simd::Select(_mm_cmplt_ps(a, b), a, b); },
                        [](float a, float b) { return a < b ? a : b; });
  // std::max returns its first argument unless it is less, so MaxZero must keep NaN and -0.0
  // rather than give 0.
  ExpectPairsEqualPlain([](__m128 a, __m128) { return simd::MaxZero(a); },
                        [](float a, float) { return std::max(a, 0.0f); });
  ExpectPairsEqualPlain([](__m128 a, __m128) { return simd::Abs(a); }, [](float a, float) { return std::fabs(a); });
  // Because b ranges over every awkward value, hi is often below -1 or NaN; the plain form then
  // decides which bound wins, e.g. a = -2.5, b = -3e38 gives -1.
  ExpectPairsEqualPlain(
      [](__m128 a, __m128 b) { return simd::Clamp(a, _mm_set1_ps(-1.0f), b); },
      // std::clamp's order of tests, without its precondition lo <= hi.
      [](float a, float b) { return a < -1.0f ? -1.0f : (b < a ? b : a); });
  // A finite lane must be all ones, a NaN pattern as a float, which is why the check compares
  // bits.
  ExpectPairsEqualPlain([](__m128 a, __m128) { return simd::FiniteMask(a); },
                        [](float a, float) { return std::isfinite(a) ? std::bit_cast<float>(~0u) : 0.0f; });
  // Each lane must equal its float widened to double, multiplied there and rounded back to float
  // once, including the subnormal and 3e38.
  const __m128 d = simd::InDouble(_mm_setr_ps(0.1f, -3.0f, 1e-45f, 3e38f), [](__m128d v) {
    return _mm_mul_pd(v, _mm_set1_pd(1.0 / 3.0));
  });
  alignas(16) float in_double[4];
  _mm_store_ps(in_double, d);
  const float args[] = {0.1f, -3.0f, 1e-45f, 3e38f};
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(Bits(in_double[l]), Bits(static_cast<float>(static_cast<double>(args[l]) * (1.0 / 3.0)))) << l;
  }
}

TEST(SimdLanesTest, IntegerLanesMasksAndReductions) {
  // The extremes check that the comparison is signed over the whole int32 range.
  const std::int32_t ints[] = {INT32_MIN, -7, -1, 0, 1, 7, INT32_MAX};
  for (std::int32_t a : ints) {
    for (std::int32_t b : ints) {
      alignas(16) std::int32_t hi[4], lo[4];
      const __m128i x = _mm_setr_epi32(a, b, a, b), y = _mm_setr_epi32(b, a, a, b);
      _mm_store_si128(reinterpret_cast<__m128i*>(hi), simd::MaxInts(x, y));
      _mm_store_si128(reinterpret_cast<__m128i*>(lo), simd::MinInts(x, y));
      EXPECT_EQ(hi[0], std::max(a, b));
      EXPECT_EQ(hi[1], std::max(a, b));
      EXPECT_EQ(lo[0], std::min(a, b));
      // Lane 3 pairs b with b, so its minimum is b.
      EXPECT_EQ(lo[3], b);
    }
  }
  // Bit l of bits sets lane l to all ones (-1); the 16 values cover every four-lane pattern.
  for (int bits = 0; bits < 16; ++bits) {
    alignas(16) std::int32_t mask[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(mask), simd::LaneMask(bits));
    for (int l = 0; l < 4; ++l) EXPECT_EQ(mask[l], (bits >> l & 1) != 0 ? -1 : 0) << bits << " lane " << l;
  }
  // The exact total, 2147483651, is above INT32_MAX, so the lanes must be summed in 64 bits.
  EXPECT_EQ(simd::SumLanes(_mm_setr_epi32(INT32_MAX, INT32_MAX, INT32_MIN, 5)),
            std::int64_t{INT32_MAX} + INT32_MAX + INT32_MIN + 5);
  // The least lane: a NaN lane gives way to the bound, as d < least ? d : least.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(simd::LeastLane(_mm_setr_ps(nan, 3.0f, 2.0f, nan), 5.0f), 2.0f);
  EXPECT_EQ(simd::LeastLane(_mm_setr_ps(nan, nan, nan, nan), 5.0f), 5.0f);
  // A bound below every lane is returned as it is.
  EXPECT_EQ(simd::LeastLane(_mm_setr_ps(9.0f, 8.0f, 7.0f, 6.0f), 5.0f), 5.0f);
  EXPECT_EQ(simd::LeastLane(_mm_setr_ps(9.0f, 8.0f, 7.0f, 0.5f), 5.0f), 0.5f);
}

TEST(SimdLanesTest, HornerOnARegisterAndOnPacksIsThePlainRule) {
  constexpr double c[] = {1.0, -0.5, 0.041666666666666664, -0.001388888888888889, 2.48015873015873e-05};
  auto plain = [&](double z) {
    double p = c[4];
    // Coefficients run in ascending powers; p starts at c[4] and folds in one coefficient per
    // step.
    for (int i = 3; i >= 0; --i) p = c[i] + z * p;
    return p;
  };
  const double zs[] = {0.0, -0.0, 1e-300, 0.3, -0.7, 2.5, 1e10, std::numeric_limits<double>::infinity()};
  for (double z : zs) {
    alignas(16) double one[2];
    // _mm_set_pd takes the high element first, so one[0] holds z and one[1] holds -z.
    _mm_store_pd(one, simd::Horner(c, _mm_set_pd(-z, z)));
    EXPECT_EQ(Bits(one[0]), Bits(plain(z))) << z;
    EXPECT_EQ(Bits(one[1]), Bits(plain(-z))) << -z;
    // Each register's low element comes first in memory: two[0] is 0.25 and two[3] is -z.
    simd::Pack<2> pack{{_mm_set_pd(z, 0.25), _mm_set_pd(-z, z * 0.5)}};
    const simd::Pack<2> r = simd::Horner(c, pack);
    alignas(16) double two[4];
    _mm_store_pd(two, r.v[0]);
    _mm_store_pd(two + 2, r.v[1]);
    EXPECT_EQ(Bits(two[0]), Bits(plain(0.25)));
    EXPECT_EQ(Bits(two[1]), Bits(plain(z)));
    EXPECT_EQ(Bits(two[2]), Bits(plain(z * 0.5)));
    EXPECT_EQ(Bits(two[3]), Bits(plain(-z)));
  }
}

}  // namespace

#endif

/*
 * Checks the unit-interval clamps in float and double. The plain forms send values below 0 to 0
 * and above 1 to 1, and pass NaN and -0.0 through. Under SSE2, the four-float and two-double lane
 * forms must match the plain forms bit for bit over edge values, with each value paired with every
 * other.
 */
#include "render/common/unit_clamp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(UnitClampTest, PlainFormsClampAndKeepNaNAndNegativeZero) {
  EXPECT_EQ(Clamp01Float(-2.0f), 0.0f);
  EXPECT_EQ(Clamp01Float(0.25f), 0.25f);
  EXPECT_EQ(Clamp01Float(7.0f), 1.0f);
  // -0.0 is not below 0, so it comes back unchanged; only signbit can tell it apart, since -0.0 ==
  // 0.0 holds.
  EXPECT_TRUE(std::signbit(Clamp01Float(-0.0f)));
  EXPECT_TRUE(std::isnan(Clamp01Float(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(Clamp01Double(-1e300), 0.0);
  EXPECT_EQ(Clamp01Double(0.75), 0.75);
  EXPECT_EQ(Clamp01Double(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_TRUE(std::signbit(Clamp01Double(-0.0)));
  EXPECT_TRUE(std::isnan(Clamp01Double(std::numeric_limits<double>::quiet_NaN())));
}

#if PRISMORA_SIMD_SSE2
TEST(UnitClampTest, LaneFormsEqualThePlainFormsBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 0.99999994f and 1.0000001f are the floats on either side of 1, so the upper bound is tested
  // one step away in each direction.
  const std::vector<float> values = {-inf, -1e30f, -1.0f, -1e-45f, -0.0f, 0.0f, 1e-45f, 0.5f, 0.99999994f,
                                     1.0f, 1.0000001f, 3.0f, 1e30f, inf, nan, -nan};
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      const float a = values[i], b = values[j];
      alignas(16) float got[4];
      _mm_store_ps(got, Clamp01FloatLanes(_mm_setr_ps(a, b, b, a)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[0]), std::bit_cast<std::uint32_t>(Clamp01Float(a))) << a;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[1]), std::bit_cast<std::uint32_t>(Clamp01Float(b))) << b;
      // The float clamp is the double clamp of the float held in double.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[0]),
                std::bit_cast<std::uint32_t>(static_cast<float>(Clamp01Double(static_cast<double>(a)))))
          << a;
      alignas(16) double wide[2];
      // Scaling b by 1e10 takes the second double lane beyond float range (1e30 * 1e10 = 1e40), a
      // value only the double form can see.
      _mm_store_pd(wide, Clamp01DoubleLanes(_mm_setr_pd(a, static_cast<double>(b) * 1e10)));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[0]), std::bit_cast<std::uint64_t>(Clamp01Double(a))) << a;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[1]),
                std::bit_cast<std::uint64_t>(Clamp01Double(static_cast<double>(b) * 1e10)))
          << b;
    }
  }
}
#endif

}  // namespace

// The ellipse's distance two and four points at a time against the plain
// EllipseDistance, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "render/shapes/shape_distance_functions.h"

#if PRISMORA_SIMD_SSE2

namespace {

std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(EllipseDistanceLanesTest, PointsTwoAndFourAtATimeMatchThePlainEllipseDistance) {
  // Ellipses from a pixel to 4096 across, long and thin to nearly round,
  // points near the outline, on the axes and diagonals, inside and far
  // out; the points of a group from one row of neighbouring pixels (as a
  // run's are) or from anywhere.
  std::mt19937 rng(34);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  long long taken[2] = {0, 0}, groups[2] = {0, 0};  // of neighbouring points, by form
  for (int shape = 0; shape < 4000; ++shape) {
    const float a = 0.5f + unit(rng) * (shape % 3 == 0 ? 4096.0f : shape % 3 == 1 ? 300.0f : 20.0f);
    float b = a * (shape % 5 == 0 ? 0.001f + unit(rng) * 0.01f : unit(rng) * 2.0f);
    if (std::fabs(a - b) < 0.5f) b = a + 0.5f + unit(rng);
    for (int k = 0; k < 300; ++k) {
      float px[4], py[4];
      const float reach = (k % 4 == 0 ? 4.0f : 1.2f) * std::max(a, b);
      px[0] = (unit(rng) * 2.0f - 1.0f) * reach;
      py[0] = (unit(rng) * 2.0f - 1.0f) * reach;
      if (k % 7 == 0) {  // on the outline's neighbourhood
        const float t = unit(rng) * 6.2831855f;
        px[0] = a * std::cos(t) + unit(rng) - 0.5f;
        py[0] = b * std::sin(t) + unit(rng) - 0.5f;
      }
      if (k % 11 == 0) px[0] = 0.0f;
      if (k % 13 == 0) py[0] = 0.0f;
      if (k % 17 == 0) py[0] = px[0];
      const bool row = k % 2 == 0;
      for (int l = 1; l < 4; ++l) {
        px[l] = row ? px[0] + static_cast<float>(l) : (unit(rng) * 2.0f - 1.0f) * reach;
        py[l] = row ? py[0] : (unit(rng) * 2.0f - 1.0f) * reach;
      }
      for (int form = 0; form < 2; ++form) {
        float got[4] = {12345.0f, 12345.0f, 12345.0f, 12345.0f};
        const int count = form == 0 ? 2 : 4;
        const int first = form == 0 ? 2 * ((k / 2) % 2) : 0;  // pairs from either half of the group
        if (row) ++groups[form];
        const bool done = form == 0 ? EllipseDistanceLanes<1>(px + first, py + first, a, b, got)
                                    : EllipseDistanceLanes<2>(px, py, a, b, got);
        if (!done) {
          for (int l = 0; l < count; ++l) ASSERT_EQ(got[l], 12345.0f);  // declined: the output is left alone
          continue;
        }
        if (row) ++taken[form];
        for (int l = 0; l < count; ++l) {
          const float want = EllipseDistance(px[first + l], py[first + l], a, b);
          ASSERT_EQ(Bits(got[l]), Bits(want)) << "form " << form << " a " << a << " b " << b << " at " << px[first + l]
                                              << "," << py[first + l] << ": " << got[l] << " vs " << want;
        }
      }
    }
  }
  // The lanes must carry neighbouring pixels, not hand them to the plain
  // path.
  EXPECT_GT(taken[0], groups[0] * 9 / 10);
  EXPECT_GT(taken[1], groups[1] * 8 / 10);
}

}  // namespace

#endif

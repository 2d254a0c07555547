/*
 * Tests PolygonDistance and CompoundPathDistance, the float signed distances to closed outlines.
 * It checks them against hand-worked values and against the double-precision brute force in
 * distance_reference.h. Outlines are built as double polylines and flattened to interleaved float
 * x, y pairs, and most checks run once with each winding order. The tests fix the conventions:
 * positive inside, negative outside, and SHAPE_DISTANCE_NONE when no sub-path has three points.
 * Bounds tests place exactly one slot of 512 points, or exactly eight starts, on the heap, so
 * AddressSanitizer reports any read past them.
 */
#include "render/shapes/path_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "distance_reference.h"

namespace {

using distance_reference::Point;
using distance_reference::Polyline;

// Point i lands at floats 2i and 2i + 1, narrowed from double, which is the layout the kernels
// take as their points array.
std::vector<float> Flat(const Polyline& poly) {
  std::vector<float> out;
  for (const Point& p : poly) {
    out.push_back(static_cast<float>(p.x));
    out.push_back(static_cast<float>(p.y));
  }
  return out;
}

// Takes its argument by value and reverses the point order, which flips the winding, so each
// caller gets the opposite orientation of the same outline.
Polyline Reversed(Polyline poly) {
  std::reverse(poly.begin(), poly.end());
  return poly;
}

// Concatenates two outlines into one point list; where one sub-path ends is given separately by a
// starts array.
Polyline Append(Polyline a, const Polyline& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// INNER lies strictly inside SQUARE, so the centre (5, 5) is 5 from the outer edges and 2 from the
// inner ones.
const Polyline SQUARE = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Polyline INNER = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};

// Worked values: (5, 5) is 5 from every edge; (15, 5) is 5 right of x = 10; (2, 7) is nearest x =
// 0; (-3, 14) is nearest the corner (0, 10), hypot(3, 4) = 5, so -5. All are exact in float, hence
// EXPECT_EQ.
TEST(PolygonDistanceTest, SquareValuesInBothWindingOrders) {
  struct Case {
    float x, y, expected;
  };
  const Case cases[] = {{5, 5, 5}, {15, 5, -5}, {5, -3, -3}, {2, 7, 2}, {-3, 14, -5}};
  for (const Polyline& poly : {SQUARE, Reversed(SQUARE)}) {
    const std::vector<float> pts = Flat(poly);
    for (const Case& c : cases) {
      EXPECT_EQ(PolygonDistance(c.x, c.y, pts.data(), 0, 4), c.expected) << c.x << "," << c.y;
    }
  }
}

// Ends 0 to 2 leave fewer than three points, the range [2, 4) leaves two, and a begin past the end
// leaves none. Every case must yield the sentinel, which is also pinned to -1e30f.
TEST(PolygonDistanceTest, FewerThanThreePointsHaveNoOutline) {
  const std::vector<float> pts = Flat(SQUARE);
  for (int end = 0; end < 3; ++end) EXPECT_EQ(PolygonDistance(5, 5, pts.data(), 0, end), SHAPE_DISTANCE_NONE);
  EXPECT_EQ(PolygonDistance(5, 5, pts.data(), 2, 4), SHAPE_DISTANCE_NONE);
  EXPECT_EQ(PolygonDistance(5, 5, pts.data(), 4, 2), SHAPE_DISTANCE_NONE);
  EXPECT_EQ(SHAPE_DISTANCE_NONE, -1e30f);
}

// The doubled outline repeats (10, 0) and (0, 10) and so has zero-length edges. The grid starts at
// -4.25 with step 1.5, values exact in float, and the results must match the plain square exactly,
// not just closely.
TEST(PolygonDistanceTest, RepeatedPointAddsNoError) {
  const std::vector<float> plain = Flat(SQUARE);
  const std::vector<float> doubled = Flat({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}});
  for (float y = -4.25f; y < 15; y += 1.5f) {
    for (float x = -4.25f; x < 15; x += 1.5f) {
      EXPECT_EQ(PolygonDistance(x, y, doubled.data(), 0, 6), PolygonDistance(x, y, plain.data(), 0, 4)) << x << "," << y;
    }
  }
  // On the repeated point itself and just off it.
  EXPECT_EQ(PolygonDistance(10, 0, doubled.data(), 0, 6), 0.0f);
  // The nearest point to (12, -1) is the repeated corner (10, 0), hypot(2, 1) = sqrt(5), and it is
  // outside, so the value is negative.
  EXPECT_FLOAT_EQ(PolygonDistance(12, -1, doubled.data(), 0, 6), -std::sqrt(5.0f));
}

// Shapes chosen so that winding and crossing rules disagree somewhere: the
// pentagram's centre has winding 2, the bow tie's lobes run opposite ways.
std::vector<Polyline> ReferencePolygons() {
  // Five vertices on a circle of radius 12 about (1.3, -0.7), the first at angle -pi/2 and each
  // next 4pi/5 further on, so the edges skip every other vertex of a pentagon and cross one
  // another.
  Polyline star;
  for (int k = 0; k < 5; ++k) {
    const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star.push_back({12 * std::cos(a) + 1.3, 12 * std::sin(a) - 0.7});
  }
  // The last outline is an irregular concave octagon.
  return {
      {{-9, -6}, {11, -4}, {2, 13}},                                  // triangle
      {{-10, -10}, {10, -10}, {10, -2}, {-2, -2}, {-2, 10}, {-10, 10}},  // L shape (concave)
      star,
      {{-10, -8}, {10, 8}, {10, -8}, {-10, 8}},  // bow tie
      {{-7.5, -3.25}, {0.5, -11}, {9, -2}, {4.5, 0}, {9, 9.5}, {-3, 6}, {-8, 8}, {-3, 1}},
  };
}

// The float kernel against the double reference over a grid. Coordinates
// stay within 20 of the origin, where a float ulp is below 2e-6; the
// projection and squared distances lose a few ulps of the squared
// magnitudes (up to about 1e3), so 1e-3 absolute bounds the error with room.
constexpr double GRID_TOLERANCE = 1e-3;

// Each shape is checked in both winding orders. The reference is evaluated at the float-rounded
// point, so both sides see the same input.
TEST(PolygonDistanceTest, MatchesBruteForceNonzeroReference) {
  for (const Polyline& shape : ReferencePolygons()) {
    for (const Polyline& poly : {shape, Reversed(shape)}) {
      const std::vector<float> pts = Flat(poly);
      const int n = static_cast<int>(poly.size());
      int checked_inside = 0;
      // Grid steps of 0.69 and 0.71 from -15.07 and -15.13 cover the whole 30 x 30 area around the
      // shapes.
      for (double y = -15.13; y < 15; y += 0.71) {
        for (double x = -15.07; x < 15; x += 0.69) {
          const float fx = static_cast<float>(x), fy = static_cast<float>(y);
          const double ref = distance_reference::SignedDistance({fx, fy}, poly);
          const float got = PolygonDistance(fx, fy, pts.data(), 0, n);
          ASSERT_NEAR(got, ref, GRID_TOLERANCE) << x << "," << y;
          // The sign is compared only where the reference is clearly off the outline, since within
          // the tolerance rounding can move a point across an edge.
          if (std::fabs(ref) > GRID_TOLERANCE) {
            ASSERT_EQ(got > 0, ref > 0) << x << "," << y;
            checked_inside += ref > 0;
          }
        }
      }
      // At least 21 inside points per shape and direction, so the sign check is not passed by a
      // grid that never enters the shape.
      EXPECT_GT(checked_inside, 20);
    }
  }
}

TEST(PolygonDistanceTest, PentagramCentreIsInsideUnderNonzero) {
  // Even-odd would leave the centre pentagon out.
  const Polyline star = ReferencePolygons()[2];
  const std::vector<float> pts = Flat(star);
  // Each star edge joins vertices 144 degrees apart, so its distance from the centre is 12 cos(72
  // degrees), about 3.71, which is above 3.
  EXPECT_GT(PolygonDistance(1.3f, -0.7f, pts.data(), 0, 5), 3.0f);
}

// Only the first three points form the triangle; the other 509 are (0, 0), repeats of its first
// vertex, so all 512 points give the same region. At (2, 3) the nearest edge is x = 0, at distance
// 2.
TEST(PolygonDistanceTest, NeverReadsOutsideTheSlotPoints) {
  // Exactly one slot's worth of points on the heap: ASan sees any overrun.
  std::vector<float> pts(2 * 512, 0.0f);
  const std::vector<float> tri = Flat({{0, 0}, {20, 0}, {0, 20}});
  std::copy(tri.begin(), tri.end(), pts.begin());
  const float inside = PolygonDistance(2, 3, pts.data(), 0, 512);
  // An end past 512 must act as 512, and a negative begin as 0.
  EXPECT_EQ(PolygonDistance(2, 3, pts.data(), 0, 1000), inside);
  EXPECT_EQ(PolygonDistance(2, 3, pts.data(), -40, 512), inside);
  EXPECT_EQ(PolygonDistance(2, 3, pts.data(), -40, 3), PolygonDistance(2, 3, pts.data(), 0, 3));
  // From point 511 only one point remains in the slot, which is no outline.
  EXPECT_EQ(PolygonDistance(2, 3, pts.data(), 511, 2000), SHAPE_DISTANCE_NONE);
}

// Outer square and inner square as two sub-paths, evaluated at the centre.
TEST(CompoundPathDistanceTest, HoleInEveryMergeMode) {
  // Sub-path 0 is points 0 to 3 (outer square) and sub-path 1 is points 4 to 7 (inner square);
  // entries past the sub-path count are zero.
  const std::uint32_t starts[8] = {0, 4, 0, 0, 0, 0, 0, 0};
  struct Case {
    int mode;
    float same_direction;
    float opposite_direction;
  };
  // At (5, 5) the outer square is 5 away and the inner 2. Under modes 0 to 2 (nonzero over both),
  // same direction gives winding 2, so +2, and opposite direction gives winding 0, so -2.
  // Intersection (4) gives min(5, 2) = 2 either way, and modes 3, 5, 9 and -1 give -2 either way.
  const Case cases[] = {{0, 2, -2}, {1, 2, -2}, {2, 2, -2}, {3, -2, -2}, {4, 2, 2}, {5, -2, -2}, {9, -2, -2}, {-1, -2, -2}};
  for (const Polyline& outer : {SQUARE, Reversed(SQUARE)}) {
    // Reversing INNER when the outer is reversed keeps `same` matched to the outer's direction,
    // and `opposite` against it, in both passes.
    const std::vector<float> same = Flat(Append(outer, outer == SQUARE ? INNER : Reversed(INNER)));
    const std::vector<float> opposite = Flat(Append(outer, outer == SQUARE ? Reversed(INNER) : INNER));
    for (const Case& c : cases) {
      EXPECT_EQ(CompoundPathDistance(5, 5, same.data(), 8, starts, 2, c.mode), c.same_direction) << c.mode;
      EXPECT_EQ(CompoundPathDistance(5, 5, opposite.data(), 8, starts, 2, c.mode), c.opposite_direction) << c.mode;
    }
    // At (1, 5) under mode 3: 1 inside the outer square and 2 outside the inner one, so min(1, 2)
    // = 1, whichever way each runs.
    EXPECT_EQ(CompoundPathDistance(1, 5, same.data(), 8, starts, 2, 3), 1.0f);
    EXPECT_EQ(CompoundPathDistance(1, 5, opposite.data(), 8, starts, 2, 3), 1.0f);
  }
}

// A ring and an overlapping triangle as three sub-paths, against the double
// reference: modes 0-2 take the nonzero rule over all edges at once, the
// others combine the per-outline reference distances and must place every
// point clearly away from an edge on the right side of the combined region.
TEST(CompoundPathDistanceTest, MatchesBruteForceReferenceInEveryMode) {
  const Polyline outer = {{-12, -12}, {12, -12}, {12, 12}, {-12, 12}};
  // The hole is reversed so that it runs against the outer square, and the triangle overlaps both
  // of them, 4 + 4 + 3 = 11 points in all.
  const Polyline hole = Reversed({{-5, -6}, {6, -5}, {5, 7}, {-6, 5}});
  const Polyline tri = {{-2, -14}, {14, 9}, {-8, 3}};
  const Polyline all = Append(Append(outer, hole), tri);
  const std::vector<float> pts = Flat(all);
  const std::uint32_t starts[8] = {0, 4, 8, 0, 0, 0, 0, 0};
  const Polyline parts[3] = {outer, hole, tri};
  for (int mode = 0; mode <= 5; ++mode) {
    for (double y = -15.13; y < 15; y += 0.83) {
      for (double x = -15.07; x < 15; x += 0.79) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const Point p{fx, fy};
        const float got = CompoundPathDistance(fx, fy, pts.data(), 11, starts, 3, mode);
        double ref;
        bool in_region;
        // Modes 0 to 2: the least unsigned distance over every edge, signed by the summed winding
        // of the three outlines.
        if (mode <= 2) {
          const double d = distance_reference::UnsignedDistance(p, outer);
          const double e = std::min({d, distance_reference::UnsignedDistance(p, hole),
                                     distance_reference::UnsignedDistance(p, tri)});
          int winding = 0;
          for (const Polyline& part : parts) winding += distance_reference::WindingNumber(p, part);
          ref = winding != 0 ? e : -e;
          in_region = winding != 0;
        } else {
          // Modes 3 to 5 fold the per-outline signed distances left to right, and `in` tracks the
          // same boolean on membership, so the test checks the region and not only the number.
          double acc = distance_reference::SignedDistance(p, parts[0]);
          bool in = acc > 0;
          for (int k = 1; k < 3; ++k) {
            const double d = distance_reference::SignedDistance(p, parts[k]);
            const bool in_k = d > 0;
            if (mode == 3) {
              acc = std::min(acc, -d);
              in = in && !in_k;
            } else if (mode == 4) {
              acc = std::min(acc, d);
              in = in && in_k;
            } else {
              // Exclusion: inside only the first at depth 3, with d = -1 for the second, gives
              // max(min(-3, -1), min(3, 1)) = 1, inside.
              acc = std::max(std::min(-acc, d), std::min(acc, -d));
              in = in != in_k;
            }
          }
          ref = acc;
          in_region = in;
        }
        ASSERT_NEAR(got, ref, GRID_TOLERANCE) << mode << " at " << x << "," << y;
        if (std::fabs(ref) > GRID_TOLERANCE) {
          ASSERT_EQ(got > 0, in_region) << mode << " at " << x << "," << y;
        }
      }
    }
  }
}

// A two-point sub-path, first or last, must leave every mode in 0 to 6 equal to the square alone.
TEST(CompoundPathDistanceTest, ShortSubPathIsIgnoredInEveryMode) {
  const Polyline pair = {{30, 30}, {-40, 2}};
  const std::vector<float> square = Flat(SQUARE);
  const std::vector<float> square_first = Flat(Append(SQUARE, pair));
  const std::vector<float> pair_first = Flat(Append(pair, SQUARE));
  const std::uint32_t square_first_starts[8] = {0, 4};
  const std::uint32_t pair_first_starts[8] = {0, 2};
  for (int mode = 0; mode <= 6; ++mode) {
    for (float y = -4.25f; y < 15; y += 1.5f) {
      for (float x = -4.25f; x < 15; x += 1.5f) {
        const float expected = PolygonDistance(x, y, square.data(), 0, 4);
        EXPECT_EQ(CompoundPathDistance(x, y, square_first.data(), 6, square_first_starts, 2, mode), expected);
        EXPECT_EQ(CompoundPathDistance(x, y, pair_first.data(), 6, pair_first_starts, 2, mode), expected);
      }
    }
  }
}

TEST(CompoundPathDistanceTest, NoUsableOutline) {
  const std::vector<float> pts = Flat({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
  // With 5 points the starts make sub-paths of 2, 2 and 1 points, none of them an outline.
  const std::uint32_t starts[8] = {0, 2, 4};
  for (int mode = 0; mode <= 5; ++mode) {
    // Three sub-paths of 2, 2 and 1 points.
    EXPECT_EQ(CompoundPathDistance(5, 5, pts.data(), 5, starts, 3, mode), SHAPE_DISTANCE_NONE) << mode;
    // Count 2 against starts {0, 2}: two points, then an empty sub-path.
    EXPECT_EQ(CompoundPathDistance(5, 5, pts.data(), 2, starts, 2, mode), SHAPE_DISTANCE_NONE) << mode;
    EXPECT_EQ(CompoundPathDistance(5, 5, pts.data(), 2, starts, 1, mode), SHAPE_DISTANCE_NONE) << mode;
  }
}

TEST(CompoundPathDistanceTest, SingleSubPathIsThePolygonOfAllPoints) {
  const std::vector<float> pts = Flat(ReferencePolygons()[4]);
  // Starts that would split the outline if they were read.
  const std::uint32_t starts[8] = {3, 5, 7};
  // Sub-path counts of 1, 0 and -4 must all read the eight points as one polygon; the starts {3,
  // 5, 7} would split it, so any read of them shows.
  for (int subpaths : {1, 0, -4}) {
    for (float y = -12.25f; y < 12; y += 1.5f) {
      for (float x = -12.25f; x < 12; x += 1.5f) {
        EXPECT_EQ(CompoundPathDistance(x, y, pts.data(), 8, starts, subpaths, 3), PolygonDistance(x, y, pts.data(), 0, 8));
      }
    }
  }
}

TEST(CompoundPathDistanceTest, StoredStartsAndCountsNeverReadOutOfBounds) {
  // Outer and inner squares run opposite ways, so the split and the unsplit readings give
  // different values at (5, 5), and the expected values tell which reading was used.
  const std::vector<float> ring = Flat(Append(SQUARE, Reversed(INNER)));
  const std::uint32_t proper[8] = {0, 4};
  for (int mode : {1, 3, 5}) {
    const float two_squares = CompoundPathDistance(5, 5, ring.data(), 8, proper, 2, mode);
    const float all_eight = PolygonDistance(5, 5, ring.data(), 0, 8);
    struct Case {
      std::vector<std::uint32_t> starts;
      int subpath_count;
      float expected;
    };
    const Case cases[] = {
        {{0xFFFFFFF0u, 4, 0, 0, 0, 0, 0, 0}, 2, two_squares},  // negative when read signed: clamped to 0
        {{0, 100, 0, 0, 0, 0, 0, 0}, 2, all_eight},            // start past the count: empty last sub-path
        {{4, 0, 0, 0, 0, 0, 0, 0}, 2, all_eight},              // decreasing starts: empty first sub-path
        {{0, 4, 8, 8, 8, 8, 8, 8}, 50, two_squares},           // more sub-paths than starts
        {{0, 4, 0x7FFFFFFFu, 0, 0, 0, 0, 0}, 2, two_squares},
    };
    for (const Case& c : cases) {
      // Exactly eight starts on the heap, so a ninth read is caught.
      const std::vector<std::uint32_t> starts(c.starts.begin(), c.starts.end());
      // Exactly eight entries, so a ninth read lands outside this heap block.
      ASSERT_EQ(starts.size(), 8u);
      EXPECT_EQ(CompoundPathDistance(5, 5, ring.data(), 8, starts.data(), c.subpath_count, mode), c.expected) << mode;
    }
  }

  // A count above the slot's 512 points reads only those.
  std::vector<float> pts(2 * 512, 0.0f);
  const std::vector<float> tri = Flat({{0, 0}, {20, 0}, {0, 20}});
  std::copy(tri.begin(), tri.end(), pts.begin());
  // The same triangle at points 0 and 256, with zeros between, and the starts split the slot into
  // these two halves.
  std::copy(tri.begin(), tri.end(), pts.begin() + 2 * 256);
  const std::uint32_t halves[8] = {0, 256};
  for (int mode : {0, 4}) {
    // A point count of 5000 must read as the slot's 512.
    EXPECT_EQ(CompoundPathDistance(2, 3, pts.data(), 5000, halves, 2, mode),
              CompoundPathDistance(2, 3, pts.data(), 512, halves, 2, mode));
  }
  EXPECT_EQ(CompoundPathDistance(2, 3, pts.data(), 5000, halves, 1, 0), PolygonDistance(2, 3, pts.data(), 0, 512));
}

}  // namespace

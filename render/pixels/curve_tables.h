// Three 256-entry profile curves, sampled at x = i / 255 from cubic Bézier
// curves with x control values (0, x1, x2, 1). They are filled by static
// initialisation when the module loads and only read afterwards, so any
// number of render threads read them without locks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/common/index_from_float.h"
#include "render/common/simd_lanes.h"

constexpr int CURVE_TABLE_SIZE = 256;
using CurveTable = std::array<float, CURVE_TABLE_SIZE>;

// The rim light's glow over depth: falls from 1 to 0.
extern const CurveTable CURVE_RIM_FALLOFF;
// Shading profiles over pane height.
extern const CurveTable CURVE_PROFILE_FALLOFF;  // falls from 1 to 0
extern const CurveTable CURVE_PROFILE_RISE;     // rises from 0 to 1

// A table's entries k and k + 1 side by side at 2k and 2k + 1 (the last
// entry twice at the end), so that a lane reads both of its entries in one
// load. Filled from the tables above when the module loads.
struct CurvePairTable {
  alignas(16) std::array<float, 2 * CURVE_TABLE_SIZE> pairs;
};
extern const CurvePairTable CURVE_RIM_FALLOFF_PAIRS;
extern const CurvePairTable CURVE_PROFILE_FALLOFF_PAIRS;
extern const CurvePairTable CURVE_PROFILE_RISE_PAIRS;

CurveTable& BuildBezierCurveTable(CurveTable& table, float y0, float x1, float y1, float x2, float y2, float y3);

// Linear interpolation in the table; t at or below 0 and at or above 1 give
// the end entries. A NaN t reads as the first entry rather than indexing the
// table with an undefined conversion.
inline float CurveLookup(const CurveTable& table, float t) {
  if (!(t > 0.0f)) return table[0];
  if (t >= 1.0f) return table[CURVE_TABLE_SIZE - 1];
  const float scaled = t * 255.0f;
  const int i = IndexFromFloat(scaled, 0, CURVE_TABLE_SIZE - 2);
  const float f = scaled - static_cast<float>(i);
  return (1.0f - f) * table[i] + f * table[i + 1];
}

#if PRISMORA_SIMD_SSE2
// Lanes form of CurveLookup, equal bit for bit (held by
// CurveTablesTest.LookupLanesEqualTheLookupBitForBit): the same clamps,
// products and sums on every lane, from the table's pairs. Inside (0, 1)
// the index is at most 254; the other lanes take an end entry and read the
// pair at index 0, so no lane converts a NaN.
inline __m128 CurveLookupLanes(const CurvePairTable& table, __m128 t) {
  const float* pairs = table.pairs.data();
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 last = _mm_set1_ps(pairs[2 * (CURVE_TABLE_SIZE - 1)]);
  const __m128 at_end = _mm_cmpge_ps(t, one);
  // Deep inside a pane every lane is at the far end: no table reads.
  if (_mm_movemask_ps(at_end) == 0xF) return last;
  const __m128 inside = _mm_andnot_ps(at_end, _mm_cmpgt_ps(t, zero));
  const __m128 scaled = _mm_mul_ps(_mm_and_ps(inside, t), _mm_set1_ps(255.0f));
  const __m128i k = _mm_cvttps_epi32(scaled);
  const __m128 f = _mm_sub_ps(scaled, _mm_cvtepi32_ps(k));
  alignas(16) std::int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
  auto pair = [&](int lane) {
    return _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(pairs + 2 * static_cast<std::ptrdiff_t>(index[lane])));
  };
  const __m128 p01 = _mm_unpacklo_ps(pair(0), pair(1));  // lo0 lo1 hi0 hi1
  const __m128 p23 = _mm_unpacklo_ps(pair(2), pair(3));  // lo2 lo3 hi2 hi3
  const __m128 lo = _mm_movelh_ps(p01, p23);
  const __m128 hi = _mm_movehl_ps(p23, p01);
  const __m128 mid = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), lo), _mm_mul_ps(f, hi));
  return simd::Select(inside, mid, simd::Select(at_end, last, _mm_set1_ps(pairs[0])));
}
#endif

// Clamping to [0, 1] in float and in double, each with its lane form. Both
// keep a NaN as it is (neither comparison holds for it), and neither turns
// -0 into +0.
#pragma once
#include "render/common/simd_lanes.h"

// v below 0 gives 0, above 1 gives 1.
inline float Clamp01Float(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline double Clamp01Double(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

#if PRISMORA_SIMD_SSE2
// Lanes form of Clamp01Float, equal bit for bit (held by
// UnitClampTest.LaneFormsEqualThePlainFormsBitForBit). It is also
// Clamp01Double of a float held in double and brought back, since both
// limits are floats.
inline __m128 Clamp01FloatLanes(__m128 v) { return simd::Clamp(v, _mm_setzero_ps(), _mm_set1_ps(1.0f)); }

// Lanes form of Clamp01Double, equal bit for bit (held by
// UnitClampTest.LaneFormsEqualThePlainFormsBitForBit).
inline __m128d Clamp01DoubleLanes(__m128d v) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  return simd::Select(_mm_cmplt_pd(v, zero), zero, simd::Select(_mm_cmpgt_pd(v, one), one, v));
}
#endif

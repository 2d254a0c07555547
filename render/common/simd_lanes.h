// The helpers the SSE2 lane kernels are built from, each written once:
// selections and clamps, integer minimum and maximum, lane masks and
// reductions, the round trip of float lanes through double lanes, and the
// packs of double lanes (one or more registers side by side) with their
// arithmetic and Horner's rule. Each helper is the register form of the
// plain C++ expression its comment gives, with the same IEEE operations in
// the same order on every lane, so a kernel built from them keeps its plain
// form's bits.
//
// Where the forms of a kernel live, the same way in every file: a short
// lane loop sits inside its plain function, in an `#if PRISMORA_SIMD_SSE2`
// block ahead of the plain loop that finishes the rest. A lane form written
// as a function of its own is named after its plain form X with the one
// suffix, XLanes, stands after X in the same file, and says in its first
// line which plain form it equals bit for bit and which test holds it
// there; where callers need no switch of their own, XLanes exists on every
// target and is X itself without SSE2. The lane forms of the portable
// maths, whose plain forms are private to portable_math.cpp, stand beside
// it in portable_math_lanes.h.
#pragma once
#include "render/common/simd_switch.h"

#if PRISMORA_SIMD_SSE2
#include <cstdint>
#include <limits>

// The pack helpers take and return several registers, which the calling
// convention would pass through memory: they are always inlined.
#if defined(_MSC_VER) && !defined(__clang__)
#define PRISMORA_LANES_INLINE __forceinline
#else
#define PRISMORA_LANES_INLINE inline __attribute__((always_inline))
#endif

namespace simd {

// ---- selections and clamps ---------------------------------------------

// mask ? a : b lane by lane, the mask all ones or all zeros in each lane.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128d Select(__m128d mask, __m128d a, __m128d b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// std::clamp(v, lo, hi): v < lo ? lo : (hi < v ? hi : v); a NaN lane stays
// NaN.
inline __m128 Clamp(__m128 v, __m128 lo, __m128 hi) {
  return Select(_mm_cmplt_ps(v, lo), lo, Select(_mm_cmplt_ps(hi, v), hi, v));
}

// std::max(v, 0.0f): 0 > v ? +0 : v, so -0 and NaN keep their bits (maxps
// returns its second operand unless the first is greater).
inline __m128 MaxZero(__m128 v) { return _mm_max_ps(_mm_setzero_ps(), v); }

// |v|: the sign bit cleared.
inline __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// a > b ? a : b and a < b ? a : b on signed 32-bit lanes.
inline __m128i MaxInts(__m128i a, __m128i b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }
inline __m128i MinInts(__m128i a, __m128i b) { return Select(_mm_cmplt_epi32(a, b), a, b); }

// ---- masks and reductions ----------------------------------------------

// std::isfinite on every lane, as a mask.
inline __m128 FiniteMask(__m128 v) {
  return _mm_cmplt_ps(Abs(v), _mm_set1_ps(std::numeric_limits<float>::infinity()));
}

// The lanes whose bit is set in `bits` (bit k for lane k), as all-ones words.
inline __m128i LaneMask(int bits) {
  const __m128i each = _mm_setr_epi32(1, 2, 4, 8);
  return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), each), each);
}

// The least of the four lanes and of `least`, which is never NaN: a NaN
// lane gives way to it, as in the plain `d < least ? d : least`.
inline float LeastLane(__m128 v, float least) {
  v = _mm_min_ps(v, _mm_set1_ps(least));
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(v);
}

// The sum of the four signed 32-bit lanes, in 64 bits.
inline std::int64_t SumLanes(__m128i v) {
  alignas(16) std::int32_t lane[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
  return static_cast<std::int64_t>(lane[0]) + lane[1] + lane[2] + lane[3];
}

// ---- float lanes through double lanes ----------------------------------

// Lanes 0 and 1, and lanes 2 and 3, widened to double (exactly).
inline __m128d LowDoubles(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d HighDoubles(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }

// Two double registers rounded to float, lo into lanes 0 and 1.
inline __m128 ToFloats(__m128d lo, __m128d hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }

// static_cast<float>(f(static_cast<double>(e))) on every lane.
template <typename F>
inline __m128 InDouble(__m128 e, F f) {
  return ToFloats(f(LowDoubles(e)), f(HighDoubles(e)));
}

// ---- packs of double lanes ---------------------------------------------

// K registers of two double lanes each, worked side by side: two give the
// processor two independent chains of the long divisions and roots.
template <int K>
struct Pack {
  __m128d v[K];
};

#define PRISMORA_PACK_BINARY(NAME, INTRINSIC)                       \
  template <int K>                                                  \
  PRISMORA_LANES_INLINE Pack<K> NAME(Pack<K> a, Pack<K> b) {        \
    Pack<K> r;                                                      \
    for (int i = 0; i < K; ++i) r.v[i] = INTRINSIC(a.v[i], b.v[i]); \
    return r;                                                       \
  }
PRISMORA_PACK_BINARY(Add, _mm_add_pd)
PRISMORA_PACK_BINARY(Sub, _mm_sub_pd)
PRISMORA_PACK_BINARY(Mul, _mm_mul_pd)
PRISMORA_PACK_BINARY(Div, _mm_div_pd)
// Max(a, b) = a > b ? a : b and Min(a, b) = a < b ? a : b, lane by lane.
PRISMORA_PACK_BINARY(Max, _mm_max_pd)
PRISMORA_PACK_BINARY(Min, _mm_min_pd)
PRISMORA_PACK_BINARY(And, _mm_and_pd)
PRISMORA_PACK_BINARY(AndNot, _mm_andnot_pd)
PRISMORA_PACK_BINARY(Or, _mm_or_pd)
PRISMORA_PACK_BINARY(Lt, _mm_cmplt_pd)
PRISMORA_PACK_BINARY(Le, _mm_cmple_pd)
PRISMORA_PACK_BINARY(Gt, _mm_cmpgt_pd)
PRISMORA_PACK_BINARY(Ge, _mm_cmpge_pd)
PRISMORA_PACK_BINARY(Eq, _mm_cmpeq_pd)
#undef PRISMORA_PACK_BINARY

template <int K>
PRISMORA_LANES_INLINE Pack<K> Set(double v) {
  Pack<K> r;
  for (int i = 0; i < K; ++i) r.v[i] = _mm_set1_pd(v);
  return r;
}

template <int K>
PRISMORA_LANES_INLINE Pack<K> Sqrt(Pack<K> a) {
  Pack<K> r;
  for (int i = 0; i < K; ++i) r.v[i] = _mm_sqrt_pd(a.v[i]);
  return r;
}

template <int K>
PRISMORA_LANES_INLINE Pack<K> Neg(Pack<K> a) {
  Pack<K> r;
  for (int i = 0; i < K; ++i) r.v[i] = _mm_xor_pd(a.v[i], _mm_set1_pd(-0.0));
  return r;
}

template <int K>
PRISMORA_LANES_INLINE Pack<K> Abs(Pack<K> a) {
  return AndNot(Set<K>(-0.0), a);
}

template <int K>
PRISMORA_LANES_INLINE Pack<K> Select(Pack<K> mask, Pack<K> a, Pack<K> b) {
  Pack<K> r;
  for (int i = 0; i < K; ++i) r.v[i] = Select(mask.v[i], a.v[i], b.v[i]);
  return r;
}

// True when the mask is set in every lane.
template <int K>
PRISMORA_LANES_INLINE bool All(Pack<K> m) {
  for (int i = 0; i < K; ++i) {
    if (_mm_movemask_pd(m.v[i]) != 3) return false;
  }
  return true;
}

// True when the mask is set in no lane.
template <int K>
PRISMORA_LANES_INLINE bool None(Pack<K> m) {
  for (int i = 0; i < K; ++i) {
    if (_mm_movemask_pd(m.v[i]) != 0) return false;
  }
  return true;
}

// Horner's rule, c[0] + z (c[1] + z (c[2] + ...)), innermost first, on one
// register or on each register of a pack.
template <int N>
PRISMORA_LANES_INLINE __m128d Horner(const double (&c)[N], __m128d z) {
  __m128d p = _mm_set1_pd(c[N - 1]);
  for (int i = N - 2; i >= 0; --i) p = _mm_add_pd(_mm_set1_pd(c[i]), _mm_mul_pd(z, p));
  return p;
}

template <int K, int N>
PRISMORA_LANES_INLINE Pack<K> Horner(const double (&c)[N], Pack<K> z) {
  Pack<K> p;
  for (int i = 0; i < K; ++i) p.v[i] = Horner(c, z.v[i]);
  return p;
}

}  // namespace simd

#endif

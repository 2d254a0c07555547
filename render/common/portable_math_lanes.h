// Lane forms of the portable maths (portable_math.cpp), for kernels that
// work two or four points at once: on packs of double lanes for the double
// functions, on one double register for the float functions' double
// arithmetic. Every lane goes through the very operations, in the same
// order, of the plain function named in the lane form's first line, so each
// result has the plain call's bits; the lane forms cover the arguments
// their comments give and leave the rest (special cases, other quadrants)
// to the caller, which takes the plain function for those lanes. The tests
// in tests/render/common/portable_math_lanes_test.cpp hold each of them to
// its plain function.
#pragma once
#include "render/common/simd_lanes.h"

#if PRISMORA_SIMD_SSE2
#include <cfloat>
#include <cstdint>

#include "render/common/portable_math_constants.h"

namespace portable_math {

using simd::Pack;

// A head and a tail in every lane, as portable_math.cpp's DD.
template <int K>
struct DDPack {
  Pack<K> hi;
  Pack<K> lo;
};

// Lanes form of TwoSum (portable_math.cpp).
template <int K>
PRISMORA_LANES_INLINE DDPack<K> TwoSumLanes(Pack<K> a, Pack<K> b) {
  using namespace simd;
  const Pack<K> s = Add(a, b);
  const Pack<K> bb = Sub(s, a);
  return {s, Add(Sub(a, Sub(s, bb)), Sub(b, bb))};
}

// Lanes form of FastTwoSum.
template <int K>
PRISMORA_LANES_INLINE DDPack<K> FastTwoSumLanes(Pack<K> a, Pack<K> b) {
  using namespace simd;
  const Pack<K> s = Add(a, b);
  return {s, Sub(b, Sub(s, a))};
}

// Lanes form of Split.
template <int K>
PRISMORA_LANES_INLINE void SplitLanes(Pack<K> a, Pack<K>& hi, Pack<K>& lo) {
  using namespace simd;
  const Pack<K> c = Mul(Set<K>(134217729.0), a);
  hi = Sub(c, Sub(c, a));
  lo = Sub(a, hi);
}

// Lanes form of TwoProd.
template <int K>
PRISMORA_LANES_INLINE DDPack<K> TwoProdLanes(Pack<K> a, Pack<K> b) {
  using namespace simd;
  const Pack<K> p = Mul(a, b);
  Pack<K> ah, al, bh, bl;
  SplitLanes(a, ah, al);
  SplitLanes(b, bh, bl);
  return {p, Add(Add(Add(Sub(Mul(ah, bh), p), Mul(ah, bl)), Mul(al, bh)), Mul(al, bl))};
}

// Lanes form of Mul(DD, DD).
template <int K>
PRISMORA_LANES_INLINE DDPack<K> MulLanes(DDPack<K> a, DDPack<K> b) {
  using namespace simd;
  DDPack<K> p = TwoProdLanes(a.hi, b.hi);
  p.lo = Add(p.lo, Add(Mul(a.hi, b.lo), Mul(a.lo, b.hi)));
  return FastTwoSumLanes(p.hi, p.lo);
}

// ---- arccosine -------------------------------------------------------------

// Lanes form of Acos(double), for |x| <= 1 in every lane (not NaN): both
// of the plain function's branches share the polynomial, on x^2 or on
// (1 - |x|) / 2.
template <int K>
PRISMORA_LANES_INLINE Pack<K> AcosLanes(Pack<K> x) {
  using namespace constants;
  using namespace simd;
  const Pack<K> zero = Set<K>(0.0);
  const Pack<K> ax = Abs(x);
  const Pack<K> small = Le(ax, Set<K>(0.5));
  const Pack<K> z = Mul(x, x);
  const Pack<K> w = Mul(Sub(Set<K>(1.0), ax), Set<K>(0.5));
  const Pack<K> poly = Horner(ASIN_POLY, Select(small, z, w));
  const DDPack<K> head = TwoSumLanes(Set<K>(HALF_PI_HI), Neg(x));
  const Pack<K> near_zero = Add(head.hi, Add(head.lo, Sub(Set<K>(HALF_PI_LO), Mul(Mul(x, z), poly))));
  const Pack<K> s = Sqrt(w);
  const DDPack<K> s2 = TwoProdLanes(s, s);
  const Pack<K> s_lo = Div(Sub(Sub(w, s2.hi), s2.lo), Add(s, s));
  const Pack<K> tail = Add(s_lo, Mul(Mul(s, w), poly));
  const Pack<K> positive = Add(Mul(Set<K>(2.0), s), Mul(Set<K>(2.0), tail));
  const DDPack<K> head2 = TwoSumLanes(Set<K>(PI_HI), Mul(Set<K>(-2.0), s));
  const Pack<K> negative = Add(head2.hi, Add(head2.lo, Sub(Set<K>(PI_LO), Mul(Set<K>(2.0), tail))));
  const Pack<K> inner = Select(small, near_zero, Select(Gt(x, zero), positive, negative));
  return Select(Eq(x, Set<K>(1.0)), zero, Select(Eq(x, Set<K>(-1.0)), Set<K>(PI_HI), inner));
}

// ---- sine and cosine -------------------------------------------------------

// Lanes form of SinKernel.
template <int K>
PRISMORA_LANES_INLINE Pack<K> SinKernelLanes(DDPack<K> r) {
  using namespace constants;
  using namespace simd;
  const Pack<K> x = r.hi;
  const Pack<K> z = Mul(x, x);
  const Pack<K> correction = Add(Mul(Mul(x, z), Horner(SIN_POLY, z)), Mul(r.lo, Sub(Set<K>(1.0), Mul(Set<K>(0.5), z))));
  return Add(x, correction);
}

// Lanes form of CosKernel.
template <int K>
PRISMORA_LANES_INLINE Pack<K> CosKernelLanes(DDPack<K> r) {
  using namespace constants;
  using namespace simd;
  const Pack<K> x = r.hi;
  const DDPack<K> x2 = TwoProdLanes(x, x);
  const Pack<K> z = x2.hi;
  const Pack<K> hz = Mul(Set<K>(0.5), z);
  const Pack<K> w = Sub(Set<K>(1.0), hz);
  const Pack<K> tail = Add(Sub(Sub(Set<K>(1.0), w), hz),
                           Sub(Mul(Mul(z, z), Horner(COS_POLY, z)), Add(Mul(Set<K>(0.5), x2.lo), Mul(x, r.lo))));
  return Add(w, tail);
}

// Lanes form of Sin(double) and Cos(double) together, for 0 <= x < 2 in
// every lane: the reduction multiple k is 0 or 1, so the quadrant is 0 or 1.
template <int K>
PRISMORA_LANES_INLINE void SinCosLanes(Pack<K> x, Pack<K>& sine, Pack<K>& cosine) {
  using namespace constants;
  using namespace simd;
  Pack<K> k;
  const Pack<K> scaled = Add(Mul(x, Set<K>(TWO_OVER_PI)), Set<K>(0.5));
  for (int i = 0; i < K; ++i) k.v[i] = _mm_cvtepi32_pd(_mm_cvttpd_epi32(scaled.v[i]));
  const Pack<K> r1 = Sub(x, Mul(k, Set<K>(HALF_PI_1)));
  const DDPack<K> t = TwoSumLanes(r1, Neg(Mul(k, Set<K>(HALF_PI_2))));
  const DDPack<K> u = TwoSumLanes(t.hi, Neg(Mul(k, Set<K>(HALF_PI_3))));
  const Pack<K> tail = Sub(Add(t.lo, u.lo), Mul(k, Set<K>(HALF_PI_4)));
  const DDPack<K> reduced = TwoSumLanes(u.hi, tail);
  const Pack<K> near = Le(x, Set<K>(QUARTER_PI_HI));
  const DDPack<K> r{Select(near, x, reduced.hi), Select(near, Set<K>(0.0), reduced.lo)};
  const Pack<K> quadrant1 = AndNot(near, Eq(k, Set<K>(1.0)));
  const Pack<K> s = SinKernelLanes(r);
  const Pack<K> c = CosKernelLanes(r);
  // Below 2^-26 the sine is its argument.
  sine = Select(Lt(x, Set<K>(0x1p-26)), x, Select(quadrant1, c, s));
  cosine = Select(quadrant1, Neg(s), c);
}

// Lanes form of Sin(float) and Cos(float) together within a quarter turn,
// two lanes in one register: the double results (SinPlain and CosPlain)
// before their rounding to float. Bits 0 and 1 of *fast tell the lanes
// within a quarter turn, *tiny those where Sin gives its argument back;
// the other lanes are the caller's.
inline void SinCosFloatLanes(__m128d x, __m128d* sin_x, __m128d* cos_x, int* fast, int* tiny) {
  using namespace constants;
  const __m128d ax = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  *fast = _mm_movemask_pd(_mm_cmple_pd(ax, _mm_set1_pd(QUARTER_PI_HI)));
  *tiny = _mm_movemask_pd(_mm_cmplt_pd(ax, _mm_set1_pd(0x1p-26)));
  const __m128d z = _mm_mul_pd(x, x);
  *sin_x = _mm_add_pd(x, _mm_mul_pd(_mm_mul_pd(x, z), simd::Horner(SIN_POLY, z)));
  *cos_x = _mm_sub_pd(_mm_set1_pd(1.0), _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(0.5), z),
                                                   _mm_mul_pd(_mm_mul_pd(z, z), simd::Horner(COS_POLY, z))));
}

// ---- arctangent ------------------------------------------------------------

// Lanes form of Atan2(float, float) for finite non-zero arguments, two
// lanes in one register: the double result before its rounding to float.
// Bits 0 and 1 of *fast tell which lanes were such; the other lanes are
// the caller's.
inline __m128d Atan2FloatLanes(__m128d y, __m128d x, int* fast) {
  using namespace constants;
  using simd::Select;
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d ax = _mm_andnot_pd(sign, x), ay = _mm_andnot_pd(sign, y);
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(static_cast<double>(FLT_MAX));
  const __m128d ok = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(ax, zero), _mm_cmpgt_pd(ay, zero)),
                                _mm_and_pd(_mm_cmple_pd(ax, top), _mm_cmple_pd(ay, top)));
  *fast = _mm_movemask_pd(ok);
  const __m128d swap = _mm_cmpgt_pd(ay, ax);
  // z in (0, 1] on the lanes taken here, 0 on the others so that no
  // non-finite value reaches the table index.
  const __m128d z = _mm_and_pd(ok, _mm_div_pd(Select(swap, ax, ay), Select(swap, ay, ax)));
  const __m128i i = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(z, _mm_set1_pd(16.0)), _mm_set1_pd(0.5)));
  const __m128d c = _mm_mul_pd(_mm_cvtepi32_pd(i), _mm_set1_pd(0.0625));
  const __m128d t = _mm_div_pd(_mm_sub_pd(z, c), _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(z, c)));
  const __m128d t2 = _mm_mul_pd(t, t);
  const int i0 = _mm_cvtsi128_si32(i), i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 1, 1, 1)));
  const __m128d head = _mm_set_pd(ATAN_TABLE[i1][0], ATAN_TABLE[i0][0]);
  const __m128d tail = _mm_set_pd(ATAN_TABLE[i1][1], ATAN_TABLE[i0][1]);
  const __m128d series = _mm_add_pd(t, _mm_mul_pd(_mm_mul_pd(t, t2), simd::Horner(ATAN_POLY, t2)));
  const __m128d unit = _mm_add_pd(head, _mm_add_pd(tail, series));
  __m128d a = Select(swap, _mm_sub_pd(_mm_set1_pd(HALF_PI_HI), unit), unit);
  const __m128d x_negative = _mm_castsi128_pd(_mm_cmpeq_epi32(
      _mm_shuffle_epi32(_mm_srai_epi32(_mm_castpd_si128(x), 31), _MM_SHUFFLE(3, 3, 1, 1)), _mm_set1_epi32(-1)));
  a = Select(x_negative, _mm_sub_pd(_mm_set1_pd(PI_HI), a), a);
  return _mm_or_pd(_mm_andnot_pd(sign, a), _mm_and_pd(sign, y));
}

// ---- x to the power one third ----------------------------------------------

// Lanes form of LogRough, e held as a double.
template <int K>
PRISMORA_LANES_INLINE Pack<K> LogRoughLanes(Pack<K> m, Pack<K> e) {
  using namespace constants;
  using namespace simd;
  const Pack<K> low = Lt(m, Set<K>(0.75));
  const Pack<K> base0 = Mul(e, Set<K>(LN2));
  const Pack<K> base = Select(low, Sub(base0, Set<K>(LN2)), base0);
  const Pack<K> f = Select(low, Sub(Mul(Set<K>(2.0), m), Set<K>(1.0)), Sub(m, Set<K>(1.0)));
  return Add(base, Mul(f, Sub(Set<K>(1.0), Mul(f, Sub(Set<K>(0.5), Mul(f, Set<K>(1.0 / 3.0)))))));
}

// The start of CbrtUnit's iteration on each octave of a = m 2^r.
constexpr double CBRT_START[3][3] = {{0.4966, 0.6882, 0.1853}, {0.6257, 0.4336, 0.05836}, {0.7883, 0.2731, 0.01838}};

// Lanes form of CbrtUnit, from the start coefficients of each lane's octave.
template <int K>
PRISMORA_LANES_INLINE DDPack<K> CbrtUnitLanes(Pack<K> a, Pack<K> c0, Pack<K> c1, Pack<K> c2) {
  using namespace simd;
  Pack<K> y = Add(c0, Mul(a, Sub(c1, Mul(a, c2))));
  for (int i = 0; i < 2; ++i) y = Sub(y, Div(Sub(Mul(Mul(y, y), y), a), Mul(Mul(Set<K>(3.0), y), y)));
  const DDPack<K> y3 = MulLanes(TwoProdLanes(y, y), DDPack<K>{y, Set<K>(0.0)});
  const Pack<K> residual = Sub(Sub(a, y3.hi), y3.lo);
  return FastTwoSumLanes(y, Div(residual, Mul(Mul(Set<K>(3.0), y), y)));
}

// Lanes form of PowOneThird, for normal finite positive x in every lane.
template <int K>
PRISMORA_LANES_INLINE Pack<K> PowOneThirdLanes(Pack<K> x) {
  using namespace constants;
  using namespace simd;
  // x = m 2^e with m in [0.5, 1) and e = b - 1022 from the biased exponent
  // b (1 to 2046): e = 3q + r with r in {0, 1, 2}, from b + 1 = 3(q + 341)
  // + r; then a = m 2^r, exactly the plain function's m, 2m or 4m.
  Pack<K> m, a, e, scale, c0, c1, c2;
  for (int i = 0; i < K; ++i) {
    const __m128i bits = _mm_castpd_si128(x.v[i]);
    const __m128i biased = _mm_srli_epi64(bits, 52);
    const auto b0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(biased));
    const auto b1 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(biased, biased)));
    const std::uint32_t k0 = (b0 + 1) / 3, k1 = (b1 + 1) / 3;
    const std::uint32_t r0 = b0 + 1 - 3 * k0, r1 = b1 + 1 - 3 * k1;
    const __m128i mantissa = _mm_and_si128(bits, _mm_set1_epi64x(0x000FFFFFFFFFFFFFll));
    m.v[i] = _mm_castsi128_pd(_mm_or_si128(mantissa, _mm_set1_epi64x(static_cast<std::int64_t>(1022) << 52)));
    a.v[i] = _mm_castsi128_pd(_mm_or_si128(mantissa, _mm_set_epi64x(static_cast<std::int64_t>(1022 + r1) << 52,
                                                                    static_cast<std::int64_t>(1022 + r0) << 52)));
    // e as a double: b placed in the low bits of 2^52, less 2^52 and 1022.
    const __m128d two52 = _mm_set1_pd(0x1p52);
    const __m128d b = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(biased, _mm_castpd_si128(two52))), two52);
    e.v[i] = _mm_sub_pd(b, _mm_set1_pd(1022.0));
    // 2^q with q = k - 341, biased by 1023.
    scale.v[i] = _mm_castsi128_pd(
        _mm_set_epi64x(static_cast<std::int64_t>(k1 + 682) << 52, static_cast<std::int64_t>(k0 + 682) << 52));
    c0.v[i] = _mm_set_pd(CBRT_START[r1][0], CBRT_START[r0][0]);
    c1.v[i] = _mm_set_pd(CBRT_START[r1][1], CBRT_START[r0][1]);
    c2.v[i] = _mm_set_pd(CBRT_START[r1][2], CBRT_START[r0][2]);
  }
  const DDPack<K> root = CbrtUnitLanes(a, c0, c1, c2);
  const Pack<K> shrink = Mul(Set<K>(-THIRD_DEFICIT), LogRoughLanes(m, e));
  return Mul(Add(root.hi, Add(root.lo, Mul(root.hi, shrink))), scale);
}

}  // namespace portable_math

#endif

// The one switch between the two forms of every lane kernel: SSE2 on
// x86-64, the plain scalar lanes on every other target and wherever
// PRISMORA_SCALAR_LANES is defined (a test build holds that form's frames
// against the SSE2 form's). Code tests it with `#if PRISMORA_SIMD_SSE2`;
// when it is on, <emmintrin.h> is included.
//
// No include guard, on purpose: every inclusion decides again from
// PRISMORA_SCALAR_LANES as it stands, so a translation unit that defines it
// after its first includes and then includes a kernel's source (as the
// tests' scalar copy of two kernels does) gets the scalar form from there
// on. Everything else a switch-dependent header declares sits behind its
// own guard.
#undef PRISMORA_SIMD_SSE2
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PRISMORA_SCALAR_LANES)
#define PRISMORA_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define PRISMORA_SIMD_SSE2 0
#endif

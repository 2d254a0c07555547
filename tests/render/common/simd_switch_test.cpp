// The SIMD switch decides again at every inclusion: a translation unit that
// defines PRISMORA_SCALAR_LANES after a first inclusion gets the scalar
// lanes from its next inclusion on (the tests' scalar copy of two kernels
// depends on it). Checked when this file compiles.
#include "render/common/simd_switch.h"

#if !defined(PRISMORA_SCALAR_LANES)
#if defined(__SSE2__) || defined(_M_X64)
static_assert(PRISMORA_SIMD_SSE2 == 1, "x86-64 builds take the SSE2 lanes");
#else
static_assert(PRISMORA_SIMD_SSE2 == 0, "targets without SSE2 take the scalar lanes");
#endif
#endif

#define PRISMORA_SCALAR_LANES 1
#include "render/common/simd_switch.h"

static_assert(PRISMORA_SIMD_SSE2 == 0, "PRISMORA_SCALAR_LANES takes the scalar lanes at the next inclusion");

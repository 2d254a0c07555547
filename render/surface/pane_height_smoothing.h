// The separable box smoothing of pane_height: two passes of a row box blur
// into a scratch plane and a column box blur back, each of one radius, run
// through ParallelFor. Each blur averages only the taps inside the plane,
// so the border is not pulled towards a padding value.
#pragma once
#include <cstdint>

#include "render/common/float_plane.h"

// The two passes in place. Returns false, with pane_height untouched, when
// the scratch plane cannot be allocated.
bool SmoothPaneHeight(FloatPlane& pane_height, std::int32_t radius);

// SmoothPaneHeight followed by holding every value below 0 at +0 (-0 and
// NaN keep their bits), with the same bytes. Tiles whose every pixel is
// provably held at +0 are written as +0 without their sums. Returns false,
// with pane_height untouched, when the scratch plane cannot be allocated.
bool SmoothPaneHeightAboveZero(FloatPlane& pane_height, std::int32_t radius);

// Values below 0 become +0; -0 and NaN keep their bits.
void HoldNegativesAtZero(FloatPlane& plane);

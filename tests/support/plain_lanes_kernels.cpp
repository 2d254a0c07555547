// The module's own sources of the two kernels, built again on the plain
// scalar lanes inside namespace plain_lanes. Every header they include is
// included here first, outside the namespace, so inside it only their own
// definitions land.
#include "plain_lanes_kernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "render/common/plugin_allocator.h"
#include "render/common/portable_math.h"
#include "render/common/simd_lanes.h"
#include "render/common/unit_clamp.h"
#include "render/pixels/curve_tables.h"
#include "render/pixels/ordered_dither.h"
#include "render/pixels/pixel_traits.h"
#include "render/pixels/rim_angle_profile.h"
#include "render/surface/pane_extent.h"

// The SIMD switch decides again at every inclusion, so the two sources
// below, which include it themselves, see the scalar lanes.
#define PRISMORA_SCALAR_LANES 1

namespace plain_lanes {
#include "render/surface/pane_regions.cpp"
#include "render/pixels/rim_light.cpp"
}  // namespace plain_lanes

// Proof that the copies above are the scalar forms: the switch ended off,
// and the scan that only the scalar rim light has was compiled.
static_assert(!PRISMORA_SIMD_SSE2, "the plain-lanes kernels must be built on the scalar lanes");
[[maybe_unused]] static constexpr auto* SCALAR_RIM_SCAN = &plain_lanes::SkipLeftAlone;

/*
 * Converts degrees to signed 16.16 fixed point by scaling by 65536, clamping to the int32 ends
 * before rounding, so lround never sees an out-of-range value.
 */
#include "hostsim/angle_fixed_point.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace hostsim {

PF_Fixed FixedFromDegrees(double degrees) {
  if (std::isnan(degrees)) return 0;
  constexpr double LOWEST = std::numeric_limits<std::int32_t>::min();
  constexpr double HIGHEST = std::numeric_limits<std::int32_t>::max();
  const double scaled = degrees * 65536.0;
  // Example: 32768 degrees scales to 2^31, which is >= HIGHEST and gives INT32_MAX; 1.5 degrees
  // gives 98304.
  if (scaled <= LOWEST) return std::numeric_limits<std::int32_t>::min();
  if (scaled >= HIGHEST) return std::numeric_limits<std::int32_t>::max();
  return static_cast<PF_Fixed>(std::lround(scaled));
}

}  // namespace hostsim

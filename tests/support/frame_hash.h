// A frame's fingerprint: FNV-1a over its pixel bytes (rows without their
// padding), so two builds or two layouts of the code can be held to the
// same output.
#pragma once
#include <cstdint>

#include "hostsim/sim_world.h"

inline std::uint64_t FrameHash(const hostsim::SimWorld& world) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : world.PixelBytes()) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

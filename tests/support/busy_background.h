// The layers below the effect in the tests and the benchmarks: a
// deterministic, colourful, opaque background whose pixels differ from
// their neighbours, so any displacement shows and displaced reads are real
// work for the caches.
#pragma once
#include <algorithm>
#include <cstdint>

#include "hostsim/sim_world.h"

inline void FillBackground(hostsim::SimWorld& world, bool mirror_symmetric = false) {
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const A_long mx = mirror_symmetric ? std::min(x, world.width() - 1 - x) : x;
      const std::uint32_t r = static_cast<std::uint32_t>((mx * 37 + y * 11) % 251);
      const std::uint32_t g = static_cast<std::uint32_t>((mx * 13 + y * 29 + 80) % 241);
      const std::uint32_t b = static_cast<std::uint32_t>(((mx / 4) * 53 + (y / 4) * 7 + 30) % 239);
      if (world.deep()) {
        world.Pixel16(x, y) = PF_Pixel16{PF_MAX_CHAN16, static_cast<A_u_short>(r * 128), static_cast<A_u_short>(g * 128),
                                         static_cast<A_u_short>(b * 128)};
      } else {
        world.Pixel8(x, y) = PF_Pixel8{255, static_cast<A_u_char>(r), static_cast<A_u_char>(g), static_cast<A_u_char>(b)};
      }
    }
  }
}

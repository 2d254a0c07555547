// Whether a pixel world a host lends can be read or written as pixels of
// one depth: its flags say that depth (deep = 16-bit ARGB, 8 bytes a pixel,
// else 8-bit ARGB, 4 bytes), and each row, reached as data + y x rowbytes,
// holds its width of such pixels. A negative rowbytes is a world stored
// bottom row first, which that addressing walks as well; only its size
// counts. A world that fails this would be read or written past its rows,
// so it is not touched at all.
#pragma once
#include <cstdint>

#include "host/pf_effect_world.h"

inline bool WorldFitsDepth(const PF_EffectWorld& world, bool deep) {
  if (((world.world_flags & PF_WorldFlag_DEEP) != 0) != deep) return false;
  const std::int64_t pixel_bytes = deep ? 8 : 4;
  const std::int64_t row_span = world.rowbytes < 0 ? -std::int64_t{world.rowbytes} : std::int64_t{world.rowbytes};
  return row_span >= std::int64_t{world.width} * pixel_bytes;
}

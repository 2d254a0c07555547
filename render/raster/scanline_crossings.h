// Where one horizontal scanline at grid height yc crosses a closed outline
// of grid points (x, y pairs, y down); ForEachSpan gives the spans inside
// it. Each sub-path is closed from its last point
// back to its first; an edge from P to C counts when yc lies in
// [min(P.y, C.y), max(P.y, C.y)), with winding +1 for an edge going down
// (P.y <= yc < C.y) and -1 for one going up. Horizontal edges never count.
#pragma once
#include <cstdint>
#include <vector>

#include "render/common/scanline_spans.h"

// The sub-paths of a slot: subpath_count < 1 is one sub-path over all
// points; otherwise sub-path k runs from start[k] to start[k + 1] - 1, the
// last to point_count - 1. Starts outside [0, point_count] are limited to
// it, and at most max_subpaths are read.
struct SubpathLayout {
  const std::uint32_t* subpath_start = nullptr;
  std::uint32_t subpath_count = 0;
};

// Clears crossings and appends those of the outline at yc, then sorts them
// by x, and by winding (-1 first) where x is equal. Sub-paths of fewer than
// 3 points add nothing.
void CollectCrossings(const float* points, std::int32_t point_count, const SubpathLayout& layout, float yc,
                      std::vector<Crossing>& crossings);

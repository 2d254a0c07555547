// Free paths on the padded supersampled grid: fill on the calling thread,
// every plane pass through ParallelFor. Distances end in output pixels,
// positive inside.
#include "render/raster/raster_path_field.h"

#include <algorithm>
#include <vector>

#include "render/common/plugin_allocator.h"
#include "render/frame/no_pane_fill.h"
#include "render/raster/filled_grid.h"
#include "render/raster/outline_fill.h"
#include "render/raster/supersample_factor.h"
#include "render/shapes/shape_distance_field.h"

namespace {

constexpr std::int32_t PATHS_SUPERSAMPLE = 2;

// The slot's points in grid pixels: scaled by the layer's scale, turned by
// the slot's own rotation, moved to its centre in the padded frame.
struct PathPlacement {
  float sx, sy, cl, sl, anchor_x, anchor_y, position_x, position_y, left, top;
};

PathPlacement PlacementOf(const PrimitiveFrame& f) {
  PathPlacement p;
  p.sx = static_cast<float>(std::max(0.01, f.scale_x_pct / 100.0));
  p.sy = static_cast<float>(std::max(0.01, f.scale_y_pct / 100.0));
  p.cl = static_cast<float>(f.rotation_cos);
  p.sl = static_cast<float>(f.rotation_sin);
  p.anchor_x = static_cast<float>(f.anchor_x);
  p.anchor_y = static_cast<float>(f.anchor_y);
  p.position_x = static_cast<float>(f.position_x);
  p.position_y = static_cast<float>(f.position_y);
  p.left = static_cast<float>(f.request_left);
  p.top = static_cast<float>(f.request_top);
  return p;
}

void GridPoints(const ShapeSlot& slot, std::int32_t count, const PathPlacement& p, float s, float* out) {
  const float margin = static_cast<float>(PATH_MARGIN_PX);
  const float dx = (static_cast<float>(slot.center_x) - p.anchor_x) * p.sx;
  const float dy = (static_cast<float>(slot.center_y) - p.anchor_y) * p.sy;
  const float cx = dx * p.cl - dy * p.sl + p.position_x - p.left - 0.5f + margin;
  const float cy = dx * p.sl + dy * p.cl + p.position_y - p.top - 0.5f + margin;
  const float rc = static_cast<float>(slot.rot_cos);
  const float rs = static_cast<float>(slot.rot_sin);
  // Frame x (pixel centres at whole numbers) lands on grid (x + 0.5) s, so
  // padded pixel x is the grid block centred on it, as on the analytic road.
  for (std::int32_t j = 0; j < count; ++j) {
    const float vx = slot.points[2 * j];
    const float vy = slot.points[2 * j + 1];
    out[2 * j] = (rc * vx * p.sx - rs * vy * p.sy + cx + 0.5f) * s;
    out[2 * j + 1] = (rs * vx * p.sx + rc * vy * p.sy + cy + 0.5f) * s;
  }
}

}  // namespace

bool RasterPathField(const ShapeSlot* slots, std::int32_t shape_count, std::uint32_t merge_mode,
                     const PrimitiveFrame& frame, FloatPlane& pane_depth, FloatPlane& pane_distance,
                     FloatPlane* pane_height, RasterFieldPlanes& planes) {
  planes.Free();
  const std::int32_t w = pane_depth.width;
  const std::int32_t h = pane_depth.height;
  const std::int32_t s = ChooseSupersample(w, h, PATHS_SUPERSAMPLE);
  const std::int32_t padded_w = w + 2 * PATH_MARGIN_PX;
  const std::int32_t padded_h = h + 2 * PATH_MARGIN_PX;
  const std::int32_t grid_w = padded_w * s;
  const std::int32_t grid_h = padded_h * s;
  const std::uint64_t grid_n = static_cast<std::uint64_t>(grid_w) * static_cast<std::uint64_t>(grid_h);

  FilledGrid grid;
  grid.supersample = s;
  grid.width = grid_w;
  grid.height = grid_h;
  grid.mask = TryAllocateRawArray<std::uint8_t>(grid_n);
  if (grid.mask == nullptr) return false;
  if (!AllocateFloatPlane(grid.scratch, grid_w, grid_h) || !AllocateFloatPlane(grid.distance, grid_w, grid_h)) {
    return false;
  }
  // Without the float raster the paths go into the mask, one sample per
  // grid pixel. With it nothing reads the mask, which is then left as it
  // came.
  // The paths add into the raster they are given, so it starts out zero.
  if (!AllocateZeroedFloatPlane(grid.coverage, grid_w, grid_h)) std::fill_n(grid.mask.get(), grid_n, std::uint8_t{0});

  const PathPlacement placement = PlacementOf(frame);
  const FillRule rule = merge_mode == MERGE_SUBTRACT ? FillRule::EVEN_ODD : FillRule::NONZERO;
  OutlineRaster raster;
  raster.coverage = grid.coverage.Empty() ? nullptr : grid.coverage.data.get();
  raster.mask = grid.mask.get();
  raster.width = grid_w;
  raster.height = grid_h;
  raster.subscanlines = SPAN_SUBSCANLINES;
  std::vector<Crossing> crossings;
  std::vector<float> points(2 * MAX_SLOT_POINTS);
  const std::int32_t count = std::min(shape_count, MAX_SHAPE_SLOTS);
  for (std::int32_t i = 0; i < count; ++i) {
    const ShapeSlot& slot = slots[i];
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(slot.point_count, MAX_SLOT_POINTS));
    if (slot.kind != SHAPE_PATH || n < 3) continue;
    GridPoints(slot, n, placement, static_cast<float>(s), points.data());
    FillOutline(points.data(), n, SubpathLayout{slot.subpath_start, slot.subpath_count}, rule, raster, crossings);
  }

  GridDistance(raster.coverage, raster.mask, grid_w, grid_h, grid.scratch.data.get(), grid.distance.data.get());

  FloatPlane smooth_field, gradient_x, gradient_y;
  if (!AllocateFloatPlane(smooth_field, padded_w, padded_h) || !AllocateFloatPlane(gradient_x, padded_w, padded_h) ||
      !AllocateFloatPlane(gradient_y, padded_w, padded_h)) {
    FillNoPaneField(pane_depth, pane_distance, pane_height);
    return true;
  }
  // The gradient planes are not cleared: they are handed on only after the
  // central difference has written every element of both, and dropped
  // otherwise. Without the blur's scratch the pane planes stand; the rim
  // light takes its slope from them.
  if (!FinishRasterField(grid, PATH_MARGIN_PX, PATH_GRADIENT_BLUR_RADIUS, smooth_field, gradient_x, gradient_y,
                         pane_depth, pane_distance, pane_height)) {
    return true;
  }
  planes.smooth_field = std::move(smooth_field);
  planes.gradient_x = std::move(gradient_x);
  planes.gradient_y = std::move(gradient_y);
  planes.row_length = padded_w;
  planes.margin = PATH_MARGIN_PX;
  return true;
}

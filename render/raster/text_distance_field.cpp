// The text road of the pane field. Everything on the supersampled grid
// lives for this call; only the smooth field and its gradients are handed
// on, on the padded output grid.
#include "render/raster/text_distance_field.h"

#include <utility>

#include "geometry/text_outline_mask.h"
#include "render/common/parallel_for.h"
#include "render/common/plugin_allocator.h"
#include "render/frame/no_pane_fill.h"
#include "render/raster/filled_grid.h"
#include "render/raster/supersample_factor.h"

void TextDistanceField(const PF_InData* in_data, SuiteHandler& suites, const PF_LRect& request, double downsample_x,
                       double downsample_y, FloatPlane& pane_depth, FloatPlane& pane_distance,
                       FloatPlane* pane_height, RasterFieldPlanes& planes) {
  planes.Free();
  const std::int32_t w = pane_depth.width;
  const std::int32_t h = pane_depth.height;
  const std::int32_t s = ChooseSupersample(w, h, TEXT_SUPERSAMPLE);
  const std::int32_t padded_w = w + 2 * TEXT_MARGIN;
  const std::int32_t padded_h = h + 2 * TEXT_MARGIN;
  // In 64 bits: a grid too large for a plane just fails to allocate.
  const std::int64_t grid_w64 = static_cast<std::int64_t>(padded_w) * s;
  const std::int64_t grid_h64 = static_cast<std::int64_t>(padded_h) * s;
  if (grid_w64 > INT32_MAX || grid_h64 > INT32_MAX) {
    FillNoPaneField(pane_depth, pane_distance, pane_height);
    return;
  }
  const auto grid_w = static_cast<std::int32_t>(grid_w64);
  const auto grid_h = static_cast<std::int32_t>(grid_h64);

  FilledGrid grid;
  grid.supersample = s;
  grid.width = grid_w;
  grid.height = grid_h;
  // The outlines add their coverage into it, so it starts out zero.
  AllocateZeroedFloatPlane(grid.coverage, grid_w, grid_h);
  float* coverage = grid.coverage.Empty() ? nullptr : grid.coverage.data.get();
  grid.mask = BuildTextOutlineMask(in_data, suites, request.left - TEXT_MARGIN, request.top - TEXT_MARGIN, grid_w, grid_h,
                                   downsample_x, downsample_y, s, coverage);
  if (grid.mask == nullptr || !AllocateFloatPlane(grid.scratch, grid_w, grid_h) ||
      !AllocateFloatPlane(grid.distance, grid_w, grid_h)) {
    FillNoPaneField(pane_depth, pane_distance, pane_height);
    return;
  }
  GridDistance(coverage, grid.mask.get(), grid_w, grid_h, grid.scratch.data.get(), grid.distance.data.get());

  FloatPlane smooth_field, gradient_x, gradient_y;
  const bool have_smooth = AllocateFloatPlane(smooth_field, padded_w, padded_h);
  const bool have_gradients =
      AllocateFloatPlane(gradient_x, padded_w, padded_h) && AllocateFloatPlane(gradient_y, padded_w, padded_h);
  // The gradient planes are not cleared: they are handed on only after the
  // central difference has written every element of both, and dropped
  // otherwise.
  if (!have_smooth || !have_gradients) {
    gradient_x = FloatPlane();
    gradient_y = FloatPlane();
  }
  if (!have_smooth) {
    // No padded field: the output window of the grid goes straight into the
    // pane planes.
    DownsampleDistance downsample = grid.Downsample();
    downsample.width = w;
    downsample.block_offset = TEXT_MARGIN;
    downsample.pane_depth = pane_depth.data.get();
    downsample.pane_distance = pane_distance.data.get();
    downsample.pane_height = pane_height != nullptr && !pane_height->Empty() ? pane_height->data.get() : nullptr;
    ParallelFor(h, downsample);
    return;
  }
  if (FinishRasterField(grid, TEXT_MARGIN, TEXT_GRADIENT_BLUR_RADIUS, smooth_field, gradient_x, gradient_y, pane_depth,
                        pane_distance, pane_height)) {
    planes.gradient_x = std::move(gradient_x);
    planes.gradient_y = std::move(gradient_y);
  }
  planes.smooth_field = std::move(smooth_field);
  planes.row_length = padded_w;
  planes.margin = TEXT_MARGIN;
}

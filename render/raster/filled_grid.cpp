/*
 * Turns a raster road's filled grid into its distance planes. GridDistance builds the grid's
 * signed field, and GridDownsample sets up the block averaging. FinishRasterField runs that
 * averaging over the padded output, copies the output window into the pane planes and frees the
 * grid, then blurs the field and takes its gradient. FinishRasterField expects grid.distance to be
 * filled by GridDistance and the planes to be allocated at their sizes.
 */
#include "render/raster/filled_grid.h"

#include "render/common/parallel_for.h"
#include "render/distance/distance_field_builders.h"
#include "render/raster/place_cropped_planes.h"
#include "render/surface/plane_filters.h"

void GridDistance(float* coverage, const std::uint8_t* mask, std::int32_t grid_width, std::int32_t grid_height,
                  float* scratch, float* distance) {
  if (coverage != nullptr) {
    // The blur writes back into coverage itself, so the caller's coverage is changed before the
    // distance is built from it.
    BoxBlur(grid_width, grid_height, 1, coverage, scratch, coverage);
    DistanceFieldFromCoverage(coverage, grid_width, grid_height, scratch, distance);
  } else {
    DistanceFieldFromMask8(mask, grid_width, grid_height, scratch, distance);
  }
}

DownsampleDistance GridDownsample(std::int32_t supersample, const float* distance, std::int32_t grid_width,
                                  const float* coverage, const std::uint8_t* mask) {
  DownsampleDistance downsample;
  downsample.supersample = supersample;
  downsample.distance = distance;
  downsample.grid_width = grid_width;
  downsample.coverage = coverage;
  downsample.mask = mask;
  // For s = 2, scale is 0.25, so a fully covered block (coverage sum 4) gives c = 1.
  downsample.scale = 1.0f / static_cast<float>(supersample * supersample);
  return downsample;
}

bool FinishRasterField(FilledGrid& grid, std::int32_t margin, std::int32_t radius, FloatPlane& smooth_field,
                       FloatPlane& gradient_x, FloatPlane& gradient_y, FloatPlane& pane_depth,
                       FloatPlane& pane_distance, FloatPlane* pane_height) {
  const std::int32_t padded_w = smooth_field.width;
  const std::int32_t padded_h = smooth_field.height;
  DownsampleDistance downsample = grid.Downsample();
  downsample.width = padded_w;
  downsample.dest = smooth_field.data.get();
  downsample.dest_row_length = padded_w;
  // The rows span the whole padded height, so the blur below has field values past the output
  // edge.
  ParallelFor(padded_h, downsample);

  float* height_plane = pane_height != nullptr && !pane_height->Empty() ? pane_height->data.get() : nullptr;
  ParallelFor(pane_depth.height, PlaceCroppedPlanes{pane_depth.width, smooth_field.data.get(), margin, padded_w,
                                                    pane_depth.data.get(), pane_distance.data.get(), height_plane});
  // The grid is done with: its memory goes back before the blur takes its
  // own.
  grid = FilledGrid();

  // The false return tells the caller that the gradient planes were not written.
  if (gradient_x.Empty()) return false;
  FloatPlane scratch_a, scratch_b;
  if (!AllocateFloatPlane(scratch_a, padded_w, padded_h) || !AllocateFloatPlane(scratch_b, padded_w, padded_h)) {
    return false;
  }
  // scratch_b is the blur's working plane and scratch_a takes the blurred copy, so smooth_field
  // itself stays unblurred.
  BoxBlur(padded_w, padded_h, radius, smooth_field.data.get(), scratch_b.data.get(), scratch_a.data.get());
  ParallelFor(padded_h,
              CentralGradient{padded_w, padded_h, scratch_a.data.get(), gradient_x.data.get(), gradient_y.data.get()});
  return true;
}

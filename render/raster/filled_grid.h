// What the raster pane sources do with their supersampled grid once it is
// filled: the fill (a float coverage raster or, where that could not be
// had, an 8-bit mask) becomes a signed distance field on the grid (grid
// pixels, positive inside), which DownsampleDistance brings back to output
// pixels. The path and the text roads end alike from there: the field on
// the padded output grid, its output window placed in the pane planes, and
// the gradient of a blurred copy for the rim light.
#pragma once
#include <cstdint>

#include "render/common/float_plane.h"
#include "render/common/plugin_allocator.h"
#include "render/raster/downsample_distance.h"

// The grid's signed distance into `distance`: from the coverage (box-blurred
// in place by three taps each way first) when it is given, else from the
// mask. scratch and distance are planes of the grid's size.
void GridDistance(float* coverage, const std::uint8_t* mask, std::int32_t grid_width, std::int32_t grid_height,
                  float* scratch, float* distance);

// A DownsampleDistance from a grid of supersample s with its distance field
// and its coverage (or, without it, its mask); the destination is the
// caller's to set.
DownsampleDistance GridDownsample(std::int32_t supersample, const float* distance, std::int32_t grid_width,
                                  const float* coverage, const std::uint8_t* mask);

// A raster road's filled grid and the planes its distance takes.
struct FilledGrid {
  std::int32_t supersample = 1;
  std::int32_t width = 0;
  std::int32_t height = 0;
  FloatPlane coverage;               // empty: the mask holds the fill
  PluginArray<std::uint8_t> mask;
  FloatPlane scratch;
  FloatPlane distance;               // GridDistance's

  DownsampleDistance Downsample() const {
    return GridDownsample(supersample, distance.data.get(), width, coverage.Empty() ? nullptr : coverage.data.get(),
                          coverage.Empty() ? mask.get() : nullptr);
  }
};

// The end of the raster roads once the padded planes are had: the grid's
// distance downsampled into smooth_field (the output padded by `margin`
// output pixels on every side, pane_depth giving the output size), the
// field's output window placed in the pane planes (pane_height when it is
// given and not empty), the grid released, and then, unless gradient_x is
// empty, the central difference of the field box-blurred by `radius` into
// gradient_x and gradient_y. Returns false, the gradient planes unwritten,
// when gradient_x is empty or the blur's two scratch planes cannot be had.
bool FinishRasterField(FilledGrid& grid, std::int32_t margin, std::int32_t radius, FloatPlane& smooth_field,
                       FloatPlane& gradient_x, FloatPlane& gradient_y, FloatPlane& pane_depth,
                       FloatPlane& pane_distance, FloatPlane* pane_height);

// Choice and preparation of the shading height; the smoothing itself is
// pane_height_smoothing's.
#include "render/surface/shading_height.h"

#include "render/surface/pane_height_smoothing.h"

const FloatPlane& PrepareShadeHeight(const FloatPlane& pane_depth, FloatPlane& pane_height, bool raster_source,
                                     bool shapes_supersampled) {
  if (pane_height.Empty()) return pane_depth;
  const std::int32_t radius = ShadeHeightRadius(raster_source, shapes_supersampled);
  // Analytic shapes have their smoothed height held at 0 outside the panes.
  const bool analytic = !raster_source && !shapes_supersampled;
  if (!(analytic ? SmoothPaneHeightAboveZero(pane_height, radius) : SmoothPaneHeight(pane_height, radius))) {
    pane_height = FloatPlane{};
    return pane_depth;
  }
  return pane_height;
}

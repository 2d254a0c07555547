// The stages of a demo frame one at a time, at 1920x1080: the analytic pane
// field of the demo's rounded rectangle, ellipse and rounded 5-point star,
// the shading pass over it at 8 and 16 bits per channel (dispersion on),
// the frost bleed and copy-out, and the rim light; each beside the
// plane-copy floor of the same pixel count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/demo_stages_fixture.h"
#include "bench/plane_copy_floor.h"
#include "render/pixels/frost_step.h"
#include "render/pixels/refraction_shading.h"
#include "render/pixels/rim_light.h"
#include "render/shapes/shape_distance_field.h"
#include "render/shapes/shape_primitive.h"
#include "render/surface/pane_centre.h"
#include "render/surface/shading_height.h"

namespace {

using demo_stages::Frame;
using demo_stages::H;
using demo_stages::Planes;
using demo_stages::W;

// The whole field is rebuilt in every timed iteration. Items processed count W * H pixels per
// iteration, so the reported rate is in pixels per second.
void BM_DemoShapeField(benchmark::State& state) {
  Planes p;
  for (auto _ : state) p.Field();
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_DemoShapeField)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoSmoothHeight(benchmark::State& state) {
  Planes p;
  p.Field();
  for (auto _ : state) {
    // The planes are rebuilt with timing paused. Each timed PrepareShadeHeight therefore starts
    // from a freshly built height plane, not from one it has already processed.
    state.PauseTiming();
    p.Field();
    state.ResumeTiming();
    PrepareShadeHeight(p.depth, p.height, false, false);
  }
}
BENCHMARK(BM_DemoSmoothHeight)->Unit(benchmark::kMillisecond)->UseRealTime();


template <typename Pixel>
void BM_DemoShade(benchmark::State& state) {
  Frame<Pixel> f;
  for (auto _ : state) {
    // The pixel size picks the 16-bit or 8-bit shading entry point at compile time.
    if constexpr (sizeof(Pixel) == 8) {
      ShadeRefraction16(f.in);
    } else {
      ShadeRefraction8(f.in);
    }
  }
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_DemoShade<PF_Pixel8>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoShade<PF_Pixel16>)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoFrost50_8(benchmark::State& state) {
  Frame<PF_Pixel8> f;
  // One untimed shading run with frost on fills f.frost. That result is kept in shaded and
  // restored before each timed iteration, so every frost run starts from the same pixels.
  f.in.frost_on = true;
  f.in.frost_pixels = f.frost.data();
  ShadeRefraction8(f.in);
  const std::vector<PF_Pixel8> shaded = f.frost;
  // The radius is derived from a frost amount of 50 and the fixture's scale factor of 2.0.
  const std::int32_t radius = FrostBleedRadius(50.0, 2.0);
  for (auto _ : state) {
    state.PauseTiming();
    f.frost = shaded;
    state.ResumeTiming();
    FrostAndCopyOut8(f.frost.data(), f.scratch.data(), W, H, radius, f.output);
  }
}
BENCHMARK(BM_DemoFrost50_8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoRimLight8(benchmark::State& state) {
  Frame<PF_Pixel8> f;
  // Shading once beforehand leaves a shaded frame in output for the rim light to work on.
  ShadeRefraction8(f.in);
  RimLightSettings rim;
  rim.light_angle_deg = -45;
  rim.light_intensity = 100;
  // scale_factor and depth_px repeat the fixture's shading inputs, 2.0 and 80.0.
  rim.scale_factor = 2.0;
  rim.depth_px = 80.0;
  RimLightInputs inputs;
  inputs.pane_depth = &f.planes.depth;
  inputs.pane_distance = &f.planes.distance;
  inputs.centre = f.centre;
  for (auto _ : state) RimLightPass<PF_Pixel8>(f.output, rim, inputs);
}
BENCHMARK(BM_DemoRimLight8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoPaneCentre(benchmark::State& state) {
  Planes p;
  p.Field();
  // DoNotOptimize keeps the centre search from being dropped as unused.
  for (auto _ : state) benchmark::DoNotOptimize(FindPaneCentre(p.depth));
}
BENCHMARK(BM_DemoPaneCentre)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaneCopyFloor(benchmark::State& state) {
  FloatPlane a, b;
  AllocateFloatPlane(a, W, H);
  AllocateFloatPlane(b, W, H);
  // The floor has the same W x H plane size as the passes above, so their times can be set against
  // it.
  for (auto _ : state) CopyPlaneFloor(a, b);
}
BENCHMARK(BM_PlaneCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The rim light and the pane-region labelling on their own, on the calling
// thread as the frame runs them: the rim over the demo's analytic panes at
// 1920x1080 8 bpc and 3840x2160 16 bpc, and over a raster-like field of
// strokes and rings (a padded smooth field, angle planes and region labels,
// as the text and matte roads leave them) at both sizes; the labelling of
// that raster field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/demo_stages_fixture.h"
#include "render/pixels/rim_light.h"
#include "render/surface/pane_centre.h"
#include "render/surface/pane_regions.h"

namespace {

// Times the rim light pass and the pane-region labelling on the calling thread. RasterField draws
// 40 seeded random rings into a smooth field padded by MARGIN on every side, takes edge-clamped
// differences of it as gradients, copies the unpadded core into distance and depth, then finds the
// pane centre and labels regions from them; Inputs hands all of these to the rim pass. World wraps
// a patterned, opaque pixel buffer as the output world. The raster benchmarks take the frame width
// as their argument and use height w * 9 / 16.
constexpr std::int32_t MARGIN = 24;

// Strokes and rings of letter size spread over the frame, so the panes have
// many edges, holes and separate regions.
struct RasterField {
  std::int32_t w, h;
  FloatPlane depth, distance, smooth, grad_x, grad_y;
  PaneCentre centre;
  PaneRegions regions;

  RasterField(std::int32_t width, std::int32_t height) : w(width), h(height) {
    AllocateFloatPlane(depth, w, h);
    AllocateFloatPlane(distance, w, h);
    // The smooth field and both gradients are MARGIN wider on each side than the frame, and Inputs
    // views them with the same MARGIN, so reads just past the frame edge land on real field
    // values.
    AllocateFloatPlane(smooth, w + 2 * MARGIN, h + 2 * MARGIN);
    AllocateFloatPlane(grad_x, w + 2 * MARGIN, h + 2 * MARGIN);
    AllocateFloatPlane(grad_y, w + 2 * MARGIN, h + 2 * MARGIN);
    // A fixed seed gives the same rings on every run and at both sizes.
    std::mt19937 rng(7);
    // k scales ring radius and thickness with the frame: 1 at 1920 wide, 2 at 3840.
    const float k = static_cast<float>(w) / 1920.0f;
    struct Ring {
      float x, y, r, t;
    };
    std::vector<Ring> rings;
    for (int i = 0; i < 40; ++i) {
      // Before scaling, a radius is 20 to 79 px and a thickness 6 to 19 px.
      rings.push_back({static_cast<float>(rng() % static_cast<unsigned>(w)),
                       static_cast<float>(rng() % static_cast<unsigned>(h)), (20.0f + static_cast<float>(rng() % 60)) * k,
                       (6.0f + static_cast<float>(rng() % 14)) * k});
    }
    // The field is the largest, over all rings, of thickness less the distance to the ring's
    // circle: positive inside a stroke and equal to t on the circle. With t = 10 and r = 50, a
    // point 45 px from the centre gets 5.
    auto field = [&](float x, float y) {
      // The start value keeps a point far from every ring strongly negative.
      float d = -1.0e4f;
      for (const Ring& r : rings) {
        const float dist = std::hypot(x - r.x, y - r.y);
        d = std::max(d, r.t - std::fabs(dist - r.r));
      }
      return d;
    };
    for (std::int32_t y = 0; y < smooth.height; ++y)
      for (std::int32_t x = 0; x < smooth.width; ++x)
        smooth.At(x, y) = field(static_cast<float>(x - MARGIN), static_cast<float>(y - MARGIN));
    for (std::int32_t y = 0; y < smooth.height; ++y)
      for (std::int32_t x = 0; x < smooth.width; ++x) {
        // Neighbours are clamped at the plane's border, giving a one-sided difference there; the
        // difference spans two pixels and is not halved.
        const std::int32_t xl = std::max(x - 1, 0), xr = std::min(x + 1, smooth.width - 1);
        const std::int32_t yu = std::max(y - 1, 0), yd = std::min(y + 1, smooth.height - 1);
        grad_x.At(x, y) = smooth.At(xr, y) - smooth.At(xl, y);
        grad_y.At(x, y) = smooth.At(x, yd) - smooth.At(x, yu);
      }
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const float d = smooth.At(x + MARGIN, y + MARGIN);
        distance.At(x, y) = d;
        // Depth is the distance clamped at zero, so it is zero outside every stroke.
        depth.At(x, y) = std::max(d, 0.0f);
      }
    // The centre comes from depth first, because the labelling takes it as input.
    centre = FindPaneCentre(depth);
    regions = LabelPaneRegions(depth, distance, centre);
  }

  RimLightInputs Inputs() const {
    RimLightInputs in;
    in.pane_depth = &depth;
    in.pane_distance = &distance;
    in.smooth_field = ViewOfPaddedPlane(smooth, MARGIN);
    in.gradient_x = ViewOfPaddedPlane(grad_x, MARGIN);
    in.gradient_y = ViewOfPaddedPlane(grad_y, MARGIN);
    in.centre = centre;
    in.regions = &regions;
    in.raster_source = true;
    return in;
  }
};

template <typename Pixel>
struct World {
  std::vector<Pixel> pixels;
  PF_EffectWorld world{};
  World(std::int32_t w, std::int32_t h) : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    // PF_Pixel16 is 8 bytes, so full is 32768 there and 255 for PF_Pixel8; each channel is taken
    // modulo full + 1 to stay in range.
    const std::int32_t full = sizeof(Pixel) == 8 ? 32768 : 255;
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        Pixel& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        p.alpha = static_cast<decltype(p.alpha)>(full);
        p.red = static_cast<decltype(p.red)>((x * 37 + y * 11) % (full + 1));
        p.green = static_cast<decltype(p.green)>((x * 13 + y * 29 + 80) % (full + 1));
        p.blue = static_cast<decltype(p.blue)>(((x / 4) * 53 + (y / 4) * 7 + 30) % (full + 1));
      }
    world.width = w;
    world.height = h;
    // Rows are packed with no padding.
    world.rowbytes = w * static_cast<A_long>(sizeof(Pixel));
    world.data = pixels.data();
  }
};

RimLightSettings DemoRim(double scale) {
  RimLightSettings rim;
  rim.light_angle_deg = -45;
  rim.light_intensity = 100;
  rim.scale_factor = 2.0;
  // The depth scales with the frame: 80 px at 1920 wide, 160 at 3840.
  rim.depth_px = 80.0 * scale;
  rim.downsample_y = 1.0;
  return rim;
}

void BM_RimDemo1080p8(benchmark::State& state) {
  demo_stages::Planes planes;
  planes.Field();
  World<PF_Pixel8> out(demo_stages::W, demo_stages::H);
  // These inputs carry only depth, distance and centre; the smooth field, gradients and regions
  // are left unset.
  RimLightInputs in;
  in.pane_depth = &planes.depth;
  in.pane_distance = &planes.distance;
  in.centre = FindPaneCentre(planes.depth);
  const RimLightSettings rim = DemoRim(1.0);
  for (auto _ : state) RimLightPass<PF_Pixel8>(out.world, rim, in);
}
BENCHMARK(BM_RimDemo1080p8)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Pixel>
void BM_RimRaster(benchmark::State& state) {
  const auto w = static_cast<std::int32_t>(state.range(0));
  const RasterField f(w, w * 9 / 16);
  World<Pixel> out(f.w, f.h);
  const RimLightInputs in = f.Inputs();
  const RimLightSettings rim = DemoRim(static_cast<double>(w) / 1920.0);
  for (auto _ : state) RimLightPass<Pixel>(out.world, rim, in);
}
BENCHMARK(BM_RimRaster<PF_Pixel8>)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RimRaster<PF_Pixel16>)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegionsRaster(benchmark::State& state) {
  const auto w = static_cast<std::int32_t>(state.range(0));
  const RasterField f(w, w * 9 / 16);
  // The labelling result is rebuilt in every iteration, and DoNotOptimize keeps it from being
  // discarded.
  for (auto _ : state) benchmark::DoNotOptimize(LabelPaneRegions(f.depth, f.distance, f.centre));
}
BENCHMARK(BM_RegionsRaster)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

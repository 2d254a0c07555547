// Throughput of the shading pass and of the frost step on a full-HD 16-bit
// frame with a large disc pane, against the plane-copy floor of the same
// pixel count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/plane_copy_floor.h"
#include "render/pixels/frost_step.h"
#include "render/pixels/refraction_shading.h"

namespace {

// The frame and planes are full HD. The disc below is centred at 960, 540 with radius 450, so it
// fits inside the frame.
constexpr std::int32_t W = 1920;
constexpr std::int32_t H = 1080;

// A self-contained 16-bit frame whose planes come from one disc instead of the demo shapes.
struct Frame {
  std::vector<PF_Pixel16> in_pixels, out_pixels, frost, scratch;
  PF_EffectWorld input{}, output{};
  FloatPlane depth, distance, height;
  RefractionShadingInputs16 in;

  Frame() : in_pixels(static_cast<std::size_t>(W) * H), out_pixels(in_pixels.size()), frost(in_pixels.size()),
            scratch(in_pixels.size()) {
    for (std::int32_t y = 0; y < H; ++y)
      for (std::int32_t x = 0; x < W; ++x) {
        // v wraps below 32768. Alpha is 32768, green is its complement and blue is fixed at 16384.
        // At x = 1, y = 1: v = 10 and green = 32758.
        const auto v = static_cast<A_u_short>((x * 7 + y * 3) % 32768);
        in_pixels[static_cast<std::size_t>(y) * W + x] = PF_Pixel16{32768, v, static_cast<A_u_short>(32768 - v), 16384};
      }
    for (PF_EffectWorld* w : {&input, &output}) {
      w->width = W;
      w->height = H;
      w->rowbytes = W * static_cast<A_long>(sizeof(PF_Pixel16));
    }
    input.data = in_pixels.data();
    output.data = out_pixels.data();
    AllocateFloatPlane(depth, W, H);
    AllocateFloatPlane(distance, W, H);
    AllocateFloatPlane(height, W, H);
    for (std::int32_t y = 0; y < H; ++y)
      for (std::int32_t x = 0; x < W; ++x) {
        // d is positive inside the disc and negative outside. For pixel (960, 100), hypot gives
        // 440, so d = 10. depth clamps negatives to 0.
        const float d = 450.0f - std::hypot(static_cast<float>(x) - 960.0f, static_cast<float>(y) - 540.0f);
        distance.At(x, y) = d;
        depth.At(x, y) = d > 0.0f ? d : 0.0f;
        // height is a plain copy of depth, with no smoothing pass.
        height.At(x, y) = depth.At(x, y);
      }
    in.input = &input;
    in.output = &output;
    in.frost_pixels = frost.data();
    in.shade_height = &height;
    in.pane_distance = &distance;
    in.pane_depth = &depth;
    in.raster_source = true;
    in.scale_factor = 2.0;
    in.depth_px = 80.0;
    in.refraction = 70.0;
    in.magnify = 20.0;
    in.splay = 10.0;
    // The pane centre is the disc's centre.
    in.pane_centre_x = 960.0f;
    in.pane_centre_y = 540.0f;
  }
};

void BM_ShadeRefraction16_Dispersion(benchmark::State& state) {
  Frame f;
  // Dispersion is the only setting that differs from the edge-smoothing case below, which sets it
  // to 0.
  f.in.dispersion = 50.0;
  for (auto _ : state) ShadeRefraction16(f.in);
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_ShadeRefraction16_Dispersion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadeRefraction16_EdgeSmoothing(benchmark::State& state) {
  Frame f;
  f.in.dispersion = 0.0;
  for (auto _ : state) ShadeRefraction16(f.in);
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_ShadeRefraction16_EdgeSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrostAndCopyOut16(benchmark::State& state) {
  Frame f;
  // Frost runs straight on the input pixels with a fixed radius of 12, using the full-size scratch
  // buffer.
  for (auto _ : state) FrostAndCopyOut16(f.in_pixels.data(), f.scratch.data(), W, H, 12, f.output);
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_FrostAndCopyOut16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaneCopyFloor(benchmark::State& state) {
  Frame f;
  // Copies one W x H plane of the frame into another, so its items-per-second figure compares
  // directly with the passes above.
  for (auto _ : state) CopyPlaneFloor(f.distance, f.height);
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_PlaneCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

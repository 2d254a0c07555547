// Whole frames as the host renders them: the scene is built into the
// simulated host, the module file is loaded from disk, set up through its
// entry point (global, parameter and sequence setup), and each iteration is
// one smart pre-render plus smart render over a full-frame input. Frames are
// 1920x1080 at 8 bits per channel and 3840x2160 at 16; scene geometry is in
// composition pixels with the layer's origin at the frame centre, scaled
// from the render tool's 1280x720 demo to the frame's width. Each case's
// label carries a hash of the output bytes, so two builds can be compared
// for identical results, and the pass-through frame of the same scene is the
// floor every case is compared against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/command_driver.h"
#include "hostsim/frame_renderer.h"
#include "hostsim/host.h"
#include "hostsim/module_entry_points.h"
#include "hostsim/scene_desc.h"
#include "hostsim/scene_desc_builder.h"
#include "hostsim/sim_world.h"
#include "support/busy_background.h"
#include "support/frame_hash.h"
#include "support/frame_scenes.h"

namespace {

using hostsim::SceneDesc;

enum class Case { ROUNDED_RECTANGLE, DEMO, DEMO_FROST, PASS_THROUGH };

const hostsim::LoadedModule& Module() {
  static const hostsim::LoadedModule module(PRISMORA_MODULE_PATH);
  return module;
}

SceneDesc Scene(Case c, int width, int height, int depth) {
  switch (c) {
    case Case::ROUNDED_RECTANGLE: return frame_scenes::RoundedBoxScene(width, height, depth);
    case Case::DEMO: return frame_scenes::DemoScene(width, height, depth);
    case Case::DEMO_FROST: {
      SceneDesc d = frame_scenes::DemoScene(width, height, depth);
      d.controls.frost = 50;
      return d;
    }
    case Case::PASS_THROUGH: return frame_scenes::PassThroughScene(width, height, depth);
  }
  return {};
}

std::string HashLabel(const hostsim::SimWorld& world) {
  char text[32];
  std::snprintf(text, sizeof text, "out=%016llx", static_cast<unsigned long long>(FrameHash(world)));
  return text;
}

void BM_Frame(benchmark::State& state, Case c, int width, int height, int depth) {
  const hostsim::LoadedModule& module = Module();
  if (!module.ok()) {
    state.SkipWithError(("cannot load the module: " + module.error()).c_str());
    return;
  }
  hostsim::Host host;
  const SceneDesc desc = Scene(c, width, height, depth);
  const hostsim::BuiltScene built = hostsim::BuildScene(host, desc);
  hostsim::CommandDriver commands(host, module.entry_points());
  if (commands.GlobalSetup() != 0 || commands.ParamsSetup() != 0 || commands.SequenceSetup() != 0) {
    state.SkipWithError("setup failed");
    return;
  }
  const bool deep = depth == 16;
  hostsim::SimWorld input(width, height, deep), output(width, height, deep);
  FillBackground(input);
  hostsim::FrameRequest request;
  request.deep = deep;
  request.layer_width = width;
  request.layer_height = height;
  bool failed = false;
  for (auto _ : state) {
    const hostsim::FrameResult r = hostsim::RenderFrame(commands, *built.instance, request, input, output);
    if (r.pre_render_err != 0 || r.render_err != 0) failed = true;
    benchmark::DoNotOptimize(output.world().data);
    benchmark::ClobberMemory();
  }
  commands.SequenceSetdown();
  if (failed) {
    state.SkipWithError("a frame failed");
    return;
  }
  state.SetLabel(HashLabel(output));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
}

void Register() {
  struct Size {
    const char* name;
    int width, height, depth;
  };
  const Size sizes[] = {{"1080p_8bpc", 1920, 1080, 8}, {"4K_16bpc", 3840, 2160, 16}};
  const std::pair<const char*, Case> cases[] = {{"a_RoundedRectangle", Case::ROUNDED_RECTANGLE},
                                                {"b_Demo", Case::DEMO},
                                                {"c_DemoFrost50", Case::DEMO_FROST},
                                                {"d_PassThrough", Case::PASS_THROUGH}};
  for (const Size& s : sizes) {
    for (const auto& [name, c] : cases) {
      benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name + "/" + name).c_str(), BM_Frame, c, s.width,
                                   s.height, s.depth)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(1.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

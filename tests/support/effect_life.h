// One effect instance's whole life on a host of its own, command by command
// as the host sends them: global setup, parameter setup, sequence setup,
// about, the smart pre-render and render of one frame, the record handed
// back to its deleter, one idle call, sequence setdown. One chosen command
// may run under a sweep of the host's calls (hostsim::CallFailures): the
// calls it makes are numbered, and the armed one fails. Afterwards the
// host's accounting of everything the plug-in took is read, so that no
// fault can hide a leak. The idle call sees a second composition, made the
// most recently used one, whose shape layer carries this effect with its
// Adjustment switch off, so the hook walks its whole scan and "warns" (the
// clock and the warning's command stream are replaced).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/pf_errors.h"
#include "hostsim/command_driver.h"
#include "hostsim/pre_render_driver.h"
#include "hostsim/scene_desc.h"
#include "hostsim/scene_desc_builder.h"
#include "hostsim/sim_world.h"
#include "hostsim/smart_render_call.h"
#include "shell/command_runner.h"
#include "shell/global_setup.h"
#include "shell/idle_hook.h"
#include "shell/plugin_globals.h"
#include "shell/registration_values.h"
#include "shell/steady_clock.h"
#include "support/frame_fixture.h"
#include "support/linked_module.h"

enum class LifeCommand {
  GLOBAL_SETUP,
  PARAMS_SETUP,
  SEQUENCE_SETUP,
  ABOUT,
  SMART_PRE_RENDER,
  SMART_RENDER,
  RECORD_DELETER,
  IDLE_HOOK,
};
constexpr std::size_t LIFE_COMMAND_COUNT = 8;

inline const std::vector<LifeCommand>& AllLifeCommands() {
  static const std::vector<LifeCommand> commands = {
      LifeCommand::GLOBAL_SETUP,     LifeCommand::PARAMS_SETUP, LifeCommand::SEQUENCE_SETUP,
      LifeCommand::ABOUT,            LifeCommand::SMART_PRE_RENDER, LifeCommand::SMART_RENDER,
      LifeCommand::RECORD_DELETER,   LifeCommand::IDLE_HOOK};
  return commands;
}

inline std::string LifeCommandName(LifeCommand c) {
  switch (c) {
    case LifeCommand::GLOBAL_SETUP: return "global setup";
    case LifeCommand::PARAMS_SETUP: return "params setup";
    case LifeCommand::SEQUENCE_SETUP: return "sequence setup";
    case LifeCommand::ABOUT: return "about";
    case LifeCommand::SMART_PRE_RENDER: return "smart pre-render";
    case LifeCommand::SMART_RENDER: return "smart render";
    case LifeCommand::RECORD_DELETER: return "record deleter";
    case LifeCommand::IDLE_HOOK: return "idle hook";
  }
  return "?";
}

// What the host hands the plug-in besides the scene. Zero sizes mean the
// scene's own.
struct LifeInputs {
  hostsim::SceneDesc scene;
  // The output request; used as given when `request_given`, else the whole
  // output world.
  PF_LRect request{0, 0, 0, 0};
  bool request_given = false;
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  // PF_InData's layer size; used as given when `layer_size_given`.
  A_long layer_width = 0;
  A_long layer_height = 0;
  bool layer_size_given = false;
  // The worlds lent to the smart render; a negative size means the scene's.
  A_long input_width = -1, input_height = -1;
  A_long output_width = -1, output_height = -1;
  // The input world's depth, when it is not the frame's.
  std::optional<bool> input_deep;
  // This command is sent with a null basic-suite pointer.
  std::optional<LifeCommand> null_basic_suite_in;
  // Changes what the scene builder made before the first command.
  std::function<void(hostsim::Host&, hostsim::BuiltScene&)> adjust;
};

struct LifeStep {
  bool ran = false;
  PF_Err result = PF_Err_NONE;
  bool threw = false;              // an exception reached the host
  int handles_locked_after = 0;    // host handles the plug-in left locked
};

struct LifeOutcome {
  std::array<LifeStep, LIFE_COMMAND_COUNT> steps{};
  // The swept command's numbered calls and the one that failed.
  std::vector<std::string> swept_calls;
  std::string failed_call;
  // The pre-render's output record and callbacks.
  bool record_handed_out = false;
  PF_LRect result_rect{0, 0, 0, 0};
  PF_LRect max_result_rect{0, 0, 0, 0};
  PF_LRect requested{0, 0, 0, 0};
  int layer_checkouts = 0;
  // The smart render's checkouts and the output world afterwards.
  int input_checkouts = 0;
  int failed_input_checkouts = 0;
  int input_checkins = 0;
  int bad_checkins = 0;
  bool output_padding_intact = true;
  std::vector<std::uint8_t> output_bytes;
  // Sequence data after sequence setup.
  bool sequence_data = false;
  // The deleter could not give the record back; the host took it itself.
  bool record_left_to_host = false;
  // Everything the plug-in still held when the instance was set down.
  std::vector<std::string> leaks;

  const LifeStep& step(LifeCommand c) const { return steps[static_cast<std::size_t>(c)]; }
};

namespace effect_life_detail {

inline double FixedNow() { return 100.0; }
inline std::FILE* QuietOpen(const char*, const char*) { return std::tmpfile(); }
inline int QuietClose(std::FILE* stream) { return std::fclose(stream); }
inline const CommandPipeFunctions QUIET_PIPE = {QuietOpen, QuietClose};

constexpr AEGP_InstalledEffectKey PRISMORA_KEY = 40;
constexpr AEGP_InstalledEffectKey OTHER_KEY = 41;
constexpr AEGP_ItemID IDLE_COMP_ID = 77;

// A composition where the idle hook finds this effect on a layer whose
// Adjustment switch is off, behind a layer it skips and another effect.
inline void AddIdleComposition(hostsim::Host& host) {
  hostsim::SimScene& scene = host.scene();
  scene.installed_effects[PRISMORA_KEY] = PLUGIN_MATCH_NAME;
  scene.installed_effects[OTHER_KEY] = "ADBE Gaussian Blur 2";
  hostsim::SimComposition& comp = scene.AddComposition(IDLE_COMP_ID, 64, 48);
  comp.AddLayer(1, AEGP_ObjectType_LIGHT);
  hostsim::SimLayer& layer = comp.AddLayer(2, AEGP_ObjectType_VECTOR, AEGP_LayerFlag_VIDEO_ACTIVE);
  hostsim::SimEffect other;
  other.installed_key = OTHER_KEY;
  hostsim::SimEffect prismora;
  prismora.installed_key = PRISMORA_KEY;
  layer.effects = {other, prismora};
  scene.most_recently_used = static_cast<int>(scene.compositions.size()) - 1;
}

// Resets the plug-in's process-wide state and the seams the idle hook
// reads, and puts them back when the life ends.
struct ProcessState {
  ProcessState() {
    ResetGlobalSetupStateForTest();
    ResetIdleHookStateForTest();
    SetSteadyClockForTest(FixedNow);
    SetCommandPipeFunctionsForTest(&QUIET_PIPE);
  }
  ~ProcessState() {
    ResetGlobalSetupStateForTest();
    ResetIdleHookStateForTest();
    SetSteadyClockForTest(nullptr);
    SetCommandPipeFunctionsForTest(nullptr);
  }
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;
};

}  // namespace effect_life_detail

// Runs the life with `swept`'s calls numbered and call `fail_at` (from 1)
// failed with `err`; `fail_at` 0 only counts them.
inline LifeOutcome RunEffectLife(const LifeInputs& in, std::optional<LifeCommand> swept = std::nullopt,
                                 std::int64_t fail_at = 0, A_Err err = A_Err_GENERIC) {
  using effect_life_detail::ProcessState;
  LifeOutcome out;
  ProcessState process;
  hostsim::Host host;
  hostsim::BuiltScene built = hostsim::BuildScene(host, in.scene);
  effect_life_detail::AddIdleComposition(host);
  if (in.adjust) in.adjust(host, built);
  hostsim::CommandDriver commands(host, LinkedModule());
  SPBasicSuite* const basic = commands.in_data().pica_basicP;

  const bool deep = in.scene.depth == 16;
  hostsim::SimWorld input(in.input_width >= 0 ? in.input_width : in.scene.width,
                          in.input_height >= 0 ? in.input_height : in.scene.height, in.input_deep.value_or(deep));
  hostsim::SimWorld output(in.output_width >= 0 ? in.output_width : in.scene.width,
                           in.output_height >= 0 ? in.output_height : in.scene.height, deep, 12);
  if (input.width() > 0 && input.height() > 0) FillBackground(input);
  const PF_LRect rect = in.request_given ? in.request : PF_LRect{0, 0, output.width(), output.height()};
  out.requested = rect;

  hostsim::PreRenderOutcome pre_render;
  // Runs one command; false when the host would not go on with the
  // instance after it.
  auto run = [&](LifeCommand c, auto&& body) {
    LifeStep& step = out.steps[static_cast<std::size_t>(c)];
    step.ran = true;
    commands.in_data().pica_basicP = in.null_basic_suite_in == c ? nullptr : basic;
    if (swept == c) host.calls().StartSweep(fail_at, err);
    try {
      step.result = body();
    } catch (...) {
      step.threw = true;
    }
    if (swept == c) {
      host.calls().StopSweep();
      out.swept_calls = host.calls().SweepLog();
      out.failed_call = host.calls().SweepFailedCall();
    }
    commands.in_data().pica_basicP = basic;
    step.handles_locked_after = host.handles().LockedCount();
  };

  bool alive = true;
  run(LifeCommand::GLOBAL_SETUP, [&] { return commands.GlobalSetup(); });
  alive = out.step(LifeCommand::GLOBAL_SETUP).result == PF_Err_NONE;
  if (alive) {
    run(LifeCommand::PARAMS_SETUP, [&] { return commands.ParamsSetup(); });
    alive = out.step(LifeCommand::PARAMS_SETUP).result == PF_Err_NONE;
  }
  if (alive) {
    run(LifeCommand::SEQUENCE_SETUP, [&] { return commands.SequenceSetup(); });
    out.sequence_data = commands.in_data().sequence_data != nullptr;
    run(LifeCommand::ABOUT, [&] { return commands.About(); });

    hostsim::PreRenderDriver pre(commands, *built.instance);
    PF_InData& in_data = pre.in_data();
    in_data.downsample_x = in.downsample_x;
    in_data.downsample_y = in.downsample_y;
    in_data.width = in.layer_size_given ? in.layer_width : in.scene.width;
    in_data.height = in.layer_size_given ? in.layer_height : in.scene.height;
    pre.input().output_request.rect = rect;
    pre.input().bitdepth = deep ? 16 : 8;
    const int layer_checkouts_before = static_cast<int>(built.instance->LayerCheckouts().size());
    run(LifeCommand::SMART_PRE_RENDER, [&] {
      pre_render = pre.Run(false);
      return pre_render.err;
    });
    out.layer_checkouts = static_cast<int>(built.instance->LayerCheckouts().size()) - layer_checkouts_before;
    out.record_handed_out = pre_render.output.pre_render_data != nullptr;
    out.result_rect = pre_render.output.result_rect;
    out.max_result_rect = pre_render.output.max_result_rect;

    if (pre_render.err == PF_Err_NONE) {
      hostsim::SmartRenderCall call(in_data, commands.module(), built.instance->effect_ref());
      call.input = &input;
      call.output = &output;
      call.render_input.output_request.rect = rect;
      call.render_input.bitdepth = deep ? 16 : 8;
      call.render_input.pre_render_data = pre_render.output.pre_render_data;
      run(LifeCommand::SMART_RENDER, [&] {
        call.in_data().pica_basicP = commands.in_data().pica_basicP;
        return call.Send();
      });
      out.input_checkouts = call.input_checkouts;
      out.failed_input_checkouts = call.failed_input_checkouts;
      out.input_checkins = call.input_checkins;
      out.bad_checkins = call.bad_checkins;
      out.output_padding_intact = output.PaddingIntact();
      out.output_bytes = output.PixelBytes();
    }

    if (out.record_handed_out && pre_render.output.delete_pre_render_data_func != nullptr) {
      auto record = static_cast<PF_Handle>(pre_render.output.pre_render_data);
      const SPBasicSuite* stored = g_basic_suite;
      if (in.null_basic_suite_in == LifeCommand::RECORD_DELETER) g_basic_suite = nullptr;
      run(LifeCommand::RECORD_DELETER, [&] {
        pre_render.output.delete_pre_render_data_func(pre_render.output.pre_render_data);
        return PF_Err_NONE;
      });
      g_basic_suite = stored;
      if (host.handles().IsLive(record)) {
        out.record_left_to_host = true;
        host.handles().Dispose(record);
      }
    }

    run(LifeCommand::IDLE_HOOK, [&] {
      const SPBasicSuite* stored = g_basic_suite;
      if (in.null_basic_suite_in == LifeCommand::IDLE_HOOK) g_basic_suite = nullptr;
      const A_Err idle = commands.Idle();
      g_basic_suite = stored;
      return idle;
    });
    commands.SequenceSetdown();
  }
  out.leaks = host.Leaks();
  if (!output.PaddingIntact()) out.leaks.push_back("output padding overwritten");
  return out;
}

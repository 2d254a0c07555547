// What a misbehaving host may hand over, each case through a whole life:
// masks without outline, empty text, a matte or source of size 0, worlds of
// 1 x 1 and 0 x 0, empty and inverted requests, absurd downsample factors,
// layers far off the frame or of absurd size, controls that are not finite
// or at the ends of the doubles, and a null basic suite in each command.
// Each must end with a defined result (the error code given, or a frame
// that is the same on every run), release everything it took, and (in the
// sanitizer build) read and write nothing it should not. Then every host
// call of the pre-render and the render is failed in turn over the same
// data, as the road sweep does over ordinary scenes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/effect_life.h"
#include "support/host_fault_expectations.h"
#include "support/road_scenes.h"

namespace {

struct HostileCase {
  std::string name;
  std::function<LifeInputs()> make;
  // Results that differ from 0; every other command must answer 0.
  std::map<LifeCommand, PF_Err> results;
  bool record_left_to_host = false;
  bool needs_glyphs = false;
  // Whether every call of the pre-render and the render is failed in turn
  // over the case as well.
  bool sweep = true;
};

LifeInputs FromRoad(Road road, bool deep = false) {
  LifeInputs in;
  in.scene = RoadScene(road, deep, false);
  return in;
}

// A solid without masks: its pane is the box of its source.
LifeInputs SourceBox() {
  LifeInputs in = FromRoad(Road::MASKS);
  in.scene.masks.clear();
  return in;
}

void SetSourceSize(LifeInputs& in, A_long width, A_long height) {
  in.adjust = [width, height](hostsim::Host&, hostsim::BuiltScene& built) {
    built.layer->source->width = width;
    built.layer->source->height = height;
  };
}

void SetAllControls(LifeInputs& in, double value) {
  hostsim::ControlsDesc& c = in.scene.controls;
  c.light_angle = c.light_intensity = c.refraction = c.depth = c.dispersion = value;
  c.frost = c.splay = c.magnify = c.effect_scale = c.rim_scale = value;
}

std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  // Cases are changed through the reference add() returns, which a
  // reallocation would leave dangling.
  cases.reserve(128);
  auto add = [&cases](std::string name, std::function<LifeInputs()> make) -> HostileCase& {
    HostileCase c;
    c.name = std::move(name);
    c.make = std::move(make);
    cases.push_back(std::move(c));
    return cases.back();
  };

  add("no masks", [] { return SourceBox(); });
  add("masks of 0 and 1 vertex", [] {
    LifeInputs in = FromRoad(Road::MASKS);
    in.scene.masks = {{1, false, {}, true}, {1, false, {{5, 5}}, true}, {2, true, {{7, 9}}, false}};
    return in;
  });
  add("empty text", [] {
    LifeInputs in = FromRoad(Road::TEXT);
    in.scene.text.clear();
    return in;
  }).needs_glyphs = true;
  add("item matte of size 0", [] {
    LifeInputs in = FromRoad(Road::ITEM_MATTE);
    in.scene.track_matte->image_width = 0;
    in.scene.track_matte->image_height = 0;
    in.scene.track_matte->image_alpha.clear();
    return in;
  });
  add("layer matte of size 0", [] {
    LifeInputs in = FromRoad(Road::LAYER_MATTE);
    in.adjust = [](hostsim::Host&, hostsim::BuiltScene& built) {
      built.matte_layer->pixels.width = 0;
      built.matte_layer->pixels.height = 0;
    };
    return in;
  });
  add("source of size 0", [] {
    LifeInputs in = SourceBox();
    SetSourceSize(in, 0, 0);
    return in;
  });
  add("source of negative size", [] {
    LifeInputs in = SourceBox();
    SetSourceSize(in, -5, -9);
    return in;
  });

  add("worlds of 1x1", [] {
    LifeInputs in = FromRoad(Road::SEVERAL_SHAPES);
    in.input_width = in.input_height = in.output_width = in.output_height = 1;
    return in;
  });
  add("worlds of 0x0", [] {
    LifeInputs in = FromRoad(Road::ONE_BOX);
    in.input_width = in.input_height = in.output_width = in.output_height = 0;
    return in;
  }).results = {{LifeCommand::SMART_RENDER, PF_Err_BAD_CALLBACK_PARAM}};
  add("input world of 0x0", [] {
    LifeInputs in = FromRoad(Road::MASKS, true);
    in.input_width = in.input_height = 0;
    return in;
  });
  add("empty request", [] {
    LifeInputs in = FromRoad(Road::MASKS);
    in.request = {10, 10, 10, 10};
    in.request_given = true;
    return in;
  });
  add("inverted request", [] {
    LifeInputs in = FromRoad(Road::ITEM_MATTE);
    in.request = {40, 30, 5, 5};
    in.request_given = true;
    return in;
  });

  struct Factor {
    const char* name;
    PF_RationalScale scale;
  };
  const Factor factors[] = {{"minus 1 over 1", {-1, 1}},
                            {"0 over 1", {0, 1}},
                            {"1 over 0", {1, 0}},
                            {"INT_MAX over 1", {INT_MAX, 1}},
                            {"1 over 4e9", {1, 4000000000u}}};
  for (const Factor& f : factors) {
    for (const Road road : {Road::ITEM_MATTE, Road::MASKS}) {
      const PF_RationalScale scale = f.scale;
      add("downsample " + std::string(f.name) + ", " + RoadName(road), [scale, road] {
        LifeInputs in = FromRoad(road);
        in.downsample_x = in.downsample_y = scale;
        return in;
      });
    }
  }

  for (const Road road : {Road::SEVERAL_SHAPES, Road::MASKS, Road::LAYER_MATTE}) {
    add("layer far off the frame, " + RoadName(road), [road] {
      LifeInputs in = FromRoad(road);
      in.scene.transform.position = {1e9, -1e9};
      in.scene.transform_given = true;
      return in;
    });
  }
  add("layer of size INT_MAX", [] {
    LifeInputs in = SourceBox();
    SetSourceSize(in, 0, 0);
    in.layer_width = in.layer_height = INT_MAX;
    in.layer_size_given = true;
    return in;
  });
  add("layer of negative size", [] {
    LifeInputs in = SourceBox();
    SetSourceSize(in, 0, 0);
    in.layer_width = -5;
    in.layer_height = -7;
    in.layer_size_given = true;
    return in;
  });

  struct Value {
    const char* name;
    double value;
  };
  const Value values[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                          {"plus inf", std::numeric_limits<double>::infinity()},
                          {"minus inf", -std::numeric_limits<double>::infinity()},
                          {"plus 1e308", 1e308},
                          {"minus 1e308", -1e308}};
  for (const Value& v : values) {
    for (const Road road : {Road::SEVERAL_SHAPES, Road::MASKS, Road::ITEM_MATTE, Road::TEXT}) {
      const double value = v.value;
      HostileCase& c = add("controls " + std::string(v.name) + ", " + RoadName(road), [value, road] {
        LifeInputs in = FromRoad(road, road == Road::MASKS);
        SetAllControls(in, value);
        return in;
      });
      c.needs_glyphs = road == Road::TEXT;
    }
  }

  // A null basic suite in each command: the commands that need suites end
  // with 516 (4 inside the render), the callbacks do nothing.
  for (const LifeCommand command : AllLifeCommands()) {
    HostileCase& c = add("null basic suite in " + LifeCommandName(command), [command] {
      LifeInputs in = FromRoad(Road::ONE_BOX);
      in.null_basic_suite_in = command;
      return in;
    });
    c.sweep = false;
    switch (command) {
      case LifeCommand::GLOBAL_SETUP:
      case LifeCommand::ABOUT:
      case LifeCommand::SMART_PRE_RENDER:
        c.results = {{command, PF_Err_BAD_CALLBACK_PARAM}};
        break;
      case LifeCommand::SMART_RENDER:
        c.results = {{command, PF_Err_OUT_OF_MEMORY}};
        break;
      case LifeCommand::RECORD_DELETER:
        c.record_left_to_host = true;
        break;
      default:
        break;
    }
  }

  // Awaiting the merge of their mends.
  add("NaN translation of a footage matte rendered as a layer", [] {
    LifeInputs in = FromRoad(Road::ITEM_MATTE);
    in.scene.track_matte->mode = 2;
    in.adjust = [](hostsim::Host&, hostsim::BuiltScene& built) {
      built.matte_layer->layer_to_world.mat[3][0] = std::numeric_limits<double>::quiet_NaN();
    };
    return in;
  });
  // A world of another depth than the one the render reads is refused with
  // the host's bad-parameter error.
  HostileCase& shallow_input = add("input of 8 bits, output of 16", [] {
    LifeInputs in = FromRoad(Road::SEVERAL_SHAPES, true);
    in.input_deep = false;
    return in;
  });
  shallow_input.results = {{LifeCommand::SMART_RENDER, PF_Err_BAD_CALLBACK_PARAM}};
  HostileCase& deep_input = add("input of 16 bits, output of 8", [] {
    LifeInputs in = FromRoad(Road::SEVERAL_SHAPES, false);
    in.input_deep = true;
    return in;
  });
  deep_input.results = {{LifeCommand::SMART_RENDER, PF_Err_BAD_CALLBACK_PARAM}};
  add("absurd star", [] {
    LifeInputs in = FromRoad(Road::ONE_BOX);
    hostsim::ContentItem star;
    star.kind = hostsim::ContentItem::Kind::STAR;
    star.position = {10, 10};
    star.points = 1059061765;
    star.outer_radius = 50;
    star.inner_radius = 20;
    star.rotation = -90;
    star.outer_roundness = 1e20;
    star.inner_roundness = 25;
    in.scene.contents.front().contents.front() = star;
    // Each pixel walks the most pieces a star may cost; a few pixels show
    // the bound, and keep the many lives of the sweep short.
    in.input_width = in.input_height = in.output_width = in.output_height = 8;
    return in;
  });
  return cases;
}

// Names the case in test listings instead of its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileHostDataTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileHostDataTest, EndsDefinedAndReleasesEverything) {
  const HostileCase& c = GetParam();
  if (c.needs_glyphs && !RoadAvailable(Road::TEXT)) GTEST_SKIP() << "no glyph loader or no DejaVu Sans in this build";
  const LifeInputs inputs = c.make();
  const LifeOutcome first = RunEffectLife(inputs);
  const bool stops = c.results.count(LifeCommand::GLOBAL_SETUP) != 0;
  for (const LifeCommand command : AllLifeCommands()) {
    SCOPED_TRACE(LifeCommandName(command));
    const LifeStep& step = first.step(command);
    const bool skipped = (stops && command != LifeCommand::GLOBAL_SETUP) ||
                         (command == LifeCommand::SMART_RENDER && c.results.count(LifeCommand::SMART_PRE_RENDER)) ||
                         (command == LifeCommand::RECORD_DELETER && c.results.count(LifeCommand::SMART_PRE_RENDER));
    EXPECT_EQ(step.ran, !skipped);
    if (!step.ran) continue;
    EXPECT_FALSE(step.threw);
    EXPECT_EQ(step.handles_locked_after, 0);
    const auto expected = c.results.find(command);
    EXPECT_EQ(step.result, expected != c.results.end() ? expected->second : PF_Err_NONE);
  }
  for (const std::string& leak : first.leaks) ADD_FAILURE() << "host leak: " << leak;
  EXPECT_EQ(first.record_left_to_host, c.record_left_to_host);
  if (first.step(LifeCommand::SMART_RENDER).ran) {
    EXPECT_EQ(first.input_checkins, first.input_checkouts);
    EXPECT_EQ(first.bad_checkins, 0);
    EXPECT_TRUE(first.output_padding_intact);
    // A defined frame: the same bytes on a second life. A pass that read
    // memory it never wrote would differ.
    const LifeOutcome second = RunEffectLife(inputs);
    EXPECT_EQ(second.output_bytes, first.output_bytes);
  }
  if (!c.sweep) return;
  for (const LifeCommand command : {LifeCommand::SMART_PRE_RENDER, LifeCommand::SMART_RENDER}) {
    SCOPED_TRACE(LifeCommandName(command));
    SweepSummary summary;
    SweepCommand(inputs, command, summary);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileHostDataTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           std::string name;
                           for (const char ch : info.param.name) {
                             const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                               (ch >= '0' && ch <= '9');
                             name += keep ? ch : '_';
                           }
                           return name;
                         });

}  // namespace

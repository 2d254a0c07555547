// Every host call of every command failed in turn, on every road, at 8 and
// at 16 bits. A first life only numbers the calls the command makes (every
// suite acquisition, suite function, utility and SmartFX callback, handle
// allocation and lock, parameter checkout and check-in); then one life per
// number fails that call with the host's error. After each life: the
// command answers what the host is owed (516 for a suite the host does not
// have outside the render, 4 inside it, the host's own error from a
// parameter checkout or check-in, a layer checkout or add_param, 0 with a
// degraded result for any other failed query), no exception reaches the
// host, the plug-in holds no host reference, stream, value, handle, suite
// or parameter and has no handle locked, and the input is checked in as
// often as it was checked out. The calls each road reaches are counted; a
// road that reaches fewer distinct calls than before means a call left the
// host's shim, and the sweep would no longer fail it.
#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/effect_life.h"
#include "support/host_fault_expectations.h"
#include "support/road_scenes.h"

namespace {

// The distinct calls each road's sweep failed at one depth when this test
// was written. A count may grow with new host calls (raise the floor then);
// it must not fall.
int CallFloor(Road road) {
  switch (road) {
    case Road::ONE_BOX: return 62;
    case Road::SEVERAL_SHAPES: return 62;
    case Road::MASKS: return 64;
    case Road::FREE_PATHS: return 66;
    case Road::TEXT: return 64;
    case Road::ITEM_MATTE: return 80;
    case Road::LAYER_MATTE: return 80;
  }
  return 0;
}

struct RoadDepth {
  Road road;
  bool deep;
};

// Names the road in test listings instead of its bytes.
void PrintTo(const RoadDepth& r, std::ostream* os) { *os << RoadName(r.road) << (r.deep ? ", 16 bits" : ", 8 bits"); }

std::string RoadDepthName(const testing::TestParamInfo<RoadDepth>& info) {
  std::string name = RoadName(info.param.road) + (info.param.deep ? " 16" : " 8");
  for (char& ch : name) ch = ch == ' ' ? '_' : ch;
  return name;
}

std::vector<RoadDepth> AllRoadDepths() {
  std::vector<RoadDepth> out;
  for (const Road road : AllRoads()) {
    for (const bool deep : {false, true}) out.push_back({road, deep});
  }
  return out;
}

class HostFaultSweepTest : public testing::TestWithParam<RoadDepth> {};

TEST_P(HostFaultSweepTest, EveryHostCallFailedInTurnEndsAsPromised) {
  const RoadDepth param = GetParam();
  if (!RoadAvailable(param.road)) GTEST_SKIP() << "no glyph loader or no DejaVu Sans in this build";
  LifeInputs inputs;
  inputs.scene = RoadScene(param.road, param.deep, false);
  {
    // Without faults every command succeeds and the frame is rendered.
    const LifeOutcome plain = RunEffectLife(inputs);
    for (const LifeCommand c : AllLifeCommands()) {
      EXPECT_TRUE(plain.step(c).ran) << LifeCommandName(c);
      EXPECT_EQ(plain.step(c).result, PF_Err_NONE) << LifeCommandName(c);
    }
    EXPECT_TRUE(plain.record_handed_out);
    EXPECT_TRUE(plain.sequence_data);
    EXPECT_FALSE(plain.record_left_to_host);
  }
  std::set<std::string> failed;
  std::string counts;
  for (const LifeCommand command : AllLifeCommands()) {
    SCOPED_TRACE(LifeCommandName(command));
    SweepSummary summary;
    SweepCommand(inputs, command, summary);
    if (HasFatalFailure()) return;
    failed.insert(summary.failed.begin(), summary.failed.end());
    counts += " " + LifeCommandName(command) + " " + std::to_string(summary.lives);
  }
  std::cout << "[ sweep ] " << RoadName(param.road) << (param.deep ? " 16" : " 8") << ":" << counts << "; "
            << failed.size() << " distinct calls failed\n";
  EXPECT_GE(static_cast<int>(failed.size()), CallFloor(param.road));
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, HostFaultSweepTest, testing::ValuesIn(AllRoadDepths()), RoadDepthName);

}  // namespace

// The simulated host stores the Light Angle a scene asks for as the host's
// control would: 16.16 fixed point, clamped to its 32 bits. Out-of-range
// angles must give the same control value on every processor, so the same
// scene renders alike everywhere.
#include "hostsim/angle_fixed_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "host/pf_errors.h"
#include "hostsim/effect_instance.h"
#include "hostsim/host.h"
#include "hostsim/scene_desc_builder.h"
#include "shell/param_index.h"

namespace {

constexpr PF_Fixed FIXED_MIN = std::numeric_limits<std::int32_t>::min();
constexpr PF_Fixed FIXED_MAX = std::numeric_limits<std::int32_t>::max();
constexpr double INF = std::numeric_limits<double>::infinity();

struct AngleCase {
  double degrees;
  PF_Fixed fixed;
};

const AngleCase ANGLE_CASES[] = {
    {-45.0, static_cast<PF_Fixed>(0xFFD30000u)},
    {0.0, 0},
    {1.5, 0x18000},
    {1.0 / 131072.0, 1},            // half a step rounds away from zero
    {-1.0 / 131072.0, -1},
    {32767.0, 32767 * 65536},
    {32768.0, FIXED_MAX},           // the first degree past the range
    {-32768.0, FIXED_MIN},          // the lowest value that fits exactly
    {-32769.0, FIXED_MIN},
    {1e308, FIXED_MAX},
    {-1e308, FIXED_MIN},
    {INF, FIXED_MAX},
    {-INF, FIXED_MIN},
    {std::numeric_limits<double>::quiet_NaN(), 0},
};

TEST(AngleFixedPointTest, ClampsToTheControlsRangeBeforeRounding) {
  for (const AngleCase& c : ANGLE_CASES) {
    EXPECT_EQ(hostsim::FixedFromDegrees(c.degrees), c.fixed) << c.degrees;
  }
}

// What the effect checks out for the Light Angle of a built scene.
TEST(SceneLightAngleTest, TheBuiltControlHoldsTheClampedAngle) {
  for (const AngleCase& c : ANGLE_CASES) {
    hostsim::Host host;
    hostsim::SceneDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.controls.light_angle = c.degrees;
    const hostsim::BuiltScene built = hostsim::BuildScene(host, desc);
    PF_ParamDef def{};
    ASSERT_EQ(hostsim::SimCheckoutParam(built.instance->effect_ref(), PARAM_LIGHT_ANGLE, 0, 1, 30, &def), PF_Err_NONE);
    EXPECT_EQ(def.param_type, PF_Param_ANGLE);
    EXPECT_EQ(def.u.ad.value, c.fixed) << c.degrees;
    EXPECT_EQ(hostsim::SimCheckinParam(built.instance->effect_ref(), &def), PF_Err_NONE);
    EXPECT_TRUE(host.Leaks().empty());
  }
}

}  // namespace

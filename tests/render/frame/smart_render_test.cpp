// The smart render command's own rows: checkouts, the transparent stand-in
// for an input without pixels, and every way rendering cannot happen.
#include "render/frame/smart_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/pre_render_data.h"
#include "host/pf_commands.h"
#include "host/pf_errors.h"
#include "hostsim/smart_render_call.h"
#include "render/common/plugin_allocator.h"
#include "support/frame_fixture.h"
#include "support/road_scenes.h"

namespace {

using hostsim::SimWorld;

bool AllZero(const SimWorld& w) {
  for (std::uint8_t b : w.PixelBytes()) {
    if (b != 0) return false;
  }
  return true;
}

class SmartRenderTest : public FrameTest {
 protected:
  void SetUp() override {
    hostsim::SceneDesc d;
    d.width = 40;
    d.height = 30;
    Build(d);
  }
  hostsim::SmartRenderCall Call() {
    hostsim::SmartRenderCall call(commands_->in_data(), commands_->module(), built_.instance->effect_ref());
    call.render_input.output_request.rect = {0, 0, 40, 30};
    return call;
  }
  void FillOutput(SimWorld& w) {
    for (A_long y = 0; y < w.height(); ++y)
      for (A_long x = 0; x < w.width(); ++x) w.Pixel8(x, y) = PF_Pixel8{9, 9, 9, 9};
  }
};

TEST_F(SmartRenderTest, MissingExtraPartsReturn516AndCheckNothingOut) {
  hostsim::SmartRenderCall call = Call();
  EXPECT_EQ(call.SendWithExtra(nullptr), PF_Err_BAD_CALLBACK_PARAM);
  PF_SmartRenderExtra no_cb{&call.render_input, nullptr};
  EXPECT_EQ(call.SendWithExtra(&no_cb), PF_Err_BAD_CALLBACK_PARAM);
  PF_SmartRenderExtra no_input{nullptr, &call.callbacks()};
  EXPECT_EQ(call.SendWithExtra(&no_input), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call.input_checkouts, 0);
  EXPECT_EQ(call.output_checkouts, 0);
}

TEST_F(SmartRenderTest, FailedInputCheckoutClearsTheOutputAndIsNotCheckedIn) {
  SimWorld input(40, 30, false), output(40, 30, false, 12);
  FillOutput(output);
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output = &output;
  call.input_checkout_error = 33;
  EXPECT_EQ(call.Send(), 33);
  EXPECT_EQ(call.output_checkouts, 1);  // still attempted
  EXPECT_EQ(call.input_checkins, 0);
  EXPECT_TRUE(AllZero(output));
  EXPECT_TRUE(output.PaddingIntact());
}

TEST_F(SmartRenderTest, FailedOutputCheckoutReturnsItsErrorAndChecksTheInputIn) {
  SimWorld input(40, 30, false);
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output_checkout_error = 44;
  EXPECT_EQ(call.Send(), 44);
  EXPECT_EQ(call.input_checkins, 1);
}

TEST_F(SmartRenderTest, NoOutputWorldOrOneWithoutPixelsReturns516) {
  SimWorld input(40, 30, false), empty(0, 0, false);
  {
    hostsim::SmartRenderCall call = Call();
    call.input = &input;
    EXPECT_EQ(call.Send(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(call.input_checkins, 1);
  }
  {
    hostsim::SmartRenderCall call = Call();
    call.input = &input;
    call.output = &empty;
    EXPECT_EQ(call.Send(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(call.input_checkins, 1);
  }
}

TEST_F(SmartRenderTest, InputWithoutPixelsRendersOverTransparency) {
  SimWorld input(40, 30, false), output(40, 30, false);
  FillOutput(output);
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output = &output;
  call.input_without_pixels = true;
  EXPECT_EQ(call.Send(), PF_Err_NONE);
  EXPECT_EQ(call.input_checkins, 1);
  // No record: a pass-through of the transparent stand-in.
  EXPECT_TRUE(AllZero(output));
}

TEST_F(SmartRenderTest, SubstituteThatCannotBeAllocatedClearsTheOutput) {
  SimWorld input(40, 30, false), output(40, 30, false, 4);
  FillOutput(output);
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output = &output;
  call.input_without_pixels = true;
  ArmAllocationFailure(1);
  const PF_Err err = call.Send();
  DisarmAllocationFailure();
  EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_EQ(call.input_checkins, 1);
  EXPECT_TRUE(AllZero(output));
  EXPECT_TRUE(output.PaddingIntact());
}

TEST_F(SmartRenderTest, PipelineThatThrowsReturnsOutOfMemoryAndSettlesTheInput) {
  SimWorld input(40, 30, false), output(40, 30, false);
  // A record whose suite cannot be had: the pipeline throws 516 inside.
  PF_Handle record = host_.handles().New(MATTE_RASTER_OFFSET);
  host_.suites().SetMissing("PF Handle Suite", 2, true);
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output = &output;
  call.input_without_pixels = true;  // the stand-in must be freed too (ASan sees it)
  call.render_input.pre_render_data = record;
  EXPECT_EQ(call.Send(), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(call.input_checkins, 1);
  EXPECT_EQ(call.bad_checkins, 0);
  host_.handles().Dispose(record);
}

// The pipeline goes by the output world's depth. An input of the same depth
// is passed through at the output's pixel size; an input whose depth flag
// says the other depth is not read at all, even with rows long enough for
// the output's pixels (320 bytes here): the output is cleared, its padding
// untouched, the input checked in and 516 returned.
TEST_F(SmartRenderTest, DepthFollowsTheOutputWorldAndAnInputOfTheOtherIsRefused) {
  for (bool deep_output : {true, false}) {
    SCOPED_TRACE(deep_output);
    {
      SimWorld input(40, 30, deep_output), output(40, 30, deep_output, 12);
      FillBackground(input);
      hostsim::SmartRenderCall call = Call();
      call.input = &input;
      call.output = &output;
      ASSERT_EQ(call.Send(), PF_Err_NONE);  // no record: a pass-through
      EXPECT_EQ(output.PixelBytes(), input.PixelBytes());
      EXPECT_TRUE(output.PaddingIntact());
    }
    SimWorld input(40, 30, !deep_output, deep_output ? 160 : 0);
    SimWorld output(40, 30, deep_output, deep_output ? 0 : 160);
    FillBackground(input);
    FillOutput(output);
    hostsim::SmartRenderCall call = Call();
    call.input = &input;
    call.output = &output;
    EXPECT_EQ(call.Send(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(call.input_checkins, 1);
    EXPECT_EQ(call.bad_checkins, 0);
    EXPECT_TRUE(AllZero(output));
    EXPECT_TRUE(output.PaddingIntact());
  }
}

// Whole frames of a pane over worlds that cannot hold the pixels the
// pipeline would read: nothing is read from the input (ASan sees any read
// past its rows), the output is cleared and the render gives 516 with the
// input checked back in.
class HostileWorldTest : public FrameTest {
 protected:
  void SetUp() override { Build(RoadScene(Road::ONE_BOX, false, false)); }
};

TEST_F(HostileWorldTest, InputThatCannotHoldThePixelsIsNotRead) {
  struct Case {
    const char* what;
    bool deep_input, deep_output;
    bool own_rows;          // the world's own rowbytes, else `rowbytes`
    A_long rowbytes;        // negative: the bottom row first
  };
  const Case cases[] = {
      {"input 8 bits, output 16", false, true, true, 0},
      {"input 16 bits, output 8", true, false, true, 0},
      {"8-bit rows a pixel short", false, false, false, 64 * 4 - 4},
      {"16-bit rows a pixel short", true, true, false, 64 * 8 - 8},
      {"rows of no bytes", false, false, false, 0},
      {"bottom-up rows a pixel short", false, false, false, -(64 * 4 - 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimWorld input(64, 48, c.deep_input), output(64, 48, c.deep_output, 8);
    FillBackground(input);
    FillBackground(output);
    PF_EffectWorld& lent = input.world();
    const PF_EffectWorld own = lent;
    if (!c.own_rows) lent.rowbytes = c.rowbytes;
    if (c.rowbytes < 0) lent.data = static_cast<std::uint8_t*>(own.data) + (own.height - 1) * own.rowbytes;
    const hostsim::FrameResult r = Render(input, output);
    lent = own;
    EXPECT_EQ(r.pre_render_err, PF_Err_NONE);
    EXPECT_EQ(r.render_err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(r.input_checkouts, 1);
    EXPECT_EQ(r.input_checkins, 1);
    EXPECT_TRUE(AllZero(output));
    EXPECT_TRUE(output.PaddingIntact());
  }
}

// An output whose rows are shorter than its width of pixels is neither
// rendered into nor cleared, whether the render would run or a checkout
// failed; the input is checked in whenever it was checked out.
TEST_F(HostileWorldTest, OutputThatCannotHoldItsPixelsIsLeftAlone) {
  for (const bool deep : {false, true}) {
    for (const PF_Err input_error : {PF_Err_NONE, PF_Err{33}}) {
      SCOPED_TRACE(testing::Message() << (deep ? "16 bits" : "8 bits") << ", input error " << input_error);
      SimWorld input(64, 48, deep), output(64, 48, deep);
      FillBackground(input);
      FillBackground(output);
      const std::vector<std::uint8_t> before = output.PixelBytes();
      const A_long own_rowbytes = output.world().rowbytes;
      output.world().rowbytes = own_rowbytes - 1;
      hostsim::SmartRenderCall call(commands_->in_data(), commands_->module(), built_.instance->effect_ref());
      call.render_input.output_request.rect = {0, 0, 64, 48};
      call.input = &input;
      call.output = &output;
      call.input_checkout_error = input_error;
      const PF_Err err = call.Send();
      output.world().rowbytes = own_rowbytes;
      EXPECT_EQ(err, input_error == PF_Err_NONE ? PF_Err_BAD_CALLBACK_PARAM : input_error);
      EXPECT_EQ(call.input_checkins, input_error == PF_Err_NONE ? 1 : 0);
      EXPECT_EQ(output.PixelBytes(), before);
    }
  }
}

// A world stored bottom row first (data at the top row, which lies last in
// memory, and a negative rowbytes) is read row by row as the host lays it.
TEST_F(SmartRenderTest, BottomUpInputIsReadAsItsRowsLie) {
  SimWorld input(40, 30, false), output(40, 30, false);
  FillBackground(input);
  PF_EffectWorld& lent = input.world();
  const PF_EffectWorld own = lent;
  lent.data = static_cast<std::uint8_t*>(own.data) + 29 * own.rowbytes;
  lent.rowbytes = -own.rowbytes;
  hostsim::SmartRenderCall call = Call();
  call.input = &input;
  call.output = &output;
  const PF_Err err = call.Send();  // no record: a pass-through
  lent = own;
  ASSERT_EQ(err, PF_Err_NONE);
  for (A_long y = 0; y < 30; ++y) {
    for (A_long x = 0; x < 40; ++x) {
      const PF_Pixel8 want = input.Pixel8(x, 29 - y);
      const PF_Pixel8 got = output.Pixel8(x, y);
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x << "," << y;
    }
  }
}

// A host that reports an error from checkout_output yet lends a world:
// the world is cleared row by row (padding untouched), the input is
// checked in and the output's error returned.
struct ErringOutputHost {
  static PF_EffectWorld* input;
  static PF_EffectWorld* output;
  static int checkins;
  static PF_Err CheckoutInput(PF_ProgPtr, A_long, PF_EffectWorld** world) {
    *world = input;
    return PF_Err_NONE;
  }
  static PF_Err Checkin(PF_ProgPtr, A_long layer) {
    checkins += layer == 0 ? 1 : 100;
    return PF_Err_NONE;
  }
  static PF_Err CheckoutOutput(PF_ProgPtr, PF_EffectWorld** world) {
    *world = output;
    return 45;
  }
};
PF_EffectWorld* ErringOutputHost::input = nullptr;
PF_EffectWorld* ErringOutputHost::output = nullptr;
int ErringOutputHost::checkins = 0;

TEST_F(SmartRenderTest, FailedOutputCheckoutWithAWorldClearsIt) {
  SimWorld input(40, 30, false), output(40, 30, false, 12);
  FillOutput(output);
  ErringOutputHost::input = &input.world();
  ErringOutputHost::output = &output.world();
  ErringOutputHost::checkins = 0;
  PF_SmartRenderCallbacks cb{};
  cb.checkout_layer_pixels = &ErringOutputHost::CheckoutInput;
  cb.checkin_layer_pixels = &ErringOutputHost::Checkin;
  cb.checkout_output = &ErringOutputHost::CheckoutOutput;
  PF_SmartRenderInput render_input{};
  PF_SmartRenderExtra extra{&render_input, &cb};
  PF_InData in_data = commands_->in_data();
  EXPECT_EQ(SmartRender(&in_data, nullptr, &extra), 45);
  EXPECT_EQ(ErringOutputHost::checkins, 1);
  EXPECT_TRUE(AllZero(output));
  EXPECT_TRUE(output.PaddingIntact());
}

}  // namespace

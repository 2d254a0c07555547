// The simulated host fails any of its calls by name, by the n-th call of a
// name, or by its number in a sweep, and answers as the host would: a
// suite function with the error, an acquisition by making the suite
// missing, a handle allocation or lock with null. A release that fails
// still releases, so the plug-in is never blamed for what the host kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pf_commands.h"
#include "host/pf_errors.h"
#include "host/suites/aegp_layer_mask_suite7.h"
#include "host/suites/aegp_layer_suite11.h"
#include "host/suites/aegp_stream_suite10.h"
#include "host/suites/aegp_stream_suite11.h"
#include "host/suites/pf_handle_suite2.h"
#include "hostsim/effect_instance.h"
#include "hostsim/smart_render_call.h"
#include "shell/param_index.h"
#include "support/host_fixture.h"
#include "support/linked_module.h"

namespace {

// Fixture with one composition (id 7, 64 by 48) holding one video-active AV layer that carries one
// mask of mode 1. The handle the tests pass to the layer suites is the address of that simulated
// layer, cast to the opaque handle type.
class CallSweepTest : public HostTest {
 protected:
  void SetUp() override {
    hostsim::SimComposition& comp = host_.scene().AddComposition(7, 64, 48);
    hostsim::SimLayer& layer = comp.AddLayer(11, AEGP_ObjectType_AV, AEGP_LayerFlag_VIDEO_ACTIVE);
    // A single mask, so mask index 0 exists when the release test asks for it.
    hostsim::SimMask mask;
    mask.mode = 1;
    layer.masks.push_back(mask);
    layer_ = reinterpret_cast<AEGP_LayerH>(&layer);
  }

  // Returns null whenever AcquireSuite answers non-zero, so a failed acquisition looks like a
  // missing suite. A suite it returns must be released under the same name and version.
  template <typename Suite>
  const Suite* Acquire(const char* name, int version) {
    const void* table = nullptr;
    if (host_.basic_suite()->AcquireSuite(name, version, &table) != 0) return nullptr;
    return static_cast<const Suite*>(table);
  }

  AEGP_LayerH layer_ = nullptr;
};

TEST_F(CallSweepTest, TheNthCallOfANameFailsOnceAndTheOthersGoOn) {
  const auto* layers = Acquire<AEGP_LayerSuite11>("AEGP Layer Suite", 11);
  ASSERT_NE(layers, nullptr);
  // Only the third call answers 77. The two before and the two after answer 0, and the failed call
  // still counts toward the total of five.
  host_.calls().FailNth("AEGP_GetLayerFlags", 3, 77);
  std::vector<A_Err> answers;
  for (int i = 0; i < 5; ++i) {
    AEGP_LayerFlags flags = 0;
    answers.push_back(layers->AEGP_GetLayerFlags(layer_, &flags));
  }
  EXPECT_EQ(answers, (std::vector<A_Err>{0, 0, 77, 0, 0}));
  EXPECT_EQ(host_.calls().Count("AEGP_GetLayerFlags"), 5);
  host_.basic_suite()->ReleaseSuite("AEGP Layer Suite", 11);
}

TEST_F(CallSweepTest, ASweepNumbersEveryCallThatCanFailAndFailsTheArmedOne) {
  // Numbers every call that can fail from here on and arms the third one with error 1. Here that
  // is the acquisition (1), flags (2), then the object type (3), which answers 1.
  host_.calls().StartSweep(3, 1);
  const auto* layers = Acquire<AEGP_LayerSuite11>("AEGP Layer Suite", 11);  // 1
  ASSERT_NE(layers, nullptr);
  AEGP_LayerFlags flags = 0;
  AEGP_ObjectType type = -1;
  EXPECT_EQ(layers->AEGP_GetLayerFlags(layer_, &flags), A_Err_NONE);        // 2
  EXPECT_EQ(layers->AEGP_GetLayerObjectType(layer_, &type), 1);             // 3
  EXPECT_EQ(layers->AEGP_GetLayerFlags(layer_, &flags), A_Err_NONE);        // 4
  host_.basic_suite()->ReleaseSuite("AEGP Layer Suite", 11);                // counted, not numbered
  host_.calls().StopSweep();
  EXPECT_EQ(host_.calls().SweepLog(), (std::vector<std::string>{"AcquireSuite(AEGP Layer Suite 11)",
                                                                "AEGP_GetLayerFlags", "AEGP_GetLayerObjectType",
                                                                "AEGP_GetLayerFlags"}));
  EXPECT_EQ(host_.calls().SweepFailedCall(), "AEGP_GetLayerObjectType");
  EXPECT_EQ(host_.calls().Count("ReleaseSuite(AEGP Layer Suite 11)"), 1);
  // Once stopped, nothing more is numbered or failed.
  EXPECT_EQ(layers->AEGP_GetLayerObjectType(layer_, &type), A_Err_NONE);
  EXPECT_EQ(host_.calls().SweepLog().size(), 4u);
}

TEST_F(CallSweepTest, AFailedAcquisitionIsAMissingSuite) {
  host_.calls().FailNth("AcquireSuite(PF Handle Suite 2)", 1);
  // Starts as a non-null value, so the check below proves that the failed acquisition wrote null
  // into it.
  const void* table = &table;
  EXPECT_NE(host_.basic_suite()->AcquireSuite("PF Handle Suite", 2, &table), 0);
  EXPECT_EQ(table, nullptr);
  // A failed acquisition is not held, so it needs no matching ReleaseSuite.
  EXPECT_EQ(host_.suites().AcquireCount("PF Handle Suite", 2), 0);
  // The next acquisition is served.
  EXPECT_EQ(host_.basic_suite()->AcquireSuite("PF Handle Suite", 2, &table), 0);
  EXPECT_NE(table, nullptr);
  host_.basic_suite()->ReleaseSuite("PF Handle Suite", 2);
}

TEST_F(CallSweepTest, FailedHandleAllocationsAndLocksAnswerNull) {
  // The utility callbacks and the Handle Suite are switched under different names. Arming the
  // plain name fails only the next utility allocation, and the second allocation succeeds and
  // yields h.
  host_.calls().FailNth("host_new_handle", 1);
  EXPECT_EQ(host_.util_callbacks()->host_new_handle(8), nullptr);
  PF_Handle h = host_.util_callbacks()->host_new_handle(8);
  ASSERT_NE(h, nullptr);
  host_.calls().FailNth("host_lock_handle", 1);
  EXPECT_EQ(host_.util_callbacks()->host_lock_handle(h), nullptr);
  // A failed lock leaves the handle unlocked, so the caller must not unlock it.
  EXPECT_EQ(host_.handles().LockedCount(), 0);
  EXPECT_NE(host_.util_callbacks()->host_lock_handle(h), nullptr);
  EXPECT_EQ(host_.handles().LockedCount(), 1);
  host_.util_callbacks()->host_unlock_handle(h);
  EXPECT_EQ(host_.handles().LockedCount(), 0);

  const auto* handles = Acquire<PF_HandleSuite2>("PF Handle Suite", 2);
  ASSERT_NE(handles, nullptr);
  host_.calls().FailNth("HandleSuite::host_new_handle", 1);
  EXPECT_EQ(handles->host_new_handle(8), nullptr);
  host_.calls().FailNth("HandleSuite::host_lock_handle", 1);
  EXPECT_EQ(handles->host_lock_handle(h), nullptr);
  // Only h was ever allocated; the failed suite allocation returned null and created nothing.
  // After this dispose, no handle is left live.
  handles->host_dispose_handle(h);
  host_.basic_suite()->ReleaseSuite("PF Handle Suite", 2);
  EXPECT_EQ(host_.handles().LiveCount(), 0);
}

// A release the host answers with an error has still released: the
// host's accounting shows nothing held.
TEST_F(CallSweepTest, AFailedReleaseStillReleases) {
  const auto* masks = Acquire<AEGP_LayerMaskSuite7>("AEGP Layer Mask Suite", 7);
  const auto* streams11 = Acquire<AEGP_StreamSuite11>("AEGP Stream Suite", 11);
  const auto* streams10 = Acquire<AEGP_StreamSuite10>("AEGP Stream Suite", 10);
  ASSERT_NE(masks, nullptr);
  ASSERT_NE(streams11, nullptr);
  ASSERT_NE(streams10, nullptr);

  AEGP_MaskRefH mask = nullptr;
  ASSERT_EQ(masks->AEGP_GetLayerMaskByIndex(layer_, 0, &mask), A_Err_NONE);
  // The dispose answers 5, yet the host's count of live mask refs drops to zero as if it had
  // succeeded.
  host_.calls().FailNth("AEGP_DisposeMask", 1, 5);
  EXPECT_EQ(masks->AEGP_DisposeMask(mask), 5);
  EXPECT_EQ(host_.streams().LiveMaskRefs(), 0);

  AEGP_StreamRefH stream = nullptr;
  ASSERT_EQ(streams11->AEGP_GetNewLayerStream(0, layer_, AEGP_LayerStream_POSITION, &stream), A_Err_NONE);
  AEGP_StreamValue2 value{};
  const A_Time time{0, 30};
  // Reads the position at layer time 0 on a timescale of 30. The value is disposed before its
  // stream, and both disposes are armed to fail with distinct codes.
  ASSERT_EQ(streams10->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &time, 0, &value), A_Err_NONE);
  host_.calls().FailNth("AEGP_DisposeStreamValue", 1, 6);
  EXPECT_EQ(streams10->AEGP_DisposeStreamValue(&value), 6);
  host_.calls().FailNth("AEGP_DisposeStream", 1, 7);
  EXPECT_EQ(streams10->AEGP_DisposeStream(stream), 7);
  EXPECT_EQ(host_.streams().LiveValues(), 0);
  EXPECT_EQ(host_.streams().LiveStreamRefs(), 0);
  host_.basic_suite()->ReleaseSuite("AEGP Layer Mask Suite", 7);
  host_.basic_suite()->ReleaseSuite("AEGP Stream Suite", 11);
  host_.basic_suite()->ReleaseSuite("AEGP Stream Suite", 10);
}

TEST_F(CallSweepTest, ParameterAndLayerCallbacksFailThroughTheSameSwitches) {
  // The effect instance sits on the fixture's layer, the first layer of the only composition.
  hostsim::SimEffectInstance& instance = host_.scene().AddEffectInstance(&host_.scene().compositions[0]->layers[0]);
  PF_ParamDef def{};
  host_.calls().FailNth("checkout_param", 1, 9);
  // A failed checkout lends nothing: no parameter is left outstanding and no check-in is owed.
  EXPECT_EQ(hostsim::SimCheckoutParam(instance.effect_ref(), PARAM_DEPTH, 0, 1, 30, &def), 9);
  EXPECT_EQ(instance.OutstandingParams(), 0);
  ASSERT_EQ(hostsim::SimCheckoutParam(instance.effect_ref(), PARAM_DEPTH, 0, 1, 30, &def), PF_Err_NONE);
  host_.calls().FailNth("checkin_param", 1, 10);
  // A failed check-in still returns the parameter, so the outstanding count is back at zero.
  EXPECT_EQ(hostsim::SimCheckinParam(instance.effect_ref(), &def), 10);
  EXPECT_EQ(instance.OutstandingParams(), 0);

  PF_RenderRequest request{};
  PF_CheckoutResult result{};
  host_.calls().FailNth("checkout_layer", 1, 11);
  EXPECT_EQ(hostsim::SimCheckoutLayer(instance.effect_ref(), 0, 0, &request, 0, 1, 30, &result), 11);
  host_.calls().FailNth("GuidMixInPtr", 1, 12);
  const int block = 1;
  // The failed mix-in records no block in the instance's GUID data.
  EXPECT_EQ(hostsim::SimGuidMixIn(instance.effect_ref(), sizeof block, &block), 12);
  EXPECT_TRUE(instance.GuidBlocks().empty());

  PF_ParamDef added{};
  // Arms the second add_param. The first is recorded and the second answers 13 and is not
  // recorded, which leaves one added parameter.
  host_.calls().FailNth("add_param", 2, 13);
  EXPECT_EQ(host_.AddParam(-1, &added), PF_Err_NONE);
  EXPECT_EQ(host_.AddParam(-1, &added), 13);
  EXPECT_EQ(host_.added_params().size(), 1u);
}

// Stands in for the plug-in's entry point: calls the render's callbacks
// and keeps their answers.
PF_Err g_callback_answers[6];
// Calls each callback twice with a null context and index 0. The armed first call and the unarmed
// second call of each name are both kept, in order, in g_callback_answers.
PF_Err ProbeRenderCallbacks(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void* extra) {
  PF_SmartRenderCallbacks* cb = static_cast<PF_SmartRenderExtra*>(extra)->cb;
  PF_EffectWorld* world = nullptr;
  g_callback_answers[0] = cb->checkout_layer_pixels(nullptr, 0, &world);
  g_callback_answers[1] = cb->checkout_layer_pixels(nullptr, 0, &world);
  g_callback_answers[2] = cb->checkin_layer_pixels(nullptr, 0);
  g_callback_answers[3] = cb->checkin_layer_pixels(nullptr, 0);
  g_callback_answers[4] = cb->checkout_output(nullptr, &world);
  g_callback_answers[5] = cb->checkout_output(nullptr, &world);
  return PF_Err_NONE;
}

// The render's callbacks: a failed input checkout lends nothing and needs
// no check-in; a failed check-in still takes the input back.
TEST_F(CallSweepTest, SmartRenderCallbacksFailThroughTheSameSwitches) {
  // The linked module's entry points with only the entry point swapped, so sending the render runs
  // the probe rather than the plug-in.
  hostsim::ModuleEntryPoints probe = LinkedModule();
  probe.entry_point = ProbeRenderCallbacks;
  hostsim::SmartRenderCall call(PF_InData{}, probe, nullptr);
  // 4 by 4 worlds for the input checkout and the output checkout to hand out.
  hostsim::SimWorld input(4, 4, false), output(4, 4, false);
  call.input = &input;
  call.output = &output;
  host_.calls().FailNth("checkout_layer_pixels", 1, 14);
  host_.calls().FailNth("checkin_layer_pixels", 1, 15);
  host_.calls().FailNth("checkout_output", 1, 16);
  // The probe itself always answers none, so the callbacks' errors show only in the kept answers
  // and in the call's counters.
  ASSERT_EQ(call.Send(), PF_Err_NONE);
  EXPECT_EQ(g_callback_answers[0], 14);
  EXPECT_EQ(g_callback_answers[1], PF_Err_NONE);
  EXPECT_EQ(g_callback_answers[2], 15);
  // One checkout lent pixels, and the failed check-in took them back: a
  // second check-in is one too many.
  EXPECT_EQ(g_callback_answers[3], PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(g_callback_answers[4], 16);
  EXPECT_EQ(g_callback_answers[5], PF_Err_NONE);
  // Both checkout attempts are counted, one of them as failed. The single successful check-in is
  // counted, and the extra check-in is counted as bad.
  EXPECT_EQ(call.input_checkouts, 2);
  EXPECT_EQ(call.failed_input_checkouts, 1);
  EXPECT_EQ(call.input_checkins, 1);
  EXPECT_EQ(call.bad_checkins, 1);
}

}  // namespace

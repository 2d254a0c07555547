// What each command owes the host when one of the host's calls fails, and
// the sweep that fails every call of one command in turn and holds each
// life to it. Shared by the road sweep and the hostile-data table.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/pf_errors.h"
#include "support/effect_life.h"

// The error the simulated host answers a swept call with: one no handler
// of the plug-in makes itself, so a result that carries it came from the
// host.
constexpr A_Err SWEEP_HOST_ERR = A_Err_GENERIC;

inline bool IsSuiteAcquisition(const std::string& call) { return call.rfind("AcquireSuite(", 0) == 0; }

// The result `command` owes the host when `failed` is the call that failed
// (empty: none did), given what it answers when nothing fails.
inline PF_Err ExpectedResult(LifeCommand command, const std::string& failed, PF_Err unfailed) {
  if (failed.empty()) return unfailed;
  const bool acquisition = IsSuiteAcquisition(failed);
  switch (command) {
    case LifeCommand::GLOBAL_SETUP:
      // Without the utility suite there is no registration; the register
      // suite and every call's error only cost the idle hook.
      return failed == "AcquireSuite(AEGP Utility Suite 13)" ? PF_Err_BAD_CALLBACK_PARAM : unfailed;
    case LifeCommand::PARAMS_SETUP:
      return failed == "add_param" ? SWEEP_HOST_ERR : unfailed;
    case LifeCommand::ABOUT:
      return acquisition ? PF_Err_BAD_CALLBACK_PARAM : unfailed;
    case LifeCommand::SMART_PRE_RENDER:
      if (acquisition) return PF_Err_BAD_CALLBACK_PARAM;
      if (failed == "checkout_param" || failed == "checkin_param" || failed == "checkout_layer") return SWEEP_HOST_ERR;
      return unfailed;
    case LifeCommand::SMART_RENDER:
      if (acquisition) return PF_Err_OUT_OF_MEMORY;
      if (failed == "checkout_layer_pixels" || failed == "checkout_output") return SWEEP_HOST_ERR;
      return unfailed;
    case LifeCommand::SEQUENCE_SETUP:
    case LifeCommand::RECORD_DELETER:
    case LifeCommand::IDLE_HOOK:
      return unfailed;
  }
  return unfailed;
}

// Holds one life to what the host is owed. `baseline` is the same life
// with nothing failed; `swept` the command whose call `failed` failed.
inline void CheckLife(const LifeOutcome& life, const LifeOutcome& baseline, LifeCommand swept) {
  const std::string& failed = life.failed_call;
  SCOPED_TRACE(testing::Message() << "failed call: " << (failed.empty() ? "none" : failed));
  for (const LifeCommand c : AllLifeCommands()) {
    const LifeStep& step = life.step(c);
    if (!step.ran) continue;
    SCOPED_TRACE(LifeCommandName(c));
    EXPECT_FALSE(step.threw) << "an exception reached the host";
    EXPECT_EQ(step.handles_locked_after, 0) << "a host handle left locked";
    const PF_Err unfailed = baseline.step(c).result;
    EXPECT_EQ(step.result, c == swept ? ExpectedResult(c, failed, unfailed) : unfailed);
  }
  for (const std::string& leak : life.leaks) ADD_FAILURE() << "host leak: " << leak;

  if (life.step(LifeCommand::SMART_RENDER).ran) {
    EXPECT_EQ(life.input_checkins, life.input_checkouts - life.failed_input_checkouts) << "input check-ins";
    EXPECT_EQ(life.bad_checkins, 0);
    EXPECT_TRUE(life.output_padding_intact);
  }
  // The deleter without its handle suite cannot give the record back; that
  // is the one record the host takes back itself.
  const bool deleter_lost_suite =
      (swept == LifeCommand::RECORD_DELETER && failed == "AcquireSuite(PF Handle Suite 2)") ||
      baseline.record_left_to_host;
  EXPECT_EQ(life.record_left_to_host, deleter_lost_suite);

  if (swept == LifeCommand::SEQUENCE_SETUP && !failed.empty()) {
    EXPECT_EQ(life.sequence_data, failed != "host_new_handle");
  }
  if (life.step(LifeCommand::SMART_PRE_RENDER).ran && !life.step(LifeCommand::SMART_PRE_RENDER).threw) {
    const PF_Err pre_render = life.step(LifeCommand::SMART_PRE_RENDER).result;
    if (pre_render != PF_Err_BAD_CALLBACK_PARAM) {
      // Every road that got past the suites sets the rectangles.
      EXPECT_EQ(life.result_rect.left, life.requested.left);
      EXPECT_EQ(life.result_rect.top, life.requested.top);
      EXPECT_EQ(life.result_rect.right, life.requested.right);
      EXPECT_EQ(life.result_rect.bottom, life.requested.bottom);
    }
    if (swept == LifeCommand::SMART_PRE_RENDER && !failed.empty()) {
      const bool parameter_error = failed == "checkout_param" || failed == "checkin_param";
      const bool no_record_memory =
          failed == "HandleSuite::host_new_handle" || failed == "HandleSuite::host_lock_handle";
      if (parameter_error) {
        // A parameter error skips the record and the input checkout.
        EXPECT_FALSE(life.record_handed_out);
        EXPECT_EQ(life.layer_checkouts, 0);
      } else if (failed == "checkout_layer") {
        // The record is made before the input is checked out.
        EXPECT_EQ(life.record_handed_out, baseline.record_handed_out);
      } else if (pre_render == baseline.step(LifeCommand::SMART_PRE_RENDER).result) {
        // Any other failed query degrades the record but still checks the
        // input out once; only a handle that cannot be had or locked costs
        // the record.
        EXPECT_EQ(life.layer_checkouts, baseline.layer_checkouts);
        EXPECT_EQ(life.record_handed_out, baseline.record_handed_out && !no_record_memory);
      }
    }
  }
}

struct SweepSummary {
  std::int64_t lives = 0;           // calls numbered, each failed once
  std::set<std::string> failed;     // the distinct calls failed
};

// Numbers the calls `command` makes in `inputs`' life, then fails each in
// turn; every life is held to CheckLife against the unfailed one. Stops at
// the first life whose calls differ from the counted ones.
inline void SweepCommand(const LifeInputs& inputs, LifeCommand command, SweepSummary& summary) {
  const LifeOutcome counted = RunEffectLife(inputs, command, 0);
  {
    SCOPED_TRACE("nothing failed");
    CheckLife(counted, counted, command);
  }
  for (const LifeCommand c : AllLifeCommands()) {
    EXPECT_FALSE(counted.step(c).threw) << LifeCommandName(c);
  }
  const std::vector<std::string>& calls = counted.swept_calls;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "call " << k << " of " << calls.size());
    const LifeOutcome life = RunEffectLife(inputs, command, static_cast<std::int64_t>(k), SWEEP_HOST_ERR);
    // The same calls in the same order up to the failed one: a sweep whose
    // numbers wander would fail calls at random.
    ASSERT_EQ(life.failed_call, calls[k - 1]);
    ASSERT_GE(life.swept_calls.size(), k);
    ASSERT_TRUE(std::equal(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(k), life.swept_calls.begin()));
    CheckLife(life, counted, command);
    summary.failed.insert(life.failed_call);
    ++summary.lives;
  }
}

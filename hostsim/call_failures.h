// Switches that make a host call fail, and a count of every call that
// passed through them. Every suite function and callback of the simulated
// host enters here first, by the host's name of the operation
// ("AEGP_GetLayerFlags", "checkout_param", "AcquireSuite(PF Handle Suite 2)"),
// so a test can make any one of them answer with an error, fail only its
// next few calls or its n-th call, or throw, and can see how often the
// plug-in called it. A sweep numbers every call that can fail, whatever its
// name, so a test can fail each call of a command in turn without knowing
// beforehand which calls the command makes.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/pf_basic_types.h"

namespace hostsim {

class CallFailures {
 public:
  // The call answers with `err`: the next `times` calls, or every call
  // until Clear when `times` is negative.
  void Fail(const std::string& call, A_Err err = 1, int times = -1);
  // The n-th call of `call` from now on (1: the next) answers with `err`;
  // the calls before and after it go on.
  void FailNth(const std::string& call, int n, A_Err err = 1);
  // The call throws std::runtime_error (a host that unwinds through the
  // plug-in); every call until Clear.
  void Throw(const std::string& call);
  void Clear(const std::string& call);
  void ClearAll();

  // Starts numbering the calls that can fail from 1, whatever their names;
  // the call numbered `fail_at` answers with `err` (0: none fails, the
  // sweep only counts). Named switches still apply beside it.
  void StartSweep(std::int64_t fail_at, A_Err err);
  void StopSweep();
  // The calls the running or last sweep numbered, in order, and the one it
  // failed (empty when none was).
  std::vector<std::string> SweepLog() const;
  std::string SweepFailedCall() const;

  // Counts the call; returns the error it must answer with, 0 to go on. A
  // call that cannot fail (a release whose error nobody could act on) is
  // only counted: it takes no sweep number and no switch applies to it.
  A_Err Enter(const std::string& call, bool can_fail = true);

  int Count(const std::string& call) const;
  void ResetCounts();

 private:
  struct Rule {
    A_Err err = 0;
    int times = 0;  // negative: unlimited
    bool throws = false;
    int skip = 0;   // calls that go on before the rule applies
  };
  mutable std::mutex mutex_;
  std::map<std::string, Rule> rules_;
  std::map<std::string, int> counts_;
  bool sweeping_ = false;
  std::int64_t sweep_fail_at_ = 0;
  A_Err sweep_err_ = 0;
  std::vector<std::string> sweep_log_;
  std::string sweep_failed_;
};

}  // namespace hostsim

/*
 * Keeps named failure rules and per-name call counts behind one mutex, and decides in Enter what
 * each simulated host call answers. A setter replaces any earlier rule for the same name, so the
 * last of Fail, FailNth or Throw wins. Enter counts first, then numbers the call for a running
 * sweep, then applies the named rule, whose nonzero error wins over the sweep's.
 */
#include "hostsim/call_failures.h"

#include <stdexcept>

namespace hostsim {

void CallFailures::Fail(const std::string& call, A_Err err, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_[call] = Rule{err, times, false, 0};
}

void CallFailures::FailNth(const std::string& call, int n, A_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An n below 1 sets no rule; FailNth(call, 3) stores skip 2, so two calls pass, the third fails,
  // and its times of 1 then erases the rule.
  if (n < 1) return;
  rules_[call] = Rule{err, 1, false, n - 1};
}

void CallFailures::Throw(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A times of -1 keeps the rule until Clear or ClearAll.
  rules_[call] = Rule{0, -1, true, 0};
}

void CallFailures::Clear(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.erase(call);
}

void CallFailures::ClearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

void CallFailures::StartSweep(std::int64_t fail_at, A_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  sweeping_ = true;
  sweep_fail_at_ = fail_at;
  sweep_err_ = err;
  sweep_log_.clear();
  sweep_failed_.clear();
}

void CallFailures::StopSweep() {
  std::lock_guard<std::mutex> lock(mutex_);
  sweeping_ = false;
}

std::vector<std::string> CallFailures::SweepLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sweep_log_;
}

std::string CallFailures::SweepFailedCall() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sweep_failed_;
}

A_Err CallFailures::Enter(const std::string& call, bool can_fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++counts_[call];
  if (!can_fail) return 0;
  A_Err sweep_err = 0;
  if (sweeping_) {
    sweep_log_.push_back(call);
    // The number is the log length after this push, so fail_at 1 fails the first numbered call;
    // fail_at 0, or one past the calls made, fails none.
    if (static_cast<std::int64_t>(sweep_log_.size()) == sweep_fail_at_) {
      sweep_failed_ = call;
      sweep_err = sweep_err_;
    }
  }
  auto it = rules_.find(call);
  if (it == rules_.end()) return sweep_err;
  Rule& rule = it->second;
  if (rule.skip > 0) {
    --rule.skip;
    // A skipped call still answers with the sweep's error, so the sweep can fail it.
    return sweep_err;
  }
  // A throwing rule is never erased, so it throws on every call; the lock_guard releases the mutex
  // while unwinding.
  if (rule.throws) throw std::runtime_error("simulated host call " + call + " threw");
  const A_Err err = rule.err;
  if (rule.times > 0 && --rule.times == 0) rules_.erase(it);
  // A rule whose err is 0 lets the sweep's error through.
  return err != 0 ? err : sweep_err;
}

int CallFailures::Count(const std::string& call) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(call);
  return it == counts_.end() ? 0 : it->second;
}

void CallFailures::ResetCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_.clear();
}

}  // namespace hostsim

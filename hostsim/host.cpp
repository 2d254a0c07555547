/*
 * Sets up the simulated host: the constructor fills the basic-suite and utility callback tables
 * with free functions, and installs the other suites. Each callback finds the host through the
 * global current pointer, enters the call switches by name where it can fail, and then forwards to
 * the suite registry or the handle table. Hosts nest, because each new Host becomes current and
 * restores the previous one when destroyed. Leaks gathers the imbalances that the host's parts
 * report into readable lines.
 */
#include "hostsim/host.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/pf_errors.h"
#include "hostsim/effect_instance.h"
#include "hostsim/pre_render_suites.h"
#include "hostsim/sim_suites.h"
#include "hostsim/stream_suites.h"

namespace hostsim {

namespace {

// The current pointer is atomic so that every thread reads the latest exchange; it owns nothing.
std::atomic<Host*> g_current{nullptr};

constexpr SPErr SP_ERR_NO_MEMORY = 1;

// "AcquireSuite(PF Handle Suite 2)": the call's name for the switches.
std::string SuiteCall(const char* call, const char* name, A_long version) {
  // Example: ("AcquireSuite", "PF Handle Suite", 2) gives "AcquireSuite(PF Handle Suite 2)".
  return std::string(call) + "(" + name + " " + std::to_string(version) + ")";
}

// A failed acquisition makes the suite missing, as the host answers for a
// suite it does not have.
SPErr CAcquireSuite(const char* name, A_long version, const void** suite) {
  // These callbacks use the current host without a null check, so they are callable only while a
  // host is current.
  Host* host = Host::Current();
  // A null name bypasses the switches and goes straight to the registry.
  if (name != nullptr && host->calls().Enter(SuiteCall("AcquireSuite", name, version))) {
    if (suite != nullptr) *suite = nullptr;
    return SP_ERR_SUITE_NOT_FOUND;
  }
  return host->suites().Acquire(name, version, suite);
}
SPErr CReleaseSuite(const char* name, A_long version) {
  Host* host = Host::Current();
  // A release is only counted and can never be switched to fail.
  if (name != nullptr) host->calls().Enter(SuiteCall("ReleaseSuite", name, version), false);
  return host->suites().Release(name, version);
}
A_Boolean CIsEqual(const char* a, const char* b) { return (a && b && std::strcmp(a, b) == 0) ? 1 : 0; }
SPErr CAllocateBlock(std::size_t size, void** block) {
  if (block == nullptr) return SP_ERR_NO_MEMORY;
  *block = nullptr;
  if (EnterCall("AllocateBlock")) return SP_ERR_NO_MEMORY;
  *block = std::malloc(size);
  // A real malloc failure also answers 1.
  return *block ? 0 : 1;
}
SPErr CFreeBlock(void* block) {
  CountCall("FreeBlock");
  std::free(block);
  return 0;
}
SPErr CReallocateBlock(void* block, std::size_t size, void** out) {
  if (out == nullptr) return SP_ERR_NO_MEMORY;
  *out = nullptr;
  // A failed reallocation leaves the block as it was.
  if (EnterCall("ReallocateBlock")) return SP_ERR_NO_MEMORY;
  *out = std::realloc(block, size);
  // A failed realloc leaves *out null and the old block still valid.
  return *out ? 0 : 1;
}
SPErr CUndefined() { return 1; }

// A failed allocation or lock answers null, as the host does when it has
// no memory.
PF_Handle CNewHandle(A_u_longlong size) {
  // A switched failure never reaches the table, so the table's NewCount does not include it.
  if (EnterCall("host_new_handle")) return nullptr;
  return Host::Current()->handles().New(size);
}
void* CLockHandle(PF_Handle h) {
  if (EnterCall("host_lock_handle")) return nullptr;
  return Host::Current()->handles().Lock(h);
}
void CUnlockHandle(PF_Handle h) {
  // Unlock, dispose and size queries are only counted and can never fail.
  CountCall("host_unlock_handle");
  Host::Current()->handles().Unlock(h);
}
void CDisposeHandle(PF_Handle h) {
  CountCall("host_dispose_handle");
  Host::Current()->handles().Dispose(h);
}
A_u_longlong CGetHandleSize(PF_Handle h) {
  CountCall("host_get_handle_size");
  return Host::Current()->handles().SizeOf(h);
}

}  // namespace

Host::Host() {
  basic_.AcquireSuite = CAcquireSuite;
  basic_.ReleaseSuite = CReleaseSuite;
  basic_.IsEqual = CIsEqual;
  basic_.AllocateBlock = CAllocateBlock;
  basic_.FreeBlock = CFreeBlock;
  basic_.ReallocateBlock = CReallocateBlock;
  basic_.Undefined = CUndefined;
  utils_.host_new_handle = CNewHandle;
  utils_.host_lock_handle = CLockHandle;
  utils_.host_unlock_handle = CUnlockHandle;
  utils_.host_dispose_handle = CDisposeHandle;
  utils_.host_get_handle_size = CGetHandleSize;
  InstallStreamSuites(*this);
  // From here on Current returns this host; the stream suites were installed before this point,
  // the other installers run after it.
  previous_ = g_current.exchange(this);
  InstallCompSuites(*this);
  InstallItemSuites(*this);
  InstallLayerSuites(*this);
  InstallPreRenderSuites(*this);
  InstallEffectSuites(*this);
  InstallUtilitySuites(*this);
  InstallRegisterSuites(*this);
  InstallAnsiSuites(*this);
  InstallCacheOnLoadSuites(*this);
  InstallRenderSuites(*this);
}

A_Err Host::RunIdleHooks(A_long* max_sleep) {
  A_long sleep = 0;
  // A null max_sleep is replaced by a local, so a hook can always write through the pointer.
  A_long* sleep_ptr = max_sleep != nullptr ? max_sleep : &sleep;
  A_Err first = A_Err_NONE;
  // A copy: a hook may register further hooks while it runs.
  const std::vector<SimIdleHook> hooks = idle_hooks_;
  for (const SimIdleHook& h : hooks) {
    const A_Err err = h.hook(nullptr, h.refcon, sleep_ptr);
    // Every hook runs; only the first nonzero error is kept.
    if (first == A_Err_NONE) first = err;
  }
  return first;
}

// Restores the host that was current before this one, so nested hosts must be destroyed in reverse
// order of creation.
Host::~Host() { g_current.store(previous_); }

Host* Host::Current() { return g_current.load(); }

void Host::FailAddParamAt(int call_number, PF_Err err) {
  std::lock_guard<std::mutex> lock(params_mutex_);
  fail_add_param_at_ = call_number;
  fail_add_param_err_ = err;
}

PF_Err Host::AddParam(PF_ParamIndex index, const PF_ParamDef* def) {
  // A switched failure is not counted in add_param_calls_, so FailAddParamAt numbers only the
  // calls that got past the switches.
  if (const A_Err err = calls_.Enter("add_param")) return err;
  std::lock_guard<std::mutex> lock(params_mutex_);
  ++add_param_calls_;
  // Example: FailAddParamAt(3, err) fails the third such call even when its def is null; a number
  // below 1 never matches, since the count starts at 1.
  if (add_param_calls_ == fail_add_param_at_) return fail_add_param_err_;
  if (def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  added_params_.push_back(*def);
  added_param_indices_.push_back(index);
  return PF_Err_NONE;
}

std::vector<std::string> Host::Leaks() const {
  std::vector<std::string> out = suites_.Imbalances();
  const int live = handles_.LiveCount();
  if (live != 0) out.push_back(std::to_string(live) + " host handle(s) still live");
  if (handles_.BadDisposeCount() != 0) {
    out.push_back(std::to_string(handles_.BadDisposeCount()) + " disposal(s) of a handle that was not live");
  }
  for (const auto& instance : scene_.effect_instances) {
    const int params = instance->OutstandingParams();
    if (params != 0) out.push_back(std::to_string(params) + " parameter(s) checked out and not checked in");
  }
  // A generic lambda serves each pool that has Live, BadDisposals and kind.
  auto refs = [&out](const auto& pool) {
    if (pool.Live() != 0) out.push_back(std::to_string(pool.Live()) + " " + pool.kind() + "(s) not disposed");
    if (pool.BadDisposals() != 0) {
      out.push_back(std::to_string(pool.BadDisposals()) + " disposal(s) of an " + pool.kind() + " that was not live");
    }
  };
  refs(effect_refs_);
  refs(text_outlines_);
  refs(renders_.item_options());
  refs(renders_.layer_options());
  refs(renders_.receipts());
  for (std::string& leak : streams_.Leaks()) out.push_back(std::move(leak));
  return out;
}

}  // namespace hostsim

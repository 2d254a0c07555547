// "AEGP Memory Suite" 1 of the simulated host: counted memory handles.
#include "host/pf_errors.h"
#include "host/suites/aegp_memory_suite1.h"
#include "hostsim/host.h"
#include "hostsim/sim_suites.h"
#include "hostsim/stream_suites.h"

namespace hostsim {

namespace {

// Each call looks up the active host through Host::Current(), so these functions act on whichever
// host is current when the plug-in calls. The handles live in that host's stream registry, which
// is also where the stream suite makes its name handles.
StreamRegistry& Streams() { return Host::Current()->streams(); }

// A null `out` is refused before the call is counted. Otherwise `out` is cleared before EnterCall,
// so a switched failure leaves the caller holding null rather than an old value. Of `flags`, only
// the AEGP_MemFlag_CLEAR bit is read.
A_Err NewMemHandle(AEGP_PluginID, const A_char*, AEGP_MemSize size, AEGP_MemFlag flags, AEGP_MemHandle* out) {
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_NewMemHandle")) return err;
  *out = Streams().NewMemHandle(size, (flags & AEGP_MemFlag_CLEAR) != 0);
  return A_Err_NONE;
}

// A failed release still releases: the host reports its error, and the
// handle is freed (or unlocked) all the same.
A_Err FreeMemHandle(AEGP_MemHandle h) {
  const A_Err err = EnterCall("AEGP_FreeMemHandle");
  const bool freed = Streams().FreeMemHandle(h);
  // The handle is freed even when the switch fails the call. The switch's error wins over an
  // unknown-handle error, so a switched failure on a valid handle both frees it and returns the
  // switch's error.
  return err != A_Err_NONE ? err : freed ? A_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err LockMemHandle(AEGP_MemHandle h, void** out) {
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_LockMemHandle")) return err;
  *out = Streams().LockMemHandle(h);
  // An unknown handle makes the registry return null, and that is reported as A_Err_GENERIC, not
  // as PF_Err_BAD_CALLBACK_PARAM.
  return *out != nullptr ? A_Err_NONE : A_Err_GENERIC;
}

A_Err UnlockMemHandle(AEGP_MemHandle h) {
  const A_Err err = EnterCall("AEGP_UnlockMemHandle");
  const bool unlocked = Streams().UnlockMemHandle(h);
  return err != A_Err_NONE ? err : unlocked ? A_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err GetMemHandleSize(AEGP_MemHandle h, AEGP_MemSize* size) {
  if (const A_Err err = EnterCall("AEGP_GetMemHandleSize")) return err;
  std::uint64_t s = 0;
  // The call is counted before `size` is checked, so a null `size` still counts as a call. The
  // registry reports a 64-bit size, which is assigned to AEGP_MemSize as it stands.
  if (size == nullptr || !Streams().MemHandleSize(h, &s)) return PF_Err_BAD_CALLBACK_PARAM;
  *size = s;
  return A_Err_NONE;
}

AEGP_MemorySuite1 MakeTable() {
  AEGP_MemorySuite1 t{};
  t.AEGP_NewMemHandle = NewMemHandle;
  t.AEGP_FreeMemHandle = FreeMemHandle;
  t.AEGP_LockMemHandle = LockMemHandle;
  t.AEGP_UnlockMemHandle = UnlockMemHandle;
  t.AEGP_GetMemHandleSize = GetMemHandleSize;
  return t;
}

// The table has static storage, so the pointer that Register receives stays valid for the whole
// run.
const AEGP_MemorySuite1 kMemorySuite1 = MakeTable();

}  // namespace

void InstallMemorySuite(Host& host) { host.suites().Register("AEGP Memory Suite", 1, &kMemorySuite1); }

}  // namespace hostsim

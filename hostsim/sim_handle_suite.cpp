// "PF Handle Suite" 2 of the simulated host: the same handle table as the
// utility callbacks, so both ways of reaching a handle see one accounting.
#include "host/suites/pf_handle_suite2.h"
#include "hostsim/host.h"
#include "hostsim/pre_render_suites.h"
#include "hostsim/sim_suites.h"

namespace hostsim {

namespace {

// A failed allocation or lock answers null, as the host does when it has
// no memory; the other operations cannot fail.
PF_Handle NewHandle(A_HandleSize size) {
  if (EnterCall("HandleSuite::host_new_handle")) return nullptr;
  return Host::Current()->handles().New(size);
}
void* LockHandle(PF_Handle h) {
  if (EnterCall("HandleSuite::host_lock_handle")) return nullptr;
  return Host::Current()->handles().Lock(h);
}
void UnlockHandle(PF_Handle h) {
  CountCall("HandleSuite::host_unlock_handle");
  Host::Current()->handles().Unlock(h);
}
void DisposeHandle(PF_Handle h) {
  CountCall("HandleSuite::host_dispose_handle");
  Host::Current()->handles().Dispose(h);
}
A_HandleSize GetHandleSize(PF_Handle h) {
  CountCall("HandleSuite::host_get_handle_size");
  return Host::Current()->handles().SizeOf(h);
}
PF_Err ResizeHandle(A_HandleSize, PF_Handle*) {
  CountCall("HandleSuite::host_resize_handle");
  return 1;
}

constexpr PF_HandleSuite2 HANDLE_SUITE2 = {NewHandle, LockHandle, UnlockHandle, DisposeHandle, GetHandleSize,
                                           ResizeHandle};

}  // namespace

void RegisterSimHandleSuite(SuiteRegistry& registry) { registry.Register("PF Handle Suite", 2, &HANDLE_SUITE2); }

}  // namespace hostsim

/*
 * Simulates an effect instance's parameter, layer and GUID callbacks. Each Sim* function maps the
 * effect_ref back to an instance only if that instance is still registered, enters the host's call
 * switches, then lets the instance record and answer the call. The instance logs every checkout,
 * check-in, layer checkout and GUID block, and tracks which parameter records are still checked
 * out so that leaks can be reported. Instance state sits behind the instance's own mutex; the
 * registry of live instances sits behind a global one.
 */
#include "hostsim/effect_instance.h"

#include <cstring>
#include <set>

#include "host/pf_errors.h"
#include "hostsim/host.h"

namespace hostsim {

namespace {

// Callbacks may be used without a host (a test of the instance alone).
PF_Err EnterCallback(const char* call) {
  // With no current host the callback is neither counted nor failed.
  Host* host = Host::Current();
  return host != nullptr ? host->calls().Enter(call) : PF_Err_NONE;
}

// The registry lets FromRef reject an address that is not, or is no longer, a live instance
// without dereferencing it.
std::mutex g_instances_mutex;
std::set<SimEffectInstance*>& LiveInstances() {
  // A function-local static is built on first use, so it exists before the first constructor
  // registers.
  static std::set<SimEffectInstance*> instances;
  return instances;
}

}  // namespace

// Registration makes the instance reachable through FromRef, and the destructor removes it, so a
// stale effect_ref answers PF_Err_BAD_CALLBACK_PARAM.
SimEffectInstance::SimEffectInstance(SimLayer* l) : layer(l) {
  std::lock_guard<std::mutex> lock(g_instances_mutex);
  LiveInstances().insert(this);
}

SimEffectInstance::~SimEffectInstance() {
  std::lock_guard<std::mutex> lock(g_instances_mutex);
  LiveInstances().erase(this);
}

SimEffectInstance* SimEffectInstance::FromRef(PF_ProgPtr ref) {
  // The cast only forms an address; it is compared inside the set and handed back only when it is
  // found there.
  auto* candidate = reinterpret_cast<SimEffectInstance*>(ref);
  std::lock_guard<std::mutex> lock(g_instances_mutex);
  return LiveInstances().count(candidate) != 0 ? candidate : nullptr;
}

void SimEffectInstance::SetFloatSlider(PF_ParamIndex index, double value) {
  std::lock_guard<std::mutex> lock(mutex_);
  PF_ParamDef def{};
  def.param_type = PF_Param_FLOAT_SLIDER;
  def.u.fs_d.value = value;
  // A later value for the same index replaces the earlier one; the other fields of the record stay
  // zero.
  values_[index] = def;
}

void SimEffectInstance::SetAngle(PF_ParamIndex index, PF_Fixed value) {
  std::lock_guard<std::mutex> lock(mutex_);
  PF_ParamDef def{};
  def.param_type = PF_Param_ANGLE;
  def.u.ad.value = value;
  values_[index] = def;
}

void SimEffectInstance::FailCheckout(PF_ParamIndex index, PF_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  checkout_failures_[index] = err;
}

void SimEffectInstance::FailCheckin(PF_ParamIndex index, PF_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  checkin_failures_[index] = err;
}

std::vector<LayerCheckoutCall> SimEffectInstance::LayerCheckouts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return layer_checkouts_;
}

std::vector<std::vector<std::uint8_t>> SimEffectInstance::GuidBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return guid_blocks_;
}

std::vector<ParamCheckoutCall> SimEffectInstance::ParamCheckouts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return param_checkouts_;
}

std::vector<PF_ParamIndex> SimEffectInstance::ParamCheckins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return param_checkins_;
}

int SimEffectInstance::OutstandingParams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(outstanding_.size());
}

void SimEffectInstance::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  param_checkouts_.clear();
  param_checkins_.clear();
  layer_checkouts_.clear();
  guid_blocks_.clear();
}

PF_Err SimEffectInstance::CheckoutParam(PF_ParamIndex index, A_long what_time, A_long time_step,
                                        A_u_long time_scale, PF_ParamDef* param) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The call is logged before its arguments are checked, so a rejected call still appears in
  // ParamCheckouts.
  param_checkouts_.push_back({index, what_time, time_step, time_scale});
  if (param == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (index < 0 || index >= param_count) return PF_Err_INVALID_INDEX;
  auto fail = checkout_failures_.find(index);
  // An injected failure fills nothing and leaves no record outstanding.
  if (fail != checkout_failures_.end()) return fail->second;
  auto it = values_.find(index);
  if (it != values_.end()) {
    *param = it->second;
  } else {
    std::memset(param, 0, sizeof *param);
  }
  // Outstanding records are keyed by the caller's record address, so two checkouts into one record
  // leave a single entry that one check-in clears.
  outstanding_[param] = index;
  return PF_Err_NONE;
}

PF_Err SimEffectInstance::CheckinParam(PF_ParamDef* param) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = outstanding_.find(param);
  if (it == outstanding_.end()) {
    // A record that was never checked out is logged as -1 and answered with an error.
    param_checkins_.push_back(-1);
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  const PF_ParamIndex index = it->second;
  // The record is taken back before the injected check-in error is looked up, so a failed check-in
  // still leaves nothing outstanding.
  outstanding_.erase(it);
  param_checkins_.push_back(index);
  auto fail = checkin_failures_.find(index);
  return fail != checkin_failures_.end() ? fail->second : PF_Err_NONE;
}

PF_Err SimEffectInstance::CheckoutLayer(PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* request,
                                        A_long what_time, A_long time_step, A_u_long time_scale,
                                        PF_CheckoutResult* result) {
  std::lock_guard<std::mutex> lock(mutex_);
  LayerCheckoutCall call;
  call.index = index;
  call.checkout_id = checkout_id;
  // Only a non-null request is copied into the log; a null one leaves the logged request default.
  if (request != nullptr) call.request = *request;
  call.what_time = what_time;
  call.time_step = time_step;
  call.time_scale = time_scale;
  layer_checkouts_.push_back(call);
  if (request == nullptr || result == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // The result echoes the requested rect as both result and maximum rect, with a 1:1 pixel aspect
  // ratio, then answers with checkout_layer_err, so an injected error still comes with a filled
  // result.
  std::memset(result, 0, sizeof *result);
  result->result_rect = request->rect;
  result->max_result_rect = request->rect;
  result->par = {1, 1};
  return checkout_layer_err;
}

PF_Err SimEffectInstance::GuidMixIn(A_u_long size, const void* buf) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A null buffer with size 0 is accepted and logged as an empty block.
  if (buf == nullptr && size != 0) return PF_Err_BAD_CALLBACK_PARAM;
  const auto* bytes = static_cast<const std::uint8_t*>(buf);
  guid_blocks_.emplace_back(bytes, bytes + size);
  return PF_Err_NONE;
}

// The callbacks enter the active host's call switches first, as every
// suite function does. A failed checkout hands nothing out; a failed
// check-in still takes the record back (the host reports its error, and the
// record is the host's again all the same).
PF_Err SimCheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                        A_u_long time_scale, PF_ParamDef* param) {
  SimEffectInstance* instance = SimEffectInstance::FromRef(effect_ref);
  // The reference is checked before the switches are entered, so a call with an unknown reference
  // is never counted.
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (const PF_Err err = EnterCallback("checkout_param")) return err;
  return instance->CheckoutParam(index, what_time, time_step, time_scale, param);
}

PF_Err SimCheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  SimEffectInstance* instance = SimEffectInstance::FromRef(effect_ref);
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // Check-in enters the switches but goes on even when they fail, so the record is taken back; the
  // switch's error is reported ahead of the instance's.
  const PF_Err err = EnterCallback("checkin_param");
  const PF_Err checkin_err = instance->CheckinParam(param);
  return err != PF_Err_NONE ? err : checkin_err;
}

PF_Err SimCheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* req,
                        A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* result) {
  SimEffectInstance* instance = SimEffectInstance::FromRef(effect_ref);
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (const PF_Err err = EnterCallback("checkout_layer")) return err;
  return instance->CheckoutLayer(index, checkout_id, req, what_time, time_step, time_scale, result);
}

PF_Err SimGuidMixIn(PF_ProgPtr effect_ref, A_u_long size, const void* buf) {
  SimEffectInstance* instance = SimEffectInstance::FromRef(effect_ref);
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (const PF_Err err = EnterCallback("GuidMixInPtr")) return err;
  return instance->GuidMixIn(size, buf);
}

}  // namespace hostsim

/*
 * Sends PF_Cmd_SMART_RENDER to a module's entry point and answers the three smart-render callbacks
 * the module may call during that send. The callbacks are plain function pointers that carry no
 * context, so the send publishes its call object in a thread-local slot, and a nested send
 * restores the outer one when it returns. Checkouts, check-ins and failures are counted on the
 * call object so tests can compare them. Any checkout can be failed through a per-call error field
 * or a host-wide call switch.
 */
#include "hostsim/smart_render_call.h"

#include "host/pf_commands.h"
#include "host/pf_errors.h"
#include "hostsim/host.h"

namespace hostsim {

namespace {

// This is null outside a send, and a callback that arrives then answers PF_Err_BAD_CALLBACK_PARAM.
thread_local SmartRenderCall* t_current_call = nullptr;

PF_Err EnterCallback(const char* call) {
  Host* host = Host::Current();
  // With no active host, the callback is neither counted nor switched.
  return host != nullptr ? host->calls().Enter(call) : PF_Err_NONE;
}

// Restores the previous call, so a render sent from inside a callback
// (as a nested host render would) finds its own.
struct CurrentCall {
  SmartRenderCall* previous;
  explicit CurrentCall(SmartRenderCall* call) : previous(t_current_call) { t_current_call = call; }
  ~CurrentCall() { t_current_call = previous; }
};

}  // namespace

SmartRenderCall::SmartRenderCall(const PF_InData& in_data, const ModuleEntryPoints& module, PF_ProgPtr effect_ref)
    : in_data_(in_data), module_(module) {
  // The call works on its own copy of in_data, with only effect_ref replaced.
  in_data_.effect_ref = effect_ref;
  callbacks_.checkout_layer_pixels = &SmartRenderCall::CheckoutLayerPixels;
  callbacks_.checkin_layer_pixels = &SmartRenderCall::CheckinLayerPixels;
  callbacks_.checkout_output = &SmartRenderCall::CheckoutOutput;
}

PF_Err SmartRenderCall::Send() {
  // The extra lives only for the length of this send.
  PF_SmartRenderExtra extra{&render_input, &callbacks_};
  return SendWithExtra(&extra);
}

PF_Err SmartRenderCall::SendWithExtra(PF_SmartRenderExtra* extra) {
  CurrentCall current(this);
  return module_.entry_point(PF_Cmd_SMART_RENDER, &in_data_, &out_data_, nullptr, nullptr, extra);
}

PF_Err SmartRenderCall::CheckoutLayerPixels(PF_ProgPtr, A_long checkout_id, PF_EffectWorld** pixels) {
  SmartRenderCall* self = t_current_call;
  if (self == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (pixels == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *pixels = nullptr;
  // Only checkout id 0 is served.
  if (checkout_id != 0) return PF_Err_BAD_CALLBACK_PARAM;
  // The attempt is counted before any failure. Only switch failures are added to
  // failed_input_checkouts; failures from input_checkout_error are not.
  ++self->input_checkouts;
  if (self->input_checkout_error != 0) return self->input_checkout_error;
  if (const PF_Err err = EnterCallback("checkout_layer_pixels")) {
    ++self->failed_input_checkouts;
    return err;
  }
  // Hands out a world with the input's width, height and flags but no pixel data. If there is no
  // input, the world is empty.
  if (self->input_without_pixels) {
    self->empty_input_ = PF_EffectWorld{};
    if (self->input != nullptr) {
      self->empty_input_.width = self->input->width();
      self->empty_input_.height = self->input->height();
      self->empty_input_.world_flags = self->input->world().world_flags;
    }
    *pixels = &self->empty_input_;
  } else if (self->input != nullptr) {
    *pixels = &self->input->world();
  }
  return PF_Err_NONE;
}

PF_Err SmartRenderCall::CheckinLayerPixels(PF_ProgPtr, A_long checkout_id) {
  SmartRenderCall* self = t_current_call;
  if (self == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // A failed check-in still checks the layer in: the host reports its
  // error, and the pixels are the host's again all the same.
  const PF_Err err = EnterCallback("checkin_layer_pixels");
  // The allowed check-ins equal the successful checkouts; for example, 3 checkouts with 1 switch
  // failure allow 2 check-ins, and the third is counted as bad. A bad check-in returns
  // PF_Err_BAD_CALLBACK_PARAM even when a switch error was also set.
  if (checkout_id != 0 || self->input_checkins >= self->input_checkouts - self->failed_input_checkouts) {
    ++self->bad_checkins;
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  ++self->input_checkins;
  return err;
}

PF_Err SmartRenderCall::CheckoutOutput(PF_ProgPtr, PF_EffectWorld** output) {
  SmartRenderCall* self = t_current_call;
  if (self == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (output == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *output = nullptr;
  ++self->output_checkouts;
  // As with the input, the per-call error takes precedence and is returned before the host switch
  // is consulted.
  if (self->output_checkout_error != 0) return self->output_checkout_error;
  if (const PF_Err err = EnterCallback("checkout_output")) return err;
  if (self->output != nullptr) *output = &self->output->world();
  return PF_Err_NONE;
}

}  // namespace hostsim

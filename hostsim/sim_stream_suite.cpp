// "AEGP Stream Suite" 10 and 11 of the simulated host: layer transform
// streams, mask outline streams, stream names as UTF-16 memory handles and
// stream values at the time and time mode the caller asks for.
#include <cstring>

#include "host/pf_errors.h"
#include "host/suites/aegp_stream_suite10.h"
#include "host/suites/aegp_stream_suite11.h"
#include "hostsim/host.h"
#include "hostsim/layer_ref.h"
#include "hostsim/sim_suites.h"
#include "hostsim/stream_suites.h"

namespace hostsim {

namespace {

// This is the same registry the memory suite uses, so the name handles made here can be locked,
// sized and freed through the memory suite.
StreamRegistry& Streams() { return Host::Current()->streams(); }

// Hands out a reference to `node`, or fails as the node's switches say.
A_Err GiveRef(SimStreamNode* node, SimLayer* layer, AEGP_LayerStream which, AEGP_StreamRefH* out) {
  // A null `out` is refused before anything else. The order that follows matters: an unknown node
  // or fail_ref gives A_Err_GENERIC, while null_ref reports success with a null reference, so
  // tests can see how a plug-in handles that.
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (node == nullptr || node->faults.fail_ref) return A_Err_GENERIC;
  if (node->faults.null_ref) return A_Err_NONE;
  *out = Streams().NewStreamRef(node, layer, which);
  return A_Err_NONE;
}

A_Err IsStreamLegal(AEGP_LayerH layerH, AEGP_LayerStream which, A_Boolean* legal) {
  if (const A_Err err = EnterCall("AEGP_IsStreamLegal")) return err;
  SimLayer* layer = LayerFromRef(layerH);
  if (layer == nullptr || legal == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *legal = layer->transform.Stream(which) != nullptr ? 1 : 0;
  return A_Err_NONE;
}

A_Err GetNewLayerStream(AEGP_PluginID, AEGP_LayerH layerH, AEGP_LayerStream which, AEGP_StreamRefH* out) {
  // The layer is resolved before the switch is applied, and `out` is cleared whenever it is given.
  // A null `out` gets past this point and is then refused by GiveRef.
  SimLayer* layer = LayerFromRef(layerH);
  if (out != nullptr) *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_GetNewLayerStream")) return err;
  if (layer == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  return GiveRef(layer->transform.Stream(which), layer, which, out);
}

A_Err GetNewMaskStream(AEGP_PluginID, AEGP_MaskRefH maskH, AEGP_MaskStream which, AEGP_StreamRefH* out) {
  if (out != nullptr) *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_GetNewMaskStream")) return err;
  SimMask* mask = Streams().ResolveMask(maskH);
  if (mask == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // Only the outline stream exists on a mask; any other `which` fails after the mask itself has
  // been found valid.
  if (which != AEGP_MaskStream_OUTLINE) return A_Err_GENERIC;
  // A mask stream has no layer, so the reference carries null and AEGP_LayerStream_NONE.
  return GiveRef(&mask->outline, nullptr, AEGP_LayerStream_NONE, out);
}

// A failed release still releases: the host reports its error, and the
// reference is gone all the same.
A_Err DisposeStream(AEGP_StreamRefH ref) {
  const A_Err err = EnterCall("AEGP_DisposeStream");
  const bool disposed = Streams().DisposeStreamRef(ref);
  // The reference is released even when the switch fails the call; the switch's error wins.
  return err != A_Err_NONE ? err : disposed ? A_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

A_Err GetStreamName(AEGP_PluginID, AEGP_StreamRefH ref, A_Boolean force_english, AEGP_MemHandle* out) {
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_GetStreamName")) return err;
  SimStreamRef* r = Streams().Resolve(ref);
  if (r == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  const SimStreamNode& node = *r->node;
  if (node.faults.fail_name) return A_Err_GENERIC;
  const std::u16string& text =
      (force_english == 0 && !node.localized_name.empty()) ? node.localized_name : node.display_name;
  // The size includes one UTF-16 terminator; for example, an 8-unit name takes (8 + 1) × 2 = 18
  // bytes. The handle is made cleared and memcpy writes only the text, so the terminator is zero.
  const std::uint64_t bytes = (text.size() + 1) * sizeof(A_UTF16Char);
  // With fail_name_lock set, the flag is passed on to the registry and no text is copied in, yet
  // the call still succeeds and returns the handle.
  AEGP_MemHandle h = Streams().NewMemHandle(bytes, true, node.faults.fail_name_lock);
  if (!node.faults.fail_name_lock) {
    void* p = Streams().LockMemHandle(h);
    std::memcpy(p, text.data(), text.size() * sizeof(A_UTF16Char));
    Streams().UnlockMemHandle(h);
  }
  *out = h;
  return A_Err_NONE;
}

A_Err GetStreamType(AEGP_StreamRefH ref, AEGP_StreamType* type) {
  if (const A_Err err = EnterCall("AEGP_GetStreamType")) return err;
  SimStreamRef* r = Streams().Resolve(ref);
  if (r == nullptr || type == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *type = r->node->type;
  return A_Err_NONE;
}

A_Err GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH ref, AEGP_LTimeMode mode, const A_Time* time,
                        A_Boolean pre_expression, AEGP_StreamValue2* value) {
  // A null time is refused before the call is counted.
  if (time == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (const A_Err err = EnterCall("AEGP_GetNewStreamValue")) return err;
  // Resolving the reference, applying its faults and filling `value` are all left to the registry.
  return Streams().ReadValue(ref, plugin_id, mode, *time, pre_expression, value);
}

A_Err DisposeStreamValue(AEGP_StreamValue2* value) {
  const A_Err err = EnterCall("AEGP_DisposeStreamValue");
  const bool disposed = Streams().DisposeValue(value);
  return err != A_Err_NONE ? err : disposed ? A_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

template <typename Table>
Table MakeTable() {
  // Versions 10 and 11 receive the same functions, so they behave identically.
  Table t{};
  t.AEGP_IsStreamLegal = IsStreamLegal;
  t.AEGP_GetNewLayerStream = GetNewLayerStream;
  t.AEGP_GetNewMaskStream = GetNewMaskStream;
  t.AEGP_DisposeStream = DisposeStream;
  t.AEGP_GetStreamName = GetStreamName;
  t.AEGP_GetStreamType = GetStreamType;
  t.AEGP_GetNewStreamValue = GetNewStreamValue;
  t.AEGP_DisposeStreamValue = DisposeStreamValue;
  return t;
}

const AEGP_StreamSuite10 kStreamSuite10 = MakeTable<AEGP_StreamSuite10>();
const AEGP_StreamSuite11 kStreamSuite11 = MakeTable<AEGP_StreamSuite11>();

}  // namespace

// Installing the stream suites also installs the dynamic stream, memory and mask outline suites,
// so a host that has streams always has the memory suite needed to read stream names.
void InstallStreamSuites(Host& host) {
  host.suites().Register("AEGP Stream Suite", 10, &kStreamSuite10);
  host.suites().Register("AEGP Stream Suite", 11, &kStreamSuite11);
  InstallDynamicStreamSuite(host);
  InstallMemorySuite(host);
  InstallMaskOutlineSuite(host);
}

}  // namespace hostsim

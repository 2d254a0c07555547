// "AEGP Dynamic Stream Suite" 5 of the simulated host: a layer's property
// tree, walked group by group, with grouping types and match names.
#include <algorithm>
#include <cstring>

#include "host/pf_errors.h"
#include "host/suites/aegp_dynamic_stream_suite5.h"
#include "hostsim/host.h"
#include "hostsim/layer_ref.h"
#include "hostsim/sim_suites.h"
#include "hostsim/stream_suites.h"

namespace hostsim {

namespace {

// Gives plug-ins a walk over a layer's property tree through six callbacks. A walk starts at the
// layer's root properties node and goes down one group at a time, picking a child by position or
// by match name. Each step answers a new reference that the stream registry mints, holding both
// the node and the layer it belongs to. Every callback is first counted and possibly failed by
// EnterCall. After that, fault flags on the node can force a failure or a null reference at set
// points.
StreamRegistry& Streams() { return Host::Current()->streams(); }

// With fail_ref no reference is made. With null_ref the call reports success but leaves *out as
// the caller cleared it. The layer is passed down so that every child reference names the same
// layer as its parent.
A_Err GiveChild(SimStreamNode* node, SimLayer* layer, AEGP_StreamRefH* out) {
  if (node->faults.fail_ref) return A_Err_GENERIC;
  if (node->faults.null_ref) return A_Err_NONE;
  *out = Streams().NewStreamRef(node, layer);
  return A_Err_NONE;
}

A_Err GetNewStreamRefForLayer(AEGP_PluginID, AEGP_LayerH layerH, AEGP_StreamRefH* out) {
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  // *out was cleared before this point, so a call failed here or further on leaves the caller
  // holding null rather than a stale handle.
  if (const A_Err err = EnterCall("AEGP_GetNewStreamRefForLayer")) return err;
  SimLayer* layer = LayerFromRef(layerH);
  // A bad layer handle is rejected only after the call has been counted.
  if (layer == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  return GiveChild(&layer->properties, layer, out);
}

A_Err GetStreamGroupingType(AEGP_StreamRefH ref, AEGP_StreamGroupingType* type) {
  if (const A_Err err = EnterCall("AEGP_GetStreamGroupingType")) return err;
  SimStreamRef* r = Streams().Resolve(ref);
  // The node's fault flag is checked only once the reference and the out pointer are known to be
  // good.
  if (r == nullptr || type == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (r->node->faults.fail_grouping) return A_Err_GENERIC;
  *type = r->node->grouping;
  return A_Err_NONE;
}

A_Err GetNumStreamsInGroup(AEGP_StreamRefH ref, A_long* count) {
  if (const A_Err err = EnterCall("AEGP_GetNumStreamsInGroup")) return err;
  SimStreamRef* r = Streams().Resolve(ref);
  if (r == nullptr || count == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // A leaf node has no children to count, so it answers the same generic error as an injected
  // fault.
  if (r->node->faults.fail_count || !r->node->IsGroup()) return A_Err_GENERIC;
  *count = static_cast<A_long>(r->node->children.size());
  return A_Err_NONE;
}

A_Err GetNewStreamRefByIndex(AEGP_PluginID, AEGP_StreamRefH parent, A_long index, AEGP_StreamRefH* out) {
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_GetNewStreamRefByIndex")) return err;
  SimStreamRef* r = Streams().Resolve(parent);
  if (r == nullptr || !r->node->IsGroup()) return PF_Err_BAD_CALLBACK_PARAM;
  // A group of 3 children accepts indexes 0 to 2. Both -1 and 3 answer PF_Err_INVALID_INDEX.
  if (index < 0 || static_cast<std::size_t>(index) >= r->node->children.size()) return PF_Err_INVALID_INDEX;
  return GiveChild(&r->node->children[static_cast<std::size_t>(index)], r->layer, out);
}

A_Err GetNewStreamRefByMatchname(AEGP_PluginID, AEGP_StreamRefH parent, const A_char* match_name,
                                 AEGP_StreamRefH* out) {
  if (out == nullptr || match_name == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *out = nullptr;
  if (const A_Err err = EnterCall("AEGP_GetNewStreamRefByMatchname")) return err;
  SimStreamRef* r = Streams().Resolve(parent);
  if (r == nullptr || !r->node->IsGroup()) return PF_Err_BAD_CALLBACK_PARAM;
  SimStreamNode* child = r->node->Child(match_name);
  // An unknown match name is a generic error, unlike a bad index.
  if (child == nullptr) return A_Err_GENERIC;
  return GiveChild(child, r->layer, out);
}

A_Err GetMatchName(AEGP_StreamRefH ref, A_char* name) {
  if (const A_Err err = EnterCall("AEGP_GetMatchName")) return err;
  SimStreamRef* r = Streams().Resolve(ref);
  if (r == nullptr || name == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (r->node->faults.fail_match_name) return A_Err_GENERIC;
  const std::string& m = r->node->match_name;
  // One byte is held back for the NUL. A name longer than the buffer keeps only its first
  // AEGP_MAX_STREAM_MATCH_NAME_SIZE - 1 bytes.
  const std::size_t n = std::min<std::size_t>(m.size(), AEGP_MAX_STREAM_MATCH_NAME_SIZE - 1);
  std::memcpy(name, m.data(), n);
  name[n] = '\0';
  return A_Err_NONE;
}

AEGP_DynamicStreamSuite5 MakeTable() {
  // Value-initialising the table leaves every entry that is not assigned below null.
  AEGP_DynamicStreamSuite5 t{};
  t.AEGP_GetNewStreamRefForLayer = GetNewStreamRefForLayer;
  t.AEGP_GetStreamGroupingType = GetStreamGroupingType;
  t.AEGP_GetNumStreamsInGroup = GetNumStreamsInGroup;
  t.AEGP_GetNewStreamRefByIndex = GetNewStreamRefByIndex;
  t.AEGP_GetNewStreamRefByMatchname = GetNewStreamRefByMatchname;
  t.AEGP_GetMatchName = GetMatchName;
  return t;
}

const AEGP_DynamicStreamSuite5 kDynamicStreamSuite5 = MakeTable();

}  // namespace

void InstallDynamicStreamSuite(Host& host) {
  host.suites().Register("AEGP Dynamic Stream Suite", 5, &kDynamicStreamSuite5);
}

}  // namespace hostsim

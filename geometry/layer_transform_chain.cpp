/*
 * Works out a layer's position, scale and rotation in composition space by reading its own
 * transform streams and then those of each parent in turn. The layer's own values are read at the
 * layer's time, and parent values at the composition time from CompositionTime. Each value is
 * bounded before use. The position is carried through every parent's transform, scales multiply,
 * and parent rotations add to the layer's own angle, which is returned as a cosine and sine pair.
 */
#include "geometry/layer_transform_chain.h"

#include <cmath>
#include <cstdint>

#include "geometry/bounded_values.h"
#include "geometry/layer_stream_value.h"
#include "geometry/radians.h"
#include "host/aegp_stream_types.h"
#include "host/pf_errors.h"
#include "host/suites/aegp_layer_suite13.h"
#include "render/common/portable_math.h"
#include "shell/suite_handler.h"

namespace {

// The composition time of the layer's current time: current time plus the
// layer's offset, rounded to the frame's time scale. When the offset cannot
// be had (or either scale is 0) the layer time itself is used.
A_Time CompositionTime(SuiteHandler& suites, const PF_InData* in_data, AEGP_LayerH layer) {
  const A_Time layer_time{in_data->current_time, in_data->time_scale};
  const AEGP_LayerSuite13* layers = suites.LayerSuiteV13();
  A_Time offset{0, 1};
  if (layers->AEGP_GetLayerOffset == nullptr || layers->AEGP_GetLayerOffset(layer, &offset) != A_Err_NONE ||
      offset.scale == 0 || in_data->time_scale == 0) {
    return layer_time;
  }
  // For example, time_scale 30, current_time 15 and an offset of 1/1 give 0.5 + 1 = 1.5 s, which
  // is 45 ticks.
  const double scale = static_cast<double>(in_data->time_scale);
  const double seconds =
      static_cast<double>(in_data->current_time) / scale + static_cast<double>(offset.value) / offset.scale;
  const double ticks = std::trunc(seconds * scale + 0.5);
  // Adding 0.5 and then truncating rounds halves upward for positive times; the negated range test
  // also sends NaN back to the layer time.
  if (!(ticks >= INT32_MIN && ticks <= INT32_MAX)) return layer_time;
  return A_Time{static_cast<A_long>(ticks), in_data->time_scale};
}

// One layer's values held to the working range before they are composed,
// so that no sum or product along the chain can overflow.
void BoundLayerValues(double& rotation_deg, double& anchor_x, double& anchor_y, double& position_x,
                      double& position_y, double& scale_x, double& scale_y) {
  rotation_deg = ReducedDegrees(rotation_deg);
  anchor_x = BoundedLength(anchor_x);
  anchor_y = BoundedLength(anchor_y);
  position_x = BoundedLength(position_x);
  position_y = BoundedLength(position_y);
  scale_x = BoundedScalePct(scale_x);
  scale_y = BoundedScalePct(scale_y);
}

AEGP_LayerH ParentOf(SuiteHandler& suites, AEGP_LayerH layer) {
  const AEGP_LayerSuite13* layers = suites.LayerSuiteV13();
  AEGP_LayerH parent = nullptr;
  if (layers->AEGP_GetLayerParent == nullptr || layers->AEGP_GetLayerParent(layer, &parent) != A_Err_NONE) {
    return nullptr;
  }
  return parent;
}

}  // namespace

LayerTransform ReadLayerTransformChain(SuiteHandler& suites, const PF_InData* in_data, AEGP_LayerH layer) {
  LayerTransform t;
  // A stream that cannot be read leaves its field untouched, since ReadLayerStreamValue writes
  // only on success; the anchor therefore defaults to the frame's centre and the other fields to
  // LayerTransform's presets.
  t.anchor_x = static_cast<double>(in_data->width) / 2.0;
  t.anchor_y = static_cast<double>(in_data->height) / 2.0;
  double own_rotation_deg = 0.0;
  if (layer != nullptr) {
    const A_Time time{in_data->current_time, in_data->time_scale};
    double unused = 0.0;
    ReadLayerStreamValue(suites, layer, AEGP_LayerStream_ROTATION, AEGP_LTimeMode_LayerTime, time, false,
                         &own_rotation_deg, &unused);
    ReadLayerStreamValue(suites, layer, AEGP_LayerStream_ANCHORPOINT, AEGP_LTimeMode_LayerTime, time, true,
                         &t.anchor_x, &t.anchor_y);
    ReadLayerStreamValue(suites, layer, AEGP_LayerStream_POSITION, AEGP_LTimeMode_LayerTime, time, true,
                         &t.position_x, &t.position_y);
    ReadLayerStreamValue(suites, layer, AEGP_LayerStream_SCALE, AEGP_LTimeMode_LayerTime, time, true,
                         &t.scale_x_pct, &t.scale_y_pct);
  }
  BoundLayerValues(own_rotation_deg, t.anchor_x, t.anchor_y, t.position_x, t.position_y, t.scale_x_pct,
                   t.scale_y_pct);
  const double own_angle = Radians(own_rotation_deg);
  const double own_cos = portable_math::Cos(own_angle);
  const double own_sin = portable_math::Sin(own_angle);

  double rotation_sum = 0.0;
  double factor_x = 1.0;
  double factor_y = 1.0;
  int parent_count = 0;
  AEGP_LayerH parent = layer != nullptr ? ParentOf(suites, layer) : nullptr;
  if (parent != nullptr) {
    const A_Time comp_time = CompositionTime(suites, in_data, layer);
    double px = t.position_x;
    double py = t.position_y;
    // PARENT_CHAIN_LIMIT bounds the walk, so it ends even if parents lead back to a layer already
    // visited.
    for (int depth = 0; parent != nullptr && depth < PARENT_CHAIN_LIMIT; ++depth) {
      // These are the values used for a parent whose stream cannot be read: identity scale, no
      // rotation, zero anchor and zero position.
      double pos_x = 0.0, pos_y = 0.0, scale_x = 100.0, scale_y = 100.0, rot_deg = 0.0, anc_x = 0.0, anc_y = 0.0;
      double unused = 0.0;
      ReadLayerStreamValue(suites, parent, AEGP_LayerStream_POSITION, AEGP_LTimeMode_CompTime, comp_time, true,
                           &pos_x, &pos_y);
      ReadLayerStreamValue(suites, parent, AEGP_LayerStream_SCALE, AEGP_LTimeMode_CompTime, comp_time, true,
                           &scale_x, &scale_y);
      ReadLayerStreamValue(suites, parent, AEGP_LayerStream_ROTATION, AEGP_LTimeMode_CompTime, comp_time, false,
                           &rot_deg, &unused);
      ReadLayerStreamValue(suites, parent, AEGP_LayerStream_ANCHORPOINT, AEGP_LTimeMode_CompTime, comp_time, true,
                           &anc_x, &anc_y);
      BoundLayerValues(rot_deg, anc_x, anc_y, pos_x, pos_y, scale_x, scale_y);
      // Each parent maps p to R(a)((p − anchor) × scale) + position. A child at (10, 0) under a
      // parent with anchor (0, 0), scale 200%, rotation 90° and position (100, 100) becomes (20,
      // 0), turns to (0, 20) and lands at (100, 120).
      const double x = (px - anc_x) * scale_x / 100.0;
      const double y = (py - anc_y) * scale_y / 100.0;
      const double a = Radians(rot_deg);
      px = portable_math::Cos(a) * x - portable_math::Sin(a) * y + pos_x;
      py = portable_math::Cos(a) * y + portable_math::Sin(a) * x + pos_y;
      rotation_sum += a;
      factor_x *= scale_x / 100.0;
      factor_y *= scale_y / 100.0;
      ++parent_count;
      parent = ParentOf(suites, parent);
    }
    // The chain's products stay finite but may leave the range.
    t.position_x = BoundedLength(px);
    t.position_y = BoundedLength(py);
  }
  // The layer's own scale is multiplied by every parent's factor; 50% under parents of 200% and
  // 300% gives 300%.
  t.scale_x_pct = BoundedScalePct(t.scale_x_pct * factor_x);
  t.scale_y_pct = BoundedScalePct(t.scale_y_pct * factor_y);
  if (parent_count == 0) {
    // Without a parent the own angle stands as read: a round trip through
    // atan2 could move its cosine or sine by a bit.
    t.rotation_cos = own_cos;
    t.rotation_sin = own_sin;
    return t;
  }
  // The own angle is recovered from its cosine and sine, so it lies in the range that atan2
  // returns, and then the sum of the parents' angles is added.
  const double total = portable_math::Atan2(own_sin, own_cos) + rotation_sum;
  t.rotation_cos = portable_math::Cos(total);
  t.rotation_sin = portable_math::Sin(total);
  return t;
}

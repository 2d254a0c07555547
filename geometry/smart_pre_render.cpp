// The smart pre-render: reads the effect layer's panes (shape contents,
// else masks, else the box of its source), its transform through its
// parents and the ten controls into the pre-render record, hands the record
// to the host, checks out the input grown by the refraction margin and feeds
// the render-cache key. Lengths are in layer pixels at full resolution,
// angles in degrees in the record (radians while composing).
#include "geometry/smart_pre_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/control_checkout.h"
#include "geometry/effect_layer.h"
#include "geometry/input_request.h"
#include "geometry/layer_transform_chain.h"
#include "geometry/mask_slots.h"
#include "geometry/matte_choice.h"
#include "geometry/pre_render_data.h"
#include "geometry/pre_render_record.h"
#include "geometry/radians.h"
#include "geometry/record_matte.h"
#include "geometry/render_cache_key.h"
#include "geometry/shape_contents_reader.h"
#include "geometry/slot_bounds.h"
#include "geometry/source_box.h"
#include "host/pf_errors.h"
#include "host/suites/aegp_dynamic_stream_suite5.h"
#include "host/suites/aegp_stream_suite10.h"
#include "render/common/portable_math.h"
#include "shell/suite_handler.h"

namespace {

// An input bit depth of 16 or more counts as deep; it selects 2u rather than 1u for ChooseMatte
// and sets the record's deep flag.
constexpr A_short DEEP_BIT_DEPTH = 16;

// Gives the downsample factor num / den, so 1/2 becomes 0.5; a zero denominator yields 1.0 instead
// of dividing by zero.
double Downsample(const PF_RationalScale& s) {
  return s.den == 0 ? 1.0 : static_cast<double>(s.num) / static_cast<double>(s.den);
}

// The layer's shape contents into the staging slots; the root stream is
// disposed on every path.
std::uint32_t ReadLayerShapes(SuiteHandler& suites, const PF_InData* in_data, AEGP_LayerH layer, ShapeSlot* staged,
                              std::uint32_t* merge_mode) {
  const AEGP_DynamicStreamSuite5* dynamic = suites.DynamicStreamSuiteV5();
  const AEGP_StreamSuite10* streams = suites.StreamSuiteV10();
  AEGP_StreamRefH root = nullptr;
  // Nothing has been taken yet when any of these checks fails, so returning 0 here needs no
  // dispose and leaves the caller's merge_mode untouched.
  if (dynamic->AEGP_GetNewStreamRefForLayer == nullptr ||
      dynamic->AEGP_GetNewStreamRefForLayer(0, layer, &root) != A_Err_NONE || root == nullptr) {
    return 0;
  }
  // Disposes the root when the function leaves, including when ReadShapeContents throws.
  struct RootGuard {
    const AEGP_StreamSuite10* suite;
    AEGP_StreamRefH root;
    ~RootGuard() {
      if (suite->AEGP_DisposeStream != nullptr) suite->AEGP_DisposeStream(root);
    }
  } guard{streams, root};
  std::uint32_t mode = 0;
  const int n = ReadShapeContents(suites, root, in_data, staged, MAX_SHAPE_SLOTS, &mode);
  *merge_mode = mode;
  // A negative count becomes 0 and a larger one is capped at MAX_SHAPE_SLOTS, so the caller's
  // loops never run past staged.
  return static_cast<std::uint32_t>(std::clamp(n, 0, MAX_SHAPE_SLOTS));
}

}  // namespace

// Order of work: check out the controls, read the panes, compose each slot's rotation, check the
// controls in, build the record and check out the grown input, feed the cache key, then fill the
// output.
PF_Err SmartPreRender(PF_InData* in_data, PF_OutData*, PF_PreRenderExtra* extra) {
  // The output record is written on every road, so it is as necessary as
  // the input and the callbacks.
  if (extra == nullptr || extra->input == nullptr || extra->cb == nullptr || extra->output == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  SuiteHandler suites(in_data->pica_basicP);
  const bool deep = extra->input->bitdepth >= DEEP_BIT_DEPTH;

  ControlCheckout controls(in_data);
  // A checkout error is kept in err, which skips the record and input checkout below; the values
  // are still read and used for the slots and the cache key.
  PF_Err err = controls.CheckOut();
  const bool checkout_failed = err != PF_Err_NONE;
  const ControlValues values = controls.Values();

  ShapeSlot staged[MAX_SHAPE_SLOTS];
  // Zeroing leaves every slot past shape_count all zero before the slots are bounded, written and
  // fed to the cache key.
  std::memset(staged, 0, sizeof staged);
  std::uint32_t shape_count = 0;
  std::uint32_t merge_mode = 0;
  std::uint32_t slots_are_masks = 0;
  std::uint32_t is_source_box = 0;
  AEGP_ItemH own_matte_source = nullptr;

  AEGP_LayerH layer = GetEffectLayer(suites, in_data);
  // A null layer leaves shape_count at 0, so the mask and source-box fallbacks below still run
  // with that null layer.
  if (layer != nullptr) shape_count = ReadLayerShapes(suites, in_data, layer, staged, &merge_mode);

  const LayerTransform transform = ReadLayerTransformChain(suites, in_data, layer);

  if (shape_count == 0) {
    const MaskSlots masks = ReadMaskSlots(suites, in_data, layer, staged);
    // Masks count only when they were read and at least one slot was filled; they always use merge
    // mode 1.
    if (masks.outcome == MaskSlotsOutcome::READ && masks.filled > 0) {
      shape_count = masks.filled;
      merge_mode = 1;
      slots_are_masks = 1;
    } else if (masks.outcome == MaskSlotsOutcome::NO_MASK_WITH_MODE) {
      const SourceBox box = ReadSourceBox(suites, in_data, layer);
      own_matte_source = box.own_matte_source;
      ShapeSlot& slot = staged[0];
      std::memset(&slot, 0, sizeof slot);
      slot.kind = SHAPE_BOX;
      slot.center_x = box.width / 2.0;
      slot.center_y = box.height / 2.0;
      slot.size_x = box.width;
      slot.size_y = box.height;
      shape_count = 1;
      merge_mode = 0;
      is_source_box = 1;
    }
  }

  // The layer angle comes from its sine and cosine. With sin 1 and cos 0 it is pi/2, so a slot
  // rotated 30 degrees ends at 120 degrees, stored as a cosine and sine. Each slot is bounded
  // before its angle is read.
  const double layer_angle = portable_math::Atan2(transform.rotation_sin, transform.rotation_cos);
  for (std::uint32_t i = 0; i < shape_count; ++i) {
    BoundSlotValues(staged[i]);
    const double angle = Radians(staged[i].rotation_deg) + layer_angle;
    staged[i].rot_cos = portable_math::Cos(angle);
    staged[i].rot_sin = portable_math::Sin(angle);
  }

  // CheckIn runs only after a successful checkout; its error replaces err and gates the block
  // below.
  if (!checkout_failed) err = controls.CheckIn();

  PreRenderRecordHandle record(suites);
  bool have_record = false;
  // When err is set, no record is made and no input is checked out, but the cache key and output
  // rectangles are still written.
  if (err == PF_Err_NONE) {
    const AEGP_LayerFlags flags = GetLayerFlags(suites, layer);
    const AEGP_ObjectType object_type = GetLayerObjectType(suites, layer);
    PreRenderHeader header{};
    header.refraction = values.refraction;
    header.depth = values.depth;
    header.splay = values.splay;
    header.frost = values.frost;
    header.dispersion = values.dispersion;
    header.light_angle_deg = values.light_angle_deg;
    header.light_intensity = values.light_intensity;
    header.magnify = values.magnify;
    header.rim_scale = values.rim_scale;
    header.margin_px = MarginPx(values.refraction, values.depth, values.effect_scale);
    header.layer_width = in_data->width;
    header.layer_height = in_data->height;
    header.effect_scale = values.effect_scale;
    header.scale_x_pct = transform.scale_x_pct;
    header.scale_y_pct = transform.scale_y_pct;
    header.anchor_x = transform.anchor_x;
    header.anchor_y = transform.anchor_y;
    header.downsample_x = Downsample(in_data->downsample_x);
    header.downsample_y = Downsample(in_data->downsample_y);
    header.rotation_cos = transform.rotation_cos;
    header.rotation_sin = transform.rotation_sin;
    header.position_x = transform.position_x;
    header.position_y = transform.position_y;
    header.is_adjustment_layer = (flags & AEGP_LayerFlag_ADJUSTMENT_LAYER) != 0 ? 1 : 0;
    header.shape_count = shape_count;
    header.merge_mode = merge_mode;
    header.slots_are_masks = slots_are_masks;
    header.is_source_box = is_source_box;
    header.is_vector_layer = (object_type == AEGP_ObjectType_TEXT || object_type == AEGP_ObjectType_VECTOR ||
                              (flags & AEGP_LayerFlag_COLLAPSE) != 0)
                                 ? 1
                                 : 0;
    // The matte: chosen now, sized into the record, rendered once the
    // header is written.
    const MatteChoice matte = header.is_adjustment_layer != 0 && object_type != AEGP_ObjectType_TEXT
                                  ? ChooseMatte(suites, in_data, layer, own_matte_source, deep ? 2u : 1u)
                                  : MatteChoice{};
    // The header goes into the record with matte_valid 0, before RenderRecordMatte is given the
    // record memory.
    header.matte_valid = 0;
    header.matte_width = matte.width;
    header.matte_height = matte.height;
    header.deep = deep ? 1 : 0;
    header.matte_is_distance = 0;

    // The record is sized for the header and slots plus the matte raster. That raster is empty for
    // the default MatteChoice used when the layer is not a non-text adjustment layer. A failed
    // Create leaves have_record false, but the input is still checked out.
    void* memory = record.Create(MATTE_RASTER_OFFSET + matte.raster_bytes);
    if (memory != nullptr) {
      WritePreRenderRecord(memory, header, staged, shape_count);
      RenderRecordMatte(suites, in_data, matte, deep, values.rim_scale, values.effect_scale, values.depth, memory);
      record.Unlock();
      have_record = true;
    }

    PF_RenderRequest request = extra->input->output_request;
    // The request is grown by margin_px so that refraction can read pixels outside the requested
    // output.
    request.rect = GrowInputRequest(request.rect, header.margin_px, in_data->width, in_data->height);
    PF_CheckoutResult checkout{};
    // This overwrites err with the checkout result; a missing checkout_layer callback gives
    // PF_Err_BAD_CALLBACK_PARAM.
    err = extra->cb->checkout_layer != nullptr
              ? extra->cb->checkout_layer(in_data->effect_ref, 0, 0, &request, in_data->current_time,
                                          in_data->time_step, in_data->time_scale, &checkout)
              : PF_Err_BAD_CALLBACK_PARAM;
  }

  // The cache key is fed whatever err holds.
  if (extra->cb->GuidMixInPtr != nullptr) {
    FeedRenderCacheKey(suites, in_data, extra->cb->GuidMixInPtr, staged, shape_count);
  }
  PF_PreRenderOutput* output = extra->output;
  output->solid = 0;
  const PF_LRect requested = extra->input->output_request.rect;
  // The result rectangle is the requested one unchanged; only the maximum is computed from the
  // layer size.
  output->result_rect = requested;
  output->max_result_rect = MaxResultRect(requested, in_data->width, in_data->height);
  // Handed over last: until here an exception disposes the record.
  if (have_record) {
    // Release hands ownership to the host, which frees the record through DeletePreRenderData, so
    // the handle no longer disposes it.
    output->pre_render_data = record.Release();
    output->delete_pre_render_data_func = DeletePreRenderData;
  }
  // Returns the last error recorded: from the checkout, the check-in or the input checkout.
  return err;
}

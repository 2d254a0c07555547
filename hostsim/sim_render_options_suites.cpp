// "AEGP Render Options Suite" 3 and "AEGP Layer Render Options Suite" 2 over
// the scene: render options of an item or of a layer are a SimRenderOptions
// in the host's render book, holding the request that
// AEGP_RenderAndCheckoutFrame or AEGP_RenderAndCheckoutLayerFrame will carry
// out. The two suites share every operation but their constructor, so one
// template serves both. Operations whose names they share are switched
// (CallFailures) under "RenderOptions::<name>" and
// "LayerRenderOptions::<name>"; AEGP_NewFromItem and AEGP_NewFromLayer under
// their own names.
#include <string>

#include "host/pf_errors.h"
#include "host/suites/aegp_layer_render_options_suite2.h"
#include "host/suites/aegp_render_options_suite3.h"
#include "hostsim/host.h"
#include "hostsim/sim_suites.h"

namespace hostsim {

namespace {

// Options of a whole item (a composition or footage).
struct ItemOptions {
  using Suite = AEGP_RenderOptionsSuite3;
  using Handle = AEGP_RenderOptionsH;
  // Switch names for the shared operations are made by prefixing. For example,
  // Enter("AEGP_SetTime") on item options becomes "RenderOptions::AEGP_SetTime".
  static constexpr const char* PREFIX = "RenderOptions::";
  // Item options and layer options sit in separate pools of the render book. A layer-options
  // handle passed to an item operation is therefore not found and gets an error.
  static RefPool<SimRenderOptions>& Pool() { return Host::Current()->renders().item_options(); }

  static A_Err New(AEGP_PluginID plugin_id, AEGP_ItemH itemH, Handle* optionsPH) {
    // The item is looked up before EnterCall so that the item's own failing_calls can switch this
    // call. For an unknown item, the host-wide switch is still applied, and only then does the
    // null item answer A_Err_GENERIC.
    SimItem* item = FindItem(itemH);
    if (const A_Err err = EnterCall("AEGP_NewFromItem", item ? &item->failing_calls : nullptr)) return err;
    if (item == nullptr || optionsPH == nullptr) return A_Err_GENERIC;
    // Apart from the item and the plug-in id, the request keeps SimRenderOptions' defaults until a
    // setter changes them.
    SimRenderOptions options;
    options.request.item = item;
    options.request.plugin_id = plugin_id;
    *optionsPH = reinterpret_cast<Handle>(Pool().New(options));
    return A_Err_NONE;
  }
  static void SetConstructor(Suite& s) { s.AEGP_NewFromItem = New; }
};

// Options of one layer on its own.
struct LayerOptions {
  using Suite = AEGP_LayerRenderOptionsSuite2;
  using Handle = AEGP_LayerRenderOptionsH;
  static constexpr const char* PREFIX = "LayerRenderOptions::";
  static RefPool<SimRenderOptions>& Pool() { return Host::Current()->renders().layer_options(); }

  static A_Err New(AEGP_PluginID plugin_id, AEGP_LayerH layerH, Handle* optionsPH) {
    // This mirrors ItemOptions::New: the layer's failing_calls can switch AEGP_NewFromLayer, and
    // an unknown layer fails only after the switches have been applied.
    SimLayer* layer = FindLayer(layerH);
    if (const A_Err err = EnterCall("AEGP_NewFromLayer", layer ? &layer->failing_calls : nullptr)) return err;
    if (layer == nullptr || optionsPH == nullptr) return A_Err_GENERIC;
    SimRenderOptions options;
    options.request.layer = layer;
    options.request.plugin_id = plugin_id;
    *optionsPH = reinterpret_cast<Handle>(Pool().New(options));
    return A_Err_NONE;
  }
  static void SetConstructor(Suite& s) { s.AEGP_NewFromLayer = New; }
};

// Kind supplies the suite and handle types, the switch prefix, the pool and the constructor slot.
// Every other operation is written once here and shared by both suites.
template <typename Kind>
struct OptionsSuite {
  using Handle = typename Kind::Handle;

  static A_Err Enter(const char* operation) { return EnterCall(std::string(Kind::PREFIX) + operation); }
  // Returns null for a handle that is not in this Kind's pool, which includes a handle from the
  // other kind's pool.
  static SimRenderOptions* Options(Handle optionsH) { return Kind::Pool().Find(optionsH); }

  static A_Err Dispose(Handle optionsH) {
    // A failed release still releases: the host reports its error, and the
    // options are gone all the same.
    const A_Err err = Enter("AEGP_Dispose");
    // The options are disposed even when the switch fails the call. The switch's error wins over
    // an unknown-handle error.
    const bool disposed = Kind::Pool().Dispose(optionsH);
    return err != A_Err_NONE ? err : disposed ? A_Err_NONE : A_Err_GENERIC;
  }

  static A_Err SetTime(Handle optionsH, A_Time time) {
    if (const A_Err err = Enter("AEGP_SetTime")) return err;
    SimRenderOptions* o = Options(optionsH);
    // A zero time scale is refused, since the time is value divided by scale; for example, {30, 0}
    // fails. time_set records that the plug-in chose a time, which the default value alone cannot
    // show.
    if (o == nullptr || time.scale == 0) return A_Err_GENERIC;
    o->request.time = time;
    o->request.time_set = true;
    return A_Err_NONE;
  }

  static A_Err GetTime(Handle optionsH, A_Time* timeP) {
    if (const A_Err err = Enter("AEGP_GetTime")) return err;
    SimRenderOptions* o = Options(optionsH);
    // The getter succeeds even when no time was ever set, and then returns the request's default
    // time.
    if (o == nullptr || timeP == nullptr) return A_Err_GENERIC;
    *timeP = o->request.time;
    return A_Err_NONE;
  }

  static A_Err SetWorldType(Handle optionsH, AEGP_WorldType type) {
    if (const A_Err err = Enter("AEGP_SetWorldType")) return err;
    SimRenderOptions* o = Options(optionsH);
    // The check relies on the order of the enum: only values from AEGP_WorldType_8 to
    // AEGP_WorldType_32 inclusive are stored.
    if (o == nullptr || type < AEGP_WorldType_8 || type > AEGP_WorldType_32) return A_Err_GENERIC;
    o->request.world_type = type;
    o->request.world_type_set = true;
    return A_Err_NONE;
  }

  static A_Err GetWorldType(Handle optionsH, AEGP_WorldType* typeP) {
    if (const A_Err err = Enter("AEGP_GetWorldType")) return err;
    SimRenderOptions* o = Options(optionsH);
    if (o == nullptr || typeP == nullptr) return A_Err_GENERIC;
    *typeP = o->request.world_type;
    return A_Err_NONE;
  }

  static A_Err SetDownsampleFactor(Handle optionsH, A_short x, A_short y) {
    if (const A_Err err = Enter("AEGP_SetDownsampleFactor")) return err;
    SimRenderOptions* o = Options(optionsH);
    // Factors below 1 are refused. At render time each side is divided and rounded up; for
    // example, factors (2, 3) on 1920×1080 give a 960×360 world.
    if (o == nullptr || x < 1 || y < 1) return A_Err_GENERIC;
    o->request.downsample_x = x;
    o->request.downsample_y = y;
    o->request.downsample_set = true;
    return A_Err_NONE;
  }

  static A_Err GetDownsampleFactor(Handle optionsH, A_short* xP, A_short* yP) {
    if (const A_Err err = Enter("AEGP_GetDownsampleFactor")) return err;
    SimRenderOptions* o = Options(optionsH);
    // Both output pointers are required; if either is null, nothing is written.
    if (o == nullptr || xP == nullptr || yP == nullptr) return A_Err_GENERIC;
    *xP = o->request.downsample_x;
    *yP = o->request.downsample_y;
    return A_Err_NONE;
  }

  static A_Err SetMatteMode(Handle optionsH, AEGP_MatteMode mode) {
    if (const A_Err err = Enter("AEGP_SetMatteMode")) return err;
    SimRenderOptions* o = Options(optionsH);
    // As with the world type, the range follows the enum order from STRAIGHT to PREMUL_BG_COLOR.
    if (o == nullptr || mode < AEGP_MatteMode_STRAIGHT || mode > AEGP_MatteMode_PREMUL_BG_COLOR) return A_Err_GENERIC;
    o->request.matte_mode = mode;
    o->request.matte_mode_set = true;
    return A_Err_NONE;
  }

  static A_Err GetMatteMode(Handle optionsH, AEGP_MatteMode* modeP) {
    if (const A_Err err = Enter("AEGP_GetMatteMode")) return err;
    SimRenderOptions* o = Options(optionsH);
    if (o == nullptr || modeP == nullptr) return A_Err_GENERIC;
    *modeP = o->request.matte_mode;
    return A_Err_NONE;
  }

  static typename Kind::Suite Make() {
    typename Kind::Suite s{};
    // The constructor is the only member that differs between the two suites, and Kind fills it
    // in.
    Kind::SetConstructor(s);
    s.AEGP_Dispose = Dispose;
    s.AEGP_SetTime = SetTime;
    s.AEGP_GetTime = GetTime;
    s.AEGP_SetWorldType = SetWorldType;
    s.AEGP_GetWorldType = GetWorldType;
    s.AEGP_SetDownsampleFactor = SetDownsampleFactor;
    s.AEGP_GetDownsampleFactor = GetDownsampleFactor;
    s.AEGP_SetMatteMode = SetMatteMode;
    s.AEGP_GetMatteMode = GetMatteMode;
    return s;
  }
};

// Both tables are built once at static initialisation. Their addresses are what the register
// functions below hand to the host.
const AEGP_RenderOptionsSuite3 RENDER_OPTIONS_SUITE_3 = OptionsSuite<ItemOptions>::Make();
const AEGP_LayerRenderOptionsSuite2 LAYER_RENDER_OPTIONS_SUITE_2 = OptionsSuite<LayerOptions>::Make();

}  // namespace

// Each suite registers on its own, so a host can offer item render options without layer render
// options.
void RegisterSimRenderOptionsSuite(Host& host) {
  host.suites().Register("AEGP Render Options Suite", 3, &RENDER_OPTIONS_SUITE_3);
}

void RegisterSimLayerRenderOptionsSuite(Host& host) {
  host.suites().Register("AEGP Layer Render Options Suite", 2, &LAYER_RENDER_OPTIONS_SUITE_2);
}

}  // namespace hostsim

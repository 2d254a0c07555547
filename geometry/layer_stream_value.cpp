#include "geometry/layer_stream_value.h"

#include <cmath>
#include <cstring>

#include "geometry/stream_ownership.h"
#include "host/pf_errors.h"
#include "host/suites/aegp_stream_suite11.h"
#include "shell/suite_handler.h"

namespace {

constexpr AEGP_PluginID STREAM_PLUGIN_ID = 0;

}  // namespace

bool ReadLayerStreamValue(SuiteHandler& suites, AEGP_LayerH layer, AEGP_LayerStream which, AEGP_LTimeMode mode,
                          const A_Time& time, bool two_dimensional, double* x, double* y) {
  // Both suites are taken before any reference exists, so a missing suite
  // cannot leave a stream behind; the owners give the stream and its value
  // back on every path, a host that unwinds through here included.
  const AEGP_StreamSuite11* streams11 = suites.StreamSuiteV11();
  ScopedStreamRef stream(suites);
  ScopedStreamValue value(suites);
  if (layer == nullptr || streams11->AEGP_GetNewLayerStream == nullptr) return false;
  if (streams11->AEGP_GetNewLayerStream(STREAM_PLUGIN_ID, layer, which, stream.out()) != A_Err_NONE || !stream) {
    return false;
  }
  if (!value.Read(stream.get(), mode, time)) return false;
  // One-, two- and three-dimensional values all begin with x (then y) as
  // doubles, so the first two are taken whatever the stream's type.
  double xy[2];
  std::memcpy(xy, &value.value().val, sizeof xy);
  const double vx = xy[0];
  const double vy = two_dimensional ? xy[1] : 0.0;
  // An expression can produce NaN or infinity; such a value is as good as
  // unreadable.
  if (!std::isfinite(vx) || !std::isfinite(vy)) return false;
  *x = vx;
  if (two_dimensional) *y = vy;
  return true;
}

// An angle control's value as the host stores it: degrees in signed 16.16
// fixed point. A scene may ask for any double; the host's control cannot
// hold more than its 32 bits, so the value is clamped to what they hold
// before it is rounded, and the conversion gives the same bits on every
// processor (an out-of-range lround does not: x86-64 answers 0, arm64 -1).
#pragma once
#include "host/pf_basic_types.h"

namespace hostsim {

// Rounded to the nearest 1/65536 degree, halves away from zero; values
// beyond the fixed-point range give its ends, NaN gives 0.
PF_Fixed FixedFromDegrees(double degrees);

}  // namespace hostsim

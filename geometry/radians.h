// Degrees from the host turned into radians: degrees times pi, then over
// 180, in that order, so every reader's radians agree to the bit.
#pragma once
#include <numbers>

inline double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Shape-group transforms turn with pi to 15 digits, as they always have:
// the records and render-cache keys of turned groups rest on those bits.
inline double GroupRadians(double degrees) { return degrees * 3.14159265358979 / 180.0; }

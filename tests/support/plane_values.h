// Float planes to and from plain vectors, for tests that fill a plane with
// chosen values and compare what a stage left in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/common/float_plane.h"

inline FloatPlane PlaneOf(std::int32_t w, std::int32_t h, const std::vector<float>& values) {
  FloatPlane p;
  EXPECT_TRUE(AllocateFloatPlane(p, w, h));
  for (std::size_t i = 0; i < values.size(); ++i) p.data[i] = values[i];
  return p;
}

// Empty for an empty plane.
inline std::vector<float> Values(const FloatPlane& p) {
  return p.Empty() ? std::vector<float>{} : std::vector<float>(p.data.get(), p.data.get() + p.Size());
}

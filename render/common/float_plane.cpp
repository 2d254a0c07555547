#include "render/common/float_plane.h"

#include <cstddef>
#include <utility>

#include "render/common/plugin_allocator.h"

namespace {

// The element count a plane of width x height allocates, or 0 when no plane
// of that size can exist: one element at least, so an empty plane still
// owns storage and reads as allocated.
std::size_t PlaneAllocationElements(std::int32_t width, std::int32_t height) noexcept {
  if (width < 0 || height < 0) return 0;
  const std::int64_t elements = static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
  if (elements >= (std::int64_t{1} << 31)) return 0;
  return static_cast<std::size_t>(elements > 0 ? elements : 1);
}

// Hands the plane a block of its size, zeroed or not; the plane is left
// empty when no block can be had.
bool AllocatePlane(FloatPlane& plane, std::int32_t width, std::int32_t height, bool zeroed, const char* file,
                   int line) noexcept {
  plane.data.reset();
  plane.width = 0;
  plane.height = 0;
  const std::size_t count = PlaneAllocationElements(width, height);
  if (count == 0) return false;
  PluginArray<float> data =
      zeroed ? TryAllocateLargeZeroedArray<float>(count, file, line) : TryAllocateRawArray<float>(count, file, line);
  if (data == nullptr) return false;
  plane.data = std::move(data);
  plane.width = width;
  plane.height = height;
  return true;
}

}  // namespace

bool AllocateFloatPlane(FloatPlane& plane, std::int32_t width, std::int32_t height, const char* file,
                        int line) noexcept {
  return AllocatePlane(plane, width, height, false, file, line);
}

bool AllocateZeroedFloatPlane(FloatPlane& plane, std::int32_t width, std::int32_t height, const char* file,
                              int line) noexcept {
  return AllocatePlane(plane, width, height, true, file, line);
}

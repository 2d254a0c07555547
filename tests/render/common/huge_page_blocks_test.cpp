// Large blocks: the huge-page hint never changes what a heap block holds,
// mapped blocks start on a huge page and read zero until written, every
// allocator's blocks hold their elements whatever their size, and large
// planes keep their own size.
#include "render/common/huge_page_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>

#include "render/common/float_plane.h"
#include "render/common/plugin_allocator.h"

namespace {

constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

TEST(LargeBlockHintTest, HintsKeepTheContentsOfHeapBlocks) {
  // The hint runs on a block the allocator has just handed out; whatever it
  // asks of the system, every byte already written stays as it was. The
  // sizes include blocks that end just short of a huge page.
  std::mt19937 rng(2);
  for (const std::size_t bytes : {std::size_t{40} << 20, (std::size_t{42} << 20) - 32, (std::size_t{5} << 20) + 123,
                                  std::size_t{33177600}, std::size_t{33554400}, LARGE_BLOCK_BYTES + 12345}) {
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes]);
    const std::size_t probes[] = {0, 1, 4095, 4096, HUGE_PAGE_BYTES - 1, HUGE_PAGE_BYTES, bytes / 2, bytes - 1};
    std::uint8_t values[8];
    for (int i = 0; i < 8; ++i) {
      values[i] = static_cast<std::uint8_t>(rng());
      block[probes[i]] = values[i];
    }
    HintLargeBlock(block.get(), bytes);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[probes[i]], values[i]) << bytes << " at " << probes[i];
  }
}

TEST(LargeBlockHintTest, LargePlanesKeepTheirSizeAndHoldEveryPixel) {
  for (const auto& size : {std::pair<int, int>{3840, 2160}, {3936, 2256}, {7, 5}}) {
    FloatPlane plane;
    ASSERT_TRUE(AllocateFloatPlane(plane, size.first, size.second));
    EXPECT_EQ(plane.width, size.first);
    EXPECT_EQ(plane.height, size.second);
    for (std::int64_t i = 0; i < plane.Size(); ++i) plane.data[i] = static_cast<float>(i % 1021);
    for (std::int64_t i = 0; i < plane.Size(); i += 4099) EXPECT_EQ(plane.data[i], static_cast<float>(i % 1021));
    EXPECT_EQ(plane.data[plane.Size() - 1], static_cast<float>((plane.Size() - 1) % 1021));
  }
}

TEST(LargeBlockHintTest, MappedBlocksStartOnAHugePageAndReadZeroUntilWritten) {
  // Below the mapping size the caller is sent to the heap.
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, LARGE_BLOCK_BYTES - 1}) {
    EXPECT_EQ(MapLargeBlock(bytes), nullptr) << bytes;
  }
  for (const std::size_t bytes :
       {LARGE_BLOCK_BYTES, std::size_t{1920} * 1080 * 4, std::size_t{33177600}, 64 * HUGE_PAGE_BYTES + 5}) {
    void* block = MapLargeBlock(bytes);
#if defined(__linux__)
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HUGE_PAGE_BYTES, 0u) << bytes;
    auto* b = static_cast<std::uint8_t*>(block);
    const std::size_t probes[] = {0, 4095, HUGE_PAGE_BYTES, bytes / 2, bytes - 1};
    for (const std::size_t p : probes) EXPECT_EQ(b[p], 0) << bytes << " at " << p;
    for (const std::size_t p : probes) b[p] = static_cast<std::uint8_t>(p % 251 + 1);
    for (const std::size_t p : probes) EXPECT_EQ(b[p], static_cast<std::uint8_t>(p % 251 + 1)) << bytes;
    UnmapLargeBlock(block, bytes);
#else
    EXPECT_EQ(block, nullptr) << bytes;
#endif
  }
}

TEST(LargeBlockHintTest, ArraysOfEverySizeHoldTheirElementsAndZeroedOnesStartAtZero) {
  std::mt19937 rng(5);
  // Small and large blocks, each through both allocators.
  for (const std::uint64_t count : {std::uint64_t{1}, std::uint64_t{1000}, std::uint64_t{1920} * 1080,
                                     std::uint64_t{3840} * 2160, std::uint64_t{3840} * 2160 * 2 + 3}) {
    PluginArray<float> zeroed = TryAllocateLargeZeroedArray<float>(count);
    // The plain zeroed allocator stays on the heap: its blocks may be freed
    // with std::free once released.
    float* released = TryAllocateZeroedArray<float>(count).release();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released[count - 1], 0.0f);
    std::free(released);
    PluginArray<float> raw = TryAllocateRawArray<float>(count);
    ASSERT_NE(zeroed, nullptr);
    ASSERT_NE(raw, nullptr);
    const bool large = count * sizeof(float) >= LARGE_BLOCK_BYTES;
#if defined(__linux__)
    EXPECT_EQ(zeroed.get_deleter().mapped_bytes != 0, large) << count;
    EXPECT_EQ(raw.get_deleter().mapped_bytes != 0, large) << count;
#endif
    (void)large;
    for (std::uint64_t i = 0; i < count; i += 1 + count / 97) EXPECT_EQ(zeroed[i], 0.0f) << count << " at " << i;
    EXPECT_EQ(zeroed[count - 1], 0.0f);
    const float value = static_cast<float>(rng() % 1000);
    raw[count - 1] = value + 1;
    raw[0] = value;
    zeroed[count - 1] = value + 2;
    EXPECT_EQ(raw[0], value);
    EXPECT_EQ(raw[count - 1], count == 1 ? value : value + 1);
    EXPECT_EQ(zeroed[count - 1], value + 2);
  }
}

TEST(LargeBlockHintTest, ArmedSeamFailsLargeAndSmallArraysAlike) {
  for (const std::uint64_t count : {std::uint64_t{16}, std::uint64_t{3840} * 2160}) {
    ArmAllocationFailure(1);
    EXPECT_EQ(TryAllocateRawArray<float>(count), nullptr) << count;
    ArmAllocationFailure(1);
    EXPECT_EQ(TryAllocateLargeZeroedArray<float>(count), nullptr) << count;
    ArmAllocationFailure(1);
    EXPECT_EQ(TryAllocateZeroedArray<float>(count), nullptr) << count;
    DisarmAllocationFailure();
    EXPECT_NE(TryAllocateRawArray<float>(count), nullptr) << count;
  }
  FloatPlane plane;
  ArmAllocationFailure(1);
  EXPECT_FALSE(AllocateFloatPlane(plane, 3840, 2160));
  EXPECT_TRUE(plane.Empty());
  DisarmAllocationFailure();
  // Too large a plane fails on its own, seam or not.
  FloatPlane huge;
  EXPECT_FALSE(AllocateZeroedFloatPlane(huge, 65536, 32768));
  ASSERT_TRUE(AllocateZeroedFloatPlane(huge, 3840, 2160));
  EXPECT_EQ(huge.data[huge.Size() - 1], 0.0f);
}

}  // namespace

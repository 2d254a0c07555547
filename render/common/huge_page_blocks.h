// Large blocks and huge pages. Every frame allocates its planes afresh, and
// a block of LARGE_BLOCK_BYTES or more is mapped from the system on its own:
// it starts on a huge-page boundary and covers whole huge pages, and the
// huge-page advice is given before any page is touched, so on Linux its
// first writes fault once per 2 MiB rather than once per 4 KiB page (a 4K
// frame would otherwise take hundreds of thousands of page faults). A large
// block that comes from the heap instead gets the same advice afterwards
// for the huge pages wholly inside it. Elsewhere no block is mapped and the
// advice does nothing. A block's contents and lifetime are never changed.
#pragma once
#include <cstddef>

// Blocks from this size on are mapped on their own or, from the heap,
// advised; smaller ones are left to the allocator's own pages, which it
// tends to serve again from memory it already holds. A 1080p plane is well
// above it.
constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{4} << 20;

// A hint that a freshly allocated heap block will be written through soon:
// every 2 MiB-aligned stretch of it may then be backed by a huge page.
void HintLargeBlock(void* block, std::size_t bytes) noexcept;

// A zeroed block of at least `bytes`, aligned to a huge page, that only
// UnmapLargeBlock (with the same size) releases; null when the block is
// below LARGE_BLOCK_BYTES, the system has no such mapping, or it refuses
// one: the caller then takes the heap. Nothing is kept after the release.
void* MapLargeBlock(std::size_t bytes) noexcept;
void UnmapLargeBlock(void* block, std::size_t bytes) noexcept;

#include "render/common/huge_page_blocks.h"

#if defined(__linux__)
#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;

std::size_t WholeHugePages(std::size_t bytes) noexcept { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }

}  // namespace

void HintLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr || bytes < LARGE_BLOCK_BYTES) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const std::uintptr_t end = (start + bytes) & ~(HUGE_PAGE - 1);
  if (end <= begin) return;
  // Only a hint: a system without huge pages refuses it and nothing changes.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* MapLargeBlock(std::size_t bytes) noexcept {
  if (bytes < LARGE_BLOCK_BYTES || bytes > SIZE_MAX / 2) return nullptr;
  const std::size_t length = WholeHugePages(bytes);
  // One huge page more than the block, so that a huge-page boundary lies
  // within the first; what lies beyond the aligned block is handed back.
  const std::size_t span = length + HUGE_PAGE;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = aligned + length;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  // Only a hint: without huge pages the block faults page by page as before.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void UnmapLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) munmap(block, WholeHugePages(bytes));
}
#else
void HintLargeBlock(void*, std::size_t) noexcept {}
void* MapLargeBlock(std::size_t) noexcept { return nullptr; }
void UnmapLargeBlock(void*, std::size_t) noexcept {}
#endif

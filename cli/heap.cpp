// Heap preparation for lpr-convert (GNU C library and Linux; elsewhere a no-op).
#include "cli/heap.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace lpr::cli {
namespace {

// Small inputs gain nothing worth a huge page's zeroing.
constexpr std::uint64_t kReserveFrom = std::uint64_t{1} << 20;
// The table of a workbook takes a few times its file size (a compressed
// sheet's text more than its bytes); room for eight times plus the lists
// built after it covers every template measured.
constexpr std::uint64_t kReservePerInputByte = 8;
constexpr std::uint64_t kReserveExtra = std::uint64_t{64} << 20;
constexpr std::uint64_t kReserveMost = std::uint64_t{4} << 30;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void prepareHeap(std::uint64_t inputBytes) {
#if defined(__GLIBC__)
  mallopt(M_MMAP_MAX, 0);
  // One arena for every thread: a file read on a thread of its own (the
  // system's CSV of --compare) is carved from the same prepared heap.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#if defined(MADV_HUGEPAGE)
  if (inputBytes < kReserveFrom) return;
  std::uint64_t wanted = kReserveExtra;
  if (inputBytes < (kReserveMost - kReserveExtra) / kReservePerInputByte) {
    wanted += inputBytes * kReservePerInputByte;
  } else {
    wanted = kReserveMost;
  }
  if (wanted > std::numeric_limits<std::size_t>::max()) return;
  // The block comes from the top of the heap; freed, it goes back to the top,
  // from which the following allocations are carved.
  void* block = std::malloc(static_cast<std::size_t>(wanted));
  if (block == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + static_cast<std::uintptr_t>(wanted)) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(block);
#endif
#else
  (void)inputBytes;
#endif
}

}  // namespace lpr::cli

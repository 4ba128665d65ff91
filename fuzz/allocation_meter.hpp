// Counts the bytes a fuzz target holds allocated, so that a target can check
// that reading an input never holds more than a fixed multiple of what the
// input really decodes to: amplification (a small file that makes the reader
// hold far more) becomes a finding like a crash. Include it in exactly one
// file of a target: it replaces the global operator new and delete.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace lpr::fuzz {

struct AllocationMeter {
  std::size_t live = 0;
  std::size_t peak = 0;
};

inline AllocationMeter& meter() {
  static AllocationMeter instance;
  return instance;
}

inline void* meteredAllocate(std::size_t size, std::size_t alignment) {
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  AllocationMeter& m = meter();
  m.live += malloc_usable_size(p);
  if (m.live > m.peak) m.peak = m.live;
  return p;
}

inline void meteredFree(void* p) noexcept {
  if (p == nullptr) return;
  meter().live -= malloc_usable_size(p);
  std::free(p);
}

// The most bytes held at once while `run` ran, beyond what was held before.
template <class Run>
std::size_t peakAllocationOf(Run&& run) {
  AllocationMeter& m = meter();
  const std::size_t before = m.live;
  m.peak = before;
  run();
  return m.peak - before;
}

// Traps when reading held more than `multiple` times the decoded size plus
// a fixed allowance for the readers' own buffers and tables.
inline void checkAmplification(std::size_t peak, std::uint64_t decodedSize, std::uint64_t multiple,
                               std::uint64_t allowance) {
  if (peak > decodedSize * multiple + allowance) __builtin_trap();
}

}  // namespace lpr::fuzz

void* operator new(std::size_t size) { return lpr::fuzz::meteredAllocate(size, 0); }
void* operator new[](std::size_t size) { return lpr::fuzz::meteredAllocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return lpr::fuzz::meteredAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return lpr::fuzz::meteredAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return lpr::fuzz::meteredAllocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete[](void* p) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete(void* p, std::size_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete[](void* p, std::size_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { lpr::fuzz::meteredFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { lpr::fuzz::meteredFree(p); }

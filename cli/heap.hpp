// Memory set-up for lpr-convert's large runs. A million-row workbook touches
// some 180 MB: with 4 KiB pages that is tens of thousands of page faults,
// measured at a fifth of the run and more, plus the TLB misses of walking
// tables that large.
#pragma once

#include <cstdint>

namespace lpr::cli {

// Keeps large blocks on the heap instead of in mappings of their own, so
// that memory freed by one step (the file's bytes) is reused by the next
// (validation's lists) without fresh pages; and, for an input of this many
// bytes, reserves heap room for what reading it takes, asking the system to
// back that room with huge pages. Nothing is touched: pages never written
// cost no memory. Every thread allocates from that one heap. Where the C
// library or the system offers none of this,
// nothing changes.
void prepareHeap(std::uint64_t inputBytes);

}  // namespace lpr::cli

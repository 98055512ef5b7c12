#include "support/HeapWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Every block carries its size in front of it (16 bytes keep the alignment).
constexpr size_t kHeader = 16;

// Blocks are made and released on every thread (decrypting spreads its blocks over
// threads), so the shared state is atomic.
std::atomic<long> gFailCountdown{0};  // 0: no failure armed
std::atomic<bool> gFired{false};

std::atomic<const std::vector<uint8_t>*> gPattern{nullptr};
std::atomic<long> gHits{0};
std::atomic<long> gReleased{0};
// Set while this thread scans a block, so that what the scan itself releases is not
// scanned.
thread_local bool tScanning = false;

// Counts the armed countdown down by one; true for the allocation that is to fail.
bool FailThisOne() {
  long left = gFailCountdown.load();
  while (left > 0) {
    if (gFailCountdown.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

void* Allocate(size_t size, bool nothrow) {
  if (FailThisOne()) {
    gFired = true;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  const std::vector<uint8_t>* pattern = gPattern.load();
  if (pattern != nullptr && !tScanning) {
    tScanning = true;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    const auto* bytes = static_cast<const uint8_t*>(p);
    ++gReleased;
    if (std::search(bytes, bytes + size, pattern->begin(), pattern->end()) != bytes + size) {
      ++gHits;
      // For a backtrace of the release that left the secret behind, under a debugger.
      if (std::getenv("TOVEK_HEAPWATCH_ABORT") != nullptr) std::abort();
    }
    tScanning = false;
  }
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size, false);
}
void* operator new[](size_t size) {
  return Allocate(size, false);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, true);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, true);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace heapwatch {

TFailAllocation::TFailAllocation(long nth) {
  gFired = false;
  gFailCountdown = nth;
}

TFailAllocation::~TFailAllocation() {
  gFailCountdown = 0;
}

bool TFailAllocation::Fired() const {
  return gFired;
}

namespace {
std::vector<uint8_t> gScanPattern;
}

TReleaseScan::TReleaseScan(std::vector<uint8_t> pattern) {
  gScanPattern = std::move(pattern);
  gHits = 0;
  gReleased = 0;
  gPattern = gScanPattern.empty() ? nullptr : &gScanPattern;
}

TReleaseScan::~TReleaseScan() {
  gPattern = nullptr;
}

long TReleaseScan::Hits() const {
  return gHits;
}

long TReleaseScan::Released() const {
  return gReleased;
}

}  // namespace heapwatch

#include "support/HeapWatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Every block carries its size in front of it (16 bytes keep the alignment).
constexpr size_t kHeader = 16;

long gFailCountdown = 0;  // 0: no failure armed
bool gFired = false;

const std::vector<uint8_t>* gPattern = nullptr;
long gHits = 0;
long gReleased = 0;

void* Allocate(size_t size, bool nothrow) {
  if (gFailCountdown > 0 && --gFailCountdown == 0) {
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
  if (const std::vector<uint8_t>* pattern = std::exchange(gPattern, nullptr)) {
    size_t size;
    std::memcpy(&size, block, sizeof size);
    const auto* bytes = static_cast<const uint8_t*>(p);
    ++gReleased;
    if (std::search(bytes, bytes + size, pattern->begin(), pattern->end()) != bytes + size) {
      ++gHits;
      // For a backtrace of the release that left the secret behind, under a debugger.
      if (std::getenv("TOVEK_HEAPWATCH_ABORT") != nullptr) std::abort();
    }
    gPattern = pattern;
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

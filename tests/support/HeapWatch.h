// Test tools that see the program's heap: the test programs that link HeapWatch.cpp
// replace the global operator new and delete with ones that can fail on request and
// can look at every block as it is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace heapwatch {

// While it lives, the nth allocation from now (1: the next one) fails with
// std::bad_alloc; the others succeed.
class TFailAllocation {
 public:
  explicit TFailAllocation(long nth);
  ~TFailAllocation();
  TFailAllocation(const TFailAllocation&) = delete;
  TFailAllocation& operator=(const TFailAllocation&) = delete;
  // Whether the failure has happened.
  bool Fired() const;
};

// Runs op with the 1st, 2nd, 3rd, ... allocation failing until a run makes no
// failure happen; after each failed run (op threw std::bad_alloc) calls check().
// Returns the number of failed runs.
template <class Op, class Check>
long ForEachFailingAllocation(Op op, Check check) {
  for (long nth = 1;; ++nth) {
    bool threw = false;
    {
      TFailAllocation fail(nth);
      try {
        op();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      if (!fail.Fired()) return nth - 1;
    }
    if (threw) check();
  }
}

// While it lives, every heap block released is searched for `pattern` before it goes
// back to the system; Hits() counts the blocks that still held it. With the
// environment variable TOVEK_HEAPWATCH_ABORT set, a hit aborts (for a backtrace).
class TReleaseScan {
 public:
  explicit TReleaseScan(std::vector<uint8_t> pattern);
  ~TReleaseScan();
  TReleaseScan(const TReleaseScan&) = delete;
  TReleaseScan& operator=(const TReleaseScan&) = delete;
  long Hits() const;
  // Blocks looked at.
  long Released() const;
};

}  // namespace heapwatch

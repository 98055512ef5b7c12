// The random byte source: a clock-seeded shift register condensed by MD5 into a
// seed, and MD5 over the seed and a block counter as the output stream.
#pragma once

#include <cstdint>

#include "random/LbCipher.h"

// A 32-bit linear feedback shift register loaded from the local time of day.
class TLbRanLFS {
 public:
  // Loads the register by SeedFromClock.
  TLbRanLFS();

  // Writes exactly len bytes of register output, eight steps per byte, the
  // first bit of each eight in bit 7.
  void FillBuf(void* buff, uint32_t len);

  // The clock word of a time of day: (hour OR second) << 16 | (minute OR millisecond).
  static uint32_t ClockWord(int hour, int minute, int second, int millisecond);

 private:
  void SeedFromClock();
  // One register step; returns the output bit (0 or 1).
  uint32_t NextBit();

  uint32_t ShiftRegister = 0;
};

// Random bytes for one operation: create, draw with RandomBytes, destroy.
class TLbRandomGenerator {
 public:
  // Derives Seed from the register (and, in the program, the OS random source).
  TLbRandomGenerator();
  // Wipes Seed and RandCount.
  ~TLbRandomGenerator();
  TLbRandomGenerator(const TLbRandomGenerator&) = delete;
  TLbRandomGenerator& operator=(const TLbRandomGenerator&) = delete;

  // Writes exactly len bytes: block n is MD5(Seed, n as four bytes little-endian),
  // 16 bytes per block; the unused rest of the last block of a call is discarded.
  void RandomBytes(void* buff, uint32_t len);

 private:
  void DeriveSeed();

  int32_t RandCount = 0;
  TMD5Digest Seed{};
};

#include "random/LbRandom.h"

#include <atomic>
#include <cstring>

#include "platform/Clock.h"
#include "platform/OsRandom.h"
#include "platform/Wipe.h"
#include "random/TestSeams.h"

namespace {
// Whether DeriveSeed adds bytes from the OS random source (off only in tests).
std::atomic<bool> gUseOsEntropy{true};
}  // namespace

// ---- TLbRanLFS ------------------------------------------------------------------

TLbRanLFS::TLbRanLFS() {
  SeedFromClock();
}

uint32_t TLbRanLFS::ClockWord(int hour, int minute, int second, int millisecond) {
  const uint32_t high = static_cast<uint16_t>(hour) | static_cast<uint16_t>(second);
  const uint32_t low = static_cast<uint16_t>(minute) | static_cast<uint16_t>(millisecond);
  return high << 16 | low;
}

void TLbRanLFS::SeedFromClock() {
  // A clock word of exactly 2 would leave the register all zero: read the clock again.
  do {
    const platform::TTimeOfDay t = platform::LocalTimeOfDay();
    ShiftRegister = ClockWord(t.hour, t.minute, t.second, t.millisecond) ^ 2u;
  } while (ShiftRegister == 0);
}

uint32_t TLbRanLFS::NextBit() {
  const uint32_t r = ShiftRegister;
  const uint32_t feedback = ((r >> 31) ^ (r >> 6) ^ (r >> 4) ^ (r >> 2) ^ (r >> 1) ^ r) & 1u;
  ShiftRegister = (r >> 1) | (feedback << 31);
  return ShiftRegister & 1u;
}

void TLbRanLFS::FillBuf(void* buff, uint32_t len) {
  auto* out = static_cast<uint8_t*>(buff);
  for (uint32_t i = 0; i < len; ++i) {
    uint32_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte = (byte << 1) | NextBit();
    out[i] = static_cast<uint8_t>(byte);
  }
}

// ---- TLbRandomGenerator -----------------------------------------------------------

TLbRandomGenerator::TLbRandomGenerator() {
  DeriveSeed();
}

TLbRandomGenerator::~TLbRandomGenerator() {
  // Wipe: plain stores in a destructor may be dropped as dead.
  platform::Wipe(&RandCount, sizeof RandCount);
  platform::Wipe(Seed.data(), Seed.size());
}

template <>
bool TScopedOsEntropy::Exchange(bool use) {
  return gUseOsEntropy.exchange(use);
}

void TLbRandomGenerator::DeriveSeed() {
  // Seed material: 16 bytes of register output (L) and, in the program, 16 bytes
  // from the OS random source (E), so that generators made at the same clock word
  // differ. Five rounds: Seed = MD5(Seed || L [|| E]).
  uint8_t material[32];
  size_t materialLen = 16;
  {
    TLbRanLFS lfs;
    lfs.FillBuf(material, 16);
  }
  if (gUseOsEntropy.load()) {
    platform::OsRandomBytes(material + 16, 16);
    materialLen = 32;
  }
  for (int round = 0; round < 5; ++round) {
    TMD5Context context;
    InitMD5(context);
    UpdateMD5(context, Seed.data(), Seed.size());
    UpdateMD5(context, material, materialLen);
    FinalizeMD5(context, Seed);
  }
  platform::Wipe(material, sizeof material);
}

void TLbRandomGenerator::RandomBytes(void* buff, uint32_t len) {
  auto* out = static_cast<uint8_t*>(buff);
  uint32_t produced = 0;
  uint8_t message[20];
  std::memcpy(message, Seed.data(), 16);
  while (produced < len) {
    const uint32_t count = static_cast<uint32_t>(RandCount);
    message[16] = static_cast<uint8_t>(count);
    message[17] = static_cast<uint8_t>(count >> 8);
    message[18] = static_cast<uint8_t>(count >> 16);
    message[19] = static_cast<uint8_t>(count >> 24);
    TMD5Digest block = HashMD5(message, sizeof message);
    RandCount = static_cast<int32_t>(count + 1u);  // wraps modulo 2^32
    const uint32_t take = len - produced < 16 ? len - produced : 16;
    std::memcpy(out + produced, block.data(), take);
    produced += take;
    platform::Wipe(block.data(), block.size());
  }
  platform::Wipe(message, sizeof message);
}

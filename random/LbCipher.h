// MD5 message digest (RFC 1321): an incremental context and one-shot helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The 16-byte MD5 output: the four state words, each least significant byte first.
using TMD5Digest = std::array<uint8_t, 16>;

// Running MD5 state: InitMD5, then UpdateMD5 any number of times, then FinalizeMD5.
struct TMD5Context {
  uint32_t State[4];
  uint64_t Count;  // bytes fed so far
  uint8_t Buffer[64];
};

void InitMD5(TMD5Context& Context);
void UpdateMD5(TMD5Context& Context, const void* Buf, size_t BufSize);
// Writes the digest and wipes the context.
void FinalizeMD5(TMD5Context& Context, TMD5Digest& Digest);

// The digest of BufSize bytes starting at Buf.
TMD5Digest HashMD5(const void* Buf, size_t BufSize);
// The digest of a byte array.
TMD5Digest HashMD5(std::span<const uint8_t> Bytes);

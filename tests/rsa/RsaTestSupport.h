// Shared helpers of the RSA tests: key numbers as bytes, messages of exceptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "rsa/LbRSA.h"

namespace rsatest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const platform::TWipedBuffer& b) {
  return Bytes(b.begin(), b.end());
}

inline Bytes NumberBytes(const TLbBigInt& n) {
  return Bytes(n.IntBuf(), n.IntBuf() + n.Size());
}
inline void SetNumber(TLbBigInt& n, const Bytes& b) {
  n.CopyBuffer(b.data(), static_cast<int32_t>(b.size()));
}

inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));  // ASCII only in tests
  return out;
}

// The message of the exception f throws, or "(no exception)" when it returns normally.
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace rsatest

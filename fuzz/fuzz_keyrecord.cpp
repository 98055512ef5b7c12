// Key records from outside bytes: LoadFromStream, and a store/load round trip of
// whatever it accepted. Only the key record's own errors may leave it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "rsa/LbRSA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TLbRSAKey key(aks512);
  try {
    std::istringstream in(bytes);
    key.LoadFromStream(in);
  } catch (const Exception&) {
    return 0;
  }
  // Whatever loaded stores again and loads back to the same numbers.
  std::ostringstream out;
  try {
    key.StoreToStream(out);
  } catch (const Exception&) {
    return 0;  // an empty integer ("No Number") or one too long for a record
  }
  TLbRSAKey back(aks512);
  std::istringstream again(out.str());
  back.LoadFromStream(again);
  if (back.ModulusAsString() != key.ModulusAsString() ||
      back.ExponentAsString() != key.ExponentAsString())
    std::abort();
  return 0;
}

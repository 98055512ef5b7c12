// Base64 armour from outside bytes: the string and the stream decoder agree, and
// encoding then decoding gives the bytes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/Exception.h"
#include "rsa/LbUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  bool string_failed = false;
  std::vector<uint8_t> decoded;
  try {
    decoded = DecodeBase64(text);
  } catch (const Exception&) {
    string_failed = true;
  }
  bool stream_failed = false;
  std::ostringstream out;
  try {
    std::istringstream in(text);
    DecodeBase64Stream(in, out);
  } catch (const Exception&) {
    stream_failed = true;
  }
  if (string_failed != stream_failed) std::abort();
  if (!string_failed && out.str() != std::string(decoded.begin(), decoded.end())) std::abort();

  const std::string armour = EncodeBase64(data, size);
  if (armour.size() != (size + 2) / 3 * 4) std::abort();
  const std::vector<uint8_t> back = DecodeBase64(armour);
  if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
  return 0;
}

#include "platform/Console.h"

#include "platform/Native.h"

namespace platform {

TLineRead ReadInputLine(TWipedBuffer& line, size_t limit) {
  line.clear();
  bool any = false;
  for (;;) {
    unsigned char byte = 0;
    const int n = native::ReadInputByte(byte);
    if (n < 0) return TLineRead::Failed;
    if (n == 0) return any ? TLineRead::Ok : TLineRead::End;
    any = true;
    if (byte == '\n') break;
    if (line.size() == limit) {
      // The rest of the line is read and dropped, so that it is not taken as the next.
      while (native::ReadInputByte(byte) == 1 && byte != '\n') {
      }
      line.clear();
      return TLineRead::TooLong;
    }
    line.push_back(byte);
  }
  if (!line.empty() && line[line.size() - 1] == '\r') line.resize(line.size() - 1);
  return TLineRead::Ok;
}

}  // namespace platform

#include "platform/Console.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareUtf8Output() {}

bool StdinIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// One line from `fd`, one byte per read.
TLineRead ReadLine(int fd, TWipedBuffer& line, size_t limit) {
  line.clear();
  bool any = false;
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TLineRead::Failed;
    if (n == 0) return any ? TLineRead::Ok : TLineRead::End;
    any = true;
    if (byte == '\n') break;
    if (line.size() == limit) {
      // The rest of the line is read and dropped, so that it is not taken as the next.
      while (::read(fd, &byte, 1) == 1 && byte != '\n') {
      }
      line.clear();
      return TLineRead::TooLong;
    }
    line.push_back(byte);
  }
  if (!line.empty() && line[line.size() - 1] == '\r') line.resize(line.size() - 1);
  return TLineRead::Ok;
}

}  // namespace

TLineRead ReadHiddenLine(std::string_view prompt, TWipedBuffer& line, size_t limit) {
  WriteAll(STDERR_FILENO, prompt);
  termios before{};
  const bool terminal = ::tcgetattr(STDIN_FILENO, &before) == 0;
  if (terminal) {
    termios hidden = before;
    hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
    hidden.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  }
  const TLineRead result = ReadLine(STDIN_FILENO, line, limit);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  } else {
    WriteAll(STDERR_FILENO, "\n");
  }
  return result;
}

TLineRead ReadInputLine(TWipedBuffer& line, size_t limit) {
  return ReadLine(STDIN_FILENO, line, limit);
}

}  // namespace platform

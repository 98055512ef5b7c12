// The command line and the console of a command-line program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Wipe.h"

namespace platform {

// The program's arguments as UTF-8, the program name first. On Windows they come
// from the wide command line, so that any character of a folder name arrives whole;
// elsewhere they are `argv` as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Prepares standard output and standard error for UTF-8 text written byte for byte:
// on Windows they are put in binary mode (no LF to CR LF translation) and a console
// is told to show UTF-8. Nothing to do elsewhere.
void PrepareUtf8Output();

// Whether standard input is a terminal (a console on Windows) on which a line can be
// typed.
bool StdinIsTerminal();

enum class TLineRead { Ok, End, TooLong, Failed };

// Reads one line typed on the terminal of standard input without showing it: `prompt`
// (UTF-8) goes to standard error first, and a line break after the line, which is
// typed with echo off (restored afterwards). `line` receives the UTF-8 bytes without
// the line end, at most `limit` of them; nothing of it passes through a buffer that is
// not wiped. End when input ends before a line end.
TLineRead ReadHiddenLine(std::string_view prompt, TWipedBuffer& line, size_t limit);

// Reads one line from standard input, byte by byte so that nothing after its end is
// taken (the next line stays for the next call), without the line end (LF or CR LF),
// at most `limit` bytes. End when input ends before any byte of the line.
TLineRead ReadInputLine(TWipedBuffer& line, size_t limit);

}  // namespace platform

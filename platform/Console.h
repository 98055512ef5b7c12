// The command line and the console of a command-line program.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments as UTF-8, the program name first. On Windows they come
// from the wide command line, so that any character of a folder name arrives whole;
// elsewhere they are `argv` as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Prepares standard output and standard error for UTF-8 text written byte for byte:
// on Windows they are put in binary mode (no LF to CR LF translation) and a console
// is told to show UTF-8. Nothing to do elsewhere.
void PrepareUtf8Output();

}  // namespace platform

// What the tests need from the system beyond the program's own platform layer:
// temporary folders, the owner-only check of a file, and running a program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsystem {

// A new empty folder under the system's temporary folder, its name starting with
// `prefix`.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Empty when only the file's owner may read or write the file at `path` (mode 0600;
// on Windows a DACL whose entries allow access to the owner alone, and to SYSTEM,
// which Wine adds to every file); otherwise what is wrong.
std::string OwnerOnlyProblem(const std::filesystem::path& path);

// A regular file that cannot be opened for reading, whoever runs the test:
// /proc/self/mem; on Windows a temporary file that this process holds open without
// sharing until it ends.
std::filesystem::path UnreadableFile();

// Runs `program` with `args` (UTF-8), standard output and standard error going to
// the files `out` and `err`; returns its exit code, or -1 when it did not exit.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& out, const std::filesystem::path& err);

// A path as UTF-8 text, and back.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathOf(const std::string& utf8);

}  // namespace testsystem

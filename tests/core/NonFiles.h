// Paths that are no regular file, of every kind this system can make in a test's own
// folder (posix/NonFiles.cpp, win32/NonFiles.cpp), with the reason an open gives.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace coretest {

// Each kind's name and the reason text of the error that refuses it.
extern const std::vector<std::pair<std::string, std::u16string>> kNonFiles;

// Makes a path of kind `kind` at `p`; `fd` receives a descriptor to keep open while the
// path is used (a bound socket), else -1. CloseNonFile(fd) releases it.
void MakeNonFile(const std::string& kind, const std::filesystem::path& p, int& fd);
void CloseNonFile(int fd);

}  // namespace coretest

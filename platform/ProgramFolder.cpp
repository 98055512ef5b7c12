#include "platform/ProgramFolder.h"

#include <utility>

#include "platform/Paths.h"

namespace platform {

namespace {
std::u16string& TestFolder() {
  static std::u16string folder;
  return folder;
}
}  // namespace

std::u16string ProgramFolder() {
  if (!TestFolder().empty()) return TestFolder();
  const std::u16string exe = ExecutablePath();
  const size_t name = FileNameStart(exe);
  return name == 0 ? std::u16string(u".") + PathDelimiter() : exe.substr(0, name);
}

void SetProgramFolderForTests(std::u16string folder) {
  TestFolder() = std::move(folder);
}

TScopedProgramFolder::TScopedProgramFolder(std::u16string folder)
    : FFormer(std::exchange(TestFolder(), std::move(folder))) {}

TScopedProgramFolder::~TScopedProgramFolder() {
  TestFolder() = std::move(FFormer);
}

}  // namespace platform

// Where the program lives and where users keep their settings.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, ending with the path delimiter. Found from
// the executable's own path, never from the current directory.
std::u16string ProgramFolder();
// The running executable's full path.
std::u16string ExecutablePath();

// Test seam: make ProgramFolder() answer `folder` (ending with a delimiter); empty
// restores. Tests use the guard below.
void SetProgramFolderForTests(std::u16string folder);

// While it lives, ProgramFolder() answers `folder` (ending with a delimiter); the
// former answer comes back when it ends, also when a test throws.
class TScopedProgramFolder {
 public:
  explicit TScopedProgramFolder(std::u16string folder);
  ~TScopedProgramFolder();
  TScopedProgramFolder(const TScopedProgramFolder&) = delete;
  TScopedProgramFolder& operator=(const TScopedProgramFolder&) = delete;

 private:
  std::u16string FFormer;
};

// The user's configuration folder, ending with a delimiter: $XDG_CONFIG_HOME, else
// ~/.config; on Windows the roaming application-data folder (known-folder API).
std::u16string UserConfigFolder();
// The system configuration folder, ending with a delimiter: "/etc/xdg/"; on Windows
// the Windows directory.
std::u16string SystemConfigFolder();

}  // namespace platform

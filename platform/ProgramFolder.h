// Where the program lives and where users keep their settings.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, ending with "/". Found from the
// executable's own path, never from the current directory.
std::u16string ProgramFolder();
// The running executable's full path.
std::u16string ExecutablePath();

// Test seam: make ProgramFolder() answer `folder` (ending with "/"); empty restores.
void SetProgramFolderForTests(std::u16string folder);

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), ending with "/".
std::u16string UserConfigFolder();
// The system configuration folder ("/etc/xdg/"), ending with "/".
std::u16string SystemConfigFolder();

}  // namespace platform

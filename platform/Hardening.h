// Process hardening at start: the window and tovek-cli hold decrypted entries and
// key bytes in memory, which no core file and no other process of the same user
// should be able to read.
#pragma once

namespace platform {

// Turns off core files and makes the process unreadable to debuggers and to other
// processes of the same user (no attaching, no reading of its memory). Call it
// first thing in main. Returns false when the system refused a step; the program
// then runs unhardened, as it would on a system without these controls.
bool HardenProcess() noexcept;

}  // namespace platform

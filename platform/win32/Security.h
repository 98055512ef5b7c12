// Security attributes for files that only their creator may open.
#pragma once

#include "platform/win32/Windows.h"

namespace platform::win32 {

// A protected DACL with one entry, full access for the user running the program
// (SDDL "D:P(A;;FA;;;<user SID>)"): inherited entries of the folder do not apply.
// Naming the user rather than OWNER RIGHTS keeps the file the user's alone where
// new objects are owned by the Administrators group (an elevated administrator).
class TOwnerOnlySecurity {
 public:
  TOwnerOnlySecurity();
  ~TOwnerOnlySecurity();
  TOwnerOnlySecurity(const TOwnerOnlySecurity&) = delete;
  TOwnerOnlySecurity& operator=(const TOwnerOnlySecurity&) = delete;

  // Null when the descriptor could not be built; the caller then fails the create.
  SECURITY_ATTRIBUTES* Attributes() { return FDescriptor ? &FAttributes : nullptr; }
  DWORD Error() const { return FError; }

 private:
  PSECURITY_DESCRIPTOR FDescriptor = nullptr;
  SECURITY_ATTRIBUTES FAttributes{};
  DWORD FError = 0;
};

}  // namespace platform::win32

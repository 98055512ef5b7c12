#include "settings/CaseFold.h"

#include "platform/CaseMap.h"

namespace settings {

std::u16string UpperCaseName(std::u16string_view name) {
  return platform::UpperCase(name);
}

}  // namespace settings

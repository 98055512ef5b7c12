// Upper-casing of section and entry names for matching without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace settings {

// Every letter mapped to its simple upper-case form by Unicode's rules (not only
// a-z), independent of the process locale. Surrogate pairs are mapped as one
// character; lone surrogates stay as they are.
std::u16string UpperCaseName(std::u16string_view name);

}  // namespace settings

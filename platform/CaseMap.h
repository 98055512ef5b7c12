// Upper-casing by Unicode's simple case mapping, independent of the process locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every letter mapped to its simple upper-case form (not only a-z). Surrogate pairs
// are mapped as one character; lone surrogates stay as they are. The result has as
// many UTF-16 units as `text`.
std::u16string UpperCase(std::u16string_view text);

}  // namespace platform

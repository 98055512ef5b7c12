// The fold under which the list's filter compares texts: Unicode compatibility
// normalisation (NFKC: full-width and half-width forms become the usual ones, so that
// "ｇｍａｉｌ" and "ｶﾞ" find "gmail" and "ガ") and case folding. Kana and kanji are not
// converted into one another.
#pragma once

#include <string>
#include <string_view>

std::u16string SearchFold(std::u16string_view text);

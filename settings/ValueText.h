// The texts of typed settings values: integers, dates, times, floats and bytes.
// Dates and times use the fixed formats yyyy/MM/dd (short date) and H:mm:ss (long
// time); floats use "." as decimal separator. None of this reads the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The integer text rules: optional leading spaces, an optional sign, then decimal
// digits within the 32-bit signed range, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X" within 32 bits (values above 7FFFFFFF wrap to negative numbers).
// Nothing may follow. False when the text is not such a number.
bool TryTextToInt(std::u16string_view text, int32_t& value);

// "0x" and exactly eight upper-case hexadecimal digits of the 32-bit pattern.
std::u16string HexText(int32_t value);

// Day counts from 30 December 1899; the fraction is the time of day. Formatting
// raises EConvertError for a value outside the years 1 to 9999 (or not a number).
std::u16string DateText(double value);      // yyyy/MM/dd
std::u16string TimeText(double value);      // H:mm:ss
std::u16string DateTimeText(double value);  // date, and " " time unless it is midnight
bool TryTextToDate(std::u16string_view text, double& value);
bool TryTextToTime(std::u16string_view text, double& value);
bool TryTextToDateTime(std::u16string_view text, double& value);

// The general number format with at most 15 significant digits.
std::u16string FloatText(double value);
bool TryTextToFloat(std::u16string_view text, double& value);

// Two upper-case hexadecimal digits per byte; decoding reads size/2 pairs and
// stops at the first pair that is not hexadecimal, leaving the rest zero.
std::u16string BytesToHex(const uint8_t* bytes, size_t size);
std::vector<uint8_t> HexToBytes(std::u16string_view text);

}  // namespace settings

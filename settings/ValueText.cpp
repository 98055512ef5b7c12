#include "settings/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Exception.h"
#include "platform/Hex.h"
#include "platform/Strings.h"

namespace settings {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMinDay = -693593;  // 0001/01/01
constexpr int64_t kMaxDay = 2958465;  // 9999/12/31

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr int64_t kEpochShift = 25569;  // 1970-01-01 is day 25569 after 1899-12-30

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A date-time split into its day and the milliseconds of the day (the day counts
// toward zero, the time of day is the fraction's magnitude).
struct DayAndTime {
  int64_t day;
  int64_t ms;
};

DayAndTime Split(double value) {
  if (!std::isfinite(value) || value <= static_cast<double>(kMinDay - 1) ||
      value >= static_cast<double>(kMaxDay + 1)) {
    throw EConvertError(
        platform::Format(u"'%s' は正しい日付と時刻ではありません", {FloatText(value)}));
  }
  const int64_t total = std::llround(value * static_cast<double>(kMsPerDay));
  const DayAndTime split{total / kMsPerDay, std::llabs(total % kMsPerDay)};
  if (split.day < kMinDay || split.day > kMaxDay) {
    throw EConvertError(
        platform::Format(u"'%s' は正しい日付と時刻ではありません", {FloatText(value)}));
  }
  return split;
}

void AppendNumber(std::u16string& out, int64_t value, int width) {
  const std::u16string digits = platform::IntToText(value);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += u'0';
  out += digits;
}

std::u16string FormatDate(int64_t day) {
  int y, m, d;
  CivilFromDays(day - kEpochShift, y, m, d);
  std::u16string out;
  AppendNumber(out, y, 4);
  out += u'/';
  AppendNumber(out, m, 2);
  out += u'/';
  AppendNumber(out, d, 2);
  return out;
}

std::u16string FormatTime(int64_t ms) {
  const int64_t seconds = ms / 1000;
  std::u16string out;
  AppendNumber(out, seconds / 3600, 1);
  out += u':';
  AppendNumber(out, seconds / 60 % 60, 2);
  out += u':';
  AppendNumber(out, seconds % 60, 2);
  return out;
}

double Compose(int64_t day, int64_t ms) {
  const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// A cursor over the text of a date or time.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : FText(text) {}

  bool AtEnd() const { return FPos == FText.size(); }
  size_t SkipSpaces() {
    const size_t start = FPos;
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
    return FPos - start;
  }
  bool Take(char16_t c) {
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  // 1 to maxDigits decimal digits, and no further digit after them.
  bool Number(int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (FPos < FText.size() && IsDigit(FText[FPos])) {
      if (++n > maxDigits) return false;
      value = value * 10 + (FText[FPos++] - u'0');
    }
    return n > 0;
  }
  size_t Position() const { return FPos; }
  void SetPosition(size_t pos) { FPos = pos; }

 private:
  std::u16string_view FText;
  size_t FPos = 0;
};

bool ScanDate(Scanner& s, int64_t& day) {
  int y, m, d;
  if (!s.Number(4, y) || !s.Take(u'/') || !s.Number(2, m) || !s.Take(u'/') || !s.Number(2, d)) {
    return false;
  }
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  day = DaysFromCivil(y, m, d) + kEpochShift;
  return true;
}

bool ScanTime(Scanner& s, int64_t& ms) {
  int h, m, sec = 0, milli = 0;
  if (!s.Number(2, h) || !s.Take(u':') || !s.Number(2, m)) return false;
  if (s.Take(u':')) {
    if (!s.Number(2, sec)) return false;
    if (s.Take(u'.')) {
      const size_t start = s.Position();
      if (!s.Number(3, milli)) return false;
      for (size_t i = s.Position() - start; i < 3; ++i) milli *= 10;
    }
  }
  if (h > 23 || m > 59 || sec > 59) return false;
  ms = ((h * 60 + m) * 60 + sec) * int64_t{1000} + milli;
  return true;
}

}  // namespace

bool TryTextToInt(std::u16string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  bool hex = false;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return false;
  uint64_t magnitude = 0;
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < text.size(); ++i) {
    const int digit =
        hex ? platform::HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - u'0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

std::u16string HexText(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  std::u16string out = u"0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += platform::HexDigit(bits >> shift);
  return out;
}

std::u16string DateText(double value) {
  return FormatDate(Split(value).day);
}

std::u16string TimeText(double value) {
  return FormatTime(Split(value).ms);
}

std::u16string DateTimeText(double value) {
  const DayAndTime split = Split(value);
  std::u16string out = FormatDate(split.day);
  if (split.ms != 0) out += u' ' + FormatTime(split.ms);
  return out;
}

bool TryTextToDate(std::u16string_view text, double& value) {
  Scanner s(text);
  int64_t day;
  s.SkipSpaces();
  if (!ScanDate(s, day)) return false;
  s.SkipSpaces();
  if (!s.AtEnd()) return false;
  value = static_cast<double>(day);
  return true;
}

bool TryTextToTime(std::u16string_view text, double& value) {
  Scanner s(text);
  int64_t ms;
  s.SkipSpaces();
  if (!ScanTime(s, ms)) return false;
  s.SkipSpaces();
  if (!s.AtEnd()) return false;
  value = Compose(0, ms);
  return true;
}

bool TryTextToDateTime(std::u16string_view text, double& value) {
  Scanner s(text);
  s.SkipSpaces();
  const size_t start = s.Position();
  int64_t day = 0, ms = 0;
  if (ScanDate(s, day)) {
    if (s.SkipSpaces() > 0 && !s.AtEnd() && !ScanTime(s, ms)) return false;
  } else {
    s.SetPosition(start);
    if (!ScanTime(s, ms)) return false;
  }
  s.SkipSpaces();
  if (!s.AtEnd()) return false;
  value = Compose(day, ms);
  return true;
}

std::u16string FloatText(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  if (value == 0) return u"0";
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  // text is [-]d.dddddddddddddde[+-]xx
  std::string digits;
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  for (; text[i] != 'e'; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int point = exponent + 1;  // digits before the decimal point
  std::string out = negative ? "-" : "";
  if (point > 15 || point < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    if (exponent < 0) out += '-';
    out += std::to_string(std::abs(exponent));
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return std::u16string(out.begin(), out.end());
}

bool TryTextToFloat(std::u16string_view text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  text = text.substr(b, e - b);
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  auto equalsIgnoringCase = [&](std::u16string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char16_t c = text[i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equalsIgnoringCase(u"INF")) {
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return true;
  }
  if (equalsIgnoringCase(u"NAN")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // digits [. digits] with at least one digit, then an optional exponent
  std::string ascii = negative ? "-" : "";
  size_t i = 0, mantissaDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
    ascii += static_cast<char>(text[i]);
  if (i < text.size() && text[i] == u'.') {
    ascii += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
      ascii += static_cast<char>(text[i]);
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
      ascii += static_cast<char>(text[i++]);
    size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) {
      ascii += static_cast<char>(text[i]);
    }
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  double result = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
  if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return false;
  value = result;
  return true;
}

std::u16string BytesToHex(const uint8_t* bytes, size_t size) {
  return platform::ToHex<std::u16string>(bytes, size);
}

std::vector<uint8_t> HexToBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes(text.size() / 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = platform::HexDigitValue(text[2 * i]);
    const int lo = platform::HexDigitValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return bytes;
}

}  // namespace settings

// Typed values: integer text rules, Booleans, fences, dates, times, floats, bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "IniFixture.h"
#include "settings/ValueText.h"

namespace settings_test {
namespace {

using settings::TExIniFile;

// ---------------------------------------------------------------------------
// Integers and Booleans

struct IntCase {
  const char16_t* text;
  int32_t expected;  // kDefault when the text is not an integer
};
// No case in the table expects 77 as a parsed number, so a fallback cannot pass for a result.
constexpr int32_t kDefault = 77;

TEST_F(IniTest, IntegerTextRules) {
  // Hexadecimal text may fill all 32 bits and is taken as a signed pattern, so 0xFFFFFFFF is -1,
  // while a ninth significant digit fails. Decimal text must fit the signed range. The sign is
  // applied last: -$FFFFFFFF is the negative of -1, which is 1. Leading spaces are accepted, but a
  // leading tab or a trailing space is not.
  const IntCase cases[] = {
      {u"0x1F", 31},
      {u"0X1F", 31},
      {u"$1F", 31},
      {u"x1F", 31},
      {u"X1f", 31},
      {u"0xFFFFFFFF", -1},
      {u"0x80000000", INT32_MIN},
      {u"0x100000000", kDefault},
      {u"1e3", kDefault},
      {u"12abc", kDefault},
      {u"2147483648", kDefault},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"-2147483649", kDefault},
      {u"  42", 42},
      {u"+5", 5},
      {u"-5", -5},
      {u"-0x1F", -31},
      {u"-$FFFFFFFF", 1},
      {u"007", 7},
      {u"- 5", kDefault},
      {u"42 ", kDefault},
      {u"\t5", kDefault},
      {u"", kDefault},
      {u"+", kDefault},
      {u"0x", kDefault},
      {u"$", kDefault},
      {u"1 2", kDefault},
      {u"５", kDefault},
      {u"0x-1", kDefault},
      {u"00x1F", kDefault},
      {u"99999999999999999999", kDefault},
  };
  auto ini = Open();
  ini->SetAutoUpdate(false);
  for (const IntCase& c : cases) {
    // The value is read from memory as written. Going through the file would trim the blanks and
    // the tab, and those cases would no longer test the parser.
    ini->WriteString(u"s", u"k", c.text);
    EXPECT_EQ(ini->ReadInteger(u"s", u"k", kDefault), c.expected) << platform::ToUtf8(c.text);
  }
  EXPECT_EQ(ini->ReadInteger(u"s", u"missing", kDefault), kDefault);
}

TEST_F(IniTest, IntegersAreStoredAsDecimal) {
  auto ini = Open();
  ini->WriteInteger(u"s", u"a", -123);
  // The smallest value has no positive counterpart, so it shows that the sign is handled at the
  // edge of the range.
  ini->WriteInt(u"s", u"b", INT32_MIN);
  EXPECT_EQ(Get(), "[s]\r\na=-123\r\nb=-2147483648\r\n\r\n");
  EXPECT_EQ(ini->ReadInt(u"s", u"b", 0), INT32_MIN);
}

TEST_F(IniTest, ReadBool) {
  Put("[b]\nt2=2\ntm=-1\nf=0\nyes=yes\ntrue=true\nempty=\nbare\n");
  auto ini = Open();
  // A stored number counts as true when it is not zero, so 2 and -1 both do.
  EXPECT_TRUE(ini->ReadBool(u"b", u"t2", false));
  EXPECT_TRUE(ini->ReadBool(u"b", u"tm", false));
  EXPECT_FALSE(ini->ReadBool(u"b", u"f", true));
  for (const char16_t* ident : {u"yes", u"true", u"empty", u"bare", u"missing"}) {
    // Reading with both defaults shows that the default itself comes back. Even the word "true" is
    // not a number and so decides nothing.
    EXPECT_TRUE(ini->ReadBool(u"b", ident, true)) << platform::ToUtf8(ident);
    EXPECT_FALSE(ini->ReadBool(u"b", ident, false)) << platform::ToUtf8(ident);
  }
  ini->WriteBool(u"b", u"w1", true);
  ini->WriteBool(u"b", u"w0", false);
  EXPECT_NE(Get().find("w1=1\r\nw0=0\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Fences

TEST_F(IniTest, DoubleQuoteFenceKeepsBlanksAcrossRereading) {
  auto ini = Open();
  ini->SetFence(settings::fcDoubleQuote);
  ini->WriteString(u"s", u"k", u" a ");
  // The quotes stand between the blanks and the ends of the value, so trimming on the next load
  // cannot reach them.
  EXPECT_EQ(Get(), "[s]\r\nk=\" a \"\r\n\r\n");
  EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u" a ");
  auto again = Open();
  // The fence belongs to the component and is not stored in the file, so each reader has to set it
  // again.
  again->SetFence(settings::fcDoubleQuote);
  EXPECT_EQ(again->ReadString(u"s", u"k", u""), u" a ");
}

TEST_F(IniTest, NoFenceLosesBlanksOnRereading) {
  auto ini = Open();
  ini->WriteString(u"s", u"k", u" a ");
  EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u" a ");  // memory holds it verbatim
  EXPECT_EQ(Open()->ReadString(u"s", u"k", u""), u"a");
}

TEST_F(IniTest, ReadFencedUnwrapsByTheComponentsFence) {
  // The entry "one" is a single quote character. It cannot be both the opening and the closing
  // quote, so it is returned as it is.
  Put("[s]\none=\"\nboth=\"q\"\nsingle='q'\nempty=\"\"\n");
  auto ini = Open();
  struct Case {
    settings::TFence fence;
    const char16_t* ident;
    const char16_t* expected;
  } cases[] = {
      {settings::fcDoubleQuote, u"missing", u"x"},  // the wrapped default unwrapped again
      {settings::fcDoubleQuote, u"one", u"\""},     {settings::fcDoubleQuote, u"both", u"q"},
      {settings::fcDoubleQuote, u"single", u"'q'"}, {settings::fcDoubleQuote, u"empty", u""},
      {settings::fcSingleQuote, u"single", u"q"},   {settings::fcSingleQuote, u"both", u"\"q\""},
      {settings::fcSingleQuote, u"missing", u"x"},  {settings::fcNone, u"both", u"\"q\""},
      {settings::fcNone, u"missing", u"x"},
  };
  for (const Case& c : cases) {
    ini->SetFence(c.fence);
    EXPECT_EQ(ini->ReadString(u"s", c.ident, u"x"), c.expected)
        << c.fence << " " << platform::ToUtf8(c.ident);
  }
  // The quoting mode wraps the default; the component's fence alone unwraps.
  ini->SetFence(settings::fcNone);
  // With no fence set, the default comes back with the quotes the mode put round it.
  EXPECT_EQ(ini->ReadFenced(u"s", u"missing", settings::fcDoubleQuote, u"x"), u"\"x\"");
  ini->SetFence(settings::fcSingleQuote);
  // A single-quote fence does not match the double quotes, so these stay as well.
  EXPECT_EQ(ini->ReadFenced(u"s", u"missing", settings::fcDoubleQuote, u"x"), u"\"x\"");
  // The mode adds nothing here, but the fence still strips the quotes that the caller's default
  // brought along.
  EXPECT_EQ(ini->ReadFenced(u"s", u"missing", settings::fcNone, u"'x'"), u"x");
}

TEST_F(IniTest, WriteFencedWrapsByTheQuotingMode) {
  auto ini = Open();
  ini->WriteFenced(u"s", u"a", settings::fcSingleQuote, u"v");
  ini->SetFence(settings::fcSingleQuote);
  ini->WriteString(u"s", u"b", u"w");
  ini->WriteFenced(u"s", u"c", settings::fcNone, u"u");
  // Entry a is wrapped although no fence was set yet, and c is bare although one was: WriteFenced
  // follows its argument alone.
  EXPECT_EQ(Get(), "[s]\r\na='v'\r\nb='w'\r\nc=u\r\n\r\n");
  EXPECT_EQ(ini->ReadInteger(u"s", u"a", 5), 5);  // typed reads never unwrap
}

// ---------------------------------------------------------------------------
// Dates, times and floats

struct DateTimeCase {
  // Days since 1899/12/30, with the time of day as the fraction.
  double value;
  const char16_t* date;
  const char16_t* time;
  // The date alone when the time is midnight, otherwise both with a blank between.
  const char16_t* date_time;
};

TEST(ValueText, DateAndTimeTexts) {
  // For a negative value the whole part gives the day and the size of the fraction gives the time:
  // -1.25 is day -1 at 6:00, and -0.5 reads the same as 0.5 would. Days 60 and 61 show that 1900
  // has no 29 February. In the last row, 0.99998 of a day is 86398.27 seconds, cut to 23:59:58.
  const DateTimeCase cases[] = {
      {0, u"1899/12/30", u"0:00:00", u"1899/12/30"},
      {1, u"1899/12/31", u"0:00:00", u"1899/12/31"},
      {2, u"1900/01/01", u"0:00:00", u"1900/01/01"},
      {60, u"1900/02/28", u"0:00:00", u"1900/02/28"},
      {61, u"1900/03/01", u"0:00:00", u"1900/03/01"},
      {45000.75, u"2023/03/15", u"18:00:00", u"2023/03/15 18:00:00"},
      {45000.5, u"2023/03/15", u"12:00:00", u"2023/03/15 12:00:00"},
      {0.25 + 5.0 / 86400, u"1899/12/30", u"6:00:05", u"1899/12/30 6:00:05"},
      {-1.25, u"1899/12/29", u"6:00:00", u"1899/12/29 6:00:00"},
      {-0.5, u"1899/12/30", u"12:00:00", u"1899/12/30 12:00:00"},
      {-693593, u"0001/01/01", u"0:00:00", u"0001/01/01"},
      {2958465.99998, u"9999/12/31", u"23:59:58", u"9999/12/31 23:59:58"},
  };
  for (const DateTimeCase& c : cases) {
    EXPECT_EQ(settings::DateText(c.value), c.date) << c.value;
    EXPECT_EQ(settings::TimeText(c.value), c.time) << c.value;
    EXPECT_EQ(settings::DateTimeText(c.value), c.date_time) << c.value;
  }
  // One day outside either end of the range, then NaN and infinity. The lower value is -693594.5
  // because -693593.5 would still truncate to the first valid day.
  for (double bad : {-693594.5, 2958466.0, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(settings::DateText(bad), EConvertError) << bad;
  }
}

// The calendar against the standard library's.
TEST(ValueText, DatesAgreeWithChrono) {
  using namespace std::chrono;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> days(-693593, 2958465);
  for (int i = 0; i < 2000; ++i) {
    // The first two rounds take the ends of the range, so these are tested whatever the generator
    // yields.
    const int d = i < 2 ? (i == 0 ? -693593 : 2958465) : days(rng);
    // Day 25569 is 1970/01/01, where the chrono calendar starts counting.
    const year_month_day ymd{sys_days{std::chrono::days{d - 25569}}};
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    ASSERT_EQ(platform::ToUtf8(settings::DateText(d)), expected) << d;
    double back = 0;
    ASSERT_TRUE(settings::TryTextToDate(settings::DateText(d), back));
    // Whole days are exact in a double, so no tolerance is needed.
    ASSERT_EQ(back, d);
  }
}

TEST_F(IniTest, DateTimeReads) {
  Put("[d]\nshort=2023/3/5\nfull=2023/03/15 12:00:00\ndate=2023/03/15\ntime=12:00:00\n"
      "neg=1899/12/29 6:00:00\nnoleap=2023/02/29\nleap=2024/02/29\ndash=2023-03-15\n"
      "y0=0000/01/01\nhm=18:00\nms=1:02:03.5\nh24=24:00:00\nm60=12:60\nempty=\n");
  auto ini = Open();
  const double def = -7;
  // Month and day may have one digit. 2023/03/15 is day 45000, so ten days earlier is 44990.
  EXPECT_EQ(ini->ReadDate(u"d", u"short", def), 44990);
  EXPECT_EQ(ini->ReadDate(u"d", u"full", def), def);  // a date alone
  EXPECT_EQ(ini->ReadDate(u"d", u"leap", def), 45351);
  for (const char16_t* bad : {u"noleap", u"dash", u"y0", u"empty", u"missing", u"time"}) {
    EXPECT_EQ(ini->ReadDate(u"d", bad, def), def) << platform::ToUtf8(bad);
  }
  EXPECT_EQ(ini->ReadDateTime(u"d", u"full", def), 45000.5);
  EXPECT_EQ(ini->ReadDateTime(u"d", u"date", def), 45000);
  // A time alone falls on day zero, so noon is 0.5.
  EXPECT_EQ(ini->ReadDateTime(u"d", u"time", def), 0.5);
  // The time is counted away from zero: day -1 at 6:00 is -1.25, not -0.75.
  EXPECT_EQ(ini->ReadDateTime(u"d", u"neg", def), -1.25);
  EXPECT_EQ(ini->ReadDateTime(u"d", u"dash", def), def);
  EXPECT_EQ(ini->ReadTime(u"d", u"hm", def), 0.75);
  // 1:02:03 is 3600 + 120 + 3 = 3723 seconds, and the fraction of a second is kept.
  EXPECT_DOUBLE_EQ(ini->ReadTime(u"d", u"ms", def), (3723 + 0.5) / 86400);
  for (const char16_t* bad : {u"h24", u"m60", u"date", u"empty"}) {
    EXPECT_EQ(ini->ReadTime(u"d", bad, def), def) << platform::ToUtf8(bad);
  }
}

TEST_F(IniTest, DateTimeRoundTripToTheSecond) {
  auto ini = Open();
  ini->SetAutoUpdate(false);
  std::mt19937 rng(9);
  // The range stays inside the years 1 to 9999, since a date outside them cannot be turned into
  // text.
  std::uniform_real_distribution<double> values(-600000, 2900000);
  for (int i = 0; i < 500; ++i) {
    const double v = values(rng);
    ini->WriteDateTime(u"s", u"dt", v);
    // The default lies far outside the range, so a failed read cannot pass the check below.
    const double back = ini->ReadDateTime(u"s", u"dt", 1e9);
    // Both sides of a negative value count away from day zero.
    ASSERT_NEAR(std::abs(back), std::abs(v), 1.0 / 86400 + 1e-9) << v;
    ini->WriteDate(u"s", u"d", v);
    // The time of day is cut off towards zero, so -1.25 comes back as -1.
    ASSERT_EQ(ini->ReadDate(u"s", u"d", 1e9), std::trunc(v)) << v;
  }
}

TEST(ValueText, FloatTexts) {
  // At most 15 significant digits are written, which turns 0.1 + 0.2 into 0.3 and rounds the last
  // digit of 2/3 up to 7. A value with 15 digits before the point is still written out in full,
  // while 1e15 takes an exponent. At the small end, 0.0001 is written out and 1e-5 is not.
  const struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {1.5, u"1.5"},
      {-2.25, u"-2.25"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {100, u"100"},
      {123456789012345, u"123456789012345"},
      {1e15, u"1E15"},
      {1e20, u"1E20"},
      {12345678901234567890.0, u"1.23456789012346E19"},
      {0.0001, u"0.0001"},
      {0.00012, u"0.00012"},
      {1e-5, u"1E-5"},
      {-1.5e-7, u"-1.5E-7"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
      {std::nan(""), u"NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::FloatText(c.value), c.text) << c.value;
}

TEST_F(IniTest, FloatReads) {
  auto ini = Open();
  ini->SetAutoUpdate(false);
  // The value -9 marks text that is refused. Blanks are allowed on both sides here, unlike for
  // integers. The decimal mark is a point, so "1,5" fails; an exponent needs digits before and
  // after it; and 1e999 is too large for a double.
  const struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"1.5", 1.5}, {u" 2.5 ", 2.5},   {u"1E3", 1000}, {u"1e-3", 0.001}, {u".5", 0.5},
      {u"5.", 5},    {u"-0.25", -0.25}, {u"+4", 4},     {u"1,5", -9},     {u"abc", -9},
      {u"", -9},     {u"1e", -9},       {u"e5", -9},    {u".", -9},       {u"1.2.3", -9},
      {u"0x10", -9}, {u"1e999", -9},
  };
  for (const auto& c : cases) {
    ini->WriteString(u"f", u"v", c.text);
    EXPECT_EQ(ini->ReadFloat(u"f", u"v", -9), c.expected) << platform::ToUtf8(c.text);
  }
  ini->WriteString(u"f", u"v", u"inf");
  // The default is 0, so an infinite result can only come from the text.
  EXPECT_TRUE(std::isinf(ini->ReadFloat(u"f", u"v", 0)));

  std::mt19937_64 rng(3);
  for (int i = 0; i < 500; ++i) {
    double v;
    // Random bits reach exponents of every size, which an even spread of values would not.
    // Infinities and NaN are drawn again, as the difference check below has no meaning for them.
    do {
      const uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    ini->WriteFloat(u"f", u"r", v);
    // A NaN default fails any comparison, so a failed read cannot go unnoticed.
    const double back = ini->ReadFloat(u"f", u"r", std::nan(""));
    // 15 significant digits; values below the smallest normal lose digits.
    ASSERT_NEAR(back, v, std::abs(v) * 1e-14 + 1e-300) << platform::ToUtf8(settings::FloatText(v));
  }
}

// ---------------------------------------------------------------------------
// Byte streams

// A stream that is not an in-memory one.
class PlainStream : public settings::TStream {
 public:
  int64_t Size() const override { return static_cast<int64_t>(bytes.size()); }
  int64_t Position() const override { return position; }
  void SetPosition(int64_t p) override { position = p; }
  int32_t Read(void* buffer, int32_t count) override {
    // Cuts the request to the bytes that remain; a smaller result than asked for tells the caller
    // that the end was reached.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(Size() - position));
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // Growing comes first because it may move the buffer. Bytes behind the written range are left
    // alone.
    if (position + count > Size()) bytes.resize(static_cast<size_t>(position + count));
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
    position += count;
    return count;
  }
  std::vector<uint8_t> bytes;
  int64_t position = 0;
};

TEST_F(IniTest, WriteBinaryStreamFromThePosition) {
  auto ini = Open();
  settings::TMemoryStream stream({0x00, 0xAB, 0x1F});
  // Writing starts at position 1, so the leading 00 is left out. With the position at the end, as
  // set further down, the entry is still written, with an empty value.
  stream.SetPosition(1);
  ini->WriteBinaryStream(u"b", u"v", stream);
  stream.SetPosition(3);
  ini->WriteBinaryStream(u"b", u"e", stream);
  EXPECT_EQ(Get(), "[b]\r\nv=AB1F\r\ne=\r\n\r\n");
}

TEST_F(IniTest, ReadBinaryStream) {
  Put("[b]\nv=00AB1f\nbad=12ZZ34\nodd=ABC\ne=\n");
  auto ini = Open();

  settings::TMemoryStream fresh;
  EXPECT_EQ(ini->ReadBinaryStream(u"b", u"v", fresh), 3);
  EXPECT_EQ(fresh.Bytes(), (std::vector<uint8_t>{0x00, 0xAB, 0x1F}));
  // The stream is set back to where it started, ready for the bytes to be read.
  EXPECT_EQ(fresh.Position(), 0);

  // Into the middle of an in-memory stream: back at the start of the new bytes,
  // the count is what lies from there to the end.
  settings::TMemoryStream filled({1, 2, 3, 4, 5, 6});
  filled.SetPosition(2);
  // The digits ABC give one byte, AB, and the lone C is dropped. The result is still 4, the
  // distance from position 2 to the end at 6.
  EXPECT_EQ(ini->ReadBinaryStream(u"b", u"odd", filled), 4);
  EXPECT_EQ(filled.Bytes(), (std::vector<uint8_t>{1, 2, 0xAB, 4, 5, 6}));
  EXPECT_EQ(filled.Position(), 2);

  PlainStream plain;
  plain.bytes = {9, 9, 9, 9, 9};
  plain.position = 1;
  // Six characters stand for three bytes. Conversion stops at ZZ, so the other two bytes stay zero
  // and the 34 is not reached. Unlike the in-memory stream, this one is left behind the written
  // bytes, at 1 + 3 = 4.
  EXPECT_EQ(ini->ReadBinaryStream(u"b", u"bad", plain), 3);
  EXPECT_EQ(plain.bytes, (std::vector<uint8_t>{9, 0x12, 0, 0, 9}));
  EXPECT_EQ(plain.position, 4);

  settings::TMemoryStream untouched({7});
  // An empty value and a missing entry both give 0 and leave the contents and the position
  // untouched.
  EXPECT_EQ(ini->ReadBinaryStream(u"b", u"e", untouched), 0);
  EXPECT_EQ(ini->ReadBinaryStream(u"b", u"missing", untouched), 0);
  EXPECT_EQ(untouched.Bytes(), std::vector<uint8_t>{7});
  EXPECT_EQ(untouched.Position(), 0);
}

}  // namespace
}  // namespace settings_test

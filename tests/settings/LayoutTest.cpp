// The settings file as read and as written: line rules, layout, encodings, names.
#include <cstdlib>

#include "IniFixture.h"
#include "settings/MemIniFile.h"

namespace settings_test {
namespace {

using namespace std::string_literals;
using settings::TMemIniFile;

// Pins down the file format from both sides: which lines are understood and exactly which bytes
// are written back. The parameterised tests put a file in the temporary folder, look one value up
// and then compare the rewritten file with the expected bytes. The encoding cases do the same with
// one text under four encodings, using the small encoders below to build both the input and the
// expected output. The remaining tests cover write order, a stored golden file and the matching of
// names.
struct ReadCase {
  const char* what;
  std::string file;     // ASCII text as stored
  std::string written;  // the store written back
  const char16_t* section;
  const char16_t* ident;
  const char16_t* value;  // ReadString with default "?"
};

// Each case runs as a test of its own, with a fresh folder from IniTest.
class ReadingRules : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingRules, StoreAndLookUp) {
  const ReadCase& c = GetParam();
  Put(c.file);
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(c.section, c.ident, u"?"), c.value);
  // Nothing was changed, yet this writes the store out, which makes the normalised layout visible
  // in the file.
  ini->UpdateFile();
  EXPECT_EQ(Get(), c.written);
}

// The first case holds a NUL, so its text needs the s suffix; a plain literal would end there. In
// the header case, [A] matches [a] without regard to case, so z=3 moves up behind x=1 and [b]
// follows. The tests are named by index because the descriptions contain blanks and signs that
// GoogleTest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadingRules,
    ::testing::Values(
        ReadCase{"codes 0 to 32 trimmed at both ends",
                 "\x01\t[ Sec ]\x1f\r\n\0 key \t=\t value \x20\r\n"s, "[Sec]\r\nkey=value\r\n\r\n",
                 u"Sec", u"key", u"value"},
        ReadCase{"blank inside kept", "[s]\nk=a  b\n", "[s]\r\nk=a  b\r\n\r\n", u"s", u"k",
                 u"a  b"},
        ReadCase{"comments dropped", "[s]\r\n;a=1\r\n  ;b=2\r\nc=3\r\n", "[s]\r\nc=3\r\n\r\n", u"s",
                 u";a", u"?"},
        ReadCase{"lines before the first header ignored", "x=1\r\ny\r\n[s]\r\nz=2",
                 "[s]\r\nz=2\r\n\r\n", u"s", u"x", u"?"},
        ReadCase{"first = splits", "[s]\na=b=c\n", "[s]\r\na=b=c\r\n\r\n", u"s", u"a", u"b=c"},
        ReadCase{"repeated header continues the section", "[a]\rx=1\r[b]\ry=2\r[A]\rz=3\r",
                 "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n\r\n", u"a", u"z", u"3"},
        ReadCase{"duplicate names both kept, later read", "[s]\nk=1\nK=2\n",
                 "[s]\r\nk=1\r\nK=2\r\n\r\n", u"s", u"k", u"2"},
        ReadCase{"bare entry kept, read as missing", "[s]\nbare line\nk=v\n",
                 "[s]\r\nbare line\r\nk=v\r\n\r\n", u"s", u"bare line", u"?"},
        ReadCase{"CR, LF, CR LF and empty lines", "[s]\r\n\r\n\n\ra=1\n\rb=2",
                 "[s]\r\na=1\r\nb=2\r\n\r\n", u"s", u"b", u"2"},
        ReadCase{"empty name", "[s]\n = v\n", "[s]\r\n=v\r\n\r\n", u"s", u"", u"v"},
        ReadCase{"empty value", "[s]\nk = \n", "[s]\r\nk=\r\n\r\n", u"s", u"k", u""},
        ReadCase{"empty section name", "[]\nk=1\n", "[]\r\nk=1\r\n\r\n", u"", u"k", u"1"},
        ReadCase{"lone brackets are bare entries", "[s]\n[\n]\n[x\n", "[s]\r\n[\r\n]\r\n[x\r\n\r\n",
                 u"s", u"[", u"?"},
        ReadCase{"header with = inside", "[a=b]\nk=1\n", "[a=b]\r\nk=1\r\n\r\n", u"a=b", u"k",
                 u"1"},
        ReadCase{"empty section kept", "[e]\n[s]\nk=1", "[e]\r\n\r\n[s]\r\nk=1\r\n\r\n", u"s", u"k",
                 u"1"},
        ReadCase{"empty file", "", "", u"s", u"k", u"?"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(IniTest, WrittenLayoutKeepsOrderAndFirstNames) {
  auto ini = Open();
  ini->WriteString(u"B", u"x", u"1");
  ini->WriteInteger(u"A", u"y", 2);
  ini->WriteString(u"B", u"z", u"3");
  ini->WriteBool(u"a", u"W", true);     // the section keeps its first name "A"
  ini->WriteString(u"b", u"X", u"10");  // the entry keeps its place and name "x"
  EXPECT_EQ(Get(), "[B]\r\nx=10\r\nz=3\r\n\r\n[A]\r\ny=2\r\nW=1\r\n\r\n");
}

TEST_F(IniTest, RewriteDropsWhatIsNotPreserved) {
  Put("; head comment\r\nstray=1\r\n\r\n[ S ]\r\n  key  =  value  \r\n; note\r\nbare\r\n\r\n\r\n");
  auto ini = Open();
  ini->WriteString(u"S", u"bare", u"now");   // a bare entry becomes a normal one
  ini->WriteString(u"New", u"k", u"v = w");  // written verbatim
  // The comments, the line before the first header and the surplus empty lines are gone. In "v =
  // w" the blanks around the second = stay, as they are part of the value.
  EXPECT_EQ(Get(), "[S]\r\nkey=value\r\nbare=now\r\n\r\n[New]\r\nk=v = w\r\n\r\n");
}

TEST_F(IniTest, ValuesAreWrittenWithoutEscaping) {
  auto ini = Open();
  // The value holds a backslash and an n, two characters and not a line break; they are written as
  // they stand.
  ini->WriteString(u"s", u"k", u"a\\n;[x]");
  EXPECT_EQ(Get(), "[s]\r\nk=a\\n;[x]\r\n\r\n");
}

// The sections and entries of the window, written by a fresh component in the order
// the window saves them.
TEST_F(IniTest, WindowSettingsGoldenFile) {
  // The variable gives the source root. Without it, the golden file is looked for beside this
  // source, by the path in __FILE__.
  const char* source = std::getenv("TOVEK_SOURCE_DIR");
  const std::string golden_path =
      source ? std::string(source) + "/tests/settings/golden/window.ini"
             : (std::filesystem::path(__FILE__).parent_path() / "golden/window.ini").string();
  std::ifstream in(golden_path, std::ios::binary);
  // Stops the test here; otherwise a missing golden file would be compared as an empty string.
  ASSERT_TRUE(in) << golden_path;
  const std::string golden(std::istreambuf_iterator<char>(in), {});

  auto ini = Open();
  // The order of these calls matters: sections and entries are laid out in the order of their
  // first write, and the comparison is byte for byte.
  ini->WriteInteger(u"Form", u"Info.Flags", 0);
  ini->WriteInteger(u"Form", u"Info.Show", 1);
  ini->WriteInteger(u"Form", u"Info.MaxX", -1);
  ini->WriteInteger(u"Form", u"Info.MaxY", -1);
  ini->WriteInteger(u"Form", u"Info.X", 100);
  ini->WriteInteger(u"Form", u"Info.Y", 80);
  ini->WriteInteger(u"Form", u"Info.XSize", 700);
  ini->WriteInteger(u"Form", u"Info.YSize", 560);
  ini->WriteInteger(u"Form", u"Scale", 2);
  ini->WriteInt(u"Items", u"size", 170);
  ini->WriteBool(u"Mask", u"check", true);
  ini->WriteBool(u"Top", u"check", false);
  ini->WriteInt(u"Char", u"size", 8);
  EXPECT_EQ(Get(), golden);

  // Read back by a new component, names in another case.
  auto again = Open();
  EXPECT_EQ(again->ReadInteger(u"FORM", u"info.xsize", 0), 700);
  EXPECT_TRUE(again->ReadBool(u"mask", u"CHECK", false));
  EXPECT_FALSE(again->ReadBool(u"top", u"check", true));
}

// ---------------------------------------------------------------------------
// Encodings

struct EncodingCase {
  // Becomes the test's name, so it may hold only letters and digits.
  const char* what;
  std::string mark;
  // A plain function pointer, which is why Utf16Le and Utf16Be wrap Utf16 to fix its second
  // argument.
  std::string (*encode)(const std::u16string&);
};

std::string Utf8(const std::u16string& s) {
  return platform::ToUtf8(s);
}
// Splits each code unit into two bytes. 日 is U+65E5, so it gives E5 65 in little-endian and 65 E5
// in big-endian order.
std::string Utf16(const std::u16string& s, bool bigEndian) {
  std::string out;
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}
std::string Utf16Le(const std::u16string& s) {
  return Utf16(s, false);
}
std::string Utf16Be(const std::u16string& s) {
  return Utf16(s, true);
}
// Code page 932 for the few characters used here, spelled out byte by byte.
std::string Cp932(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    switch (c) {
      case u'日':
        out += "\x93\xFA";
        break;
      case u'本':
        out += "\x96\x7B";
        break;
      case u'名':
        out += "\x96\xBC";
        break;
      case u'前':
        out += "\x91\x4F";
        break;
      case u'値':
        out += "\x92\x6C";
        break;
      default:
        // Keeps only the low byte, which is right for ASCII. Any further Japanese character used
        // in these tests needs a case of its own above.
        out += static_cast<char>(c);
    }
  }
  return out;
}

class Encodings : public IniTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(Encodings, ReadAndKeptForWriting) {
  const EncodingCase& c = GetParam();
  Put(c.mark + c.encode(u"[日本]\r\n名前=値\r\n"));
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"日本", u"名前", u"?"), u"値");
  ini->WriteString(u"日本", u"前", u"日本値");
  // The mark and the encoding of the file survive a rewrite. The entry added above shows that new
  // text is encoded the same way, not just old bytes copied.
  EXPECT_EQ(Get(), c.mark + c.encode(u"[日本]\r\n名前=値\r\n前=日本値\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Marks, Encodings,
                         ::testing::Values(EncodingCase{"Utf8", "\xEF\xBB\xBF", Utf8},
                                           EncodingCase{"Utf16Le", "\xFF\xFE", Utf16Le},
                                           EncodingCase{"Utf16Be", "\xFE\xFF", Utf16Be},
                                           EncodingCase{"Ansi", "", Cp932}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(IniTest, NewFileIsAnsiWithoutMark) {
  auto ini = Open();
  ini->WriteString(u"s", u"k", u"値");
  // The bytes 92 6C are 値 in code page 932; UTF-8 would give E5 80 A4.
  EXPECT_EQ(Get(), "[s]\r\nk=\x92\x6C\r\n\r\n");
}

TEST_F(IniTest, Utf8WithoutMarkIsReadAsAnsi) {
  Put("[s]\r\nk=" + platform::ToUtf8(u"値") + "\r\n");
  auto ini = Open();
  // Only the difference is checked, as the exact misread text is not the point.
  EXPECT_NE(ini->ReadString(u"s", u"k", u""), u"値");
}

TEST_F(IniTest, OddUtf16TailIsDropped) {
  // The last byte is half a code unit. It has to vanish without adding a character to the value
  // "v".
  Put("\xFF\xFE" + Utf16Le(u"[s]\r\nk=v") + "\x41");
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"s", u"k", u"?"), u"v");
}

// ---------------------------------------------------------------------------
// Names

TEST_F(IniTest, CaseInsensitiveNamesBeyondAscii) {
  Put("\xEF\xBB\xBF" + platform::ToUtf8(u"[Größe]\nÄpfel=1\nσ=2\nж=3\nａ=4\n𐐨=5\n"));
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"GRÖßE", u"äPFEL", u"?"), u"1");
  EXPECT_EQ(ini->ReadString(u"größe", u"Σ", u"?"), u"2");
  EXPECT_EQ(ini->ReadString(u"größe", u"Ж", u"?"), u"3");
  EXPECT_EQ(ini->ReadString(u"größe", u"Ａ", u"?"), u"4");
  // These letters lie outside the basic plane, as the pairs D801 DC28 and D801 DC00. Folding each
  // unit on its own would not match them.
  EXPECT_EQ(ini->ReadString(u"größe", u"𐐀", u"?"), u"5");

  // The switch acts on entries already loaded, in both directions, without opening the file again.
  ini->SetCaseSensitive(true);
  EXPECT_EQ(ini->ReadString(u"GRÖßE", u"äPFEL", u"?"), u"?");
  EXPECT_EQ(ini->ReadString(u"Größe", u"Äpfel", u"?"), u"1");
  ini->SetCaseSensitive(false);
  EXPECT_EQ(ini->ReadString(u"GRÖßE", u"äPFEL", u"?"), u"1");
}

TEST_F(IniTest, CaseSensitiveStoreKeepsNamesApart) {
  auto ini = Open();
  ini->SetAutoUpdate(false);
  ini->SetCaseSensitive(true);
  // Under the default matching these three writes would all reach one entry, which would end up as
  // "other".
  ini->WriteString(u"s", u"k", u"lower");
  ini->WriteString(u"s", u"K", u"upper");
  ini->WriteString(u"S", u"k", u"other");
  EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u"lower");
  EXPECT_EQ(ini->ReadString(u"s", u"K", u""), u"upper");
  settings::TStringList sections;
  ini->ReadSections(sections);
  EXPECT_EQ(sections, (settings::TStringList{u"s", u"S"}));
}

TEST(MemIniFile, RereadingTheWrittenTextGivesTheSameText) {
  TMemIniFile store;
  const std::string text = "[a]\r\nx=1\r\nbare\r\n=e\r\n\r\n[b]\r\n\r\n[]\r\ny= \r\n";
  store.LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const std::u16string once = store.Text();
  // The comparison starts from the first output, not from the input, because loading trims the
  // blank in "y= ". From then on a further pass changes nothing.
  store.SetText(once);
  EXPECT_EQ(store.Text(), once);
  EXPECT_EQ(once, u"[a]\r\nx=1\r\nbare\r\n=e\r\n\r\n[b]\r\n\r\n[]\r\ny=\r\n\r\n");
}

}  // namespace
}  // namespace settings_test

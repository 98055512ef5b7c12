// Compound values: hexadecimal numbers and colours, lists, fonts, window position,
// size and placement.
#include "IniFixture.h"
#include "support/ErrorKind.h"

namespace settings_test {
namespace {

using settings::TFontAttributes;
using settings::TStringList;
using settings::TWindowPlacement;

// Checks how compound values are split into plain entries and put together again. The tests either
// write through the component and compare the whole file, or put raw text in the file first and
// read it back. FakeFont and FakeWindow stand behind the link interfaces and count the assignments
// made through them, so a test can tell one complete assignment from none. CountRewrites sets its
// counter back to zero, so it is called just before the write being measured.
TEST_F(IniTest, WriteHex) {
  auto ini = Open();
  ini->WriteHex(u"h", u"a", 255);
  // A negative number is stored as its 32-bit pattern, so -1 becomes eight F digits and reads back
  // as -1, not 4294967295.
  ini->WriteHex(u"h", u"b", -1);
  ini->WriteColor(u"h", u"face", static_cast<int32_t>(0xFF00000F));
  EXPECT_EQ(Get(), "[h]\r\na=0x000000FF\r\nb=0xFFFFFFFF\r\nface=0xFF00000F\r\n\r\n");
  EXPECT_EQ(ini->ReadHex(u"h", u"b", 0), -1);
  EXPECT_EQ(ini->ReadColor(u"h", u"face", 0), static_cast<int32_t>(0xFF00000F));
}

TEST_F(IniTest, ReadHexTakesEightDigitsAfterTwoCharacters) {
  Put("[h]\na=0x1F\nb=$1F\nc=255\nd=0x123456789\ne=0xabcdef01\nf=\"0x10\"\n");
  auto ini = Open();
  EXPECT_EQ(ini->ReadHex(u"h", u"a", 0), 31);
  // The two skipped characters need not be a prefix: $1F loses "$1" and leaves F, which is 15, and
  // 255 leaves only 5.
  EXPECT_EQ(ini->ReadHex(u"h", u"b", 0), 15);
  EXPECT_EQ(ini->ReadHex(u"h", u"c", 0), 5);
  // Nine digits follow the prefix; the ninth is cut off, so no overflow arises.
  EXPECT_EQ(ini->ReadHex(u"h", u"d", 0), 0x12345678);
  EXPECT_EQ(ini->ReadHex(u"h", u"e", 0), static_cast<int32_t>(0xABCDEF01));
  EXPECT_EQ(ini->ReadHex(u"h", u"missing", -5), -5);
  EXPECT_EQ(ini->ReadHex(u"missing", u"a", INT32_MIN), INT32_MIN);
  ini->SetFence(settings::fcDoubleQuote);  // the fence quotes are still removed
  // The quotes have to go before the two characters are skipped. Otherwise "0 would be dropped and
  // x10" would be left to convert.
  EXPECT_EQ(ini->ReadHex(u"h", u"f", 0), 16);
}

TEST_F(IniTest, ReadHexConversionErrors) {
  Put("[h]\nempty=\ntwo=0x\nshort=ab\nbad=0xGG\nblank=0x1F 2\nbare\n");
  auto ini = Open();
  const struct {
    const char16_t* ident;
    // The number as the error message quotes it: a $ followed by what remains after the first two
    // characters, so 0xGG gives $GG and ab gives a lone $.
    const char* quoted;
  } cases[] = {{u"empty", "'$'"},
               {u"two", "'$'"},
               {u"short", "'$'"},
               {u"bad", "'$GG'"},
               {u"blank", "'$1F 2'"}};
  for (const auto& c : cases) {
    try {
      ini->ReadColor(u"h", c.ident, 0);
      // Without this line a call that returned normally would pass unnoticed, as the checks sit in
      // the handler.
      ADD_FAILURE() << "no error for " << platform::ToUtf8(c.ident);
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(c.quoted) + " は有効な整数値ではありません");
    }
  }
  EXPECT_EQ(ini->ReadHex(u"h", u"bare", 3), 3);  // a bare entry reads as missing
}

TEST_F(IniTest, Lists) {
  auto ini = Open();
  // A longer list comes first, so that the shorter one written next has old entries to leave
  // behind.
  ini->WriteList(u"l", u"L", {u"a", u"b", u"c", u"d", u"e"});
  CountRewrites();
  ini->WriteList(u"l", u"L", {u" x", u"", u"z"});
  // One rewrite for the count and one for each of the three items.
  EXPECT_EQ(rewrites_, 4);
  // The entries L.3 and L.4 of the longer list stay in the file; only the count marks them as
  // outside the list.
  EXPECT_EQ(Get(), "[l]\r\nL.Count=3\r\nL.0= x\r\nL.1=\r\nL.2=z\r\nL.3=d\r\nL.4=e\r\n\r\n");

  TStringList list{u"old"};
  ini->ReadList(u"l", u"l", list);
  EXPECT_EQ(list, (TStringList{u" x", u"", u"z"}));

  // A count without entries: empty strings beyond the current list.
  ini->WriteInteger(u"l", u"L.Count", 6);
  list = {u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
  ini->ReadList(u"l", u"L", list);
  // The count of 6 cuts the seventh item. Entries 0 to 4 exist and replace theirs, while index 5
  // has no entry and keeps its current text "6".
  EXPECT_EQ(list, (TStringList{u" x", u"", u"z", u"d", u"e", u"6"}));
  list = {u"1"};
  ini->ReadList(u"l", u"L", list);
  EXPECT_EQ(list, (TStringList{u" x", u"", u"z", u"d", u"e", u""}));

  // A count of zero or less empties the list, although L.0 to L.4 are still stored.
  for (const char16_t* count : {u"0", u"-3"}) {
    ini->WriteString(u"l", u"L.Count", count);
    list = {u"kept?"};
    ini->ReadList(u"l", u"L", list);
    EXPECT_TRUE(list.empty());
  }
}

TEST_F(IniTest, ListWithoutCountKeepsItsLength) {
  Put("[l]\nL.0=new\nL.2=third\nL.5=ignored\n");
  auto ini = Open();
  TStringList list{u"a", u"b"};
  ini->ReadList(u"l", u"L", list);
  // With no count stored, the current length of 2 is used: index 0 is replaced, index 1 has no
  // entry and keeps "b", and L.2 and L.5 lie outside.
  EXPECT_EQ(list, (TStringList{u"new", u"b"}));
  TStringList none;
  ini->ReadList(u"l", u"L", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(IniTest, ListCountBeyondReasonIsAnError) {
  Put("[l]\nL.Count=2147483647\n");
  auto ini = Open();
  TStringList list{u"a"};
  EXPECT_THROW_KIND(ini->ReadList(u"l", u"L", list), TErrorKind::Format);
  // The error leaves the caller's list as it was.
  EXPECT_EQ(list, TStringList{u"a"});
}

// ---------------------------------------------------------------------------
// Fonts

// A font with one attribute the settings do not store.
class FakeFont : public settings::TFontLink {
 public:
  static constexpr int kDefaultCharset = 1;
  TFontAttributes Attributes() const override { return attributes; }
  // Replaces the whole font, so the charset falls back to its default. A test sets another charset
  // first to see whether an assignment took place.
  void AssignNew(const TFontAttributes& a) override {
    attributes = a;
    charset = kDefaultCharset;
    ++assignments;
  }
  TFontAttributes attributes{u"MS UI Gothic", 9, 0, 0};
  int charset = kDefaultCharset;
  int assignments = 0;
};

TEST_F(IniTest, FontRoundTrip) {
  auto ini = Open();
  FakeFont font;
  font.attributes = {u"Meiryo UI", 12, settings::fsBold | settings::fsUnderline,
                     static_cast<int32_t>(0xFF000008)};
  CountRewrites();
  ini->WriteFont(u"f", u"List", font);
  EXPECT_EQ(rewrites_, 4);
  EXPECT_EQ(Get(),
            "[f]\r\nList.Name=Meiryo UI\r\nList.Size=12\r\nList.Style=5\r\n"
            "List.Color=0xFF000008\r\n\r\n");

  FakeFont other;
  other.charset = 128;
  ini->ReadFont(u"f", u"list", other);
  EXPECT_EQ(other.attributes.Name, u"Meiryo UI");
  EXPECT_EQ(other.attributes.Size, 12);
  EXPECT_EQ(other.attributes.Style, settings::fsBold | settings::fsUnderline);
  EXPECT_EQ(other.attributes.Color, static_cast<int32_t>(0xFF000008));
  EXPECT_EQ(other.charset, FakeFont::kDefaultCharset);
}

TEST_F(IniTest, FontWithMissingEntriesResetsUnstoredAttributes) {
  // The style 0x1F3 has bits 0, 1 and 4 to 8 set; only bits 0 and 1 come through. The name and
  // colour have no entry, so the font's own values serve as defaults.
  Put("[f]\nF.Size=abc\nF.Style=0x1F3\n");
  auto ini = Open();
  FakeFont font;
  font.attributes = {u"Arial", 10, settings::fsItalic, 0x123456};
  font.charset = 128;
  ini->ReadFont(u"f", u"F", font);
  EXPECT_EQ(font.attributes.Name, u"Arial");
  EXPECT_EQ(font.attributes.Size, 10);    // unreadable: the current size
  EXPECT_EQ(font.attributes.Style, 0x3);  // low bits of the stored style
  EXPECT_EQ(font.attributes.Color, 0x123456);
  EXPECT_EQ(font.charset, FakeFont::kDefaultCharset);
  // The attributes are gathered first and handed over in a single assignment.
  EXPECT_EQ(font.assignments, 1);
}

TEST_F(IniTest, FontWithBadColourIsLeftAlone) {
  // The name is readable but the colour is not. The error comes before the assignment, so the good
  // name is not applied either.
  Put("[f]\nF.Name=Other\nF.Color=0xred\n");
  auto ini = Open();
  FakeFont font;
  font.charset = 128;
  EXPECT_THROW(ini->ReadFont(u"f", u"F", font), EConvertError);
  EXPECT_EQ(font.attributes.Name, u"MS UI Gothic");
  EXPECT_EQ(font.charset, 128);
  EXPECT_EQ(font.assignments, 0);
}

// ---------------------------------------------------------------------------
// Windows

class FakeWindow : public settings::TWindowLink {
 public:
  TWindowPlacement GetPlacement() override { return placement; }
  void SetPlacement(const TWindowPlacement& p) override {
    placement = p;
    ++placements_set;
  }
  int32_t Left() const override { return left; }
  void SetLeft(int32_t v) override { left = v; }
  int32_t Top() const override { return top; }
  void SetTop(int32_t v) override { top = v; }
  int32_t Width() const override { return width; }
  void SetWidth(int32_t v) override { width = v; }
  int32_t Height() const override { return height; }
  void SetHeight(int32_t v) override { height = v; }

  TWindowPlacement placement;
  // These bounds are separate from the placement: ReadForm changes the placement, ReadFormPos and
  // ReadFormSize change these.
  int32_t left = 10, top = 20, width = 300, height = 200;
  int placements_set = 0;
};

bool SamePlacement(const TWindowPlacement& a, const TWindowPlacement& b) {
  return a.length == b.length && a.flags == b.flags && a.showCmd == b.showCmd &&
         a.ptMinPosition.x == b.ptMinPosition.x && a.ptMinPosition.y == b.ptMinPosition.y &&
         a.ptMaxPosition.x == b.ptMaxPosition.x && a.ptMaxPosition.y == b.ptMaxPosition.y &&
         a.rcNormalPosition.left == b.rcNormalPosition.left &&
         a.rcNormalPosition.top == b.rcNormalPosition.top &&
         a.rcNormalPosition.right == b.rcNormalPosition.right &&
         a.rcNormalPosition.bottom == b.rcNormalPosition.bottom;
}

TEST_F(IniTest, PlacementRoundTrip) {
  auto ini = Open();
  FakeWindow saved;
  saved.placement.flags = settings::wpfRestoreToMaximized;
  saved.placement.showCmd = settings::swShowMaximized;
  saved.placement.ptMinPosition = {-32000, -32000};
  saved.placement.ptMaxPosition = {-1, -1};
  // The rectangle holds edges. XSize and YSize therefore store right 810 and bottom 650, not the
  // width 700 and height 560.
  saved.placement.rcNormalPosition = {110, 90, 810, 650};
  CountRewrites();
  ini->WriteForm(u"Form", u"Info", saved);
  EXPECT_EQ(rewrites_, 8);
  EXPECT_EQ(Get(),
            "[Form]\r\nInfo.Flags=2\r\nInfo.Show=3\r\nInfo.MaxX=-1\r\nInfo.MaxY=-1\r\n"
            "Info.X=110\r\nInfo.Y=90\r\nInfo.XSize=810\r\nInfo.YSize=650\r\n\r\n");

  FakeWindow restored;
  restored.placement.ptMinPosition = {5, 6};
  restored.placement.length = 0;
  Open()->ReadForm(u"form", u"info", restored);
  EXPECT_EQ(restored.placements_set, 1);
  TWindowPlacement expected = saved.placement;
  expected.ptMinPosition = {5, 6};  // not stored
  EXPECT_TRUE(SamePlacement(restored.placement, expected));
  // Three 4-byte numbers, two 8-byte points and a 16-byte rectangle make 44. The zero set above
  // shows that reading fills the length in.
  EXPECT_EQ(restored.placement.length, 44u);
}

TEST_F(IniTest, ReadFormWithoutEntriesHandsBackTheCurrentPlacement) {
  Put("[Form]\nInfo.Show=abc\nInfo.X=-50\n");
  auto ini = Open();
  FakeWindow window;
  window.placement.rcNormalPosition = {1, 2, 3, 4};
  const TWindowPlacement before = window.placement;
  ini->ReadForm(u"Other", u"Info", window);
  EXPECT_EQ(window.placements_set, 1);
  EXPECT_TRUE(SamePlacement(window.placement, before));

  ini->ReadForm(u"Form", u"Info", window);  // one bad entry spoils nothing else
  TWindowPlacement expected = before;
  expected.rcNormalPosition.left = -50;
  EXPECT_TRUE(SamePlacement(window.placement, expected));
}

TEST_F(IniTest, FormPositionAndSize) {
  auto ini = Open();
  FakeWindow window;
  ini->WriteFormPos(u"w", u"Main", window);
  ini->WriteFormSize(u"w", u"Main", window);
  // The names are the same as WriteForm's, but XSize and YSize hold a width and a height here, so
  // one prefix cannot serve both kinds of saving.
  EXPECT_EQ(Get(), "[w]\r\nMain.X=10\r\nMain.Y=20\r\nMain.XSize=300\r\nMain.YSize=200\r\n\r\n");

  ini->WriteString(u"w", u"Main.Y", u"bad");
  FakeWindow other;
  other.left = other.top = other.width = other.height = 1;
  ini->ReadFormPos(u"w", u"Main", other);
  ini->ReadFormSize(u"w", u"Main", other);
  EXPECT_EQ(other.left, 10);
  // The unreadable Y keeps the window's current top, and the other three values are still applied.
  EXPECT_EQ(other.top, 1);
  EXPECT_EQ(other.width, 300);
  EXPECT_EQ(other.height, 200);
}

}  // namespace
}  // namespace settings_test

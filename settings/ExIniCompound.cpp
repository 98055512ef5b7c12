// The compound values of TExIniFile: hexadecimal numbers and colours, string lists,
// fonts, and a window's position, size and placement, each stored as entries named
// after the item with a fixed suffix.
#include <type_traits>

#include "platform/Exception.h"
#include "platform/Strings.h"
#include "settings/ExIniFile.h"
#include "settings/ValueText.h"

namespace settings {

namespace {

std::u16string Name(std::u16string_view item, std::u16string_view suffix) {
  return std::u16string(item) + std::u16string(suffix);
}

// One character followed by a text (appended, not "literal + temporary", which GCC 12
// misreads as an overlapping copy at -O3).
std::u16string Prefixed(char16_t first, std::u16string_view rest) {
  std::u16string out(1, first);
  out += rest;
  return out;
}

// A count above this cannot be a list anyone stored; reading it would only exhaust
// memory.
constexpr int32_t kMaxListCount = 1 << 20;

}  // namespace

int32_t TExIniFile::ReadHex(std::u16string_view Section, std::u16string_view Item,
                            int32_t Default) const {
  const std::u16string text = ReadFenced(Section, Item, fcNone, HexText(Default));
  const std::u16string number = Prefixed(
      u'$', text.size() > 2 ? std::u16string_view(text).substr(2, 8) : std::u16string_view());
  int32_t value;
  if (!TryTextToInt(number, value)) {
    throw EConvertError(platform::Format(u"'%s' は有効な整数値ではありません", {number}));
  }
  return value;
}

void TExIniFile::WriteHex(std::u16string_view Section, std::u16string_view Item, int32_t Value) {
  WriteFenced(Section, Item, fcNone, HexText(Value));
}

void TExIniFile::ReadList(std::u16string_view Section, std::u16string_view Item,
                          TStringList& List) const {
  const int32_t count =
      ReadInteger(Section, Name(Item, u".Count"), static_cast<int32_t>(List.size()));
  if (count > kMaxListCount) {
    throw Exception(TErrorKind::Format, platform::Format(u"リストの容量が範囲を超えています (%d)",
                                                         {platform::IntToText(count)}));
  }
  TStringList result;
  for (int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<size_t>(i);
    result.push_back(ReadFenced(Section, Name(Item, Prefixed(u'.', platform::IntToText(i))), fcNone,
                                index < List.size() ? List[index] : std::u16string()));
  }
  List = std::move(result);
}

void TExIniFile::WriteList(std::u16string_view Section, std::u16string_view Item,
                           const TStringList& Value) {
  WriteInteger(Section, Name(Item, u".Count"), static_cast<int32_t>(Value.size()));
  for (size_t i = 0; i < Value.size(); ++i) {
    WriteFenced(Section, Name(Item, Prefixed(u'.', platform::IntToText(static_cast<long long>(i)))),
                fcNone, Value[i]);
  }
}

void TExIniFile::ReadFont(std::u16string_view Section, std::u16string_view Item,
                          TFontLink& Font) const {
  const TFontAttributes current = Font.Attributes();
  TFontAttributes font;
  font.Name = ReadFenced(Section, Name(Item, u".Name"), fcNone, current.Name);
  font.Size = ReadInteger(Section, Name(Item, u".Size"), current.Size);
  font.Style = static_cast<uint8_t>(ReadInteger(Section, Name(Item, u".Style"), current.Style) &
                                    (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  font.Color = ReadColor(Section, Name(Item, u".Color"), current.Color);
  Font.AssignNew(font);
}

void TExIniFile::WriteFont(std::u16string_view Section, std::u16string_view Item,
                           const TFontLink& Value) {
  const TFontAttributes font = Value.Attributes();
  WriteFenced(Section, Name(Item, u".Name"), fcNone, font.Name);
  WriteInteger(Section, Name(Item, u".Size"), font.Size);
  WriteInteger(Section, Name(Item, u".Style"), font.Style);
  WriteColor(Section, Name(Item, u".Color"), font.Color);
}

void TExIniFile::ReadFormPos(std::u16string_view Section, std::u16string_view Item,
                             TWindowLink& Form) const {
  Form.SetLeft(ReadInteger(Section, Name(Item, u".X"), Form.Left()));
  Form.SetTop(ReadInteger(Section, Name(Item, u".Y"), Form.Top()));
}

void TExIniFile::WriteFormPos(std::u16string_view Section, std::u16string_view Item,
                              const TWindowLink& Value) {
  WriteInteger(Section, Name(Item, u".X"), Value.Left());
  WriteInteger(Section, Name(Item, u".Y"), Value.Top());
}

void TExIniFile::ReadFormSize(std::u16string_view Section, std::u16string_view Item,
                              TWindowLink& Form) const {
  Form.SetWidth(ReadInteger(Section, Name(Item, u".XSize"), Form.Width()));
  Form.SetHeight(ReadInteger(Section, Name(Item, u".YSize"), Form.Height()));
}

void TExIniFile::WriteFormSize(std::u16string_view Section, std::u16string_view Item,
                               const TWindowLink& Value) {
  WriteInteger(Section, Name(Item, u".XSize"), Value.Width());
  WriteInteger(Section, Name(Item, u".YSize"), Value.Height());
}

void TExIniFile::ReadForm(std::u16string_view Section, std::u16string_view Item,
                          TWindowLink& Form) const {
  TWindowPlacement p = Form.GetPlacement();
  p.length = sizeof(TWindowPlacement);
  auto field = [&](std::u16string_view suffix, auto& target) {
    using T = std::remove_reference_t<decltype(target)>;
    target = static_cast<T>(ReadInteger(Section, Name(Item, suffix), static_cast<int32_t>(target)));
  };
  field(u".Flags", p.flags);
  field(u".Show", p.showCmd);
  field(u".MaxX", p.ptMaxPosition.x);
  field(u".MaxY", p.ptMaxPosition.y);
  field(u".X", p.rcNormalPosition.left);
  field(u".Y", p.rcNormalPosition.top);
  field(u".XSize", p.rcNormalPosition.right);
  field(u".YSize", p.rcNormalPosition.bottom);
  Form.SetPlacement(p);
}

void TExIniFile::WriteForm(std::u16string_view Section, std::u16string_view Item,
                           TWindowLink& Form) {
  const TWindowPlacement p = Form.GetPlacement();
  WriteInteger(Section, Name(Item, u".Flags"), static_cast<int32_t>(p.flags));
  WriteInteger(Section, Name(Item, u".Show"), static_cast<int32_t>(p.showCmd));
  WriteInteger(Section, Name(Item, u".MaxX"), p.ptMaxPosition.x);
  WriteInteger(Section, Name(Item, u".MaxY"), p.ptMaxPosition.y);
  WriteInteger(Section, Name(Item, u".X"), p.rcNormalPosition.left);
  WriteInteger(Section, Name(Item, u".Y"), p.rcNormalPosition.top);
  WriteInteger(Section, Name(Item, u".XSize"), p.rcNormalPosition.right);
  WriteInteger(Section, Name(Item, u".YSize"), p.rcNormalPosition.bottom);
}

}  // namespace settings

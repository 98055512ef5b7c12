// Reads a settings file from arbitrary bytes (any byte-order mark or none), then
// checks that the written layout reads back to itself and feeds every value to
// the typed value readers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/MemIniFile.h"
#include "settings/ValueText.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void ReadValue(const std::u16string& value) {
  int32_t i = 0;
  settings::TryTextToInt(value, i);
  settings::TryTextToInt(u"$" + (value.size() > 2 ? value.substr(2, 8) : std::u16string()), i);
  double d = 0;
  if (settings::TryTextToDateTime(value, d)) {
    double again = 0;
    Check(settings::TryTextToDateTime(settings::DateTimeText(d), again));
  }
  settings::TryTextToDate(value, d);
  settings::TryTextToTime(value, d);
  if (settings::TryTextToFloat(value, d)) {
    double again = 0;
    Check(settings::TryTextToFloat(settings::FloatText(d), again));
  }
  settings::HexToBytes(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings::TMemIniFile store;
  store.LoadFromBytes(data, size);
  const std::u16string text = store.Text();

  // The written layout reads back to the same store.
  settings::TMemIniFile reread;
  reread.SetText(text);
  Check(reread.Text() == text);

  // Unicode files come back unchanged through their own encoding.
  const std::string bytes = store.EncodedText();
  if (store.Encoding() != settings::TFileEncoding::Ansi) {
    settings::TMemIniFile decoded;
    decoded.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Check(decoded.Encoding() == store.Encoding());
    Check(decoded.Text() == text);
  }

  for (const auto& section : store.Sections()) {
    Check(store.FindSection(section.Name) != nullptr);
    for (const auto& entry : section.Entries) {
      Check(store.FindEntry(section.Name, entry.Name) != nullptr);
      ReadValue(entry.Value);
    }
  }
  // Changes on the store read from the input.
  if (!store.Sections().empty()) {
    const std::u16string first = store.Sections().front().Name;
    store.WriteValue(first, u"k", u"v");
    Check(store.FindEntry(first, u"K")->Value == u"v");
    store.SetCaseSensitive(true);
    store.DeleteKey(first, u"k");
    store.EraseSection(first);
  }
  return 0;
}

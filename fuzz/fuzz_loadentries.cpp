// LoadEntries over arbitrary vault text (ANSI bytes as they come out of the cipher).
// Every entry that loads must be written back to a line that loads to the same entry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/VaultText.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TLineBuffer lines;
  lines.SetText(platform::AnsiToUnicode(bytes));
  TEntryBook book;
  try {
    AppendEntriesFromLines(lines, book);
  } catch (const EStringListError&) {
  }
  if (book.EntryCount() > lines.Count()) __builtin_trap();
  TLineBuffer again;
  again.SetText(VaultText(book));
  TEntryBook back;
  AppendEntriesFromLines(again, back);
  if (!(back.Entries() == book.Entries())) __builtin_trap();
  return 0;
}

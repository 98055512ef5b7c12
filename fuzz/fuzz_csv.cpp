// CSV import over arbitrary bytes: BOM, strict UTF-8, line and field splitting,
// LoadEntries. Whatever loads must export and import back to the same book.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Csv.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TLineBuffer lines;
  TEntryBook book;
  try {
    CsvToLines(bytes, lines);
    AppendEntriesFromLines(lines, book);
  } catch (const EEncodingError&) {
    if (lines.Count() != 0 || book.EntryCount() != 0) __builtin_trap();
    return 0;
  } catch (const EStringListError&) {
  }
  TLineBuffer written;
  BookToLines(book, written);
  const std::string exported = CsvBytes(written);
  TLineBuffer read;
  CsvToLines(exported, read);
  TEntryBook back;
  AppendEntriesFromLines(read, back);
  if (!(back.Entries() == book.Entries())) __builtin_trap();
  return 0;
}

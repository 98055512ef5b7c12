// The import's reading of a CSV file over arbitrary bytes: the header recognised or
// refused, the rows of a known export (quoted fields over several lines), TOVEK's own
// columns. A file is understood whole or refused with one of the import's errors; what
// is understood holds no line break, and TOVEK's own columns read as LoadEntries reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Csv.h"
#include "core/CsvImport.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TLineBuffer lines;
  try {
    CsvToLines(bytes, lines);
  } catch (const EEncodingError&) {
    return 0;
  }
  TCsvImport read;
  try {
    read = CsvImportFromLines(lines, u"fuzz.csv");
  } catch (const ECsvHeaderError&) {
    return 0;
  } catch (const ECsvLineError&) {
    return 0;
  } catch (const EStringListError&) {
    return 0;
  }
  for (const TIDRec& e : read.Entries) {
    for (const std::u16string* f : {&e.Title, &e.ID, &e.Pass, &e.URL, &e.note1, &e.note2}) {
      if (f->find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos)
        __builtin_trap();
    }
  }
  if (read.FormatName.empty()) {
    TEntryBook book;
    AppendEntriesFromLines(lines, book);
    if (!(book.Entries() == read.Entries)) __builtin_trap();
  }
  if (read.Lines.Lines() != lines.Lines()) __builtin_trap();
  return 0;
}

// Reading a CSV file for an import. Two kinds of file are understood:
// - TOVEK's own export: no header, six fields a line by the field splitting rule, read
//   as LoadEntries reads the vault text;
// - the export of another password manager whose first row names its columns
//   (CsvFormats.h): the rows after it, each field taken from its column by name. A
//   quoted field may run over several lines; its line breaks become spaces, as every
//   line break entering the book does.
// A first row that names columns of no known export is refused, and so is a file with
// any row that cannot be read: the import takes the whole file or nothing, so that
// nothing is ever saved from a file that was not understood.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/IDRec.h"
#include "core/VaultText.h"
#include "platform/Exception.h"

// A first row that names columns, but not those of a known export.
class ECsvHeaderError : public TKindException<TErrorKind::Format> {
  using TKindException::TKindException;
};

struct TCsvImport {
  std::u16string FormatName;  // the known export's name; empty for TOVEK's own columns
  std::vector<TIDRec> Entries;
  TLineBuffer Lines;  // the file's lines as read
};

// Reads and understands `fileName`. Raises the errors of ReadCsvFile (Csv.h);
// ECsvHeaderError for an unknown header, naming the columns found and those TOVEK reads;
// ECsvLineError for a row of a known export that cannot be read; for TOVEK's own columns
// LoadEntries's EStringListError at the first line with fewer than six fields.
TCsvImport ReadCsvImport(std::u16string_view fileName);

// The same for lines already read; `fileName` names the file in messages.
TCsvImport CsvImportFromLines(TLineBuffer lines, std::u16string_view fileName);

// The host name in a URL ("https://user@example.com:8443/x" gives "example.com").
std::u16string UrlHost(std::u16string_view url);

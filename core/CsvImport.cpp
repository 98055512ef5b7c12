#include "core/CsvImport.h"

#include <algorithm>
#include <optional>

#include "core/Csv.h"
#include "core/CsvFormats.h"
#include "core/EntryBook.h"
#include "platform/Strings.h"

namespace {

// A first row names columns when at least this many of its fields are column names.
constexpr int kHeaderNamesNeeded = 2;

struct TRecord {
  int Line = 0;  // where it begins, counted from 1
  std::vector<std::u16string> Fields;
};

// Reads the record that begins at line `next` and moves `next` past it. A field that
// begins with a double quote runs to the next single double quote, over line ends too;
// inside it two double quotes stand for one. Characters after the closing quote belong
// to the field, as in a plain field.
TRecord ReadRecord(const TLineBuffer& lines, int& next, std::u16string_view fileName) {
  TRecord record{next + 1, {}};
  std::u16string field;
  bool quoted = false;
  bool fieldStart = true;
  int line = next;
  std::u16string_view text = lines[line];
  size_t p = 0;
  for (;;) {
    if (p == text.size()) {
      if (!quoted) break;
      if (line + 1 >= lines.Count()) {
        throw ECsvLineError(platform::Format(
            u"CSV ファイル \"%s\" の %d 行目で始まる引用符 (\") が、ファイルの終わりまで"
            u"閉じられていません。何もインポートしていません。",
            {std::u16string(fileName), platform::IntToText(record.Line)}));
      }
      field += u'\n';
      text = lines[++line];
      p = 0;
      continue;
    }
    const char16_t c = text[p++];
    if (quoted) {
      if (c != u'"') {
        field += c;
      } else if (p < text.size() && text[p] == u'"') {
        field += u'"';
        ++p;
      } else {
        quoted = false;
      }
    } else if (c == u',') {
      record.Fields.push_back(std::move(field));
      field.clear();
      fieldStart = true;
    } else if (c == u'"' && fieldStart) {
      quoted = true;
      fieldStart = false;
    } else {
      field += c;
      fieldStart = false;
    }
  }
  record.Fields.push_back(std::move(field));
  next = line + 1;
  return record;
}

// Where the columns of one export stand in a first row.
struct TColumns {
  const TCsvFormat* Format = nullptr;
  int Named = 0;                   // how many of its columns the row names
  std::optional<size_t> Index[6];  // Title, ID, Pass, URL, note1, note2
};

std::optional<TColumns> ColumnsOf(const TCsvFormat& format,
                                  const std::vector<std::u16string>& header) {
  TColumns columns{&format, 0, {}};
  const TCsvColumn* wanted[6] = {&format.Title, &format.ID,    &format.Pass,
                                 &format.URL,   &format.Note1, &format.Note2};
  for (int i = 0; i < 6; ++i) {
    if (!wanted[i]->Present()) continue;
    const auto at = std::find_if(header.begin(), header.end(), [&](const std::u16string& name) {
      return ColumnNameMatches(name, wanted[i]->Names);
    });
    if (at == header.end()) {
      if (!wanted[i]->Optional) return std::nullopt;
      continue;
    }
    columns.Index[i] = static_cast<size_t>(at - header.begin());
    ++columns.Named;
  }
  return columns;
}

// The known export whose columns the first row names; the one with more named columns
// wins, the first of the table on a tie.
std::optional<TColumns> RecogniseHeader(const std::vector<std::u16string>& header) {
  std::optional<TColumns> best;
  for (const TCsvFormat& format : KnownCsvFormats()) {
    std::optional<TColumns> columns = ColumnsOf(format, header);
    if (columns && (!best || columns->Named > best->Named)) best = columns;
  }
  return best;
}

bool LooksLikeHeader(const std::vector<std::u16string>& fields) {
  const auto names = std::count_if(fields.begin(), fields.end(),
                                   [](const std::u16string& f) { return IsCommonColumnName(f); });
  return names >= kHeaderNamesNeeded;
}

std::u16string ColumnList(const TCsvFormat& f) {
  std::u16string list;
  auto add = [&](const TCsvColumn& c, std::u16string_view none) {
    if (!list.empty()) list += u", ";
    list += c.Present() ? std::u16string(c.Names) : std::u16string(none);
    if (c.Present() && c.Optional) list += u" (なくてもよい)";
  };
  add(f.Title, f.TitleFromUrlHost ? u"(URL のホスト名)" : u"-");
  for (const TCsvColumn* c : {&f.ID, &f.Pass, &f.URL, &f.Note1, &f.Note2}) add(*c, u"-");
  return list;
}

[[noreturn]] void RefuseHeader(const std::vector<std::u16string>& header,
                               std::u16string_view fileName) {
  std::u16string found;
  for (const std::u16string& name : header) {
    if (!found.empty()) found += u", ";
    found += u"\"" + name + u"\"";
  }
  std::u16string known;
  for (const TCsvFormat& f : KnownCsvFormats()) {
    known += u"\n  " + std::u16string(f.Name) + u": " + ColumnList(f);
  }
  throw ECsvHeaderError(platform::Format(
      u"CSV ファイル \"%s\" の 1 行目は列の見出しですが、TOVEK の知っている形式ではありません。"
      u"何もインポートしていません。\n"
      u"見つかった列: %s\n"
      u"TOVEK が読む形式と列 (Title, ID, Pass, URL, note1, note2 の順):%s\n"
      u"  TOVEK のエクスポート: 見出しの行なしで 6 列 (Title, ID, Pass, URL, note1, note2)",
      {std::u16string(fileName), found, known}));
}

std::vector<TIDRec> ReadRows(const TLineBuffer& lines, int next, const TColumns& columns,
                             size_t headerSize, std::u16string_view fileName) {
  size_t needed = 0;
  for (const auto& index : columns.Index) {
    if (index) needed = std::max(needed, *index + 1);
  }
  std::vector<TIDRec> entries;
  while (next < lines.Count()) {
    TRecord record = ReadRecord(lines, next, fileName);
    std::vector<std::u16string>& f = record.Fields;
    if (f.size() == 1 && f[0].empty()) continue;  // a blank line
    if (f.size() < needed) {
      throw ECsvLineError(platform::Format(
          u"CSV ファイル \"%s\" の %d 行目には %d 列しかありません (1 行目の見出しは %d 列)。"
          u"何もインポートしていません。",
          {std::u16string(fileName), platform::IntToText(record.Line),
           platform::IntToText(static_cast<long long>(f.size())),
           platform::IntToText(static_cast<long long>(headerSize))}));
    }
    auto take = [&](int i) { return columns.Index[i] ? f[*columns.Index[i]] : std::u16string(); };
    TIDRec e;
    e.Title = take(0);
    e.ID = take(1);
    e.Pass = take(2);
    e.URL = take(3);
    e.note1 = take(4);
    e.note2 = take(5);
    if (columns.Format->TitleFromUrlHost) e.Title = UrlHost(e.URL);
    entries.push_back(WithoutLineBreaks(std::move(e)));
  }
  return entries;
}

}  // namespace

std::u16string UrlHost(std::u16string_view url) {
  const size_t scheme = url.find(u"://");
  std::u16string_view rest = scheme == std::u16string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(u"/?#"));
  if (const size_t at = rest.rfind(u'@'); at != std::u16string_view::npos) {
    rest.remove_prefix(at + 1);
  }
  if (rest.starts_with(u'[')) return std::u16string(rest.substr(0, rest.find(u']') + 1));
  return std::u16string(rest.substr(0, rest.find(u':')));
}

TCsvImport CsvImportFromLines(TLineBuffer lines, std::u16string_view fileName) {
  TCsvImport import;
  import.Lines = std::move(lines);
  const TLineBuffer& l = import.Lines;
  if (l.Count() > 0) {
    // A header is one line; read by the field splitting rule, a first line of TOVEK's
    // own columns never runs into the next one.
    const std::vector<std::u16string> header = SplitFields(l[0]);
    if (const std::optional<TColumns> columns = RecogniseHeader(header)) {
      import.FormatName = columns->Format->Name;
      import.Entries = ReadRows(l, 1, *columns, header.size(), fileName);
      return import;
    }
    if (LooksLikeHeader(header)) RefuseHeader(header, fileName);
  }
  TEntryBook book;
  try {
    AppendEntriesFromLines(l, book);
  } catch (Exception& e) {
    // Every line before the one that stopped it became an entry.
    e.NameFile(fileName, book.EntryCount() + 1);
    throw;
  }
  import.Entries = book.Entries();
  return import;
}

TCsvImport ReadCsvImport(std::u16string_view fileName) {
  TLineBuffer lines;
  ReadCsvFile(fileName, lines);
  return CsvImportFromLines(std::move(lines), fileName);
}

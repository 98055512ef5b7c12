#include "core/VaultText.h"

#include "platform/Exception.h"

void TLineBuffer::SetText(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  FLines = std::move(lines);
}

std::u16string TLineBuffer::Text() const {
  std::u16string text;
  for (const auto& line : FLines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

std::u16string QuoteField(std::u16string_view field) {
  if (field.find(u',') == std::u16string_view::npos && (field.empty() || field[0] != u'"')) {
    return std::u16string(field);
  }
  std::u16string out;
  out.reserve(field.size() + 2);
  out.push_back(u'"');
  for (const char16_t c : field) {
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

std::u16string EntryLine(const TIDRec& entry) {
  std::u16string line = QuoteField(entry.Title);
  for (const std::u16string* f : {&entry.ID, &entry.Pass, &entry.URL, &entry.note1, &entry.note2}) {
    line.push_back(u',');
    line += QuoteField(*f);
  }
  return line;
}

std::u16string VaultText(const TEntryBook& book) {
  std::u16string text;
  for (const auto& entry : book.Entries()) {
    text += EntryLine(entry);
    text += u"\r\n";
  }
  return text;
}

std::vector<std::u16string> SplitFields(std::u16string_view line) {
  const size_t nul = line.find(u'\0');
  if (nul != std::u16string_view::npos) line = line.substr(0, nul);

  std::vector<std::u16string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    std::u16string value;
    if (line[i] == u'"') {
      ++i;
      for (;;) {
        if (i >= n) break;  // no closing quote: the rest of the line
        if (line[i] == u'"') {
          if (i + 1 < n && line[i + 1] == u'"') {
            value.push_back(u'"');
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        value.push_back(line[i++]);
      }
    } else {
      size_t end = line.find(u',', i);
      if (end == std::u16string_view::npos) end = n;
      value.assign(line.substr(i, end - i));
      i = end;
    }
    fields.push_back(std::move(value));
    if (i < n && line[i] == u',') {
      ++i;
      if (i == n) fields.emplace_back();
    }
  }
  return fields;
}

void AppendEntriesFromLines(const TLineBuffer& lines, TEntryBook& book) {
  for (const auto& line : lines.Lines()) {
    auto fields = SplitFields(line);
    if (fields.size() < 6) throw EStringListError(static_cast<int>(fields.size()));
    TIDRec entry;
    entry.Title = std::move(fields[0]);
    entry.ID = std::move(fields[1]);
    entry.Pass = std::move(fields[2]);
    entry.URL = std::move(fields[3]);
    entry.note1 = std::move(fields[4]);
    entry.note2 = std::move(fields[5]);
    book.AddEntry(entry);
  }
}

// The vault text: one line of six comma-separated fields per entry; the line buffer
// through which lines pass; the field splitting rule; AppendEntriesFromLines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/EntryBook.h"
#include "platform/Assert.h"

// The line buffer (`Smemo`): a list of UTF-16 lines. Used by one thread at a time (the
// start-up load fills it on its worker and hands it over whole).
class TLineBuffer {
 public:
  void Clear() { FLines.clear(); }
  void Add(std::u16string line) { FLines.push_back(std::move(line)); }
  int Count() const { return static_cast<int>(FLines.size()); }
  // Precondition: 0 <= index < Count() (checked always).
  const std::u16string& operator[](int index) const {
    TOVEK_CHECK(index >= 0 && static_cast<size_t>(index) < FLines.size());
    return FLines[static_cast<size_t>(index)];
  }
  const std::vector<std::u16string>& Lines() const { return FLines; }

  // Replaces the lines by those of `text`: a line ends at CR LF, a lone CR or a lone
  // LF; a break at the very end adds no empty line; an empty text gives no lines.
  void SetText(std::u16string_view text);
  // Every line followed by CR LF.
  std::u16string Text() const;

 private:
  std::vector<std::u16string> FLines;
};

// One field as written to a line: as it is, unless it contains a comma or begins
// with a double quote; then it is enclosed in double quotes with every inner double
// quote doubled, which the splitting rule reads back unchanged.
std::u16string QuoteField(std::u16string_view field);

// The line of one entry, without a line end: the six fields joined by commas.
std::u16string EntryLine(const TIDRec& entry);

// The vault text of a whole book: every entry's line followed by CR LF.
std::u16string VaultText(const TEntryBook& book);

// The field splitting rule (comma delimiter, double quote as quote character,
// nothing trimmed, U+0000 ends the line). An empty line gives no fields.
std::vector<std::u16string> SplitFields(std::u16string_view line);

// Turns every line of `lines` into an entry appended to `book` with AddEntry.
// A line with fewer than six fields stops with EStringListError naming the index of
// the first missing field; entries of earlier lines stay in the book.
void AppendEntriesFromLines(const TLineBuffer& lines, TEntryBook& book);

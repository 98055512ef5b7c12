#include "core/EntryBook.h"

#include <algorithm>

#include "platform/Exception.h"

namespace {

void RemoveLineBreaks(std::u16string& field) {
  std::u16string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const char16_t c = field[i];
    if (c == u'\r' || c == u'\n' || c == u'\0') {
      if (c == u'\r' && i + 1 < field.size() && field[i + 1] == u'\n') ++i;
      out.push_back(u' ');
    } else {
      out.push_back(c);
    }
  }
  field = std::move(out);
}

}  // namespace

TIDRec WithoutLineBreaks(TIDRec entry) {
  for (std::u16string* f :
       {&entry.Title, &entry.ID, &entry.Pass, &entry.URL, &entry.note1, &entry.note2}) {
    if (f->find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) {
      RemoveLineBreaks(*f);
    }
  }
  return entry;
}

void TEntryBook::CheckIndex(int index) const {
  if (index < 0 || index >= EntryCount()) throw EArgumentOutOfRangeException();
}

void TEntryBook::AddEntry(const TIDRec& entry) {
  FEntries.push_back(WithoutLineBreaks(entry));
  ++FChangeCount;
  if (FObserver) FObserver->EntryAdded(EntryCount() - 1, FEntries.back().Title);
}

void TEntryBook::ReplaceEntry(const TIDRec& entry, int index) {
  CheckIndex(index);
  FEntries[static_cast<size_t>(index)] = WithoutLineBreaks(entry);
  ++FChangeCount;
  if (FObserver) FObserver->EntryReplaced(index);
}

void TEntryBook::DeleteEntry(int index) {
  CheckIndex(index);
  FEntries.erase(FEntries.begin() + index);
  ++FChangeCount;
  if (FObserver) FObserver->EntryDeleted(index);
}

void TEntryBook::MoveEntry(int current, int newIndex) {
  if (current == newIndex) return;
  CheckIndex(current);
  CheckIndex(newIndex);
  const auto c = FEntries.begin() + current;
  const auto n = FEntries.begin() + newIndex;
  if (current < newIndex) {
    std::rotate(c, c + 1, n + 1);
  } else {
    std::rotate(n, c, c + 1);
  }
  ++FChangeCount;
  if (FObserver) FObserver->EntryMoved(current, newIndex);
}

void TEntryBook::ClearBook() {
  FEntries.clear();
  ++FChangeCount;
  if (FObserver) FObserver->BookCleared();
}

TIDRec TEntryBook::GetEntry(int index) const {
  CheckIndex(index);
  return FEntries[static_cast<size_t>(index)];
}

#include "core/DeleteUndo.h"

#include <algorithm>

void TDeleteUndo::Deleted(int index, TIDRec entry) {
  FDeleted.push_back({index, std::move(entry)});
}

int TDeleteUndo::Undo(TEntryBook& book) {
  if (FDeleted.empty()) return -1;
  const TDeleted last = std::move(FDeleted.back());
  FDeleted.pop_back();
  book.AddEntry(last.Entry);
  const int added = book.EntryCount() - 1;
  const int index = std::clamp(last.Index, 0, added);
  book.MoveEntry(added, index);
  return index;
}

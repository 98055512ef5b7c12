// Undo of deletes until the next save. Each delete is remembered with the index it had;
// an undo puts the last one deleted back at that place (at the end when the book has
// become shorter since), through the book's own operations, so the list follows.
#pragma once

#include <vector>

#include "core/EntryBook.h"

class TDeleteUndo {
 public:
  // `entry` was deleted from `index`.
  void Deleted(int index, TIDRec entry);
  bool CanUndo() const { return !FDeleted.empty(); }
  // Puts the last deleted entry back into `book` and returns its index; -1 when there
  // is nothing to undo.
  int Undo(TEntryBook& book);
  // Forgets every delete (after a save, an import or a reload).
  void Clear() { FDeleted.clear(); }

 private:
  struct TDeleted {
    int Index;
    TIDRec Entry;
  };
  std::vector<TDeleted> FDeleted;
};

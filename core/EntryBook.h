// The entry book: the ordered list of entries that the window shows and edits.
//
// The window's list mirrors the book through IBookObserver: every operation that
// changes the order or the number of entries reports the same change to the observer
// after it has changed the book, so that the list and the book never disagree.
// A failed index check changes nothing and reports nothing.
//
// Indexes come from the user's list and from files, so they are checked in every build
// with the runtime's exception (EArgumentOutOfRangeException), never with an assertion.
// A book is used by one thread at a time and calls its observer on that thread, inside
// the operation; the observer must not change the book from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/IDRec.h"

// Receives every change of the book's order and size, in the order they happen.
class IBookObserver {
 public:
  virtual ~IBookObserver() = default;
  // An entry was appended at `index` (always the last place).
  virtual void EntryAdded(int index, const std::u16string& title) = 0;
  // The entry at `index` was removed.
  virtual void EntryDeleted(int index) = 0;
  // The entry at `from` was taken out and put at `to` (the ones between shift).
  virtual void EntryMoved(int from, int to) = 0;
  // Every entry was removed.
  virtual void BookCleared() = 0;
  // The entry at `index` was replaced. The list keeps the former title, so the
  // default does nothing.
  virtual void EntryReplaced(int /*index*/) {}
};

// Removes line breaks from an entry's fields: every CR LF, lone CR, lone LF and
// U+0000 becomes one space. A field with a line break would not come back from the
// vault text or a CSV file (lines end there), so none ever enters the book.
TIDRec WithoutLineBreaks(TIDRec entry);

class TEntryBook {
 public:
  TEntryBook() = default;
  TEntryBook(const TEntryBook&) = delete;
  TEntryBook& operator=(const TEntryBook&) = delete;

  // The observer is not owned; nullptr detaches it.
  void SetObserver(IBookObserver* observer) { FObserver = observer; }

  // Appends a copy of the entry (line breaks removed, see WithoutLineBreaks).
  void AddEntry(const TIDRec& entry);
  // Replaces the entry at `index`; EArgumentOutOfRangeException unless 0 <= index < count.
  void ReplaceEntry(const TIDRec& entry, int index);
  // Removes the entry at `index`; EArgumentOutOfRangeException unless valid.
  void DeleteEntry(int index);
  // Moves the entry at `current` to `newIndex`; nothing happens when both are equal,
  // otherwise both are checked first.
  void MoveEntry(int current, int newIndex);
  void ClearBook();
  int EntryCount() const { return static_cast<int>(FEntries.size()); }
  // A copy of the entry at `index`; EArgumentOutOfRangeException unless valid.
  TIDRec GetEntry(int index) const;

  const std::vector<TIDRec>& Entries() const { return FEntries; }
  // Grows by one with every change; tells whether the book changed since a moment.
  uint64_t ChangeCount() const { return FChangeCount; }

 private:
  void CheckIndex(int index) const;

  std::vector<TIDRec> FEntries;
  IBookObserver* FObserver = nullptr;
  uint64_t FChangeCount = 0;
};

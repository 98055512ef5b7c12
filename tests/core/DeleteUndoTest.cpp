// Undo of deletes: entries come back where they were, last deleted first.
#include <gtest/gtest.h>

#include "core/DeleteUndo.h"

namespace {

std::vector<std::u16string> Titles(const TEntryBook& book) {
  std::vector<std::u16string> titles;
  for (const TIDRec& e : book.Entries()) titles.push_back(e.Title);
  return titles;
}

TEST(DeleteUndo, EntriesComeBackWhereTheyWereLastDeletedFirst) {
  TEntryBook book;
  for (const char16_t* t : {u"A", u"B", u"C", u"D"})
    book.AddEntry(TIDRec{t, u"id", u"pw", u"", u"", u""});
  TDeleteUndo undo;
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_EQ(undo.Undo(book), -1);
  for (int i : {1, 2, 0}) {  // B, then D, then A
    undo.Deleted(i, book.GetEntry(i));
    book.DeleteEntry(i);
  }
  EXPECT_EQ(Titles(book), (std::vector<std::u16string>{u"C"}));
  EXPECT_EQ(undo.Undo(book), 0);
  EXPECT_EQ(undo.Undo(book), 2);
  EXPECT_EQ(undo.Undo(book), 1);
  EXPECT_EQ(Titles(book), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));
  EXPECT_EQ(book.GetEntry(1).Pass, u"pw");
  EXPECT_FALSE(undo.CanUndo());
  // A book that became shorter since: the entry comes back at the end.
  undo.Deleted(3, book.GetEntry(3));
  book.DeleteEntry(3);
  book.ClearBook();
  EXPECT_EQ(undo.Undo(book), 0);
  EXPECT_EQ(Titles(book), (std::vector<std::u16string>{u"D"}));
  undo.Deleted(0, book.GetEntry(0));
  undo.Clear();
  EXPECT_FALSE(undo.CanUndo());
}

}  // namespace

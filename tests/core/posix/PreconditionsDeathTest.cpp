// The book layer's always-on checks: an index past a buffer stops the process instead
// of reading or writing beyond it, in every build.
#include <gtest/gtest.h>

#include <string>

#include "core/EntryFilter.h"
#include "core/VaultText.h"

namespace {

std::u16string Same(std::u16string_view s) {
  return std::u16string(s);
}

TEST(CorePreconditionsDeathTest, LineBufferIndexOutsideTheLines) {
  TLineBuffer lines;
  lines.Add(u"one");
  EXPECT_EQ(lines[0], u"one");
  EXPECT_DEATH((void)lines[1], "assertion failed");
  EXPECT_DEATH((void)lines[-1], "assertion failed");
}

// A filter that missed the book's changes is told of an index it never held.
TEST(CorePreconditionsDeathTest, FilterToldOfAnIndexItDoesNotHold) {
  TEntryBook book;
  book.AddEntry(TIDRec{u"mail", u"", u"", u"", u"", u""});
  TEntryFilter filter(Same);
  filter.SetText(u"mail", book);
  book.AddEntry(TIDRec{u"mail two", u"", u"", u"", u"", u""});
  book.AddEntry(TIDRec{u"mail three", u"", u"", u"", u"", u""});
  EXPECT_DEATH(filter.EntryAdded(book, 2), "assertion failed");
  EXPECT_DEATH(filter.EntryDeleted(1), "assertion failed");
  EXPECT_DEATH(filter.EntryMoved(0, 1), "assertion failed");
  EXPECT_DEATH(filter.EntryReplaced(book, 1), "assertion failed");
  EXPECT_EQ(filter.EntryAdded(book, 1), 1);  // the change it was owed
}

}  // namespace

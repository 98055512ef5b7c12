// The entry book: operations, the index rule and the list mirror.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EntryBook.h"
#include "platform/Exception.h"
#include "platform/Strings.h"

namespace {

TIDRec Rec(std::u16string title) {
  TIDRec r;
  r.Title = title;
  r.ID = title + u"-id";
  r.Pass = title + u"-pw";
  return r;
}

// A list that applies the reported changes, as the window's list does.
class MirrorList : public IBookObserver {
 public:
  void EntryAdded(int index, const std::u16string& title) override {
    EXPECT_EQ(index, static_cast<int>(items.size()));
    items.push_back(title);
  }
  void EntryDeleted(int index) override { items.erase(items.begin() + index); }
  void EntryMoved(int from, int to) override {
    auto item = items[static_cast<size_t>(from)];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, item);
  }
  void BookCleared() override { items.clear(); }
  std::vector<std::u16string> items;
};

std::u16string Titles(const TEntryBook& book) {
  std::u16string s;
  for (const auto& e : book.Entries()) s += e.Title;
  return s;
}

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book.SetObserver(&list);
    for (auto t : {u"A", u"B", u"C", u"D"}) book.AddEntry(Rec(t));
  }
  void ExpectMirror() {
    ASSERT_EQ(list.items.size(), static_cast<size_t>(book.EntryCount()));
    for (int i = 0; i < book.EntryCount(); ++i) {
      EXPECT_EQ(list.items[static_cast<size_t>(i)], book.GetEntry(i).Title);
    }
  }
  TEntryBook book;
  MirrorList list;
};

TEST_F(BookTest, MoveEntry) {
  struct Case {
    int c, n;
    const char16_t* expect;
  };
  for (const Case& k : std::vector<Case>{{0, 2, u"BCAD"},
                                         {3, 1, u"ADBC"},
                                         {0, 3, u"BCDA"},
                                         {3, 0, u"DABC"},
                                         {1, 2, u"ACBD"},
                                         {2, 1, u"ACBD"},
                                         {2, 2, u"ABCD"},
                                         {-1, -1, u"ABCD"},  // equal: no index is tested
                                         {7, 7, u"ABCD"}}) {
    TEntryBook b;
    MirrorList l;
    b.SetObserver(&l);
    for (auto t : {u"A", u"B", u"C", u"D"}) b.AddEntry(Rec(t));
    b.MoveEntry(k.c, k.n);
    EXPECT_EQ(Titles(b), k.expect) << k.c << "->" << k.n;
    std::u16string items;
    for (const auto& s : l.items) items += s;
    EXPECT_EQ(items, k.expect) << k.c << "->" << k.n;
  }
}

TEST_F(BookTest, IndexRuleChangesNothing) {
  const auto before = book.Entries();
  const auto changes = book.ChangeCount();
  auto expectRange = [](auto&& op) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"引数が範囲外です");
    }
  };
  for (int bad : {-1, 4, 5, -100}) {
    expectRange([&] { book.ReplaceEntry(Rec(u"X"), bad); });
    expectRange([&] { book.DeleteEntry(bad); });
    expectRange([&] { book.GetEntry(bad); });
    expectRange([&] { book.MoveEntry(bad, 0); });
    expectRange([&] { book.MoveEntry(0, bad); });
    expectRange([&] { book.MoveEntry(bad, 3); });
  }
  EXPECT_EQ(book.Entries(), before);
  EXPECT_EQ(book.ChangeCount(), changes);
  ExpectMirror();
}

TEST_F(BookTest, OperationsKeepTheMirror) {
  TIDRec r = Rec(u"B2");
  book.ReplaceEntry(r, 1);
  EXPECT_EQ(book.GetEntry(1), r);
  EXPECT_EQ(list.items[1], u"B");  // the item keeps its former text
  book.DeleteEntry(0);
  EXPECT_EQ(Titles(book), u"B2CD");
  EXPECT_EQ(list.items.size(), 3u);
  book.AddEntry(TIDRec{});  // six empty fields
  EXPECT_EQ(book.GetEntry(3), TIDRec{});
  EXPECT_EQ(list.items.back(), u"");
  book.MoveEntry(3, 0);
  book.DeleteEntry(3);
  EXPECT_EQ(list.items.size(), static_cast<size_t>(book.EntryCount()));
  book.ClearBook();
  EXPECT_EQ(book.EntryCount(), 0);
  EXPECT_TRUE(list.items.empty());
}

TEST_F(BookTest, CopiesInAndOut) {
  TIDRec r = Rec(u"E");
  book.AddEntry(r);
  r.Title = u"changed";
  EXPECT_EQ(book.GetEntry(4).Title, u"E");
  TIDRec got = book.GetEntry(4);
  got.Pass = u"x";
  EXPECT_EQ(book.GetEntry(4).Pass, u"E-pw");
}

TEST(LineBreaks, NeverEnterAField) {
  struct Case {
    std::u16string in, out;
  };
  const std::u16string nul(1, u'\0');
  for (const Case& k : std::vector<Case>{{u"a\r\nb", u"a b"},
                                         {u"a\rb\nc", u"a b c"},
                                         {u"\n\r", u"  "},
                                         {u"\r\n\r\n", u"  "},
                                         {u"x" + nul + u"y", u"x y"},
                                         {u"plain", u"plain"}}) {
    TEntryBook book;
    TIDRec r;
    r.Title = r.ID = r.Pass = r.URL = r.note1 = r.note2 = k.in;
    book.AddEntry(r);
    book.AddEntry(TIDRec{});
    book.ReplaceEntry(r, 1);
    for (int i = 0; i < 2; ++i) {
      const TIDRec got = book.GetEntry(i);
      for (const auto* f : {&got.Title, &got.ID, &got.Pass, &got.URL, &got.note1, &got.note2}) {
        EXPECT_EQ(*f, k.out) << platform::ToUtf8(k.in);
      }
    }
  }
}

}  // namespace

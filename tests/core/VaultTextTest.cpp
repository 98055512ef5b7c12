// The vault text: line layout, quoting, the field splitting rule, the line buffer and
// LoadEntries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VaultText.h"
#include "platform/Exception.h"
#include "platform/Strings.h"

namespace {

using Fields = std::vector<std::u16string>;

std::u16string Q(std::u16string s) {  // Q stands for one double quote
  for (auto& c : s)
    if (c == u'Q') c = u'"';
  return s;
}

TEST(SplitFields, Table) {
  struct Case {
    std::u16string line;
    Fields fields;
  };
  const std::vector<Case> cases = {
      {u"a,b", {u"a", u"b"}},
      {u"a,,c,", {u"a", u"", u"c", u""}},
      {u",,,,,", Fields(6)},
      {Q(u"x,Qy,zQ,w"), {u"x", u"y,z", u"w"}},
      {Q(u"QaQQbQ,c"), {Q(u"aQb"), u"c"}},
      {Q(u"QabQcd,e"), {u"ab", u"cd", u"e"}},
      {Q(u"Qab,cd"), {u"ab,cd"}},
      {u"", {}},
      // further cases of the same rule
      {Q(u"QQ"), {u""}},
      {Q(u"QQ,"), {u"", u""}},
      {Q(u"Q"), {u""}},
      {Q(u"QaQQb"), {Q(u"aQb")}},  // no closing quote: pairs still count as one
      {Q(u"aQb,c"), {Q(u"aQb"), u"c"}},
      {Q(u"a,QbQ"), {u"a", u"b"}},
      {u" a\t, b ", {u" a\t", u" b "}},
      {u",", {u"", u""}},
      {std::u16string(u"a,b\0,c,d", 8), {u"a", u"b"}},  // U+0000 ends the line
      {Q(u"QaQQQ,b"), {Q(u"aQ"), u"b"}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(SplitFields(k.line), k.fields) << platform::ToUtf8(k.line);
  }
}

TEST(LineBuffer, SetText) {
  struct Case {
    std::u16string text;
    Fields lines;
  };
  const std::vector<Case> cases = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
      {u"a\n\r", {u"a", u""}},
      {u"\r\n", {u""}},
      {u"\r\n\r\n", {u"", u""}},
      {u"a\r\r\n", {u"a", u""}},
  };
  for (const auto& k : cases) {
    TLineBuffer buffer;
    buffer.Add(u"old");
    buffer.SetText(k.text);
    EXPECT_EQ(buffer.Lines(), k.lines) << platform::ToUtf8(k.text);
  }
}

TEST(VaultText, LineLayout) {
  TEntryBook book;
  EXPECT_EQ(VaultText(book), u"");
  TIDRec onlyTitle;
  onlyTitle.Title = u"t";
  book.AddEntry(onlyTitle);
  book.AddEntry(TIDRec{u"a", u"b", u"c", u"d", u"e", u"f", 7});
  EXPECT_EQ(VaultText(book), u"t,,,,,\r\na,b,c,d,e,f\r\n");
}

TEST(VaultText, QuotesOnlyWhereNeeded) {
  struct Case {
    std::u16string field, written;
  };
  for (const Case& k : std::vector<Case>{{u"plain", u"plain"},
                                         {u"", u""},
                                         {u"a,b", Q(u"Qa,bQ")},
                                         {Q(u"Qx"), Q(u"QQQxQ")},
                                         {Q(u"aQb"), Q(u"aQb")},  // inner quote, not leading
                                         {Q(u"a,Qb"), Q(u"Qa,QQbQ")},
                                         {Q(u"Q"), Q(u"QQQQ")},
                                         {u",", Q(u"Q,Q")}}) {
    EXPECT_EQ(QuoteField(k.field), k.written) << platform::ToUtf8(k.field);
  }
}

TIDRec AllFields(const std::u16string& v) {
  return TIDRec{v, v, v, v, v, v, 0};
}

TEST(VaultText, RoundTrip) {
  std::u16string ascii;
  for (char16_t c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
  std::vector<TIDRec> entries = {
      TIDRec{},
      TIDRec{u"title", u"", u"", u"", u"", u""},
      AllFields(ascii),
      AllFields(u","),
      AllFields(Q(u"Q")),
      AllFields(Q(u"QQ")),
      AllFields(Q(u"Q,Q,")),
      AllFields(Q(u",aQb,")),
      AllFields(u"日本語のメモ、カンマ,入り"),
      TIDRec{Q(u"Qx"), u"a,b", Q(u"pQw,"), u"https://example.org/?a=1,2", u" ", u"\t"},
  };
  TEntryBook book;
  for (const auto& e : entries) book.AddEntry(e);
  TLineBuffer lines;
  lines.SetText(VaultText(book));
  TEntryBook back;
  AppendEntriesFromLines(lines, back);
  EXPECT_EQ(back.Entries(), book.Entries());
}

TEST(LoadEntries, Lines) {
  struct Case {
    std::u16string text;
    int loaded;   // entries in the book afterwards
    int missing;  // index named by the error, -1 for none
  };
  const std::vector<Case> cases = {
      {u"", 0, -1},
      {u"a,b,c,d,e,f\r\n", 1, -1},
      {u"a,b,c,d,e,f,g,h\r\n", 1, -1},  // seven and more: the first six
      {u"a,b,c,d,e,f\r\n\r\nx,b,c,d,e,f\r\n", 1, 0},
      {u"a,b,c,d,e,f\r\n\r\n", 1, 0},
      {u"a,b,c,d,e\r\nx,,,,,\r\n", 0, 5},
      {u"a\r\n", 0, 1},
      {u"a,b,c,d,e,f\r\nQ\r\n", 1, 1},
  };
  for (const auto& k : cases) {
    TLineBuffer lines;
    lines.SetText(Q(k.text));
    TEntryBook book;
    book.AddEntry(TIDRec{u"before", u"", u"", u"", u"", u""});  // LoadEntries appends
    try {
      AppendEntriesFromLines(lines, book);
      EXPECT_EQ(k.missing, -1) << platform::ToUtf8(k.text);
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), platform::Format(u"リストのインデックスが範囲を超えています (%d)",
                                              {platform::IntToText(k.missing)}))
          << platform::ToUtf8(k.text);
    }
    EXPECT_EQ(book.EntryCount(), 1 + k.loaded) << platform::ToUtf8(k.text);
    EXPECT_EQ(book.GetEntry(0).Title, u"before");
  }
}

TEST(LoadEntries, SevenFieldsAndAnOlderTitleWithAComma) {
  TLineBuffer lines;
  // An older file wrote the title "a,b" without quotes: seven fields, shifted values.
  lines.SetText(u"a,b,id,pw,url,n1,n2\r\nt,i,p,u,1,2,extra\r\n");
  TEntryBook book;
  AppendEntriesFromLines(lines, book);
  ASSERT_EQ(book.EntryCount(), 2);
  EXPECT_EQ(book.GetEntry(0), (TIDRec{u"a", u"b", u"id", u"pw", u"url", u"n1"}));
  EXPECT_EQ(book.GetEntry(1), (TIDRec{u"t", u"i", u"p", u"u", u"1", u"2"}));
}

}  // namespace

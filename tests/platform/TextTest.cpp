#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Strings.h"

namespace {

TEST(CodePage, RoundTripsJapaneseAndAscii) {
  const std::u16string text = u"保存 abc,\"x\" ｶﾅ ～";
  EXPECT_EQ(platform::AnsiToUnicode(platform::UnicodeToAnsi(text)), text);
  EXPECT_EQ(platform::UnicodeToAnsi(u"保存"), "\x95\xdb\x91\xb6");
}

TEST(CodePage, TrailBytesInTheAsciiRangeStayWithTheirCharacter) {
  // "表" is 95 5C and "ソ" 83 5C: the trail byte is the code of a backslash.
  EXPECT_EQ(platform::UnicodeToAnsi(u"a表ソ\\"), "a\x95\x5c\x83\x5c\x5c");
  EXPECT_EQ(platform::AnsiToUnicode("a\x95\x5c\x83\x5c\x5c"), u"a表ソ\\");
  // A lead byte without its trail, at the end and before a line end.
  EXPECT_EQ(platform::AnsiToUnicode("x\x95"), u"x\uFFFD");
  EXPECT_EQ(platform::AnsiToUnicode("\x95\n"), u"\uFFFD\n");
}

TEST(CodePage, CharactersOutsideBecomeBestFitOrQuestionMark) {
  EXPECT_EQ(platform::UnicodeToAnsi(u"é€"), "eEUR");
  // Code page 932 writes the wave dash as the full-width tilde.
  EXPECT_EQ(platform::AnsiToUnicode(platform::UnicodeToAnsi(u"〜")), u"～");
  EXPECT_EQ(platform::UnicodeToAnsi(u"\U0001F600x"), "?x");
  EXPECT_EQ(platform::UnicodeToAnsi(u"\xD800"), "?");  // lone surrogate
}

TEST(Utf8Strict, RejectsEveryInvalidForm) {
  for (std::string bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xE3\x81", "\x80", "\xFF"}) {
    EXPECT_THROW(platform::DecodeUtf8Strict(bad), EEncodingError) << bad;
  }
  EXPECT_EQ(platform::DecodeUtf8Strict("a\xE3\x81\x82\xF0\x9F\x98\x80"), u"aあ\U0001F600");
  // The lenient form replaces each invalid byte instead.
  EXPECT_EQ(platform::FromUtf8("a\xC0\xAF\xE3\x81"
                               "b"),
            u"a\uFFFD\uFFFD\uFFFD\uFFFDb");
}

TEST(Exceptions, CarryTheRuntimeTexts) {
  EXPECT_EQ(EArgumentOutOfRangeException().Message(), u"引数が範囲外です");
  EXPECT_STREQ(EStringListError(0).what(), "リストのインデックスが範囲を超えています (0)");
  EXPECT_EQ(EFCreateError(u"/x/a.csv", ENOENT).Message(),
            u"ファイル \"/x/a.csv\" を作成できません。指定されたファイルが見つかりません。");
  EXPECT_EQ(EFOpenError(u"/x/a.csv", EACCES).Message(),
            u"ファイル /x/a.csv は開けません。 アクセスが拒否されました。 ");
  EXPECT_EQ(EInOutError(EACCES).Message(), u"ファイルへのアクセスが拒否されました");
  EXPECT_EQ(EInOutError(EIO).Message(), u"I/O エラー 5");
}

}  // namespace

// "Go": which addresses open at once and which only when the user agrees, and the
// window's Go button on top of that.
#include <gtest/gtest.h>

#include "app/UrlPolicy.h"

#include "tests/app/WindowFixture.h"

namespace windowtest {
namespace {

// Web and mail addresses, and bare host names, open without a question; anything
// else (local files, other schemes, text that is no address) asks first.
TEST(UrlPolicy, OnlyWebAndMailAddressesOpenWithoutAQuestion) {
  struct Case {
    const char* text;
    bool ask;
    const char* url;  // nullptr: whatever the question shows
  };
  const Case cases[] = {
      {"https://example.com/a?b=1", false, "https://example.com/a?b=1"},
      {"HTTP://Example.com", false, "http://example.com"},
      {"ftp://files.example.org/x", false, "ftp://files.example.org/x"},
      {"mailto:someone@example.com", false, "mailto:someone@example.com"},
      {"www.example.com/login", false, "http://www.example.com/login"},
      {"localhost:8080", false, "http://localhost:8080"},
      {"  example.co.jp  ", false, "http://example.co.jp"},
      {"file:///etc/passwd", true, "file:///etc/passwd"},
      {"/usr/bin/xterm", true, "file:///usr/bin/xterm"},
      {"javascript:alert(1)", true, nullptr},
      {"ssh://host", true, nullptr},
      {"https:nohost", true, nullptr},
      {"-e rm -rf", true, nullptr},
      // Nothing to open: no address and no question.
      {"", false, ""},
      {"   ", false, ""},
      {"\t\r\n", false, ""},
      // Bare host names and their odd corners.
      {"localhost", false, "http://localhost"},
      {"example.com.", false, "http://example.com."},
      {"shop.example.com?q=1#top", false, "http://shop.example.com?q=1#top"},
      {"example", true, nullptr},
      {"-x.example.com", true, nullptr},
      {"www.example.com and more", true, nullptr},
      {"user@example.com", true, nullptr},
      // Web and mail schemes without a host or an address ask too.
      {"http://", true, nullptr},
      {"ftp://", true, nullptr},
      {"mailto:", true, nullptr},
      {" https://user@login.example.org:8443/p ", false, "https://user@login.example.org:8443/p"},
      // Other schemes and local paths.
      {"data:text/html,<b>x</b>", true, nullptr},
      {"C:\\Windows\\notepad.exe", true, nullptr},
      {"\\\\server\\share", true, nullptr},
      {"smb://server/share", true, nullptr},
  };
  for (const Case& c : cases) {
    const TGoTarget target = UrlForGo(QString::fromUtf8(c.text));
    EXPECT_EQ(target.Ask, c.ask) << c.text;
    if (c.url) {
      EXPECT_EQ(target.Url, QUrl(QString::fromUtf8(c.url))) << c.text;
    }
    // Whatever opens without a question is a web or mail address.
    if (!target.Ask && !target.Url.isEmpty()) {
      EXPECT_TRUE(QStringList({"http", "https", "ftp", "mailto"}).contains(target.Url.scheme()))
          << c.text;
    }
  }
}

// The Go button asks before anything else opens, and opens it only on yes.
TEST_F(WindowTest, GoAsksBeforeAnythingButWebAndMailAddresses) {
  MakeVault({Entry("local", "", "", "/usr/bin/xterm")});
  TForm1& f = Start();
  UserSelect(0);
  ConfirmAnswer = false;
  f.GoURLBtnClick();
  EXPECT_EQ(Confirmations, 1);
  EXPECT_TRUE(Opened.empty());
  ConfirmAnswer = true;
  f.GoURLBtnClick();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], QUrl(QStringLiteral("file:///usr/bin/xterm")));
}

TEST_F(WindowTest, GoWithoutAnyProgramForTheAddressSaysSo) {
  MakeVault(kThree);
  TForm1& f = Start();
  const toolkit::seams::TOpenUrlSeam noProgram([](const QUrl&) { return false; });
  UserSelect(0);
  f.GoURLBtn->click();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("https://alpha.example/")));
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("開けませんでした")));
}

}  // namespace
}  // namespace windowtest

// A known vault on every system the tests run on: tests/kat/TOVEK.dic, made by TOVEK
// with the key pair beside it and pinned, opens to the lines that Python read from it
// on its own (tests/kat/vault.txt). It has more blocks than the decryption by the two
// primes needs, so that road is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EntryBook.h"
#include "core/Vault.h"
#include "core/VaultText.h"
#include "platform/Strings.h"
#include "rsa/LbRSA.h"
#include "support/KnownAnswers.h"

namespace {

TEST(KnownAnswers, VaultOpensToItsText) {
  TLbRSA cipher;
  cipher.PublicKey().LoadFromFile(kat::Path("TOVEK.Pub").u16string());
  cipher.PrivateKey().LoadFromFile(kat::Path("TOVEK.Pri").u16string());
  TLineBuffer lines;
  ASSERT_TRUE(DecryptVaultFile(cipher, kat::Path("TOVEK.dic").u16string(), lines));
  const std::vector<std::string> expected = kat::TextLines("vault.txt");
  ASSERT_EQ(lines.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < lines.Count(); ++i) {
    EXPECT_EQ(platform::ToUtf8(lines[i]), expected[static_cast<size_t>(i)]) << "line " << i + 1;
  }

  TEntryBook book;
  AppendEntriesFromLines(lines, book);
  ASSERT_EQ(book.EntryCount(), lines.Count());
  EXPECT_EQ(book.GetEntry(0), (TIDRec{u"日本語", u"ユーザー", u"パスワード①", u"https://例え.jp/",
                                      u"メモ、", u"ｶﾅ"}));
  EXPECT_EQ(book.GetEntry(1), (TIDRec{u"a,b", u"\"q", u"\"", u"\",\"\",", u"comma, inside", u""}));
}

}  // namespace

// The import of other password managers' CSV exports: recognised by their first row,
// mapped by column name, an unknown header refused, TOVEK's own columns as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Csv.h"
#include "core/CsvFormats.h"
#include "core/CsvImport.h"
#include "platform/Exception.h"

namespace {

using namespace coretest;

TCsvImport FromText(std::u16string_view text) {
  TLineBuffer lines;
  lines.SetText(text);
  return CsvImportFromLines(std::move(lines), u"in.csv");
}

TEST(CsvImport, KnownExportsAreMappedByColumnName) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* format;
    std::vector<TIDRec> entries;
  };
  const Case cases[] = {
      {"KeePassXC, a note over two lines and a quoted password",
       u"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
       u"\"Last Modified\",\"Created\"\r\n"
       u"\"Root\",\"Mail\",\"alice\",\"p,w\"\"1\",\"https://mail.example/\",\"line one\r\n"
       u"line two\",\"\",\"0\",\"2024-01-01T00:00:00Z\",\"2024-01-01T00:00:00Z\"\r\n"
       u"\"Root/Bank\",\"銀行\",\"bob\",\"pw2\",\"\",\"\",\"\",\"0\",\"\",\"\"\r\n",
       u"KeePassXC",
       {{u"Mail", u"alice", u"p,w\"1", u"https://mail.example/", u"line one line two", u"Root"},
        {u"銀行", u"bob", u"pw2", u"", u"", u"Root/Bank"}}},
      {"Bitwarden, personal vault (a secure note's row is one column short)",
       u"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
       u"login_password,login_totp\n"
       u"Social,1,login,Twitter,,,0,twitter.com,me@example.com,password123,\n"
       u",,login,My Bank,Bank PIN is 1234,\"PIN: 1234\",,https://bank.example/,john,pw456,\n"
       u",,note,My Note,\"This is a secure note.\",,,,,\n",
       u"Bitwarden",
       {{u"Twitter", u"me@example.com", u"password123", u"twitter.com", u"", u"Social"},
        {u"My Bank", u"john", u"pw456", u"https://bank.example/", u"Bank PIN is 1234", u""},
        {u"My Note", u"", u"", u"", u"This is a secure note.", u""}}},
      {"Bitwarden, organisation",
       u"collections,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
       u"login_totp\n"
       u"\"Social,Marketing\",login,Twitter,,,0,twitter.com,me@example.com,password123,\n",
       u"Bitwarden",
       {{u"Twitter", u"me@example.com", u"password123", u"twitter.com", u"", u"Social,Marketing"}}},
      {"Chrome",
       u"name,url,username,password\n"
       u"accounts.google.com,https://accounts.google.com/,alice@gmail.com,pw\n",
       u"Chrome/Edge",
       {{u"accounts.google.com", u"alice@gmail.com", u"pw", u"https://accounts.google.com/", u"",
         u""}}},
      {"Chrome with notes",
       u"name,url,username,password,note\nexample.com,https://example.com/,bob,pw,\"a, note\"\n",
       u"Chrome/Edge",
       {{u"example.com", u"bob", u"pw", u"https://example.com/", u"a, note", u""}}},
      {"Firefox: the host stands for the missing title",
       u"\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
       u"\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
       u"\"https://example.com:8443\",\"joe@example.com\",\"qwerty\",,"
       u"\"https://action.example.com\",\"{5ec0d12f}\",\"1589617814635\",\"1589710449871\","
       u"\"1589617846802\"\r\n",
       u"Firefox",
       {{u"example.com", u"joe@example.com", u"qwerty", u"https://example.com:8443", u"", u""}}},
      {"1Password 8",
       u"Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n"
       u"Amazon,https://amazon.com/,wendy,pw123,,false,false,shopping,\"Gift card\ncode\"\n",
       u"1Password",
       {{u"Amazon", u"wendy", u"pw123", u"https://amazon.com/", u"Gift card code", u"shopping"}}},
      {"1Password 7, names in lower case, spaces around them",
       u"title, website ,username,password,notes\nBank,https://bank.com/,wendy,9ye9,\n",
       u"1Password",
       {{u"Bank", u"wendy", u"9ye9", u"https://bank.com/", u"", u""}}},
      {"a header and no rows", u"name,url,username,password\r\n", u"Chrome/Edge", {}},
      {"TOVEK's own columns: a first row with one column name is an entry",
       u"Password,alice,pw,https://x.example/,,\r\nMail,bob,pw2,,n1,n2\r\n",
       u"",
       {{u"Password", u"alice", u"pw", u"https://x.example/", u"", u""},
        {u"Mail", u"bob", u"pw2", u"", u"n1", u"n2"}}},
      {"an empty file", u"", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCsvImport read = FromText(c.text);
    EXPECT_EQ(read.FormatName, c.format);
    EXPECT_EQ(read.Entries, c.entries);
  }
}

TEST(CsvImport, UnreadableFilesAreRefusedWholeWithTheirLine) {
  struct Case {
    const char16_t* text;
    const char16_t* message;  // the start of the message (after the file's name)
  };
  const Case cases[] = {
      {u"name,url,username,password\na,b,c,d\nshort,row\n",
       u"\" の 3 行目には 2 列しかありません (1 行目の見出しは 4 列)。"},
      {u"name,url,username,password\na,b,c,d\n\"open,b,c,d\nmore\n",
       u"\" の 3 行目で始まる引用符 (\") が、ファイルの終わりまで閉じられていません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << platform::ToUtf8(c.text));
    try {
      FromText(c.text);
      ADD_FAILURE() << "read";
    } catch (const ECsvLineError& e) {
      EXPECT_EQ(e.Message().rfind(u"CSV ファイル \"in.csv" + std::u16string(c.message), 0), 0u)
          << e.what();
    }
  }
}

TEST(CsvImport, AnUnknownHeaderNamesWhatWasFoundAndWhatIsRead) {
  const char16_t* const headers[] = {
      u"Account,Login Name,Password,Web Site,Comments\r\nx,y,z,w,v,u\r\n",  // KeePass 2
      u"\"Group\",\"Title\",\"Login\",\"Secret\",\"Website\",\"Notes\"\r\n",
      u"url,username,x,y,z,w\r\n",
      u"タイトル,ユーザー名,パスワード,URL,メモ,メモ2\r\n",
  };
  for (const char16_t* text : headers) {
    SCOPED_TRACE(platform::ToUtf8(text));
    try {
      FromText(text);
      ADD_FAILURE() << "read";
    } catch (const ECsvHeaderError& e) {
      const std::u16string& m = e.Message();
      EXPECT_EQ(m.rfind(u"CSV ファイル \"in.csv\" の 1 行目は列の見出しですが", 0), 0u) << e.what();
      TLineBuffer first;
      first.SetText(text);
      for (const std::u16string& column : SplitFields(first[0]))
        EXPECT_NE(m.find(u"\"" + column + u"\""), std::u16string::npos) << e.what();
      for (const TCsvFormat& f : KnownCsvFormats())
        EXPECT_NE(m.find(std::u16string(f.Name) + u": "), std::u16string::npos) << e.what();
      EXPECT_NE(m.find(u"login_password"), std::u16string::npos);
      EXPECT_NE(m.find(u"見出しの行なしで 6 列"), std::u16string::npos);
    }
  }
}

// Through the core: an unknown header changes neither the book nor the vault; a known
// export replaces the book and is saved.
TEST(CsvImport, TheCoreSavesOnlyWhatItUnderstood) {
  Folder f;
  f.core->Entries().AddEntry(TIDRec{u"kept", u"id", u"pw", u"", u"", u""});
  f.core->SaveVault();
  const std::string vault = ReadFile(f.Vault());
  WriteFile(f.dir / "unknown.csv",
            "\xEF\xBB\xBFTitel,Benutzer,Password,URL,Notes\r\na,b,c,d,e\r\n");
  EXPECT_THROW(f.core->ImportCsv(U(f.dir / "unknown.csv")), ECsvHeaderError);
  EXPECT_EQ(f.core->Entries().EntryCount(), 1);
  EXPECT_EQ(ReadFile(f.Vault()), vault);

  WriteFile(f.dir / "chrome.csv", "name,url,username,password\r\nsite,https://s.example/,u,p\r\n");
  f.core->ImportCsv(U(f.dir / "chrome.csv"));
  const std::vector<TIDRec> expect = {{u"site", u"u", u"p", u"https://s.example/", u"", u""}};
  EXPECT_EQ(f.core->Entries().Entries(), expect);
  EXPECT_EQ(f.Reopen()->Entries().Entries(), expect);
  EXPECT_EQ(f.core->Lines().Count(), 2);  // the lines read, header included
}

TEST(CsvImport, UrlHost) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"https://example.com", u"example.com"},
      {u"https://user:pw@example.com:8443/a/b?c#d", u"example.com"},
      {u"example.com/path", u"example.com"},
      {u"http://[::1]:8080/", u"[::1]"},
      {u"", u""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(UrlHost(url), host);
}

}  // namespace

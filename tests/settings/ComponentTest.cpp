// The component's life cycle, base folders, file errors, section operations and
// the number of file rewrites.
#include <new>

#include "IniFixture.h"
#include "platform/SysError.h"
#include "settings/MemIniFile.h"
#include "support/HeapWatch.h"
#include "support/TestSeams.h"

namespace settings_test {
namespace {

using settings::TExIniFile;
using settings::TStringList;

std::string Message(const Exception& e) {
  return e.what();
}

TEST_F(IniTest, CreateSetsTheDefaults) {
  TExIniFile ini;
  EXPECT_EQ(ini.BaseDir(), settings::bdApplication);
  EXPECT_EQ(ini.FileName(), u"");
  EXPECT_EQ(ini.Fence(), settings::fcNone);
  EXPECT_FALSE(ini.CaseSensitive());
  EXPECT_TRUE(ini.AutoUpdate());
  EXPECT_EQ(ini.FilePath(), Path16(""));  // bound to the program folder itself
}

TEST_F(IniTest, LoadedOpensTheExecutablesIniFileOnce) {
  const std::u16string exe = platform::ExecutablePath();
  std::u16string name = exe.substr(platform::FileNameStart(exe));
  if (const auto dot = name.rfind(u'.'); dot != std::u16string::npos) name.erase(dot);
  name += u".ini";
  Put("[s]\nk=from file\n", platform::ToUtf8(name));

  TExIniFile ini;
  ini.Loaded();
  EXPECT_EQ(ini.FileName(), name);
  EXPECT_EQ(ini.FilePath(), Path16(platform::ToUtf8(name)));
  EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"from file");

  // All later reads come from memory.
  Put("[s]\nk=changed\n", platform::ToUtf8(name));
  EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"from file");
}

TEST_F(IniTest, LoadedKeepsAStoredFileName) {
  Put("[s]\nk=1\n", "own.ini");
  TExIniFile ini;
  ini.SetFileName(u"own.ini");
  ini.Loaded();
  EXPECT_EQ(ini.FileName(), u"own.ini");
  EXPECT_EQ(ini.ReadInteger(u"s", u"k", 0), 1);
}

TEST_F(IniTest, ReopeningDropsUnsavedChangesAndCaseSensitivity) {
  Put("[s]\nk=1\n");
  auto ini = Open();
  ini->SetAutoUpdate(false);
  ini->SetCaseSensitive(true);
  ini->WriteInteger(u"s", u"k", 2);
  ini->SetFileName(u"t.ini");
  EXPECT_FALSE(ini->CaseSensitive());
  EXPECT_EQ(ini->ReadInteger(u"S", u"K", 0), 1);
  ini->WriteInteger(u"s", u"k", 3);
  ini->SetBaseDir(settings::bdApplication);  // reassigning the base folder reopens too
  EXPECT_EQ(ini->ReadInteger(u"s", u"k", 0), 1);
}

TEST_F(IniTest, DestroyDoesNotWrite) {
  {
    auto ini = Open();
    ini->SetAutoUpdate(false);
    ini->WriteString(u"s", u"k", u"v");
  }
  EXPECT_FALSE(std::filesystem::exists(testsystem::PathOf(Path())));
  {
    auto ini = Open();
    ini->SetAutoUpdate(false);
    ini->WriteString(u"s", u"k", u"v");
    ini->UpdateFile();
  }
  EXPECT_EQ(Get(), "[s]\r\nk=v\r\n\r\n");
}

TEST_F(IniTest, BaseFolders) {
  const std::string config = dir_ + "config";
  std::filesystem::create_directories(testsystem::PathOf(config));
  Put("[s]\nk=appdata\n", "config/a.ini");

  // The user's configuration folder (bdAppData): posix/ and win32/BaseFolderTest.cpp.
  TExIniFile ini;
  ini.SetFileName(u"a.ini");
  ini.SetBaseDir(settings::bdWindows);
  EXPECT_EQ(ini.FilePath(), platform::SystemConfigFolder() + u"a.ini");
  ini.SetBaseDir(settings::bdNone);
  EXPECT_EQ(ini.FilePath(), u"a.ini");
  ini.SetBaseDir(settings::bdApplication);
  EXPECT_EQ(ini.FilePath(), Path16("a.ini"));
  // A name with a path is used as it is, whatever the base folder.
  ini.SetBaseDir(settings::bdWindows);
  ini.SetFileName(Path16("config/a.ini"));
  EXPECT_EQ(ini.FilePath(), Path16("config/a.ini"));
  EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"appdata");
}

TEST_F(IniTest, ComponentWithoutFileNameReadsNothingAndCannotWrite) {
  Put("[s]\nk=1\n");
  TExIniFile ini;
  EXPECT_FALSE(ini.SectionExists(u"s"));
  try {
    ini.WriteInteger(u"s", u"k", 2);
    FAIL() << "the folder itself was written";
  } catch (const EFCreateError& e) {
    EXPECT_NE(Message(e).find(dir_), std::string::npos) << Message(e);
  }
  EXPECT_EQ(ini.ReadInteger(u"s", u"k", 0), 2);  // the change stays in memory
}

TEST_F(IniTest, FolderInPlaceOfTheFile) {
  std::filesystem::create_directories(testsystem::PathOf(Path()));
  ExpectRefused("t.ini", u"ファイルではなくフォルダーです。");
  EXPECT_TRUE(std::filesystem::is_directory(testsystem::PathOf(Path())));
}

// A file above 1 MiB is an open error naming it (never read), and the component then
// writes nothing; so is anything but a regular file (each system's kinds of file:
// posix/ and win32/NonFileSettingsTest.cpp).
TEST_F(IniTest, SettingsFileTooLarge) {
  std::ofstream(testsystem::PathOf(Path("too large.ini"))).close();
  std::filesystem::resize_file(testsystem::PathOf(Path("too large.ini")),
                               settings::kSettingsSizeLimit + 1);
  ExpectRefused("too large.ini", u"ファイルが大きすぎます。");
  // Exactly 1 MiB is read.
  const std::string tail = "\n[s]\nk=3\n";
  Put(std::string(settings::kSettingsSizeLimit - tail.size(), ';') + tail, "limit.ini");
  ASSERT_EQ(std::filesystem::file_size(Path("limit.ini")), settings::kSettingsSizeLimit);
  EXPECT_EQ(Open(u"limit.ini")->ReadInteger(u"s", u"k", 0), 3);
}

// The settings file at exactly the limit, in each encoding: read, and written back the
// same when nothing grows. A write that would make it larger than the reader takes is
// refused with the file named, and the former file stays, so that the next start
// still reads its settings. (Foreign entries are never dropped to make room: they are
// another program's, or the user's.)
TEST_F(IniTest, SettingsFileAtTheLimitIsWrittenOnlyWhileItCanBeRead) {
  struct Case {
    const char* name;
    std::string bom;
    size_t unit;  // bytes a character
  };
  const Case cases[] = {{"ANSI", "", 1}, {"UTF-8", "\xEF\xBB\xBF", 1}, {"UTF-16LE", "\xFF\xFE", 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // "[big]", "v=<value>", and the empty line, as written: CR LF after each.
    const size_t fixed = std::string("[big]\r\nv=\r\n\r\n").size();
    const size_t chars = (settings::kSettingsSizeLimit - k.bom.size()) / k.unit - fixed;
    std::string text = "[big]\r\nv=" + std::string(chars, 'x') + "\r\n\r\n";
    std::string bytes = k.bom;
    for (const char c : text) {
      bytes.push_back(c);
      if (k.unit == 2) bytes.push_back('\0');
    }
    Put(bytes);
    ASSERT_EQ(Get().size(), settings::kSettingsSizeLimit);
    auto ini = Open();
    const std::u16string value = ini->ReadString(u"big", u"v", u"");
    EXPECT_EQ(value.size(), chars);
    ini->WriteString(u"big", u"v", value);  // the same content, written as the program writes it
    EXPECT_EQ(Get(), bytes);
    EXPECT_EQ(Open()->ReadString(u"big", u"v", u""), value);
    // The window's own entries on top: refused, the file as it was.
    try {
      ini->WriteInteger(u"Items", u"size", 170);
      ADD_FAILURE() << "wrote a file above the limit";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(Message(e), platform::ToUtf8(u"ファイル \"" + Path16() +
                                             u"\" を作成できません。ファイルが大きすぎます。"));
    }
    EXPECT_EQ(Get(), bytes);
    EXPECT_EQ(ini->ReadInteger(u"Items", u"size", 0), 170);  // the change stays in the store
    EXPECT_EQ(Open()->ReadString(u"big", u"v", u""), value);
  }
}

TEST_F(IniTest, FailedRewriteKeepsTheOldFileAndTheChange) {
  Put("[s]\nk=old\n");
  auto ini = Open();
  {
    const platform::TScopedFileFaultHook fault([](platform::TFileStep step) {
      return step == platform::TFileStep::Rename ? platform::kErrorDiskFull : 0;
    });
    EXPECT_THROW(ini->WriteString(u"s", u"k", u"new"), EFCreateError);
    EXPECT_EQ(Get(), "[s]\nk=old\n");
    EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u"new");
  }
  ini->UpdateFile();
  EXPECT_EQ(Get(), "[s]\r\nk=new\r\n\r\n");
}

TEST_F(IniTest, UnreadableFileRaisesTheOpenErrorAndIsNeverWritten) {
  // A regular file whose reading fails, whoever runs the test.
  const std::string unreadable = testsystem::Utf8(testsystem::UnreadableFile());
  TExIniFile ini;
  try {
    ini.SetFileName(platform::FromUtf8(unreadable));
    FAIL() << "no open error";
  } catch (const EFOpenError& e) {
    EXPECT_NE(Message(e).find(unreadable), std::string::npos) << Message(e);
    EXPECT_NE(Message(e).find("開けません"), std::string::npos) << Message(e);
  }
  EXPECT_EQ(ini.ReadString(u"s", u"k", u"def"), u"def");
  EXPECT_THROW(ini.WriteString(u"s", u"k", u"v"), EFOpenError);
  EXPECT_THROW(ini.UpdateFile(), EFOpenError);
  EXPECT_FALSE(ini.SectionExists(u"s"));
  // A later opening of a good file works again.
  Put("[s]\nk=1\n");
  ini.SetFileName(Path16());
  ini.WriteInteger(u"s", u"k", 2);
  EXPECT_EQ(Get(), "[s]\r\nk=2\r\n\r\n");
}

// Opening a file whatever fails on the way (here each allocation in turn) leaves an
// empty component that can still be read and refuses to be written: the file stays as
// it was, and a later opening works.
TEST_F(IniTest, FailedOpeningLeavesAnEmptyStoreThatIsNeverWritten) {
  Put("[s]\nk=1\n");
  Put("[old]\nv=0\n", "old.ini");
  TExIniFile ini;
  ini.SetFileName(u"old.ini");
  ini.SetCaseSensitive(true);
  const long failures = heapwatch::ForEachFailingAllocation(
      [&] { ini.SetFileName(u"t.ini"); },
      [&] {
        EXPECT_FALSE(ini.CaseSensitive());
        EXPECT_FALSE(ini.SectionExists(u"old"));
        EXPECT_EQ(ini.ReadString(u"s", u"k", u"def"), u"def");
        EXPECT_THROW(ini.WriteString(u"s", u"k", u"v"), std::bad_alloc);
        EXPECT_THROW(ini.UpdateFile(), std::bad_alloc);
        EXPECT_EQ(Get(), "[s]\nk=1\n");
        ini.SetFileName(u"old.ini");  // back to a readable file
        ini.SetCaseSensitive(true);
      });
  EXPECT_GT(failures, 0);
  EXPECT_EQ(ini.ReadInteger(u"s", u"k", 0), 1);
  ini.WriteInteger(u"s", u"k", 2);
  EXPECT_EQ(Get(), "[s]\r\nk=2\r\n\r\n");
}

TEST_F(IniTest, NewFileIsOwnerOnly) {
  auto ini = Open();
  ini->WriteString(u"s", u"k", u"v");
  EXPECT_EQ(testsystem::OwnerOnlyProblem(testsystem::PathOf(Path())), "");
}

// ---------------------------------------------------------------------------
// Sections and entries

TEST_F(IniTest, SectionQueries) {
  Put("[a]\nx=1\nbare\ny=2\n[empty]\n[b]\nz=3\n");
  auto ini = Open();
  EXPECT_TRUE(ini->SectionExists(u"EMPTY"));
  EXPECT_FALSE(ini->SectionExists(u"c"));
  EXPECT_TRUE(ini->ValueExists(u"a", u"BARE"));
  EXPECT_TRUE(ini->ValueExists(u"a", u"y"));
  EXPECT_FALSE(ini->ValueExists(u"a", u"z"));
  EXPECT_FALSE(ini->ValueExists(u"c", u"x"));

  TStringList list{u"stale"};
  ini->ReadSection(u"A", list);
  EXPECT_EQ(list, (TStringList{u"x", u"bare", u"y"}));
  ini->ReadSection(u"c", list);
  EXPECT_TRUE(list.empty());
  ini->ReadSections(list);
  EXPECT_EQ(list, (TStringList{u"a", u"empty", u"b"}));
  ini->ReadSectionValues(u"a", list);
  EXPECT_EQ(list, (TStringList{u"x=1", u"bare", u"y=2"}));
}

TEST_F(IniTest, EraseSectionAndDeleteKey) {
  Put("[a]\nk=1\nK=2\nm=3\n[b]\nz=1\n[c]\n");
  auto ini = Open();
  ini->DeleteKey(u"a", u"k");  // the later of the two goes
  EXPECT_EQ(ini->ReadInteger(u"a", u"k", 0), 1);
  ini->EraseSection(u"B");
  EXPECT_EQ(Get(), "[a]\r\nk=1\r\nm=3\r\n\r\n[c]\r\n\r\n");
  EXPECT_FALSE(ini->SectionExists(u"b"));
  ini->WriteInteger(u"b", u"n", 5);  // a new section goes after the last one
  EXPECT_EQ(Get(), "[a]\r\nk=1\r\nm=3\r\n\r\n[c]\r\n\r\n[b]\r\nn=5\r\n\r\n");
  EXPECT_EQ(ini->ReadInteger(u"c", u"x", 9), 9);
}

TEST_F(IniTest, EveryWriteRewritesTheFile) {
  auto ini = Open();
  ini->WriteString(u"s", u"k", u"v");
  CountRewrites();
  ini->WriteString(u"s", u"k", u"v");  // unchanged value
  EXPECT_EQ(rewrites_, 1);
  ini->EraseSection(u"nothing");
  ini->DeleteKey(u"s", u"nothing");
  EXPECT_EQ(rewrites_, 3);
  ini->SetAutoUpdate(false);
  ini->WriteString(u"s", u"k", u"w");
  ini->EraseSection(u"s");
  EXPECT_EQ(rewrites_, 3);
  ini->UpdateFile();
  EXPECT_EQ(rewrites_, 4);
  EXPECT_EQ(Get(), "");
}

}  // namespace
}  // namespace settings_test

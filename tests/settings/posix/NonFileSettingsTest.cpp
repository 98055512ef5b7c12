// Settings files that are no regular file: a FIFO, a device and a dangling symbolic
// link are refused with their reason (never waited on, never read); a settings file
// behind a symbolic link is read through it and rewritten in the file it leads to.
#include <sys/stat.h>

#include <filesystem>

#include "settings/IniFixture.h"

namespace settings_test {
namespace {

TEST_F(IniTest, SettingsFileThatIsNoFile) {
  ::mkfifo(Path("fifo.ini").c_str(), 0600);
  ExpectRefused("fifo.ini", u"通常のファイルではなく名前付きパイプ (FIFO) です。");
  std::filesystem::create_symlink("/dev/zero", Path("device.ini"));
  ExpectRefused("device.ini", u"通常のファイルではなくデバイスです。");
  std::filesystem::create_symlink(Path("gone.ini"), Path("dangling.ini"));
  ExpectRefused("dangling.ini", u"シンボリック リンクのリンク先がありません。");
  EXPECT_FALSE(std::filesystem::exists(Path("gone.ini")));
}

TEST_F(IniTest, SettingsFileBehindALink) {
  std::filesystem::create_directory(Path("synced"));
  Put("[s]\nk=1\n", "synced/t.ini");
  std::filesystem::create_symlink(Path("synced/t.ini"), Path());
  auto ini = Open();
  EXPECT_EQ(ini->ReadInteger(u"s", u"k", 0), 1);
  ini->WriteInteger(u"s", u"k", 2);
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(Get("synced/t.ini"), "[s]\r\nk=2\r\n\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("synced")), {}), 1);
}

}  // namespace
}  // namespace settings_test

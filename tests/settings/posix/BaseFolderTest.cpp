// The user's configuration folder (bdAppData) is XDG_CONFIG_HOME.
#include <cstdlib>
#include <filesystem>

#include "settings/IniFixture.h"

namespace settings_test {
namespace {

TEST_F(IniTest, AppDataIsTheXdgConfigFolder) {
  const std::string config = dir_ + "config";
  std::filesystem::create_directories(testsystem::PathOf(config));
  Put("[s]\nk=appdata\n", "config/a.ini");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  settings::TExIniFile ini;
  ini.SetFileName(u"a.ini");
  ini.SetBaseDir(settings::bdAppData);
  EXPECT_EQ(ini.FilePath(), Path16("config/a.ini"));
  EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"appdata");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace settings_test

// The user's configuration folder (bdAppData) is the roaming application-data folder of
// the known-folder API; "\" and a drive letter's colon mark a path part.
#include "settings/IniFixture.h"

namespace settings_test {
namespace {

TEST_F(IniTest, AppDataIsTheRoamingFolder) {
  settings::TExIniFile ini;
  ini.SetFileName(u"a.ini");
  ini.SetBaseDir(settings::bdAppData);
  EXPECT_EQ(ini.FilePath(), platform::UserConfigFolder() + u"a.ini");
  EXPECT_TRUE(platform::IsPathDelimiter(platform::UserConfigFolder().back()));
  EXPECT_NE(platform::UserConfigFolder().find(u":\\"), std::u16string::npos);
  EXPECT_TRUE(platform::IsPathDelimiter(platform::SystemConfigFolder().back()));
  for (const std::u16string name : {u"sub\\a.ini", u"C:a.ini"}) {
    ini.SetFileName(name);
    EXPECT_EQ(ini.FilePath(), name);
  }
}

}  // namespace
}  // namespace settings_test

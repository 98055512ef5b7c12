// A settings file that is no regular file: "aux.ini" is the device AUX wherever it
// stands, and is refused with its reason.
#include "settings/IniFixture.h"

namespace settings_test {
namespace {

TEST_F(IniTest, SettingsFileThatIsNoFile) {
  ExpectRefused("aux.ini", u"通常のファイルではなくデバイスです。");
}

}  // namespace
}  // namespace settings_test

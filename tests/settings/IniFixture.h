// A temporary program folder per test, and helpers to look at the files in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/Strings.h"
#include "settings/ExIniFile.h"
#include "support/TestSeams.h"
#include "support/TestSystem.h"

namespace settings_test {

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::ToUtf8(
        platform::WithPathDelimiter(platform::PathText(testsystem::MakeTempFolder("tovek-ini-"))));
    folder_.emplace(platform::FromUtf8(dir_));
  }
  void TearDown() override { std::filesystem::remove_all(testsystem::PathOf(dir_)); }

  std::string Path(const std::string& name = "t.ini") const { return dir_ + name; }
  std::u16string Path16(const std::string& name = "t.ini") const {
    return platform::FromUtf8(Path(name));
  }
  void Put(const std::string& bytes, const std::string& name = "t.ini") const {
    std::ofstream(testsystem::PathOf(Path(name)), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name = "t.ini") const {
    std::ifstream in(testsystem::PathOf(Path(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A component opened on t.ini in the program folder, as the window has it.
  std::unique_ptr<settings::TExIniFile> Open(const std::u16string& name = u"t.ini") const {
    auto ini = std::make_unique<settings::TExIniFile>();
    ini->SetFileName(name);
    return ini;
  }
  // The file `name` (made by the caller) is refused when it is opened, with an open
  // error naming it for `reason`, and the component then writes nothing.
  void ExpectRefused(const std::string& name, const std::u16string& reason) const {
    settings::TExIniFile ini;
    try {
      ini.SetFileName(Path16(name));
      ADD_FAILURE() << "opened";
    } catch (const EFOpenError& e) {
      EXPECT_STREQ(e.what(), platform::ToUtf8(platform::Format(u"ファイル %s は開けません。 %s ",
                                                               {Path16(name), reason}))
                                 .c_str());
    }
    EXPECT_THROW(ini.WriteString(u"s", u"k", u"v"), EFOpenError);
  }
  // Counts the file rewrites from now on.
  void CountRewrites() {
    rewrites_ = 0;
    counter_.emplace([this](platform::TFileStep step) {
      if (step == platform::TFileStep::Open) ++rewrites_;
      return 0;
    });
  }

  std::string dir_;
  int rewrites_ = 0;
  std::optional<platform::TScopedProgramFolder> folder_;
  std::optional<platform::TScopedFileFaultHook> counter_;
};

}  // namespace settings_test

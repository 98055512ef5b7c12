// A temporary folder for the tests of file kinds, identities, links and the lock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Files.h"
#include "support/TestSystem.h"

namespace filekinds {

namespace fs = std::filesystem;

class FileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsystem::MakeTempFolder("tovek_kinds_"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path P(const std::string& name) const { return dir_ / testsystem::PathOf(name); }
  static std::u16string U(const fs::path& p) { return platform::PathText(p); }
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

}  // namespace filekinds

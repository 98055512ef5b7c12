#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/NewFile.h"
#include "platform/Strings.h"
#include "platform/SysError.h"
#include "support/TestSeams.h"
#include "support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsystem::MakeTempFolder("tovek-files-");
    path_ = platform::PathText(dir_ / "target.bin");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Content() {
    auto r = platform::ReadWholeFile(path_);
    return std::string(r.bytes.begin(), r.bytes.end());
  }
  size_t FilesInDir() { return std::distance(fs::directory_iterator(dir_), {}); }
  // The target, owner-only with this content, is the folder's only file.
  void ExpectOnlyTarget(const std::string& content) {
    EXPECT_EQ(Content(), content);
    EXPECT_EQ(testsystem::OwnerOnlyProblem(platform::NativePath(path_)), "");
    EXPECT_EQ(FilesInDir(), 1u);
  }

  fs::path dir_;
  std::u16string path_;
};

TEST_F(ReplaceFileTest, WritesOwnerOnlyFileAndReplacesOldContent) {
  ASSERT_EQ(platform::ReplaceFile(path_, "first"), 0);
  ASSERT_EQ(platform::ReplaceFile(path_, "second"), 0);
  ExpectOnlyTarget("second");
}

TEST_F(ReplaceFileTest, FailedStepKeepsFormerFileAndLeavesNoTemporary) {
  ASSERT_EQ(platform::ReplaceFile(path_, "kept"), 0);
  for (auto failing : {platform::FileStep::Open, platform::FileStep::Write,
                       platform::FileStep::Flush, platform::FileStep::Rename}) {
    const platform::TScopedFileFaultHook fault(
        [failing](platform::FileStep s) { return s == failing ? platform::kErrorDiskFull : 0; });
    EXPECT_EQ(platform::ReplaceFile(path_, "lost"), platform::kErrorDiskFull);
    ExpectOnlyTarget("kept");
  }
}

using CreateNewFileTest = ReplaceFileTest;

TEST_F(CreateNewFileTest, CreatesOwnerOnlyFileButNeverReplaces) {
  ASSERT_EQ(platform::CreateNewFile(path_, "first", 5), 0);
  EXPECT_EQ(platform::CreateNewFile(path_, "second", 6), platform::kErrorFileExists);
  ExpectOnlyTarget("first");
}

TEST_F(CreateNewFileTest, FailedStepLeavesNeitherTargetNorTemporary) {
  for (auto failing : {platform::FileStep::Open, platform::FileStep::Write,
                       platform::FileStep::Flush, platform::FileStep::Rename}) {
    const platform::TScopedFileFaultHook fault(
        [failing](platform::FileStep s) { return s == failing ? platform::kErrorDiskFull : 0; });
    EXPECT_EQ(platform::CreateNewFile(path_, "lost", 4), platform::kErrorDiskFull);
    EXPECT_FALSE(platform::FileExists(path_));
    EXPECT_EQ(FilesInDir(), 0u);
  }
}

TEST_F(ReplaceFileTest, DirectoryInPlaceOfTargetFails) {
  fs::create_directory(platform::NativePath(path_));
  EXPECT_NE(platform::ReplaceFile(path_, "x"), 0);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ReplaceFileTest, ReadOfMissingFileReportsErrno) {
  auto r = platform::ReadWholeFile(path_);
  EXPECT_EQ(r.error, platform::kErrorFileNotFound);
}

}  // namespace

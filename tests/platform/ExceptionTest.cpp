#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/Exception.h"
#include "platform/SysError.h"
#include "support/ErrorKind.h"

namespace {

// Runs `fail` behind a layer boundary that names "book.dic".
void AtBoundary(const std::function<void()>& fail) {
  try {
    fail();
  } catch (...) {
    RethrowAsException(u"book.dic");
  }
}

// Every exception class of the runtime carries its fixed kind beside its message.
TEST(Exception, ClassesCarryTheirKind) {
  const struct {
    std::function<void()> raise;
    TErrorKind kind;
  } cases[] = {
      {[] { throw EArgumentOutOfRangeException(); }, TErrorKind::Argument},
      {[] { throw EStringListError(3); }, TErrorKind::Argument},
      {[] { throw EEncodingError(); }, TErrorKind::Encoding},
      {[] { throw EConvertError("x"); }, TErrorKind::Format},
      {[] { throw EInOutError(platform::kErrorIo); }, TErrorKind::InOut},
      {[] { throw EFOpenError(u"a", platform::kErrorIo); }, TErrorKind::InOut},
      {[] { throw EFCreateError(u"a", platform::kErrorIo); }, TErrorKind::InOut},
      {[] { throw ECipherException("x"); }, TErrorKind::Crypto},
      {[] { throw Exception(TErrorKind::KeyFile, u"x"); }, TErrorKind::KeyFile},
  };
  for (const auto& c : cases) EXPECT_THROW_KIND(c.raise(), c.kind);
}

// Standard exceptions leave a boundary as Exceptions of kind Internal naming the file;
// the program's own pass unchanged, with their class and message.
TEST(Exception, BoundaryWrapsStandardExceptions) {
  const struct {
    std::function<void()> raise;
    std::u16string message;  // the start of the message
  } cases[] = {
      {[] { throw std::bad_alloc(); }, u"book.dic: メモリが不足しています"},
      {[] { throw std::runtime_error("no service"); }, u"book.dic: no service"},
      {[] { throw std::system_error(std::make_error_code(std::errc::io_error), "step"); },
       u"book.dic: step: "},
      {[] { throw std::filesystem::filesystem_error("walk", std::error_code()); }, u"book.dic: "},
  };
  for (const auto& c : cases) {
    try {
      AtBoundary(c.raise);
      ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Kind(), TErrorKind::Internal) << e.what();
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.what();
    }
  }
  try {
    AtBoundary([] { throw EStringListError(7); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Kind(), TErrorKind::Argument);
    EXPECT_EQ(e.Message(), u"リストのインデックスが範囲を超えています (7)");
  }
  EXPECT_THROW(AtBoundary([] { throw 42; }), int);
}

// An error about a file's content gets the file (and line) in front of its own text,
// once, and keeps its class; the file errors name their file already.
TEST(Exception, NameFileKeepsTheTextAndTheClass) {
  try {
    try {
      throw EStringListError(2);
    } catch (Exception& e) {
      e.NameFile(u"/b/in.csv", 3);
      e.NameFile(u"/b/other.csv");  // named already: unchanged
      throw;
    }
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(),
              u"ファイル \"/b/in.csv\" の 3 行目: リストのインデックスが範囲を超えています (2)");
    EXPECT_EQ(std::string(e.what()),
              "ファイル \"/b/in.csv\" の 3 行目: リストのインデックスが範囲を超えています (2)");
    EXPECT_TRUE(e.NamesFile());
  }
  Exception cipher(TErrorKind::Crypto, "RSA decoding error: Block too small");
  EXPECT_FALSE(cipher.NamesFile());
  cipher.NameFile(u"/b/TOVEK.dic");
  EXPECT_EQ(cipher.Message(), u"ファイル \"/b/TOVEK.dic\": RSA decoding error: Block too small");
  EFOpenError open(u"/b/TOVEK.Pri", platform::kErrorFileNotFound);
  const std::u16string before = open.Message();
  open.NameFile(u"/b/TOVEK.Pub");
  EXPECT_EQ(open.Message(), before);
}

}  // namespace

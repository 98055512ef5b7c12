// The exception classes of the runtime: every error in TOVEK is one of these.
// The message is UTF-16 like every string of the program; what() gives it as UTF-8.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);
  // A message given as UTF-8 text (the fixed English and Japanese texts in the code).
  explicit Exception(std::string_view utf8_message);

  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  std::u16string FMessage;
  std::string FUtf8;
};

// An index outside the valid range: "引数が範囲外です".
class EArgumentOutOfRangeException : public Exception {
 public:
  EArgumentOutOfRangeException();
};

// A string list read past its end: "リストのインデックスが範囲を超えています (%d)".
class EStringListError : public Exception {
 public:
  explicit EStringListError(int index);
};

// Bytes that are not valid in the expected encoding.
class EEncodingError : public Exception {
 public:
  EEncodingError();
};

// A text that is not a valid number.
class EConvertError : public Exception {
  using Exception::Exception;
};

// A failed file step of text-file I/O; the message names the cause.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int os_error);
  int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};

// A file that cannot be opened: "ファイル %s は開けません。 %s ".
class EFOpenError : public Exception {
 public:
  EFOpenError(std::u16string_view path, int os_error);
};

// A file that cannot be created: "ファイル "%s" を作成できません。%s".
class EFCreateError : public Exception {
 public:
  EFCreateError(std::u16string_view path, int os_error);
};

// Raised only by the enciphered key-record variant.
class ECipherException : public Exception {
  using Exception::Exception;
};

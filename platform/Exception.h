// The exception classes of the runtime: every error in TOVEK is one of these.
// The message is UTF-16 like every string of the program; what() gives it as UTF-8.
// Beside its exact message every exception carries a kind, so that callers and tests
// tell errors apart without reading the text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

// What went wrong, in broad classes.
enum class TErrorKind {
  Argument,     // a value outside what the operation takes (an index, an operand, a target)
  Encoding,     // bytes or characters not valid in the expected encoding
  InOut,        // a file or system step failed (open, create, read, write, lock, folder)
  Format,       // a file or text whose content is not in the expected form
  Crypto,       // a cipher step failed: a block that does not decrypt, a failed key pair
  KeyFile,      // a key file missing, unpaired or not a key
  SaveRefused,  // saving refused: the book is not whole or the file changed meanwhile
  Internal,     // the system or the program itself failed (no memory, no random source)
};

// The kind's name, for messages of tests and logs ("argument", "I/O", ...).
const char* ErrorKindName(TErrorKind kind) noexcept;

class Exception : public std::exception {
 public:
  Exception(TErrorKind kind, std::u16string message);
  // A message given as UTF-8 text (the fixed English and Japanese texts in the code).
  Exception(TErrorKind kind, std::string_view utf8_message);

  TErrorKind Kind() const noexcept { return FKind; }
  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

  // Whether the message names the file it is about (the file errors do, and so do the
  // errors whose text was written with the file in it).
  bool NamesFile() const noexcept { return FNamesFile; }
  // Puts the file that was being read, and with `line` above 0 the line (counted from
  // 1), in front of a message that names none, keeping the message as it was:
  //   ファイル "<path>": <message>
  //   ファイル "<path>" の <line> 行目: <message>
  // Called where an error about a file's content (a cipher error, a line that does not
  // split) passes the code that knows which file it was; the exception keeps its class
  // and kind, so it is rethrown with `throw;`.
  void NameFile(std::u16string_view path, int line = 0);

 protected:
  // For the classes whose every message names its file.
  void MarkFileNamed() noexcept { FNamesFile = true; }

 private:
  TErrorKind FKind;
  std::u16string FMessage;
  std::string FUtf8;
  bool FNamesFile = false;
};

// An exception class whose every instance is of one kind.
template <TErrorKind KindOfAll>
class TKindException : public Exception {
 public:
  explicit TKindException(std::u16string message) : Exception(KindOfAll, std::move(message)) {}
  explicit TKindException(std::string_view utf8_message) : Exception(KindOfAll, utf8_message) {}
};

// The same for classes whose every message names the file it is about.
template <TErrorKind KindOfAll>
class TFileKindException : public TKindException<KindOfAll> {
 public:
  explicit TFileKindException(std::u16string message)
      : TKindException<KindOfAll>(std::move(message)) {
    this->MarkFileNamed();
  }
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
class EConvertError : public TKindException<TErrorKind::Format> {
  using TKindException::TKindException;
};

// A failed file step of text-file I/O; the message names the cause.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int osError);
  int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};

// A file that cannot be opened: "ファイル %s は開けません。 %s ".
class EFOpenError : public Exception {
 public:
  EFOpenError(std::u16string_view path, int osError);
};

// A file that cannot be created: "ファイル "%s" を作成できません。%s".
class EFCreateError : public Exception {
 public:
  EFCreateError(std::u16string_view path, int osError);
};

// Raised only by the enciphered key-record variant.
class ECipherException : public TKindException<TErrorKind::Crypto> {
  using TKindException::TKindException;
};

// For the boundary of a layer, called only inside a catch block: rethrows the exception
// being handled unchanged when it is an Exception (or not a standard exception at all);
// a standard one (std::bad_alloc, std::runtime_error, std::system_error, a file system
// error) becomes an Exception of kind Internal whose message is `what` (the file or
// the operation concerned), ": " and the failure.
[[noreturn]] void RethrowAsException(std::u16string_view what);

#include "app/core/Vault.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "rsa/LbRSA.h"

std::u16string AnsiVaultText(const TEntryBook& book) {
  return platform::AnsiToUnicode(platform::UnicodeToAnsi(VaultText(book)));
}

void SaveVault(const TEntryBook& book, TLbRSA& cipher, std::u16string_view path) {
  const std::u16string armour = cipher.EncryptString(AnsiVaultText(book));
  const std::string bytes = platform::UnicodeToAnsi(armour);
  if (const int err = platform::ReplaceFile(path, bytes); err != 0) throw EInOutError(err);
}

std::string LastLine(std::string_view bytes) {
  // A break at the very end closes the last line and starts none.
  if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
  if (!bytes.empty() && bytes.back() == '\r') {
    // "\r\n" was one break; a lone "\r" is one too.
    bytes.remove_suffix(1);
  }
  const size_t brk = bytes.find_last_of("\r\n");
  return std::string(brk == std::string_view::npos ? bytes : bytes.substr(brk + 1));
}

bool LoadVault(TLbRSA& cipher, std::u16string_view path, TLineBuffer& lines) {
  if (!platform::FileExists(path)) return false;
  const platform::ReadResult file = platform::ReadWholeFile(path);
  if (file.error != 0) throw EInOutError(file.error);
  const std::string line = LastLine(
      std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
  const std::u16string text = cipher.DecryptString(platform::AnsiToUnicode(line));
  lines.SetText(text);
  return true;
}

// The vault file: the book's vault text, encrypted by the cipher component and
// stored as one line of Base64 text.
#pragma once

#include <string>
#include <string_view>

#include "app/core/VaultText.h"

class TLbRSA;

// The vault text of the book as it will be stored: every line in the ANSI code page
// (characters without a counterpart become their replacement), back in UTF-16.
std::u16string AnsiVaultText(const TEntryBook& book);

// Encrypts the book with the cipher's public key and replaces the file `path` by the
// Base64 text (no line end), atomically and owner-only. EInOutError on a failed file
// step; the former file then stays as it was.
void SaveVault(const TEntryBook& book, TLbRSA& cipher, std::u16string_view path);

// The last line of a file's text: the line after the last line break, or the one
// before a break at the very end; an empty text gives an empty line.
std::string LastLine(std::string_view bytes);

// If `path` exists: reads its last line, decrypts it with the cipher's private key and
// sets `lines` from the text; returns true. A missing file returns false and changes
// nothing. On any error (EInOutError, the cipher's errors) `lines` stays as it was.
bool LoadVault(TLbRSA& cipher, std::u16string_view path, TLineBuffer& lines);

// The key files of the book: reading one so that its errors name it, and telling
// whether two keys are the two keys of one pair. Every place that loads key files or
// completes a pair checks the pair here before anything can be written with it: a
// public key that does not match the private key would encrypt a vault that nothing
// can open again.
#pragma once

#include <string_view>

#include "platform/Exception.h"

class TLbRSAKey;

// A key file is missing while the other one exists, no key file exists where keys
// are only loaded, the two key files belong to no one pair, or one is no key.
class EKeyFileError : public TKindException<TErrorKind::KeyFile> {
  using TKindException::TKindException;
};

// Loads the key file `path` into `key`. Its errors name the file: the file errors
// already do, the key record's own ("Invalid Asymmetric Key", "Invalid RSA Key", for a
// file that is empty, damaged or above 4097 bytes) get it in front of their text.
void LoadKeyFile(TLbRSAKey& key, std::u16string_view path);

// Whether `pub` and `pri` are the two keys of one pair: their moduli agree and one
// random block encrypted with `pub` comes back whole when decrypted with `pri`. Keys
// without numbers are no pair. Nothing is written and no error leaves.
bool IsKeyPair(const TLbRSAKey& pub, const TLbRSAKey& pri);

// IsKeyPair, or EKeyFileError naming both files as keys that are no pair.
void CheckKeyPair(const TLbRSAKey& pub, const TLbRSAKey& pri, std::u16string_view pubPath,
                  std::u16string_view priPath);

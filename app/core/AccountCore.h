// TAccountCore ties the account book together for the window and for tovek-cli:
// the program folder, the entry book, the line buffer, the cipher with its key files,
// the vault file and the CSV commands.
//
// Start-up (the window's FormCreate):
//     core.LoadKeys(TKeyMode::LoadOrGenerate);   // step 3
//     LoadSettings();                              // the window's own step 4
//     core.OpenBook();                             // steps 5 and 6
// or in one call core.StartUp([&] { LoadSettings(); }). Each step raises on error and
// the later steps must not run.
//
// Saving is refused (ESaveRefused) while the book in memory may be only part of the
// book in the vault file: until OpenBook has completed, after a vault that would not
// decrypt or a line that stopped LoadEntries, after a failed import, and while the key
// pair is not loaded. A successful import (which saves) lifts the refusal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/core/EntryBook.h"
#include "app/core/VaultText.h"
#include "platform/Exception.h"

class TLbRSA;

inline constexpr char16_t kVaultFileName[] = u"TOVEK.dic";
inline constexpr char16_t kPublicKeyFileName[] = u"TOVEK.Pub";
inline constexpr char16_t kPrivateKeyFileName[] = u"TOVEK.Pri";

// Saving refused because the book is not whole (or the key pair is missing).
class ESaveRefused : public Exception {
  using Exception::Exception;
};

// A key file is missing while the other one exists, no key file exists where keys
// are only loaded, or the two key files belong to different pairs.
class EKeyFileError : public Exception {
  using Exception::Exception;
};

enum class TKeyMode {
  LoadOrGenerate,  // the window: generate and store a pair when neither file exists
  LoadOnly,        // tovek-cli: never write a key file
};

class TAccountCore {
 public:
  // `programFolder` ends with a path delimiter (one is appended otherwise); by default
  // the folder of the running executable.
  explicit TAccountCore(std::u16string programFolder = {});
  ~TAccountCore();
  TAccountCore(const TAccountCore&) = delete;
  TAccountCore& operator=(const TAccountCore&) = delete;

  std::u16string apath;  // the program folder, ending with a path delimiter
  TEntryBook IDRec;      // the entry book
  TLineBuffer Smemo;     // the line buffer
  TLbRSA& LbRSA1();      // the cipher component (512-bit keys, 20 prime test iterations)

  std::u16string VaultPath() const { return apath + kVaultFileName; }
  std::u16string PublicKeyPath() const { return apath + kPublicKeyFileName; }
  std::u16string PrivateKeyPath() const { return apath + kPrivateKeyFileName; }

  // Keys, vault and entries; `loadSettings` runs between the keys and the vault.
  void StartUp(const std::function<void()>& loadSettings = {},
               TKeyMode mode = TKeyMode::LoadOrGenerate);

  // Loads both key files. When neither exists: LoadOrGenerate generates a pair and
  // creates both files (owner-only, never replacing a file); LoadOnly raises
  // EKeyFileError. A lone TOVEK.Pri or TOVEK.Pub raises EKeyFileError naming the
  // missing file; nothing is generated or written. Keys whose moduli differ raise
  // EKeyFileError naming both files and count as not loaded.
  void LoadKeys(TKeyMode mode);
  // LoadVault then LoadEntries; the book counts as whole when both succeed.
  void OpenBook();
  // The vault file's text into Smemo, if the file exists (no error when missing).
  void LoadVault();
  // Smemo's lines appended to the book.
  void LoadEntries();
  // Rewrites the vault from the whole book; ESaveRefused while the book is not whole.
  void SaveVault();

  // The export command: the book to a CSV file; book and vault unchanged.
  void ExportCsv(const std::u16string& fileName);
  // The import command: clears the book, reads the file, LoadEntries, SaveVault.
  // Raises ESaveRefused before anything changes when the key pair is not loaded.
  void ImportCsv(const std::u16string& fileName);

  bool KeysLoaded() const { return FKeysLoaded; }
  // True once the book in memory is the whole book of the vault file or of an import.
  bool BookComplete() const { return FBookComplete; }
  // True when the book changed since it was last loaded or saved.
  bool Modified() const { return IDRec.ChangeCount() != FSavedChange; }

 private:
  void MarkSaved() { FSavedChange = IDRec.ChangeCount(); }

  std::unique_ptr<TLbRSA> FCipher;
  bool FKeysLoaded = false;
  bool FBookComplete = false;
  uint64_t FSavedChange = 0;
};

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
// decrypt or a line that stopped LoadEntries, and while the key pair is not loaded. A
// successful import (which saves) lifts the refusal; a failed one changes nothing.
//
// Several programs may use one folder at once (windows, tovek-cli). Every write of the
// vault and of the key files holds the lock file TOVEK.lock for its check and write
// only; a second writer waits a few seconds, then gives up with EVaultLocked. Reading
// never waits. A save checks first that the vault file is still the one this book was
// loaded from or last saved to (EVaultChanged otherwise); the caller then reloads,
// overwrites or leaves it. LoadKeys, at start, removes what TOVEK's own writes left
// behind after a crash and finishes a key pair whose second file was not yet placed.
//
// Every error of an operation leaves as an Exception with its kind (platform/Exception.h);
// a standard exception from below (no memory, say) becomes one of kind Internal whose
// message names the file concerned.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CsvImport.h"
#include "core/EntryBook.h"
#include "core/Vault.h"
#include "core/VaultText.h"
#include "platform/Exception.h"
#include "platform/FileLock.h"

class TLbRSA;

inline constexpr char16_t kVaultFileName[] = u"TOVEK.dic";
inline constexpr char16_t kPublicKeyFileName[] = u"TOVEK.Pub";
inline constexpr char16_t kPrivateKeyFileName[] = u"TOVEK.Pri";
inline constexpr char16_t kLockFileName[] = u"TOVEK.lock";
inline constexpr char16_t kSettingsFileName[] = u"TOVEK.ini";

// Saving refused because the book is not whole (or the key pair is missing).
class ESaveRefused : public TKindException<TErrorKind::SaveRefused> {
  using TKindException::TKindException;
};

// A key file is missing while the other one exists, no key file exists where keys
// are only loaded, or the two key files belong to different pairs.
class EKeyFileError : public TKindException<TErrorKind::KeyFile> {
  using TKindException::TKindException;
};

// Another program changed (or created, or removed) the vault file since this book was
// loaded from it or last saved to it; nothing was written.
class EVaultChanged : public TKindException<TErrorKind::SaveRefused> {
  using TKindException::TKindException;
};

// Another program kept the lock file for longer than a writer waits.
class EVaultLocked : public TKindException<TErrorKind::InOut> {
  using TKindException::TKindException;
};

// An export target that is one of the program folder's own files.
class EExportRefused : public TKindException<TErrorKind::Argument> {
  using TKindException::TKindException;
};

enum class TSaveMode {
  CheckDisk,  // refuse with EVaultChanged when the file changed since it was loaded or saved
  Overwrite,  // replace whatever the file holds now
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

  // The program folder, ending with a path delimiter; fixed for the core's life.
  const std::u16string& apath() const { return Fapath; }
  // The entry book; edited through its own operations, which keep it consistent.
  TEntryBook& IDRec() { return FIDRec; }
  const TEntryBook& IDRec() const { return FIDRec; }
  // The line buffer through which the vault text and the CSV lines pass.
  TLineBuffer& Smemo() { return FSmemo; }
  const TLineBuffer& Smemo() const { return FSmemo; }
  TLbRSA& LbRSA1();  // the cipher component (512-bit keys, 20 prime test iterations)

  std::u16string VaultPath() const { return Fapath + kVaultFileName; }
  std::u16string PublicKeyPath() const { return Fapath + kPublicKeyFileName; }
  std::u16string PrivateKeyPath() const { return Fapath + kPrivateKeyFileName; }
  std::u16string LockPath() const { return Fapath + kLockFileName; }

  // Keys, vault and entries; `loadSettings` runs between the keys and the vault.
  void StartUp(const std::function<void()>& loadSettings = {},
               TKeyMode mode = TKeyMode::LoadOrGenerate);

  // Loads both key files (read through symbolic links; anything but a regular file is
  // an EFOpenError naming it). First, when another writer does not hold the lock, the
  // temporary files of TOVEK's own writes left by a crash are removed. When neither
  // key file exists: LoadOrGenerate generates a pair and places both files (owner-only,
  // never replacing a file; both written in full before the first is placed);
  // LoadOnly raises EKeyFileError. A lone TOVEK.Pri or TOVEK.Pub beside a complete
  // temporary file of the other key of its pair gets that file placed; otherwise it
  // raises EKeyFileError naming the missing file (and any leftover temporary file of
  // it) and nothing is generated or written. Keys whose moduli differ raise
  // EKeyFileError naming both files and count as not loaded.
  void LoadKeys(TKeyMode mode);
  // LoadVault then LoadEntries; the book counts as whole when both succeed.
  void OpenBook();
  // The vault file's text into Smemo, if the file exists (no error when missing; an
  // error naming it when it is anything but a regular file, or too large).
  void LoadVault();
  // Smemo's lines appended to the book.
  void LoadEntries();
  // Rewrites the vault from the whole book, holding the lock for the check and the
  // write. ESaveRefused while the book is not whole (or too large to be read back);
  // with CheckDisk, EVaultChanged when another program changed the file since it was
  // loaded or saved here; EVaultLocked when another writer keeps the lock.
  void SaveVault(TSaveMode mode = TSaveMode::CheckDisk);
  // Empties the book and opens it again from the vault file; unsaved changes are lost.
  void ReloadBook();
  // Whether the vault file differs from what was last read or written here: another
  // file, other bytes, or one that appeared or disappeared. False before the vault
  // was first read or written.
  bool VaultChangedOnDisk() const;

  // The export command: the book to a CSV file; book and vault unchanged. A target
  // that is (or leads through links to) the vault, a key file, the lock file or the
  // settings file of the program folder raises EExportRefused; nothing is written.
  void ExportCsv(const std::u16string& fileName);
  // The import command: reads and understands the file (ReadCsvImport), then replaces
  // the book with its entries and saves (SaveVault(mode)). A file that cannot be read or
  // understood changes nothing. Raises ESaveRefused before anything changes when the key
  // pair is not loaded.
  void ImportCsv(const std::u16string& fileName, TSaveMode mode = TSaveMode::CheckDisk);
  // The same for a file already read: Smemo takes its lines, the book its entries.
  void ImportCsv(const TCsvImport& read, TSaveMode mode = TSaveMode::CheckDisk);
  // ESaveRefused when an import could not be saved: the key pair is not loaded.
  void RefuseImportWithoutKeys() const;

  // How long a writer waits for the lock before EVaultLocked.
  void SetLockWait(std::chrono::milliseconds wait) { FLockWait = wait; }

  bool KeysLoaded() const { return FKeysLoaded; }
  // True once the book in memory is the whole book of the vault file or of an import.
  bool BookComplete() const { return FBookComplete; }
  // True when the book changed since it was last loaded or saved.
  bool Modified() const { return FIDRec.ChangeCount() != FSavedChange; }

 private:
  void MarkSaved() { FSavedChange = FIDRec.ChangeCount(); }
  // Takes the lock, waiting up to FLockWait; EVaultLocked or EFOpenError naming it.
  void LockForWriting(platform::TFileLock& lock) const;
  // The program folder's own files, which an export must not replace.
  std::vector<std::u16string> OwnFiles() const;
  // Removes the leftovers of crashed writes; with `locked` false, only when the lock
  // can be had at once.
  void RemoveLeftovers(bool locked);
  // A lone key file: places the other one from a complete leftover of its pair, or
  // raises EKeyFileError.
  void FinishKeyPair(bool hasPub);
  // Generates a pair and places both key files; when another program placed key
  // files meanwhile, returns false and writes nothing.
  bool CreateKeyFiles();

  std::u16string Fapath;
  TEntryBook FIDRec;
  TLineBuffer FSmemo;
  std::unique_ptr<TLbRSA> FCipher;
  bool FKeysLoaded = false;
  bool FBookComplete = false;
  uint64_t FSavedChange = 0;
  std::optional<TVaultSeen> FVaultSeen;  // unset until the vault was first read or written
  std::chrono::milliseconds FLockWait{3000};
};

// Temporary program folders and key pairs shared by the core and tovek-cli tests.
// Key generation costs time, so each pair is made once per test program and copied.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/AccountCore.h"
#include "core/IDRec.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "support/TestSystem.h"

namespace coretest {

namespace fs = std::filesystem;
using testsystem::OwnerOnlyProblem;
using testsystem::Utf8;

class TempDir {
 public:
  TempDir() : FPath(testsystem::MakeTempFolder("tovek_core_")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return FPath; }
  fs::path operator/(const std::string& name) const { return FPath / name; }
  // The folder as the core takes it: UTF-16, ending with the path delimiter.
  std::u16string Folder() const { return platform::WithPathDelimiter(platform::PathText(FPath)); }

 private:
  fs::path FPath;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every entry of the folder by name with its content ("<dir>" for a folder), to
// show that a step wrote nothing or exactly what it should.
inline std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    files[Utf8(e.path().filename())] = e.is_regular_file() ? ReadFile(e.path()) : "<dir>";
  }
  return files;
}

// The names of the entries of the folder `dir`.
inline std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(Utf8(e.path().filename()));
  return names;
}

// An entry with `v` in every field.
inline TIDRec All(const std::u16string& v) {
  return TIDRec{v, v, v, v, v, v, 0};
}

inline std::u16string U(const fs::path& p) {
  return platform::PathText(p);
}

// Copies a file over another one. (fs::copy_file's overwrite_existing fails on
// Windows with MinGW's library.)
inline void CopyOver(const fs::path& from, const fs::path& to) {
  fs::remove(to);
  fs::copy_file(from, to);
}

// A folder holding a generated key pair (pair 0 or pair 1), made once.
inline const TempDir& KeyPairFolder(int which) {
  static std::unique_ptr<TempDir> folders[2];
  auto& f = folders[which];
  if (!f) {
    f = std::make_unique<TempDir>();
    TAccountCore core(f->Folder());
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }
  return *f;
}

// Copies the key files of pair `which` into `dir`.
inline void CopyKeys(const TempDir& dir, int which = 0) {
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri"}) {
    CopyOver(KeyPairFolder(which) / name, dir / name);
  }
}

// A program folder with pair 0 and a core whose keys are loaded and book opened.
struct Folder {
  Folder() {
    CopyKeys(dir);
    core = std::make_unique<TAccountCore>(dir.Folder());
    core->LoadKeys(TKeyMode::LoadOnly);
    core->OpenBook();
  }
  // A new core on the same folder, as at the next start.
  std::unique_ptr<TAccountCore> Reopen() const {
    auto next = std::make_unique<TAccountCore>(dir.Folder());
    next->LoadKeys(TKeyMode::LoadOnly);
    next->OpenBook();
    return next;
  }
  fs::path Vault() const { return dir / "TOVEK.dic"; }

  TempDir dir;
  std::unique_ptr<TAccountCore> core;
};

}  // namespace coretest

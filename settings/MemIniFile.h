// The in-memory store of a settings file: ordered sections of ordered entries, found
// through hash indexes, read from and written to the file in the INI layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace settings {

// The largest settings file that is read, and so the largest that is written.
inline constexpr uint64_t kSettingsSizeLimit = 1u << 20;

enum class TFileEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class TMemIniFile {
 public:
  struct TEntry {
    std::u16string Name;   // a bare entry's name is its whole text
    std::u16string Value;  // empty for a bare entry
    bool Bare = false;
  };
  struct TSection {
    std::u16string Name;
    std::vector<TEntry> Entries;
    std::unordered_map<std::u16string, size_t> Index;  // key -> last entry of that name
  };

  // An empty store bound to `path`; matching ignores case; the encoding is ANSI.
  explicit TMemIniFile(std::u16string path = {});

  // Reads the file at the path when a file of that name exists; otherwise the store
  // stays empty. Returns 0, or the errno of a file that exists but cannot be read, the
  // refusal (platform/SysError.h) of anything but a regular file (a dangling link
  // too), or EFBIG for a file above kSettingsSizeLimit; the store then stays empty.
  int LoadFile();
  // Replaces the contents by the settings text in `bytes`; the byte-order mark
  // chooses the encoding, which is kept for writing.
  void LoadFromBytes(const uint8_t* bytes, size_t size);
  // Replaces the contents by the lines of `text`.
  void SetText(std::u16string_view text);
  // Empties the store: no sections, ANSI, names matched without regard to case.
  void Clear() noexcept;

  // The whole store in the written layout, and as the file's bytes.
  std::u16string Text() const;
  std::string EncodedText() const;
  // Writes the file through the checked atomic replace; EFCreateError on failure, and
  // for a text above kSettingsSizeLimit ("ファイルが大きすぎます。"), which is not
  // written: the former file stays.
  void UpdateFile() const;

  const std::u16string& FileName() const { return FFileName; }
  TFileEncoding Encoding() const { return FEncoding; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);

  // Look-ups; nullptr when missing. With duplicate names the later entry is found.
  const TSection* FindSection(std::u16string_view section) const;
  const TEntry* FindEntry(std::u16string_view section, std::u16string_view ident) const;

  // Stores a value: a new section goes after the last one, a new entry to the end of
  // its section; an existing entry keeps its place and name and becomes a normal one.
  void WriteValue(std::u16string_view section, std::u16string_view ident, std::u16string value);
  void EraseSection(std::u16string_view section);
  void DeleteKey(std::u16string_view section, std::u16string_view ident);

  const std::vector<TSection>& Sections() const { return FSections; }

 private:
  std::u16string Key(std::u16string_view name) const;
  TSection& AddSection(std::u16string_view name);
  void AddEntry(TSection& section, TEntry entry);
  void ReindexSection(TSection& section);
  void Reindex();

  std::u16string FFileName;
  TFileEncoding FEncoding = TFileEncoding::Ansi;
  bool FCaseSensitive = false;
  std::vector<TSection> FSections;
  std::unordered_map<std::u16string, size_t> FIndex;  // key -> section
};

}  // namespace settings

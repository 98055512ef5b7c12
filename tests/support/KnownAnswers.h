// The known-answer files of tests/kat/: where they are and how they read. Each file
// says where its values come from (most from Python, scripts/gen-known-answers.py).
//
// Format: records of "name = value" lines separated by blank lines; lines beginning
// with "#" are comments. Numbers are hexadecimal, most significant digit first.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Hex.h"

namespace kat {

// tests/kat/<name>, absolute: below TOVEK_SOURCE_DIR (CTest sets it), else beside
// this header's folder.
inline std::filesystem::path Path(const std::string& name) {
  const char* source = std::getenv("TOVEK_SOURCE_DIR");
  const std::filesystem::path tests =
      source ? std::filesystem::path(source) / "tests"
             : std::filesystem::path(__FILE__).parent_path().parent_path();
  return std::filesystem::absolute(tests / "kat" / name);
}

// The file's bytes; a file that cannot be read fails the test that asked.
inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path(name).string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's lines without line ends.
inline std::vector<std::string> Lines(const std::string& name) {
  const std::string bytes = ReadBytes(name);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The file's lines after its leading comment lines.
inline std::vector<std::string> TextLines(const std::string& name) {
  std::vector<std::string> lines = Lines(name);
  size_t comments = 0;
  while (comments < lines.size() && lines[comments].starts_with("#")) ++comments;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(comments));
  return lines;
}

struct TRecord {
  std::string File;
  int Line = 0;  // of its first field
  std::map<std::string, std::string> Fields;

  bool Has(const std::string& name) const { return Fields.count(name) != 0; }
  const std::string& operator[](const std::string& name) const {
    const auto it = Fields.find(name);
    if (it == Fields.end()) throw std::runtime_error(Where() + ": no field " + name);
    return it->second;
  }
  std::string Where() const { return File + ":" + std::to_string(Line); }
};

// The file's records; a line that is no field fails the test that asked.
inline std::vector<TRecord> Records(const std::string& name) {
  std::vector<TRecord> records;
  bool open = false;
  int number = 0;
  for (const std::string& line : Lines(name)) {
    ++number;
    if (line.starts_with("#")) continue;
    if (line.empty()) {
      open = false;
      continue;
    }
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      throw std::runtime_error(name + ":" + std::to_string(number) + ": not a field");
    }
    if (!open) records.push_back(TRecord{name, number, {}});
    open = true;
    records.back().Fields[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return records;
}

// The bytes of hexadecimal text, in the text's order.
inline std::vector<uint8_t> Bytes(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::runtime_error("odd hexadecimal text: " + hex);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = platform::HexDigitValue(static_cast<unsigned char>(hex[i]));
    const int lo = platform::HexDigitValue(static_cast<unsigned char>(hex[i + 1]));
    if (hi < 0 || lo < 0) throw std::runtime_error("not hexadecimal: " + hex);
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

// A number's bytes, least significant first, from its text (most significant first).
inline std::vector<uint8_t> LittleEndian(const std::string& hex) {
  std::vector<uint8_t> bytes = Bytes(hex);
  return std::vector<uint8_t>(bytes.rbegin(), bytes.rend());
}

// A number's text (upper case, most significant first) from its bytes, least
// significant first.
inline std::string NumberText(const uint8_t* bytes, size_t size) {
  const std::vector<uint8_t> big(std::reverse_iterator<const uint8_t*>(bytes + size),
                                 std::reverse_iterator<const uint8_t*>(bytes));
  return platform::ToHex<std::string>(big.data(), big.size());
}

}  // namespace kat

// The key record: byte-exact layout, tag and length reading, limits and key files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "rsa/RsaTestSupport.h"
#include "support/TestSeams.h"
#include "support/TestSystem.h"

using namespace rsatest;

namespace {

// A 64-byte modulus whose least significant byte is `low` (the rest a fixed pattern).
Bytes Modulus64(uint8_t low) {
  Bytes m(64);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(0x11 * i + 7);
  m[0] = low;
  m[63] = 0xC3;
  return m;
}

std::unique_ptr<TLbRSAKey> Key(const Bytes& modulus, const Bytes& exponent,
                               TLbAsymKeySize size = aks512) {
  auto key = std::make_unique<TLbRSAKey>(size);
  SetNumber(key->Modulus(), modulus);
  SetNumber(key->Exponent(), exponent);
  return key;
}

Bytes Store(TLbRSAKey& key) {
  std::ostringstream out;
  key.StoreToStream(out);
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

void Load(TLbRSAKey& key, const Bytes& record) {
  std::istringstream in(std::string(record.begin(), record.end()));
  key.LoadFromStream(in);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsystem::MakeTempFolder("tovek_rsa_"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Path(const std::string& name) const { return platform::PathText(dir_ / name); }
  void WriteRaw(const std::string& name, const Bytes& b) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST(KeyRecord, PublicRecordsAreByteExact) {
  const Bytes m = Modulus64(0x81);
  // Exponent 4021 (B5 0F): its low byte is above 0x80, so it gets the 0x00 byte too.
  auto key = Key(m, {0xB5, 0x0F});
  const Bytes expected74 =
      Concat({{0x30, 0x48, 0x02, 0x41, 0x00}, m, {0x02, 0x03, 0x00, 0xB5, 0x0F}});
  EXPECT_EQ(Store(*key), expected74);
  EXPECT_EQ(expected74.size(), 74u);

  // Exponent 4099 (03 10): no 0x00 byte.
  key = Key(m, {0x03, 0x10});
  const Bytes expected73 = Concat({{0x30, 0x47, 0x02, 0x41, 0x00}, m, {0x02, 0x02, 0x03, 0x10}});
  EXPECT_EQ(Store(*key), expected73);
  EXPECT_EQ(expected73.size(), 73u);

  // A low byte of exactly 0x80 gets no 0x00 byte, and reads back the same.
  const Bytes m80 = Modulus64(0x80);
  key = Key(m80, {0x03, 0x10});
  const Bytes rec = Store(*key);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 4), (Bytes{0x30, 0x46, 0x02, 0x40}));
  TLbRSAKey back(aks512);
  Load(back, rec);
  EXPECT_EQ(NumberBytes(back.Modulus()), m80);
  EXPECT_EQ(NumberBytes(back.Exponent()), (Bytes{0x03, 0x10}));

  // Both read back from the 74-byte record, exponent without the 0x00 byte.
  Load(back, expected74);
  EXPECT_EQ(NumberBytes(back.Modulus()), m);
  EXPECT_EQ(NumberBytes(back.Exponent()), (Bytes{0xB5, 0x0F}));
}

TEST(KeyRecord, LongSequenceUsesTwoLengthBytes) {
  Bytes d = Modulus64(0x9A);
  auto key = Key(Modulus64(0xF1), d);
  const Bytes rec = Store(*key);
  ASSERT_EQ(rec.size(), 3u + 134u);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 3), (Bytes{0x30, 0x81, 0x86}));
  TLbRSAKey back(aks512);
  Load(back, rec);
  EXPECT_EQ(NumberBytes(back.Exponent()), d);
}

TEST(KeyRecord, SizeAboveSignificantLengthIsKept) {
  // An exponent below 256 held in two bytes is written with its zero high byte.
  auto key = Key(Modulus64(0x21), {0x11, 0x00});
  const Bytes rec = Store(*key);
  EXPECT_EQ(Bytes(rec.end() - 4, rec.end()), (Bytes{0x02, 0x02, 0x11, 0x00}));
  EXPECT_EQ(key->Exponent().Size(), 2);  // storing does not trim
  TLbRSAKey back(aks512);
  Load(back, rec);
  EXPECT_EQ(NumberBytes(back.Exponent()), (Bytes{0x11, 0x00}));
}

TEST(KeyRecord, TagsAreReadByTheirLowFiveBits) {
  const Bytes rec = Store(*Key(Modulus64(0x81), {0xB5, 0x0F}));
  for (uint8_t first : {0x10, 0x70, 0xB0}) {
    Bytes r = rec;
    r[0] = first;
    TLbRSAKey back(aks512);
    EXPECT_NO_THROW(Load(back, r)) << int(first);
    EXPECT_EQ(NumberBytes(back.Modulus()), Modulus64(0x81));
  }
  for (uint8_t first : {0x31, 0x02}) {
    Bytes r = rec;
    r[0] = first;
    TLbRSAKey back(aks512);
    EXPECT_EQ(MessageOf([&] { Load(back, r); }), "Invalid RSA Key") << int(first);
  }
  // An integer tag that is not 2 (0x22 keeps the low bits 2 and is accepted).
  Bytes r = rec;
  r[2] = 0x22;
  TLbRSAKey back(aks512);
  EXPECT_NO_THROW(Load(back, r));
  r[2] = 0x03;
  EXPECT_EQ(MessageOf([&] { Load(back, r); }), "Invalid Asymmetric Key");
}

TEST(KeyRecord, LengthForms) {
  // The sequence length is not used; long forms with n = 0 to 4 length bytes are read,
  // and so is the high tag number form.
  const Bytes mod{0x05, 0x07};
  const Bytes exp{0x03};
  struct Case {
    Bytes record;
    Bytes modulus;
  } cases[] = {
      {{0x30, 0x00, 0x02, 0x02, 0x05, 0x07, 0x02, 0x01, 0x03}, mod},
      {{0x30, 0x80, 0x02, 0x81, 0x02, 0x05, 0x07, 0x02, 0x01, 0x03}, mod},
      // four length bytes, the most a record may use
      {{0x30, 0x06, 0x02, 0x84, 0x00, 0x00, 0x00, 0x02, 0x05, 0x07, 0x02, 0x01, 0x03}, mod},
      {{0x30, 0x84, 0x00, 0x00, 0x00, 0x06, 0x02, 0x02, 0x05, 0x07, 0x02, 0x01, 0x03}, mod},
      // high tag number form for the sequence: 1F 10 is tag 16
      {{0x3F, 0x10, 0x00, 0x02, 0x02, 0x05, 0x07, 0x02, 0x01, 0x03}, mod},
      // an empty integer loads as a number without value
      {{0x30, 0x00, 0x02, 0x00, 0x02, 0x01, 0x03}, {}},
      // 00 before a byte of 0x80 or less is content, not the 0x00 byte
      {{0x30, 0x00, 0x02, 0x02, 0x00, 0x80, 0x02, 0x01, 0x03}, {0x00, 0x80}},
  };
  for (const auto& c : cases) {
    TLbRSAKey key(aks512);
    EXPECT_NO_THROW(Load(key, c.record)) << ::testing::PrintToString(c.record);
    EXPECT_EQ(NumberBytes(key.Modulus()), c.modulus);
    EXPECT_EQ(NumberBytes(key.Exponent()), exp);
  }
}

TEST(KeyRecord, DecodeKeyReportsTrailingBytes) {
  const Bytes rec = Store(*Key(Modulus64(0x81), {0xB5, 0x0F}));
  TLbRSAKey key(aks512);
  EXPECT_TRUE(key.DecodeKey(rec.data(), static_cast<int>(rec.size())));
  Bytes longer = Concat({rec, {1, 2, 3}});
  EXPECT_FALSE(key.DecodeKey(longer.data(), static_cast<int>(longer.size())));
  EXPECT_NO_THROW(Load(key, longer));  // loading ignores them
  EXPECT_EQ(NumberBytes(key.Exponent()), (Bytes{0xB5, 0x0F}));
}

TEST(KeyRecord, DamagedRecordsFail) {
  const Bytes rec = Store(*Key(Modulus64(0x81), {0xB5, 0x0F}));
  // Every truncation fails: inside the header, the modulus or the exponent.
  for (size_t len = 0; len < rec.size(); ++len) {
    TLbRSAKey key(aks512);
    EXPECT_EQ(MessageOf([&] { Load(key, Bytes(rec.begin(), rec.begin() + len)); }),
              "Invalid Asymmetric Key")
        << len;
  }
  // Truncated inside the exponent: the modulus is already the new one.
  TLbRSAKey key(aks512);
  SetNumber(key.Modulus(), {0x01});
  SetNumber(key.Exponent(), {0x09});
  EXPECT_EQ(MessageOf([&] { Load(key, Bytes(rec.begin(), rec.end() - 1)); }),
            "Invalid Asymmetric Key");
  EXPECT_EQ(NumberBytes(key.Modulus()), Modulus64(0x81));
  // An integer length beyond the record.
  Bytes r = rec;
  r[3] = 0x7F;
  EXPECT_EQ(MessageOf([&] { Load(key, r); }), "Invalid Asymmetric Key");
  // A length whose bytes run past the end.
  EXPECT_EQ(MessageOf([&] { Load(key, {0x30, 0x84, 0x00}); }), "Invalid Asymmetric Key");
  // More than four length bytes, in the sequence or in an integer, however they read.
  for (const Bytes& bad : {
           Bytes{0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x06, 0x02, 0x02, 0x05, 0x07, 0x02, 0x01,
                 0x03},
           Bytes{0x30, 0x06, 0x02, 0x85, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x05, 0x07, 0x02, 0x01,
                 0x03},
           Bytes{0x30, 0x06, 0x02, 0x02, 0x05, 0x07, 0x02, 0xFF, 0x01, 0x03},
       }) {
    EXPECT_EQ(MessageOf([&] { Load(key, bad); }), "Invalid Asymmetric Key")
        << ::testing::PrintToString(bad);
  }
  // A high tag number that never ends.
  EXPECT_EQ(MessageOf([&] { Load(key, {0x1F, 0x80, 0x80}); }), "Invalid Asymmetric Key");
}

TEST(KeyRecord, StreamSizeLimit) {
  const Bytes rec = Store(*Key(Modulus64(0x81), {0xB5, 0x0F}));
  Bytes r4097 = rec;
  r4097.resize(4097, 0xEE);
  TLbRSAKey key(aks512);
  EXPECT_NO_THROW(Load(key, r4097));
  EXPECT_FALSE(key.DecodeKey(r4097.data(), 4097));
  Bytes r4098 = r4097;
  r4098.push_back(0xEE);
  EXPECT_EQ(MessageOf([&] { Load(key, r4098); }), "Invalid Asymmetric Key");
  EXPECT_EQ(MessageOf([&] { Load(key, {}); }), "Invalid Asymmetric Key");
}

TEST(KeyRecord, LoadReadsTheWholeStreamFromTheStart) {
  const Bytes rec = Store(*Key(Modulus64(0x81), {0x03, 0x10}));
  std::istringstream in(std::string(rec.begin(), rec.end()));
  in.seekg(10);
  TLbRSAKey key(aks512);
  key.LoadFromStream(in);
  EXPECT_EQ(NumberBytes(key.Modulus()), Modulus64(0x81));
}

TEST(KeyRecord, EncodingLimits) {
  // A number that does not fit the remaining buffer, or an element over 4096 bytes.
  TLbRSAKey key(aks512);
  SetNumber(key.Modulus(), Bytes(4095, 0x11));
  SetNumber(key.Exponent(), {0x03});
  std::ostringstream out;
  EXPECT_EQ(MessageOf([&] { key.StoreToStream(out); }), "Invalid Asymmetric Key");
  SetNumber(key.Modulus(), Bytes(4097, 0x11));
  EXPECT_EQ(MessageOf([&] { key.StoreToStream(out); }), "Invalid Asymmetric Key");
  EXPECT_TRUE(out.str().empty());
  // A small capacity is honoured.
  SetNumber(key.Modulus(), Modulus64(0x21));
  uint8_t buf[80] = {};
  for (int cap : {0, 10, 66, 69, 70}) {
    EXPECT_EQ(MessageOf([&] { key.EncodeKey(buf, cap); }), "Invalid Asymmetric Key") << cap;
  }
  EXPECT_EQ(key.EncodeKey(buf, 71), 71);
  // A key without numbers.
  TLbRSAKey empty(aks512);
  EXPECT_EQ(MessageOf([&] { empty.StoreToStream(out); }), "No Number");
  EXPECT_TRUE(out.str().empty());
}

TEST(KeyRecord, PassphraseIsRefused) {
  auto key = Key(Modulus64(0x81), {0xB5, 0x0F});
  key->SetPassphrase(u"secret");
  std::ostringstream out;
  EXPECT_THROW(key->StoreToStream(out), ECipherException);
  EXPECT_TRUE(out.str().empty());
  std::istringstream in("0");
  EXPECT_THROW(key->LoadFromStream(in), ECipherException);
}

TEST_F(TempDir, KeyFiles) {
  const Bytes m = Modulus64(0x81);
  auto key = Key(m, {0xB5, 0x0F});
  key->StoreToFile(Path("TOVEK.Pub"));
  EXPECT_EQ(testsystem::OwnerOnlyProblem(dir_ / "TOVEK.Pub"), "");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "TOVEK.Pub"), 74u);
  // An existing file is replaced.
  key = Key(m, {0x03, 0x10});
  key->StoreToFile(Path("TOVEK.Pub"));
  TLbRSAKey back(aks512);
  back.LoadFromFile(Path("TOVEK.Pub"));
  EXPECT_EQ(NumberBytes(back.Modulus()), m);
  EXPECT_EQ(NumberBytes(back.Exponent()), (Bytes{0x03, 0x10}));

  // A key without numbers creates no file.
  TLbRSAKey empty(aks512);
  EXPECT_EQ(MessageOf([&] { empty.StoreToFile(Path("empty.Pri")); }), "No Number");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.Pri"));

  // Empty, too large, missing, a folder.
  WriteRaw("zero", {});
  EXPECT_EQ(MessageOf([&] { back.LoadFromFile(Path("zero")); }), "Invalid Asymmetric Key");
  Bytes big = Store(*key);
  big.resize(4098, 0);
  WriteRaw("big", big);
  EXPECT_EQ(MessageOf([&] { back.LoadFromFile(Path("big")); }), "Invalid Asymmetric Key");
  big.resize(4097);
  WriteRaw("fits", big);
  EXPECT_NO_THROW(back.LoadFromFile(Path("fits")));
  EXPECT_THROW(back.LoadFromFile(Path("missing")), EFOpenError);
  EXPECT_THROW(back.LoadFromFile(Path("")), EFOpenError);
  // A file that cannot be created.
  EXPECT_THROW(key->StoreToFile(Path("no/such/folder/k")), EFCreateError);
}

TEST_F(TempDir, StoreToFileFailureKeepsTheFormerFile) {
  auto key = Key(Modulus64(0x81), {0xB5, 0x0F});
  key->StoreToFile(Path("k"));
  {
    const platform::TScopedFileFaultHook fault([](platform::TFileStep s) {
      return s == platform::TFileStep::Write ? platform::kErrorDiskFull : 0;
    });
    auto other = Key(Modulus64(0x22), {0x03, 0x10});
    EXPECT_THROW(other->StoreToFile(Path("k")), EFCreateError);
  }
  TLbRSAKey back(aks512);
  back.LoadFromFile(Path("k"));
  EXPECT_EQ(NumberBytes(back.Modulus()), Modulus64(0x81));
}

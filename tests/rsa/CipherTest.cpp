// The TLbRSA component: key pair generation, strings and armour, buffers, files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "rsa/RsaTestSupport.h"
#include "support/TestSystem.h"
#if TOVEK_ORACLES
#include "rsa/oracle/GmpPair.h"
#endif

using namespace rsatest;

namespace {

// One generated aks512 pair shared by the tests of this program.
TLbRSA& Generated() {
  static TLbRSA* rsa = [] {
    auto* r = new TLbRSA;
    r->GenerateKeyPair();
    return r;
  }();
  return *rsa;
}

// A component with a GMP-made pair, for tests that need no generation (without
// GMP: a copy of the generated pair).
std::unique_ptr<TLbRSA> Fixed() {
#if TOVEK_ORACLES
  static const auto pair = MakeGmpPair(aks512, 4242);
  TLbRSAKey& pub = *pair->pub;
  TLbRSAKey& pri = *pair->pri;
#else
  TLbRSAKey& pub = Generated().PublicKey();
  TLbRSAKey& pri = Generated().PrivateKey();
#endif
  auto rsa = std::make_unique<TLbRSA>();
  rsa->PublicKey().Assign(pub);
  rsa->PrivateKey().Assign(pri);
  return rsa;
}

}  // namespace

TEST(KeyPair, GeneratedPairIsSound) {
  TLbRSA& rsa = Generated();
  TLbRSAKey& pub = rsa.PublicKey();
  TLbRSAKey& pri = rsa.PrivateKey();
  // Modulus: 64 significant bytes, top byte at least 0x40; equal in both keys.
  ASSERT_EQ(pub.Modulus().Size(), 64);
  EXPECT_GE(pub.Modulus().IntBuf()[63], 0x40);
  EXPECT_EQ(NumberBytes(pub.Modulus()), NumberBytes(pri.Modulus()));
  EXPECT_NE(&pub.Modulus(), &pri.Modulus());
  // Public exponent: a prime from 11 to 17989 in two bytes.
  ASSERT_EQ(pub.Exponent().Size(), 2);
  const Bytes eb = NumberBytes(pub.Exponent());
  const unsigned e = eb[0] | eb[1] << 8;
  EXPECT_GE(e, 11u);
  EXPECT_LE(e, 17989u);
#if TOVEK_ORACLES
  EXPECT_NE(mpz_probab_prime_p(Mpz(e).v, 30), 0);
  // Raising to e and then to d gives the value back (checked with GMP).
  Mpz n, d, x, y, z, E(e);
  FromLE(n.v, NumberBytes(pub.Modulus()));
  FromLE(d.v, NumberBytes(pri.Exponent()));
  for (unsigned long v : {2ul, 12345ul, 0xFFFFFFFFul}) {
    mpz_set_ui(x.v, v);
    mpz_powm(y.v, x.v, E.v, n.v);
    mpz_powm(z.v, y.v, d.v, n.v);
    EXPECT_EQ(mpz_cmp(z.v, x.v), 0);
  }
#else
  for (unsigned d = 2; d * d <= e; ++d) EXPECT_NE(e % d, 0u) << e << " is not prime";
#endif
  // Store and load reproduces every number.
  for (TLbRSAKey* key : {&pub, &pri}) {
    std::ostringstream out;
    key->StoreToStream(out);
    TLbRSAKey back(aks512);
    std::istringstream in(out.str());
    back.LoadFromStream(in);
    EXPECT_EQ(NumberBytes(back.Modulus()), NumberBytes(key->Modulus()));
    EXPECT_EQ(NumberBytes(back.Exponent()), NumberBytes(key->Exponent()));
  }
  // The pair works through the component.
  EXPECT_EQ(rsa.DecryptString(rsa.EncryptString(u"generated")), u"generated");
}

TEST(KeyPair, ProgressAndAbort) {
  TLbRSA rsa;
  rsa.SetKeySize(aks128);
  int calls = 0;
  TLBBase* sender = nullptr;
  rsa.SetOnProgress([&](TLBBase* s, bool& abort) {
    sender = s;
    EXPECT_FALSE(abort);  // RSACallback clears it before each call
    ++calls;
    abort = true;
  });
  rsa.GenerateKeyPair();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &rsa);
  EXPECT_EQ(rsa.PublicKey().Modulus().Size(), 0);
  EXPECT_EQ(rsa.PrivateKey().Exponent().Size(), 0);
  EXPECT_EQ(rsa.PublicKey().KeySize(), aks128);

  // A handler that lets it run is called twice per pass; the keys are new objects.
  calls = 0;
  rsa.SetOnProgress([&](TLBBase*, bool&) { ++calls; });
  TLbRSAKey* before = &rsa.PublicKey();
  rsa.GenerateKeyPair();
  EXPECT_GE(calls, 2);
  EXPECT_EQ(calls % 2, 0);
  EXPECT_NE(&rsa.PublicKey(), before);
  EXPECT_EQ(rsa.PublicKey().Modulus().Size(), 16);
  EXPECT_EQ(rsa.DecryptString(rsa.EncryptString(u"abc")), u"abc");

  // Any exception inside generation becomes "RSA key pair failure".
  rsa.SetOnProgress([](TLBBase*, bool&) { throw std::runtime_error("boom"); });
  EXPECT_EQ(MessageOf([&] { rsa.GenerateKeyPair(); }), "RSA key pair failure");
}

TEST(KeyPair, KeyClassBasics) {
  auto rsa = Fixed();
  TLbRSAKey copy(aks1024);
  copy.Assign(rsa->PublicKey());
  EXPECT_EQ(copy.KeySize(), aks512);
  EXPECT_EQ(copy.ModulusAsString(), rsa->PublicKey().ModulusAsString());
  EXPECT_EQ(copy.ExponentAsString(), rsa->PublicKey().ExponentAsString());
  // Setting the key size keeps the numbers.
  copy.SetKeySize(aks1024);
  EXPECT_EQ(copy.Modulus().Size(), 64);
  copy.Clear();
  EXPECT_EQ(copy.Modulus().Size(), 0);
  EXPECT_EQ(copy.Exponent().Size(), 0);
  EXPECT_EQ(copy.KeySize(), aks1024);
  // Assign from a key of another class copies only the size.
  struct OtherKey : TLbAsymmetricKey {
    OtherKey() : TLbAsymmetricKey(aks256) {}
    int EncodeKey(uint8_t*, int) override { return 0; }
    bool DecodeKey(const uint8_t*, int) override { return true; }
  } other;
  copy.Assign(rsa->PublicKey());
  copy.Assign(other);
  EXPECT_EQ(copy.KeySize(), aks256);
  EXPECT_EQ(copy.Modulus().Size(), 64);
}

TEST(Component, Properties) {
  TLbRSA rsa;
  EXPECT_EQ(rsa.KeySize(), aks512);
  EXPECT_EQ(rsa.PrimeTestIterations(), 20);
  EXPECT_EQ(rsa.PublicKey().KeySize(), aks512);
  rsa.SetVersion(u"9.99");
  EXPECT_EQ(rsa.Version(), u"2.08");
  rsa.SetKeySize(aks768);
  EXPECT_EQ(rsa.PublicKey().KeySize(), aks768);
  EXPECT_EQ(rsa.PrivateKey().KeySize(), aks768);
  rsa.SetKeySize(aks512);
  const std::pair<uint32_t, uint32_t> sizes[] = {{0, 0},    {1, 64},    {53, 64},
                                                 {54, 128}, {106, 128}, {107, 192}};
  for (auto [in, out] : sizes) EXPECT_EQ(rsa.OutBufSizeNeeded(in), out) << in;
}

TEST(Component, Strings) {
  auto rsa = Fixed();
  const std::u16string empty = rsa->EncryptString(u"");
  EXPECT_EQ(empty.size(), 88u);
  EXPECT_EQ(empty.substr(86), u"==");
  EXPECT_EQ(rsa->DecryptString(empty), u"");

  const std::u16string text54(54, u'x');
  const std::u16string a = rsa->EncryptString(text54);
  EXPECT_EQ(a.size(), 172u);
  EXPECT_EQ(a[171], u'=');
  EXPECT_NE(a[170], u'=');
  EXPECT_EQ(rsa->DecryptString(a), text54);
  const std::u16string b = rsa->EncryptString(text54);
  EXPECT_NE(a, b);
  EXPECT_EQ(rsa->DecryptString(b), text54);

  // Japanese text is held in the ANSI code page (two bytes a character).
  const std::u16string jp = u"保存するパスワード帳、ＩＤ";
  EXPECT_EQ(rsa->DecryptString(rsa->EncryptString(jp)), jp);
  // A character outside the code page comes back replaced.
  const std::u16string outside = u"a\U0001F600b";
  const std::u16string back = rsa->DecryptString(rsa->EncryptString(outside));
  EXPECT_NE(back, outside);
  EXPECT_EQ(back.front(), u'a');
  EXPECT_EQ(back.back(), u'b');

  // A line break or a blank in the armour.
  for (size_t at : {0u, 40u, 87u}) {
    for (char16_t c : {u'\n', u' ', u'\r'}) {
      std::u16string bad = empty;
      bad.insert(at, 1, c);
      EXPECT_EQ(MessageOf([&] { rsa->DecryptString(bad); }), "Invalid Base64 Character");
    }
  }
  // Armour of an incomplete block, and an empty armour.
  EXPECT_EQ(MessageOf([&] { rsa->DecryptString(empty.substr(0, 84)); }),
            "RSA decoding error: Block too small");
  EXPECT_EQ(MessageOf([&] { rsa->DecryptString(u""); }), "RSA decoding error: Block too small");
  // Non-ASCII armour.
  EXPECT_EQ(MessageOf([&] { rsa->DecryptString(u"ＡＢＣＤ"); }), "Invalid Base64 Character");
}

TEST(Component, Buffers) {
  auto rsa = Fixed();
  const std::string plain(60, 'q');
  uint8_t cipher[128];
  ASSERT_EQ(rsa->EncryptBuffer(plain.data(), 60, cipher, sizeof cipher), 128u);
  uint8_t back[106] = {};
  // The area of 106 bytes holds 2 * 53; the second block's message is 7 bytes.
  ASSERT_EQ(rsa->DecryptBuffer(cipher, 128, back, sizeof back), 60u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 60), plain);
  // Too small an output area: nothing written.
  uint8_t small[100];
  std::fill(std::begin(small), std::end(small), 0xCC);
  EXPECT_EQ(MessageOf([&] { rsa->EncryptBuffer(plain.data(), 60, small, sizeof small); }),
            "Output buffer too small");
  EXPECT_EQ(small[0], 0xCC);
  EXPECT_EQ(small[99], 0xCC);
  // Empty input gives one whole block although OutBufSizeNeeded(0) is 0.
  EXPECT_EQ(rsa->EncryptBuffer(nullptr, 0, cipher, 64), 64u);
  EXPECT_EQ(rsa->DecryptBuffer(cipher, 64, back, 0), 0u);
  EXPECT_THROW(rsa->EncryptBuffer(plain.data(), -1, cipher, 128), EArgumentOutOfRangeException);
}

TEST(Component, StreamsAndFiles) {
  auto rsa = Fixed();
  const auto dir = testsystem::MakeTempFolder("tovek_rsa_files_");
  auto path = [&](const char* name) { return platform::PathText(dir / name); };
  std::string plain(1000, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 31);
  std::ofstream(dir / "plain", std::ios::binary) << plain;
  rsa->EncryptFile(path("plain"), path("cipher"));
  EXPECT_EQ(std::filesystem::file_size(dir / "cipher"), 19u * 64u);
  EXPECT_EQ(testsystem::OwnerOnlyProblem(dir / "cipher"), "");
  rsa->DecryptFile(path("cipher"), path("back"));
  {
    std::ifstream in(dir / "back", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), plain);
  }  // closed, so that the folder can be removed on Windows too

  // A failed decryption creates no output file; a missing input is the open error.
  std::ofstream(dir / "damaged", std::ios::binary) << std::string(65, 'x');
  EXPECT_EQ(MessageOf([&] { rsa->DecryptFile(path("damaged"), path("out")); }),
            "RSA decoding error: Block too small");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_THROW(rsa->EncryptFile(path("missing"), path("out")), EFOpenError);
  EXPECT_THROW(rsa->EncryptFile(path("plain"), path("no/dir/out")), EFCreateError);

  std::istringstream sIn(plain);
  std::stringstream sCipher;
  rsa->EncryptStream(sIn, sCipher);
  std::ostringstream sBack;
  rsa->DecryptStream(sCipher, sBack);
  EXPECT_EQ(sBack.str(), plain);
  std::filesystem::remove_all(dir);
}

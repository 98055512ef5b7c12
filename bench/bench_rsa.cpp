// The RSA cipher against OpenSSL and GMP in one run:
//  - key pair generation (aks512, 20 primality-test iterations) against OpenSSL's
//    512-bit RSA key generation and the same construction on GMP (two random 256-bit
//    primes, a small prime exponent, its inverse), mean over many pairs;
//  - DecryptString of a 1 MB text, per cipher block, against one PowerAndMod with the
//    same key and block size, with OpenSSL's private-key operation on a block beside it.
// After the benchmarks it prints "ratio <case> vs <peer>: ours/peer" of CPU times from
// the median of the repetitions (or the single measurement).
//
//   build-rsa/bench/bench_rsa --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "bigint/LbBigInt.h"
#include "rsa/LbRSA.h"

namespace {

// ---- Key pair generation -------------------------------------------------------------

void KeyGenOurs(benchmark::State& state) {
  TLbRSA rsa;
  rsa.SetKeySize(aks512);
  rsa.SetPrimeTestIterations(20);
  for (auto _ : state) {
    rsa.GenerateKeyPair();
    benchmark::DoNotOptimize(rsa.PublicKey().Modulus().IntBuf());
  }
}

void KeyGenOpenSsl(benchmark::State& state) {
  for (auto _ : state) {
    EVP_PKEY* key = EVP_RSA_gen(512);
    if (key == nullptr) {
      state.SkipWithError("EVP_RSA_gen failed");
      break;
    }
    EVP_PKEY_free(key);
  }
}

// The same construction on GMP: two random 256-bit primes with the top bit set,
// n = pq, phi = (p-1)(q-1), a small random prime exponent and its inverse.
void KeyGenGmp(benchmark::State& state) {
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, 20261215);
  mpz_t p, q, n, phi, e, d;
  mpz_inits(p, q, n, phi, e, d, nullptr);
  std::mt19937 small(7);
  for (auto _ : state) {
    for (;;) {
      for (mpz_t* x : {&p, &q}) {
        mpz_urandomb(*x, rs, 256);
        mpz_setbit(*x, 255);
        mpz_nextprime(*x, *x);
      }
      if (mpz_cmp(p, q) == 0 || mpz_sizeinbase(p, 2) != 256 || mpz_sizeinbase(q, 2) != 256)
        continue;
      mpz_mul(n, p, q);
      mpz_sub_ui(p, p, 1);
      mpz_sub_ui(q, q, 1);
      mpz_mul(phi, p, q);
      mpz_set_ui(e, 11 + small() % 17979);
      mpz_nextprime(e, e);
      if (mpz_invert(d, e, phi) != 0) break;
    }
    benchmark::DoNotOptimize(d->_mp_d);
  }
  mpz_clears(p, q, n, phi, e, d, nullptr);
  gmp_randclear(rs);
}

// ---- Decryption of a 1 MB text ----------------------------------------------------------

struct DecryptCase {
  TLbRSA rsa;
  std::u16string armour;
  size_t blocks = 0;
  std::vector<uint8_t> cipher;  // the armour's cipher blocks
  EVP_PKEY* ssl_key = nullptr;
  EVP_PKEY_CTX* ssl_ctx = nullptr;
  std::vector<uint8_t> ssl_block;

  DecryptCase() {
    rsa.GenerateKeyPair();
    std::u16string text;
    text.reserve(1 << 20);
    static const char16_t kLine[] =
        u"Title,userid,p@ssw0rd,https://example.com/login,note one,note two\r\n";
    while (text.size() + std::size(kLine) - 1 <= (1u << 20)) text += kLine;
    text.resize(1 << 20, u'x');
    armour = rsa.EncryptString(text);
    blocks = (text.size() + 52) / 53;
    cipher = DecodeBase64(std::string(armour.begin(), armour.end()));

    ssl_key = EVP_RSA_gen(512);
    ssl_ctx = EVP_PKEY_CTX_new(ssl_key, nullptr);
    EVP_PKEY_decrypt_init(ssl_ctx);
    EVP_PKEY_CTX_set_rsa_padding(ssl_ctx, RSA_PKCS1_PADDING);
    EVP_PKEY_CTX* enc = EVP_PKEY_CTX_new(ssl_key, nullptr);
    EVP_PKEY_encrypt_init(enc);
    EVP_PKEY_CTX_set_rsa_padding(enc, RSA_PKCS1_PADDING);
    const unsigned char msg[53] = {1, 2, 3};
    size_t len = 64;
    ssl_block.resize(64);
    EVP_PKEY_encrypt(enc, ssl_block.data(), &len, msg, sizeof msg);
    EVP_PKEY_CTX_free(enc);
  }
  ~DecryptCase() {
    EVP_PKEY_CTX_free(ssl_ctx);
    EVP_PKEY_free(ssl_key);
  }
};

DecryptCase* decrypt_case;
constexpr const char* kManualTimeName = "decrypt_block/ours_decryptstring_1mb";
constexpr const char* kPowerAndModName = "decrypt_block/ours_powerandmod";

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Reported time: the CPU time of one DecryptString of the whole text divided by its
// cipher blocks.
void DecryptStringPerBlock(benchmark::State& state) {
  DecryptCase& c = *decrypt_case;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    std::u16string text = c.rsa.DecryptString(c.armour);
    const double stop = ThreadCpuSeconds();
    benchmark::DoNotOptimize(text.data());
    state.SetIterationTime((stop - start) / static_cast<double>(c.blocks));
  }
  state.counters["blocks"] = static_cast<double>(c.blocks);
}

// One private-key PowerAndMod per cipher block of the same armour, with the same key:
// CPU time over all blocks divided by their number.
void PowerAndModPerBlock(benchmark::State& state) {
  DecryptCase& c = *decrypt_case;
  const TLbRSAKey& key = c.rsa.PrivateKey();
  TLbBigInt x(64);
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    for (size_t i = 0; i < c.blocks; ++i) {
      x.CopyBuffer(c.cipher.data() + 64 * i, 64);
      x.PowerAndMod(key.Exponent(), key.Modulus());
      benchmark::DoNotOptimize(x.IntBuf());
    }
    const double stop = ThreadCpuSeconds();
    state.SetIterationTime((stop - start) / static_cast<double>(c.blocks));
  }
}

// OpenSSL's private-key decryption of one 64-byte block (its own 512-bit key, CRT).
void OpenSslDecryptPerBlock(benchmark::State& state) {
  DecryptCase& c = *decrypt_case;
  unsigned char out[64];
  for (auto _ : state) {
    size_t len = sizeof out;
    EVP_PKEY_decrypt(c.ssl_ctx, out, &len, c.ssl_block.data(), c.ssl_block.size());
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  decrypt_case = new DecryptCase;

  benchmark::RegisterBenchmark("keygen512/ours", KeyGenOurs)
      ->MinTime(3.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("keygen512/openssl", KeyGenOpenSsl)
      ->MinTime(3.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("keygen512/gmp", KeyGenGmp)
      ->MinTime(3.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kManualTimeName, DecryptStringPerBlock)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kPowerAndModName, PowerAndModPerBlock)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decrypt_block/openssl_rsa_decrypt", OpenSslDecryptPerBlock)
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The two per-block cases report their manual time, the CPU time per block.
  benchsupport::RatioReporter reporter([](const std::string& name) {
    return name.rfind(kManualTimeName, 0) == 0 || name.rfind(kPowerAndModName, 0) == 0;
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const benchsupport::RatioPair pairs[] = {
      {"keygen512/ours", "keygen512/openssl"},
      {"keygen512/ours", "keygen512/gmp"},
      {kManualTimeName, kPowerAndModName},
      {kManualTimeName, "decrypt_block/openssl_rsa_decrypt"},
  };
  benchsupport::PrintRatios(reporter, pairs);
  delete decrypt_case;
  return 0;
}

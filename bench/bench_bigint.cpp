// TLbBigInt against OpenSSL and GMP on identical inputs, in one run. After the
// benchmarks it prints "ratio <case>: ours/peer" from the median CPU time of the repetitions
// (or the single measurement without repetitions).
//
//   build-bigint/bench/bench_bigint --benchmark_repetitions=9
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "bigint/LbBigInt.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(std::mt19937_64& rng, size_t n, bool top, bool odd) {
  Bytes b(n);
  for (auto& c : b) c = uint8_t(rng());
  if (top) b[n - 1] |= 0x80;
  if (odd) b[0] |= 1;
  return b;
}

// One set of inputs held in all three libraries.
struct Operand {
  Bytes bytes;
  TLbBigInt ours{0};
  mpz_t gmp;
  BIGNUM* ssl;

  explicit Operand(Bytes b) : bytes(std::move(b)) {
    ours.CopyBuffer(bytes.data(), int32_t(bytes.size()));
    mpz_init(gmp);
    mpz_import(gmp, bytes.size(), -1, 1, 0, 0, bytes.data());
    ssl = BN_lebin2bn(bytes.data(), int(bytes.size()), nullptr);
  }
  ~Operand() {
    mpz_clear(gmp);
    BN_free(ssl);
  }
};

struct ModExpCase {
  Operand base, exponent, modulus;
  BN_CTX* ctx = BN_CTX_new();
  BN_MONT_CTX* mont = BN_MONT_CTX_new();

  ModExpCase(std::mt19937_64& rng, size_t modBytes, Bytes exp)
      : base(RandomBytes(rng, modBytes - 1, false, false)),
        exponent(std::move(exp)),
        modulus(RandomBytes(rng, modBytes, true, true)) {
    BN_MONT_CTX_set(mont, modulus.ssl, ctx);  // prepared once
  }
  ~ModExpCase() {
    BN_MONT_CTX_free(mont);
    BN_CTX_free(ctx);
  }
};

std::mt19937_64 rng(20261215);
ModExpCase* mod512;
ModExpCase* mod512e14;
ModExpCase* mod1024;
Operand* mulA;
Operand* mulB;
Operand* divN;
Operand* divD;

void ModExpOurs(benchmark::State& state, ModExpCase* c) {
  TLbBigInt x(0);
  for (auto _ : state) {
    x.Copy(c->base.ours);
    x.PowerAndMod(c->exponent.ours, c->modulus.ours);
    benchmark::DoNotOptimize(x.IntBuf());
  }
}

void ModExpOpenSsl(benchmark::State& state, ModExpCase* c) {
  BIGNUM* r = BN_new();
  for (auto _ : state) {
    BN_mod_exp_mont_consttime(r, c->base.ssl, c->exponent.ssl, c->modulus.ssl, c->ctx, c->mont);
    benchmark::DoNotOptimize(r);
  }
  BN_free(r);
}

void ModExpGmp(benchmark::State& state, ModExpCase* c) {
  mpz_t r;
  mpz_init(r);
  for (auto _ : state) {
    mpz_powm(r, c->base.gmp, c->exponent.gmp, c->modulus.gmp);
    benchmark::DoNotOptimize(r);
  }
  mpz_clear(r);
}

void MultiplyOurs(benchmark::State& state) {
  TLbBigInt x(0);
  for (auto _ : state) {
    x.Copy(mulA->ours);
    x.Multiply(mulB->ours);
    benchmark::DoNotOptimize(x.IntBuf());
  }
}

void MultiplyGmp(benchmark::State& state) {
  mpz_t r;
  mpz_init(r);
  for (auto _ : state) {
    mpz_mul(r, mulA->gmp, mulB->gmp);
    benchmark::DoNotOptimize(r);
  }
  mpz_clear(r);
}

void DivideOurs(benchmark::State& state) {
  TLbBigInt x(0);
  for (auto _ : state) {
    x.Copy(divN->ours);
    x.Divide(divD->ours);
    benchmark::DoNotOptimize(x.IntBuf());
  }
}

void DivideGmp(benchmark::State& state) {
  mpz_t q, r;
  mpz_init(q);
  mpz_init(r);
  for (auto _ : state) {
    mpz_tdiv_qr(q, r, divN->gmp, divD->gmp);
    benchmark::DoNotOptimize(q);
  }
  mpz_clear(q);
  mpz_clear(r);
}

}  // namespace

int main(int argc, char** argv) {
  Bytes e14 = {0xFD, 0x3F};  // 16381
  mod512 = new ModExpCase(rng, 64, RandomBytes(rng, 64, true, false));
  mod512e14 = new ModExpCase(rng, 64, e14);
  mod1024 = new ModExpCase(rng, 128, RandomBytes(rng, 128, true, false));
  mulA = new Operand(RandomBytes(rng, 64, true, false));
  mulB = new Operand(RandomBytes(rng, 64, true, false));
  divN = new Operand(RandomBytes(rng, 128, true, false));
  divD = new Operand(RandomBytes(rng, 64, true, false));

  benchmark::RegisterBenchmark("modexp512_e512/ours", ModExpOurs, mod512);
  benchmark::RegisterBenchmark("modexp512_e512/openssl", ModExpOpenSsl, mod512);
  benchmark::RegisterBenchmark("modexp512_e512/gmp", ModExpGmp, mod512);
  benchmark::RegisterBenchmark("modexp512_e14/ours", ModExpOurs, mod512e14);
  benchmark::RegisterBenchmark("modexp512_e14/gmp", ModExpGmp, mod512e14);
  benchmark::RegisterBenchmark("modexp1024_e1024/ours", ModExpOurs, mod1024);
  benchmark::RegisterBenchmark("modexp1024_e1024/openssl", ModExpOpenSsl, mod1024);
  benchmark::RegisterBenchmark("multiply64x64/ours", MultiplyOurs);
  benchmark::RegisterBenchmark("multiply64x64/gmp", MultiplyGmp);
  benchmark::RegisterBenchmark("divide128by64/ours", DivideOurs);
  benchmark::RegisterBenchmark("divide128by64/gmp", DivideGmp);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const benchsupport::RatioPair pairs[] = {
      {"modexp512_e512/ours", "modexp512_e512/openssl"},
      {"modexp512_e512/ours", "modexp512_e512/gmp"},
      {"modexp512_e14/ours", "modexp512_e14/gmp"},
      {"modexp1024_e1024/ours", "modexp1024_e1024/openssl"},
      {"multiply64x64/ours", "multiply64x64/gmp"},
      {"divide128by64/ours", "divide128by64/gmp"},
  };
  benchsupport::PrintRatios(reporter, pairs);
  return 0;
}

// The prime search and MD5 against GMP and OpenSSL, in one run.
//
// RandomPrime on a 32-byte number with 20 Rabin-Miller rounds: the mean time over
// many draws, against GMP (mpz_urandomb of 256 bits, top bit set, mpz_nextprime) and
// OpenSSL BN_generate_prime_ex (256 bits). MD5 of 20 bytes (one generator block)
// against OpenSSL MD5(). After the benchmarks it prints "ratio <case>: ours/peer" of
// the mean CPU times.
//
//   build-random/bench/bench_prime
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is the peer for the one-shot digest
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>
#include <openssl/md5.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bigint/LbBigInt.h"
#include "random/LbCipher.h"

namespace {

// Draws per case: the search time varies a lot from draw to draw, so the mean needs
// many of them. They run in repetitions interleaved at random with the peers', so
// that a change in machine load falls on all cases alike.
constexpr int kDraws = 300;
constexpr int kRepetitions = 6;

void BM_RandomPrime_Ours(benchmark::State& state) {
  TLbBigInt x(32);
  for (auto _ : state) {
    x.RandomPrime(20);
    benchmark::DoNotOptimize(x.IntBuf());
  }
}
BENCHMARK(BM_RandomPrime_Ours)
    ->Iterations(kDraws)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);

void BM_RandomPrime_Gmp(benchmark::State& state) {
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, 12345);
  mpz_t n, p;
  mpz_inits(n, p, nullptr);
  for (auto _ : state) {
    mpz_urandomb(n, rs, 256);
    mpz_setbit(n, 255);
    mpz_nextprime(p, n);
    benchmark::DoNotOptimize(p->_mp_d);
  }
  mpz_clears(n, p, nullptr);
  gmp_randclear(rs);
}
BENCHMARK(BM_RandomPrime_Gmp)
    ->Iterations(kDraws)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);

void BM_RandomPrime_OpenSsl(benchmark::State& state) {
  BIGNUM* p = BN_new();
  for (auto _ : state) {
    BN_generate_prime_ex(p, 256, 0, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(p);
  }
  BN_free(p);
}
BENCHMARK(BM_RandomPrime_OpenSsl)
    ->Iterations(kDraws)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);

const uint8_t kMessage[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void BM_MD5_20_Ours(benchmark::State& state) {
  for (auto _ : state) {
    TMD5Digest d = HashMD5(kMessage, sizeof kMessage);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_MD5_20_Ours)->Repetitions(kRepetitions);

void BM_MD5_20_OpenSsl(benchmark::State& state) {
  for (auto _ : state) {
    unsigned char d[MD5_DIGEST_LENGTH];
    MD5(kMessage, sizeof kMessage, d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_MD5_20_OpenSsl)->Repetitions(kRepetitions);

// Sums each benchmark's CPU time and iterations over its repetitions: on a shared
// machine the CPU time is the steadier measure (the table shows both).
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> sum;  // seconds, iterations
  double Mean(const std::string& name) const {           // ns per iteration
    const auto it = sum.find(name);
    return it == sum.end() || it->second.second == 0 ? 0
                                                     : it->second.first * 1e9 / it->second.second;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        auto& s = sum[r.run_name.function_name];
        s.first += r.cpu_accumulated_time;
        s.second += double(r.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions interleaved at random unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  auto ratio = [&](const char* label, const char* ours, const char* peer, double target) {
    const double a = collector.Mean(ours), b = collector.Mean(peer);
    if (a <= 0 || b <= 0) return;
    std::printf("ratio %s: %.2f (ours %.3f us, peer %.3f us", label, a / b, a / 1e3, b / 1e3);
    if (target > 0) std::printf("; target <= %.1f", target);
    std::printf(")\n");
  };
  ratio("RandomPrime(32 bytes, 20 rounds) / GMP mpz_nextprime", "BM_RandomPrime_Ours",
        "BM_RandomPrime_Gmp", 1.4);
  ratio("RandomPrime(32 bytes, 20 rounds) / OpenSSL BN_generate_prime_ex", "BM_RandomPrime_Ours",
        "BM_RandomPrime_OpenSsl", 0);
  ratio("MD5 of 20 bytes / OpenSSL MD5()", "BM_MD5_20_Ours", "BM_MD5_20_OpenSsl", 1.5);
  benchmark::Shutdown();
  return 0;
}

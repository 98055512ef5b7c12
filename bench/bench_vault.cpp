// SaveVault and LoadVault of a 10,000-entry book (about 1 MB of vault text), and one
// PowerAndMod with the private key on the same key pair. Loading decrypts one cipher
// block per 53 text bytes; the closing line prints the load time per block against one
// PowerAndMod (the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/AccountCore.h"
#include "app/core/Vault.h"
#include "bigint/LbBigInt.h"
#include "platform/CodePage.h"
#include "platform/OsRandom.h"
#include "platform/Strings.h"
#include "rsa/LbRSA.h"

namespace {

constexpr int kEntries = 10000;

struct Fixture {
  Fixture() {
    folder = std::filesystem::temp_directory_path() /
             ("tovek_bench_vault_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    core = std::make_unique<TAccountCore>(platform::FromUtf8(folder.string() + "/"));
    core->LoadKeys(TKeyMode::LoadOrGenerate);
    for (int i = 0; i < kEntries; ++i) {
      const std::u16string n = platform::IntToText(i);
      core->IDRec.AddEntry(TIDRec{u"サービス " + n + u" Example Mail",
                                  u"user" + n + u"@example.org", u"pw-" + n + u"-Xq7#kLm2$vB9",
                                  u"https://login.example.org/" + n, u"メモ " + n, u"second note"});
    }
    textBytes = platform::UnicodeToAnsi(VaultText(core->IDRec)).size();
    blocks = (textBytes + 52) / 53;
  }
  ~Fixture() {
    core.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  std::unique_ptr<TAccountCore> core;
  size_t textBytes = 0;
  size_t blocks = 0;
};

Fixture& F() {
  static Fixture f;
  return f;
}

// CPU time of this thread: the machine is shared, so wall time would also count the
// waits for a core.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double gPowerAndModSeconds = 0;
double gLoadSeconds = 0;
double gSaveSeconds = 0;

void BM_PowerAndModPrivateKey(benchmark::State& state) {
  TLbRSAKey& key = F().core->LbRSA1().PrivateKey();
  uint8_t bytes[63];
  platform::OsRandomBytes(bytes, sizeof bytes);
  TLbBigInt block(64);
  block.CopyBuffer(bytes, sizeof bytes);
  TLbBigInt x(64);
  const double start = CpuSeconds();
  for (auto _ : state) {
    x.Copy(block);
    x.PowerAndMod(key.Exponent(), key.Modulus());
    benchmark::DoNotOptimize(x.IntBuf());
  }
  gPowerAndModSeconds = (CpuSeconds() - start) / static_cast<double>(state.iterations());
}

void BM_SaveVault(benchmark::State& state) {
  Fixture& f = F();
  const double start = CpuSeconds();
  for (auto _ : state) {
    SaveVault(f.core->IDRec, f.core->LbRSA1(), f.core->VaultPath());
  }
  gSaveSeconds = (CpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["text_bytes"] = static_cast<double>(f.textBytes);
  state.counters["blocks"] = static_cast<double>(f.blocks);
}

void BM_LoadVault(benchmark::State& state) {
  Fixture& f = F();
  SaveVault(f.core->IDRec, f.core->LbRSA1(), f.core->VaultPath());
  const double start = CpuSeconds();
  for (auto _ : state) {
    TLineBuffer lines;
    TEntryBook book;
    LoadVault(f.core->LbRSA1(), f.core->VaultPath(), lines);
    LoadEntries(lines, book);
    if (book.EntryCount() != kEntries) state.SkipWithError("wrong entry count");
  }
  gLoadSeconds = (CpuSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["blocks"] = static_cast<double>(f.blocks);
}

BENCHMARK(BM_PowerAndModPrivateKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVault)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadVault)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gPowerAndModSeconds > 0 && gLoadSeconds > 0) {
    const double perBlock = gLoadSeconds / static_cast<double>(F().blocks);
    std::printf(
        "\n%d entries, %zu text bytes, %zu blocks\n"
        "CPU time: SaveVault %.1f ms, LoadVault+LoadEntries %.1f ms\n"
        "load per block %.2f us, PowerAndMod (private key) %.2f us, ratio %.3f (goal <= 1.1)\n",
        kEntries, F().textBytes, F().blocks, gSaveSeconds * 1e3, gLoadSeconds * 1e3, perBlock * 1e6,
        gPowerAndModSeconds * 1e6, perBlock / gPowerAndModSeconds);
  }
  return 0;
}

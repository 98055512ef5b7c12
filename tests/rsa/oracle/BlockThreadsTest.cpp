// Decrypting on several threads: the same plain text, the same output before a bad
// block and the same error (that of the first bad block in order) as on one thread, for
// block counts around the thread count and across batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

#include "rsa/LbBlockThreads.h"
#include "rsa/oracle/GmpPair.h"
#include "support/TestSeams.h"

using namespace rsatest;

namespace {

const GmpPair& Pair() {
  static const auto pair = MakeGmpPair(aks512, 1515);
  return *pair;
}

// A message of n bytes that differs from block to block.
Bytes Message(size_t n) {
  Bytes m(n);
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8_t>(i * 7 + i / 53);
  return m;
}

Bytes Encrypt(const Bytes& m) {
  return ToBytes(TransformBytes(m.data(), m.size(), *Pair().pub, true));
}

// A cipher block whose plain block breaks the layout in the way `message` names.
Bytes BadBlock(const char* message) {
  Bytes x(63, 0x05);
  x[62] = std::string(message) == "RSA decoding error: Invalid block type" ? 0x03 : 0x02;
  if (x[62] == 0x03) x[10] = 0x00;  // else no separator: "Invalid block format"
  return RawPower(x, Pair().e.v, Pair().n.v, 64);
}

struct Outcome {
  Bytes written;        // what reached the output stream
  std::string message;  // the error, or "(no exception)"
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.written.size() << " bytes written, " << o.message;
}

Outcome DecryptStream(const Bytes& c, const TLbRSAKey& key, const TLbRSAKey* partner = nullptr) {
  std::istringstream is(std::string(c.begin(), c.end()));
  std::ostringstream os;
  Outcome o;
  o.message = MessageOf([&] { TransformStream(is, os, key, false, partner); });
  const std::string s = os.str();
  o.written.assign(s.begin(), s.end());
  return o;
}

// Thread counts tried against one thread, and batch sizes (in blocks) that make the
// larger inputs run over several batches with a short last one.
constexpr unsigned kThreads[] = {2, 3, 4, 7};
constexpr size_t kBatches[] = {0, 5};

}  // namespace

TEST(BlockThreads, ThreadCountFollowsTheSetting) {
  const TScopedBlockThreads automatic(0);
  EXPECT_EQ(BlockThreadCount(0), 1u);
  EXPECT_EQ(BlockThreadCount(1), 1u);
  EXPECT_EQ(BlockThreadCount(15), 1u);  // too little work for a second thread
  EXPECT_GE(BlockThreadCount(100000), 1u);
  EXPECT_LE(BlockThreadCount(100000), std::max(1u, std::thread::hardware_concurrency()));
  {
    const TScopedBlockThreads forced(3);
    EXPECT_EQ(BlockThreads(), 3u);
    EXPECT_EQ(BlockThreadCount(0), 1u);
    EXPECT_EQ(BlockThreadCount(2), 2u);
    EXPECT_EQ(BlockThreadCount(3), 3u);
    EXPECT_EQ(BlockThreadCount(1000), 3u);
  }
  EXPECT_EQ(BlockThreads(), 0u);
}

// Every block before the first failure is worked on exactly once, and the failure
// reported is the lowest failing block, for failures anywhere and any thread count.
TEST(BlockThreads, ForEachBlockReportsTheFirstFailure) {
  struct Case {
    size_t count;
    std::set<size_t> failing;
  };
  const Case cases[] = {
      {0, {}},
      {1, {}},
      {1, {0}},
      {2, {1}},
      {5, {}},
      {64, {0}},
      {64, {63}},
      {64, {31, 32}},
      {300, {7, 299}},
      {300, {250, 9}},
      {300, {0, 1, 2, 3}},
      {1000, {}},
  };
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    const TScopedBlockThreads forced(threads);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << c.count << " blocks");
      std::vector<std::atomic<int>> runs(c.count);
      const TBlockFailure f = ForEachBlock(c.count, [&](size_t i) {
        runs[i].fetch_add(1);
        if (c.failing.count(i)) throw Exception(TErrorKind::Crypto, "block " + std::to_string(i));
      });
      const size_t first = c.failing.empty() ? c.count : *c.failing.begin();
      EXPECT_EQ(f.Index, first);
      EXPECT_EQ(MessageOf([&] {
                  if (f.Error) std::rethrow_exception(f.Error);
                }),
                c.failing.empty() ? "(no exception)" : "block " + std::to_string(first));
      for (size_t i = 0; i < c.count; ++i) {
        if (i <= first) {
          EXPECT_EQ(runs[i].load(), 1) << i;
        } else {
          EXPECT_LE(runs[i].load(), 1) << i;
        }
      }
    }
  }
}

// A later block that fails first in time does not hide an earlier one that fails after it.
TEST(BlockThreads, EarlierFailureWinsWhenItComesLater) {
  for (const unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const TScopedBlockThreads forced(threads);
    std::atomic<bool> laterFailed{false};
    const TBlockFailure f = ForEachBlock(64, [&](size_t i) {
      if (i == 40) {
        laterFailed = true;
        throw Exception(TErrorKind::Crypto, "block 40");
      }
      if (i == 2) {
        // Block 40 is on another thread; give its failure time to be recorded.
        for (int wait = 0; wait < 2000 && !laterFailed; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw Exception(TErrorKind::Crypto, "block 2");
      }
    });
    EXPECT_EQ(f.Index, 2u);
    EXPECT_EQ(MessageOf([&] { std::rethrow_exception(f.Error); }), "block 2");
  }
}

TEST(BlockThreads, SameTextAsOneThread) {
  // Plain sizes giving 1, 2, 3, 4, 7, 8 and many blocks, the last one short or full.
  const size_t sizes[] = {0, 1, 53, 60, 106, 159, 200, 371, 424, 53 * 23 - 1, 53 * 41};
  for (const size_t batch : kBatches) {
    const TScopedDecryptBatch batching(batch);
    for (const size_t n : sizes) {
      const Bytes m = Message(n);
      const Bytes c = Encrypt(m);
      Outcome one;
      {
        const TScopedBlockThreads forced(1);
        one = DecryptStream(c, *Pair().pri);
      }
      ASSERT_EQ(one, (Outcome{m, "(no exception)"})) << n;
      for (const unsigned threads : kThreads) {
        SCOPED_TRACE(::testing::Message()
                     << threads << " threads, batch " << batch << ", " << n << " bytes");
        const TScopedBlockThreads forced(threads);
        EXPECT_EQ(DecryptStream(c, *Pair().pri), one);
        EXPECT_EQ(ToBytes(TransformBytes(c.data(), c.size(), *Pair().pri, false)), m);
        // Through the primes of the modulus (used from 32 blocks on).
        EXPECT_EQ(DecryptStream(c, *Pair().pri, Pair().pub.get()), one);
      }
    }
  }
}

// A block other than the last whose message is short (the program never makes one) is
// written as a whole plain block, zero after its message, in every batch.
TEST(BlockThreads, ShortBlockInsideIsWrittenWhole) {
  const Bytes m = Message(53 * 14);
  Bytes c = Encrypt(m);
  Bytes expected = m;
  for (const size_t block : {2u, 7u, 11u}) {
    uint8_t out[64];
    ASSERT_EQ(EncryptOneBlock(*Pair().pub, m.data() + block * 53, out, 10), 64);
    std::copy(out, out + 64, c.begin() + static_cast<ptrdiff_t>(block * 64));
    std::fill(expected.begin() + static_cast<ptrdiff_t>(block * 53 + 10),
              expected.begin() + static_cast<ptrdiff_t>(block * 53 + 53), 0);
  }
  for (const size_t batch : kBatches) {
    const TScopedDecryptBatch batching(batch);
    for (const unsigned threads : {1u, 2u, 3u, 4u, 7u}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, batch " << batch);
      const TScopedBlockThreads forced(threads);
      EXPECT_EQ(DecryptStream(c, *Pair().pri), (Outcome{expected, "(no exception)"}));
    }
  }
}

TEST(BlockThreads, FirstBadBlockIsReported) {
  const char* type = "RSA decoding error: Invalid block type";
  const char* format = "RSA decoding error: Invalid block format";
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, const char*>> bad;  // block, its error
  };
  const Case cases[] = {
      {"first", {{0, type}}},
      {"middle", {{17, format}}},
      {"last", {{39, type}}},
      {"two", {{6, format}, {27, type}}},
      {"two, other errors", {{6, type}, {27, format}}},
      {"neighbours", {{9, type}, {10, format}}},
  };
  const Bytes m = Message(53 * 40);
  const Bytes good = Encrypt(m);
  for (const size_t batch : kBatches) {
    const TScopedDecryptBatch batching(batch);
    for (const Case& k : cases) {
      Bytes c = good;
      for (const auto& [block, message] : k.bad) {
        const Bytes b = BadBlock(message);
        std::copy(b.begin(), b.end(), c.begin() + static_cast<ptrdiff_t>(block * 64));
      }
      // The blocks before the first bad one are written, then its error is raised.
      const size_t first = k.bad.front().first;
      const Outcome expected{Bytes(m.begin(), m.begin() + static_cast<ptrdiff_t>(first * 53)),
                             k.bad.front().second};
      for (const unsigned threads : {1u, 2u, 3u, 4u, 7u}) {
        SCOPED_TRACE(::testing::Message()
                     << k.name << ", " << threads << " threads, batch " << batch);
        const TScopedBlockThreads forced(threads);
        EXPECT_EQ(DecryptStream(c, *Pair().pri), expected);
        EXPECT_EQ(DecryptStream(c, *Pair().pri, Pair().pub.get()), expected);
        EXPECT_EQ(MessageOf([&] { TransformBytes(c.data(), c.size(), *Pair().pri, false); }),
                  expected.message);
      }
    }
  }
}

TEST(BlockThreads, KeyWithoutNumbers) {
  const Bytes c = Encrypt(Message(400));
  TLbRSAKey empty(aks512);
  for (const unsigned threads : {1u, 2u, 4u}) {
    const TScopedBlockThreads forced(threads);
    EXPECT_EQ(DecryptStream(c, empty), (Outcome{{}, "No Number"})) << threads;
  }
}

namespace {

// A source that claims more bytes than it delivers: reading fails at `bytes`.
class ShortSource : public std::streambuf {
 public:
  ShortSource(const Bytes& bytes, std::streamoff claimed) : FClaimed(claimed) {
    FBytes.assign(bytes.begin(), bytes.end());
    setg(FBytes.data(), FBytes.data(), FBytes.data() + FBytes.size());
  }

 protected:
  // Only what working out the size needs: tell, seek to the end, seek back.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::end && off == 0) FAtEnd = true;
    if (dir == std::ios_base::end || dir == std::ios_base::cur) {
      return FAtEnd ? pos_type(FClaimed) : pos_type(gptr() - eback());
    }
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    FAtEnd = false;
    if (pos > static_cast<pos_type>(FBytes.size())) return pos_type(off_type(-1));
    setg(eback(), eback() + static_cast<off_type>(pos), egptr());
    return pos;
  }

 private:
  std::vector<char> FBytes;
  std::streamoff FClaimed;
  bool FAtEnd = false;
};

// Decrypts what a ShortSource claiming `claimed` bytes delivers of `c`.
Outcome DecryptShortSource(const Bytes& c, std::streamoff claimed) {
  ShortSource source(c, claimed);
  std::istream is(&source);
  std::ostringstream os;
  Outcome o;
  o.message = MessageOf([&] { TransformStream(is, os, *Pair().pri, false); });
  const std::string s = os.str();
  o.written.assign(s.begin(), s.end());
  return o;
}

}  // namespace

TEST(BlockThreads, ReadFailureAfterTheBlocksBeforeIt) {
  const Bytes m = Message(53 * 12);
  Bytes c = Encrypt(m);
  c.resize(64 * 9);  // the source claims 12 blocks and delivers 9
  Outcome one;
  {
    const TScopedBlockThreads forced(1);
    one = DecryptShortSource(c, 64 * 12);
  }
  EXPECT_EQ(one, (Outcome{Bytes(m.begin(), m.begin() + 53 * 9), EInOutError(EIO).what()}));
  // A bad block before the failing read is reported instead.
  Bytes bad = c;
  const Bytes b = BadBlock("RSA decoding error: Invalid block type");
  std::copy(b.begin(), b.end(), bad.begin() + 64 * 4);
  const Outcome badOutcome{Bytes(m.begin(), m.begin() + 53 * 4),
                           "RSA decoding error: Invalid block type"};
  for (const size_t batch : kBatches) {
    const TScopedDecryptBatch batching(batch);
    for (const unsigned threads : kThreads) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, batch " << batch);
      const TScopedBlockThreads forced(threads);
      EXPECT_EQ(DecryptShortSource(c, 64 * 12), one);
      EXPECT_EQ(DecryptShortSource(bad, 64 * 12), badOutcome);
    }
  }
}

// The streams the loader reads a datafile's levels through: whichever way the
// bytes are asked for (a byte at a time, across a block's or a chunk's edge,
// none, past the end), each gives the same bytes, counts what is left and
// never reads its own source past its end; reading through every level costs
// a read of the bottom per block, not per byte; and what the decoder is said
// to have left unread is what it did not take, not what was read ahead.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blockstream.h"
#include "chunkstream.h"
#include "datafile.h"
#include "headless.h"
#include "lzss_zeros.h"
#include "lzssstream.h"
#include "memorystream.h"
#include "noise.h"
#include "streamfile.h"

namespace {

const long Block = StreamFile::BlockBytes;

Bytes BytesOf(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Counts the reads that reach it, and whether one asked for more than there was.
class CountingStream : public Stream {
 public:
  explicit CountingStream(const std::string &bytes) : bytes_(bytes), inner_(p(), size()) {}
  long Read(unsigned char *dst, long n) override {
    reads_++;
    return inner_.Read(dst, n);
  }
  long Left() const override { return inner_.Left(); }
  long Reads() const { return reads_; }
  bool Dry() const { return inner_.Dry(); }

 private:
  const unsigned char *p() const { return (const unsigned char *)bytes_.data(); }
  long size() const { return (long)bytes_.size(); }
  std::string bytes_;
  MemoryStream inner_;
  long reads_ = 0;
};

// A stream built over some bytes, with all it stands on kept alive beside it.
struct Built {
  Blocks blocks;
  std::vector<std::unique_ptr<Stream>> parts;  // the top is the last
  Stream &Top() { return *parts.back(); }
};

typedef std::function<void(const std::string &content, Built &b)> Builder;

// Blocks of the given sizes, the last taking the rest; empty ones included.
void InBlocks(const std::string &bytes, const std::vector<long> &sizes, Built &b) {
  long at = 0;
  for (long size : sizes) {
    long n = std::min(size, (long)bytes.size() - at);
    b.blocks.push_back(BytesOf(bytes.substr(at, n)));
    at += n;
  }
  b.blocks.push_back(BytesOf(bytes.substr(at)));
}

// Each way the loader reads a level, over the same content.
struct StreamCase {
  const char *name;
  Builder build;
};

const std::string Before = "before", After = "after the chunk";

// Literal bytes, zeros copied 18 at a time, literals again: compressed, the
// decoder's items end anywhere within a read. (The packer finds zeros to copy
// only while the window still holds some.)
std::vector<PackedPiece> ContentPieces() {
  return {{Noise(Block / 2 + 100), 2 * Block + 5}, {Noise(Block + 3, 7), 0}};
}

std::string Unpack(const std::vector<PackedPiece> &pieces) {
  std::string s;
  for (const PackedPiece &p : pieces) s += p.literal + std::string(p.zeros, '\0');
  return s;
}

std::vector<StreamCase> StreamCases() {
  return {
      {"bytes in memory",
       [](const std::string &c, Built &b) {
         b.blocks.push_back(BytesOf(c));
         b.parts.emplace_back(new MemoryStream(b.blocks[0].data(), (long)c.size()));
       }},
      {"blocks with empty ones between",
       [](const std::string &c, Built &b) {
         InBlocks(c, {0, 1, 0, 0, Block - 1, Block + 1, 0, 3}, b);
         b.parts.emplace_back(new BlockStream(b.blocks, false));
       }},
      {"blocks given back as they are passed",
       [](const std::string &c, Built &b) {
         InBlocks(c, {Block, Block, 7}, b);
         b.parts.emplace_back(new BlockStream(b.blocks, true));
       }},
      {"a chunk amid other bytes",
       [](const std::string &c, Built &b) {
         InBlocks(Before + c + After, {Block / 2, Block}, b);
         b.parts.emplace_back(new BlockStream(b.blocks, false));
         unsigned char skipped[16];
         b.Top().Read(skipped, (long)Before.size());
         b.parts.emplace_back(new ChunkStream(b.Top(), (long)c.size()));
       }},
      {"a chunk 16 levels deep",
       [](const std::string &c, Built &b) {
         b.blocks.push_back(BytesOf(c + After));
         b.parts.emplace_back(new BlockStream(b.blocks, false));
         for (int i = 0; i < 16; i++)
           b.parts.emplace_back(new ChunkStream(b.Top(), (long)c.size() + (i < 15)));
       }},
      {"compressed bytes unpacked",
       [](const std::string &c, Built &b) {
         std::string packed = PackedPieces(ContentPieces());
         ASSERT_TRUE(c == Unpack(ContentPieces()));
         b.blocks.push_back(BytesOf(packed + After));
         b.parts.emplace_back(new BlockStream(b.blocks, false));
         b.parts.emplace_back(new ChunkStream(b.Top(), (long)packed.size()));
         b.parts.emplace_back(new LzssStream(b.Top(), (long)c.size()));
       }},
  };
}

struct ReadPattern {
  const char *name;
  std::vector<long> sizes;  // repeated until the content is read; 0 asks for none
};

const ReadPattern Patterns[] = {
    {"a byte at a time", {1}},
    {"up to a block's edge, then across it", {Block - 1, 2, Block - 1}},
    {"none between every read", {0, 5, 0, 3 * Block, 0}},
    {"more than a block at a time", {Block + 1}},
    {"all of it and more in one read", {1 << 20}},
};

TEST(Streams, GiveTheSameBytesHoweverTheyAreAskedFor) {
  StartHeadless();
  const std::string content = Unpack(ContentPieces());
  const long total = (long)content.size();
  for (const StreamCase &sc : StreamCases())
    for (const ReadPattern &rp : Patterns) {
      SCOPED_TRACE(std::string(sc.name) + ", " + rp.name);
      Built b;
      sc.build(content, b);
      Stream &s = b.Top();
      ASSERT_EQ(s.Left(), total);
      std::string got;
      // Room past each read, to see that nothing more is written than was given.
      std::vector<unsigned char> room((1 << 20) + 16);
      for (size_t i = 0; (long)got.size() < total && i < 100000; i++) {
        long n = rp.sizes[i % rp.sizes.size()];
        std::fill(room.begin(), room.begin() + std::min(n, (long)room.size() - 1) + 1, 0xA5);
        long want = std::min(n, total - (long)got.size());
        long read = s.Read(room.data(), n);
        ASSERT_EQ(read, want) << "asked for " << n << " at " << got.size();
        EXPECT_EQ(room[read], 0xA5) << "wrote past what it gave, asked for " << n;
        got.append((const char *)room.data(), read);
        ASSERT_EQ(s.Left(), total - (long)got.size());
      }
      EXPECT_TRUE(got == content) << "the bytes differ from " << got.size() << " on";
      // At the end: nothing more, and nothing written.
      room[0] = 0xA5;
      EXPECT_EQ(s.Read(room.data(), 0), 0);
      EXPECT_EQ(s.Read(room.data(), 5), 0);
      EXPECT_EQ(room[0], 0xA5);
      EXPECT_EQ(s.Left(), 0);
    }
}

TEST(Streams, AChunkNeverReadsItsParentPastItsEnd) {
  const std::string content = Noise(3 * Block + 1);
  Built b;
  InBlocks(content + After, {Block - 1, 1, Block}, b);
  BlockStream parent(b.blocks, false);
  ChunkStream chunk(parent, (long)content.size());
  std::vector<unsigned char> room(content.size() + After.size());
  EXPECT_EQ(chunk.Read(room.data(), (long)room.size()), (long)content.size());
  EXPECT_EQ(parent.Left(), (long)After.size());
  EXPECT_FALSE(parent.Dry());
  EXPECT_EQ(chunk.Read(room.data(), 1), 0);
  EXPECT_EQ(parent.Left(), (long)After.size());
}

TEST(Streams, BlocksSayTheyRanDryOnlyWhenAskedForMoreThanThereWas) {
  Built b;
  InBlocks(Noise(10), {4, 0, 3}, b);
  BlockStream s(b.blocks, false);
  unsigned char room[16];
  EXPECT_EQ(s.Read(room, 10), 10);
  EXPECT_EQ(s.Read(room, 0), 0);
  EXPECT_FALSE(s.Dry());
  EXPECT_EQ(s.Read(room, 1), 0);
  EXPECT_TRUE(s.Dry());
}

TEST(Streams, BlocksGivenBackOnlyOnceReadPast) {
  Built b;
  InBlocks(Noise(2 * Block + 3), {Block, Block}, b);
  BlockStream s(b.blocks, true);
  std::vector<unsigned char> room(Block + 1);
  ASSERT_EQ(s.Read(room.data(), Block - 1), Block - 1);
  EXPECT_EQ(b.blocks[0].capacity(), (size_t)Block) << "given back before its last byte was read";
  ASSERT_EQ(s.Read(room.data(), 1), 1);
  EXPECT_EQ(b.blocks[0].capacity(), 0u);
  ASSERT_EQ(s.Read(room.data(), Block + 1), Block + 1);
  EXPECT_EQ(b.blocks[1].capacity(), 0u);
  EXPECT_EQ(b.blocks[2].size(), 3u) << "given back before it was read";
}

// The library's side: a PACKFILE over a stream, read as its loaders read.

struct PackRead {
  const char *name;
  // How many bytes each step takes, and how: 'c' pack_getc one by one, 'r'
  // pack_fread, 's' pack_fseek.
  std::vector<std::pair<char, long>> steps;
};

const PackRead PackReads[] = {
    {"a byte at a time to the end", {{'c', 3 * Block + 10}}},
    {"bytes, then a read across the block's edge",
     {{'c', Block - 1}, {'r', 2}, {'c', 1}, {'r', Block + 5}, {'c', Block + 3}}},
    {"a read of nothing amid bytes", {{'c', 5}, {'r', 0}, {'c', 5}, {'r', 3 * Block}}},
    {"a seek across the block's edge", {{'c', 3}, {'s', Block}, {'c', Block + 7}, {'r', Block}}},
    {"a large read first", {{'r', 2 * Block + 1}, {'c', Block + 9}}},
    {"to the last byte read ahead, then it", {{'c', 3 * Block + 9}, {'r', 1}}},
};

TEST(Streams, APackfileGivesTheStreamsBytesHoweverTheLibraryAsks) {
  StartHeadless();
  const std::string content = Noise(3 * Block + 10);
  const long total = (long)content.size();
  for (const PackRead &pr : PackReads) {
    SCOPED_TRACE(pr.name);
    CountingStream bottom(content);
    StreamFile f(bottom);
    ASSERT_NE(f.Get(), nullptr);
    long at = 0;
    for (const auto &step : pr.steps) {
      long n = std::min(step.second, total - at);
      if (step.first == 'c') {
        for (long i = 0; i < n; i++, at++)
          ASSERT_EQ(pack_getc(f.Get()), (unsigned char)content[at]) << "at " << at;
      } else if (step.first == 'r') {
        std::vector<unsigned char> room(step.second + 1, 0xA5);
        ASSERT_EQ(pack_fread(room.data(), step.second, f.Get()), n);
        EXPECT_EQ(room[n], 0xA5);
        EXPECT_TRUE(std::string((const char *)room.data(), n) == content.substr(at, n))
            << "at " << at;
        at += n;
      } else {
        ASSERT_EQ(pack_fseek(f.Get(), (int)n), 0);
        at += n;
      }
      // What the library has not taken, however much is read ahead.
      ASSERT_EQ(f.Left(), total - at);
      ASSERT_EQ(pack_feof(f.Get()) != 0, at == total) << "at " << at;
    }
    EXPECT_EQ(at, total);
    EXPECT_EQ(pack_getc(f.Get()), EOF);
    EXPECT_TRUE(pack_feof(f.Get()));
    // Reading ahead stops at the stream's end: it never asks for more.
    EXPECT_FALSE(bottom.Dry());
  }
}

// The cost: one read of the bottom level per block however deep the bytes
// sit, where a read a byte would cost the depth for every byte.
TEST(Streams, BytesTakenOneByOneThroughEveryLevelReadTheBottomInBlocks) {
  StartHeadless();
  const long n = 64 * Block + 5;
  const std::string content = Noise(n);
  for (int depth : {0, 1, 16}) {
    SCOPED_TRACE(std::to_string(depth) + " levels");
    CountingStream bottom(content);
    std::vector<std::unique_ptr<ChunkStream>> levels;
    Stream *top = &bottom;
    for (int i = 0; i < depth; i++) {
      levels.emplace_back(new ChunkStream(*top, n));
      top = levels.back().get();
    }
    StreamFile f(*top);
    long same = 0;
    for (long i = 0; i < n; i++) same += pack_getc(f.Get()) == (unsigned char)content[i];
    EXPECT_EQ(same, n);
    EXPECT_LE(bottom.Reads(), n / Block + 1);
  }
}

TEST(Streams, CompressedBytesReadTheirStoredBytesInBlocks) {
  StartHeadless();
  const std::vector<PackedPiece> pieces = {{Noise(Block / 2), 64 * Block}};
  const std::string content = Unpack(pieces);
  std::string packed = PackedPieces(pieces);
  CountingStream bottom(packed);
  ChunkStream chunk(bottom, (long)packed.size());
  LzssStream plain(chunk, (long)content.size());
  ASSERT_TRUE(plain.Ready());
  std::vector<unsigned char> room(content.size());
  ASSERT_EQ(plain.Read(room.data(), (long)room.size()), (long)content.size());
  EXPECT_TRUE(std::string((const char *)room.data(), room.size()) == content);
  EXPECT_LE(bottom.Reads(), (long)packed.size() / Block + 1);
}

// Eight literal bytes: one whole group of items, so what follows starts a new one.
const std::string Eight = "abcdefgh";
const std::string EightPacked = PackedPieces({{Eight, 0}});
// A group of copies from the part of the window never set: whoever parses
// these bytes as the stream's goes unsure.
const std::string UnsetCopies = std::string(1, '\0') + [] {
  std::string s;
  for (int i = 0; i < 8; i++) s += "\xFA\xF0";
  return s;
}();

// The guard of a compressed stream follows every byte the decoder takes, by
// either way the library reads.
TEST(Streams, TheGuardSeesTheBytesTakenHoweverTheyAreTaken) {
  StartHeadless();
  const struct {
    const char *name;
    std::string stored;
    bool unsure;
  } streams[] = {
      {"eight bytes", EightPacked, false},
      {"eight bytes, then copies from parts never set", EightPacked + UnsetCopies, true},
  };
  for (const auto &c : streams)
    for (bool byBytes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (byBytes ? ", a byte at a time" : ", in one read"));
      CountingStream bottom(c.stored);
      LzssGuard guard;
      StreamFile f(bottom, &guard);
      std::vector<unsigned char> room(c.stored.size());
      if (byBytes)
        for (unsigned char &b : room) b = (unsigned char)pack_getc(f.Get());
      else
        ASSERT_EQ(pack_fread(room.data(), (long)room.size(), f.Get()), (long)room.size());
      EXPECT_EQ(guard.Unsure(), c.unsure);
    }
}

// A compressed object's stored bytes, as the check judges them: what the
// decoder took, whatever was read ahead for it.

TEST(Streams, StoredBytesLeftAfterTheStreamAreCountedAndNotParsed) {
  StartHeadless();
  std::string stored = EightPacked + UnsetCopies;
  ASSERT_LT((long)stored.size(), Block) << "all of it is read ahead at once";
  CountingStream bottom(stored + After);
  ChunkStream chunk(bottom, (long)stored.size());
  LzssStream plain(chunk, (long)Eight.size());
  unsigned char room[16];
  ASSERT_EQ(plain.Read(room, 16), (long)Eight.size());
  EXPECT_EQ(std::string((const char *)room, Eight.size()), Eight);
  EXPECT_EQ(chunk.Left(), 0) << "the stored bytes were all read ahead";
  EXPECT_EQ(plain.Unread(), (long)UnsetCopies.size());
  EXPECT_FALSE(plain.Starved());
  EXPECT_FALSE(plain.Unsure()) << "bytes the decoder never took were parsed";
}

TEST(Streams, StoredBytesThatRunOutStarveTheDecoderOnlyOnceAllAreTaken) {
  StartHeadless();
  // Literals unpack a byte an item: the stored bytes are read ahead whole
  // with the first, yet most are still to be taken.
  const std::string content = Noise(100);
  std::string packed = PackedPieces({{content, 0}});
  std::string cut = packed.substr(0, packed.size() - 10);
  CountingStream bottom(cut);
  ChunkStream chunk(bottom, (long)cut.size());
  LzssStream plain(chunk, (long)content.size());
  unsigned char room[128];
  ASSERT_EQ(plain.Read(room, 1), 1);
  EXPECT_EQ(chunk.Left(), 0);
  EXPECT_FALSE(plain.Starved());
  long got = 1 + plain.Read(room + 1, 127);
  EXPECT_LT(got, (long)content.size());
  EXPECT_EQ(std::string((const char *)room, got), content.substr(0, got));
  EXPECT_EQ(plain.Unread(), 0);
  EXPECT_TRUE(plain.Starved());
}

std::string Be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

TEST(Streams, TheCheckCountsTheStoredBytesAnObjectLeavesUnread) {
  StartHeadless();
  std::string stored = EightPacked + UnsetCopies;
  std::string file = "slh.ALL." + Be32(1) + Be32(DAT_DATA) + Be32(stored.size()) +
                     Be32((uint32_t) - (int32_t)Eight.size()) + stored;
  Blocks blocks(1, BytesOf(file));
  char why[256] = "";
  EXPECT_EQ(CheckDatafile(blocks, why, sizeof why), 0);
  EXPECT_STREQ(why, "object 0 unpacks to its 8 bytes with 17 of its 26 stored bytes unread");
}

}  // namespace

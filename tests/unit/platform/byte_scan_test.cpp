// The word and block helpers against the byte-by-byte answer, on bytes chosen to
// trip them: the value looked for beside its neighbours (a borrow marks a 1 above a
// true 0), bytes above 127, and the letters' edges.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

namespace {

constexpr unsigned char TRICKY[] = {
    0,   1,   2,   8,   9,   10,  13,  26,  31,  32,   33,   35,   58,   59,   60,   64,   'A', 'Z',
    '[', '`', 'a', 'm', 'z', '{', 127, 128, 129, 0x89, 0xA0, 0xBB, 0xC1, 0xE1, 0xFA, 0xFE, 0xFF};

unsigned char capital(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

TEST(ByteScan, WordsAndBlocksAgreeWithEachByte) {
  std::mt19937 random(18);
  std::uniform_int_distribution<int> pick(0, sizeof TRICKY - 1);
  for (int round = 0; round < 20000; ++round) {
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = TRICKY[pick(random)];
    char c = static_cast<char>(TRICKY[pick(random)]);

    uint64_t word = loadWord(bytes);
    unsigned exact = 0;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(bytes[i], (word >> (8 * i)) & 0xFF);
      if (bytes[i] == static_cast<unsigned char>(c)) exact |= 1u << i;
    }
    EXPECT_EQ(exact, equalByteBits(word, c));
    uint64_t marks = byteMarks(word, c);
    EXPECT_EQ(exact == 0, marks == 0);
    if (exact != 0) {
      EXPECT_EQ(std::countr_zero(exact), firstMarkedByte(marks));
    }
    uint32_t half = static_cast<uint32_t>(word);
    EXPECT_EQ((exact & 15) == 0, byteMarks<uint32_t>(half, c) == 0);

    unsigned exact16 = 0;
    unsigned char capitals[16], stored[16];
    for (int i = 0; i < 16; ++i) {
      if (bytes[i] == static_cast<unsigned char>(c)) exact16 |= 1u << i;
    }
    Block16 block = loadBlock(bytes);
    EXPECT_EQ(exact16, equalBits(block, c));
    storeBlock(stored, capitalLetters(block));
    uint64_t capitalWord = capitalLetters(word);
    for (int i = 0; i < 16; ++i) {
      capitals[i] = capital(bytes[i]);
      EXPECT_EQ(capitals[i], stored[i]);
      if (i < 8) {
        EXPECT_EQ(capitals[i], (capitalWord >> (8 * i)) & 0xFF);
      }
    }
    storeWord(stored, word);
    EXPECT_EQ(0, std::memcmp(stored, bytes, 8));
  }
}

// A big-endian host takes its words through reversedBytes: what it loads must be what
// a little-endian host loads from the same bytes.
TEST(ByteScan, ReversedBytesTurnTheOtherOrderIntoThisOne) {
  unsigned char bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  uint64_t bigEndianLoad = 0;
  for (unsigned char b : bytes) bigEndianLoad = bigEndianLoad << 8 | b;
  EXPECT_EQ(reversedBytes(bigEndianLoad), 0xEFCDAB8967452301ULL);
  uint64_t word = 0x0011223344556677ULL;
  EXPECT_EQ(reversedBytes(reversedBytes(word)), word);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(bytes[i], (reversedBytes(bigEndianLoad) >> (8 * i)) & 0xFF);
  }
}

}  // namespace

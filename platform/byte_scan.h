// Looking at many bytes in one step: finding a byte of a given value in a word of
// eight bytes, or in a block of sixteen. The word helpers are plain C++ for every
// host; a block is one SSE2 register where the compiler has SSE2 and two words where
// it has not, so that the code above this header needs no test of its own for it.
// Bytes are numbered from the lowest address: byte i of a word or block is the one
// loaded from p + i, on either byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- words -----------------------------------------------------------------------

// Every byte of the word set to `c`.
template <typename Word = uint64_t>
constexpr Word everyByte(unsigned char c) {
  return static_cast<Word>(static_cast<Word>(~Word{0}) / 0xFF * c);
}

// The high bit of each byte of the word that is 0. A borrow may also mark a byte of
// value 1 above a true 0, never one below it: the lowest mark is always a true one,
// and a word without a zero byte has no mark at all.
template <typename Word = uint64_t>
constexpr Word zeroByteMarks(Word word) {
  constexpr Word ONES = everyByte<Word>(1);
  return static_cast<Word>((word - ONES) & ~word & static_cast<Word>(ONES << 7));
}

// The same for the bytes that equal `c`.
template <typename Word = uint64_t>
constexpr Word byteMarks(Word word, char c) {
  return zeroByteMarks<Word>(word ^ everyByte<Word>(static_cast<unsigned char>(c)));
}

// The word with its eight bytes in the opposite order. A big-endian host loads byte 0
// into the top bits; this is the only step that differs between byte orders.
constexpr uint64_t reversedBytes(uint64_t word) {
  uint64_t reversed = 0;
  for (int i = 0; i < 8; ++i) reversed = reversed << 8 | ((word >> (8 * i)) & 0xFF);
  return reversed;
}

// Eight bytes from `p`, byte i in bits 8i to 8i+7 on any byte order.
inline uint64_t loadWord(const void* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = reversedBytes(word);
  return word;
}

// The eight bytes of a word from loadWord put back at `p`.
inline void storeWord(void* p, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = reversedBytes(word);
  std::memcpy(p, &word, 8);
}

// The number of the lowest marked byte of a word from loadWord; `marks` is not 0.
inline int firstMarkedByte(uint64_t marks) { return std::countr_zero(marks) / 8; }

// Bit i set exactly where byte i of the word equals `c`: no false marks, eight bits.
inline unsigned equalByteBits(uint64_t word, char c) {
  constexpr uint64_t LOW_BITS = everyByte(0x7F);
  uint64_t x = word ^ everyByte(static_cast<unsigned char>(c));
  uint64_t zeros = ~(((x & LOW_BITS) + LOW_BITS) | x) & ~LOW_BITS;  // exact high bits
  // Gathers bit 8i + 7 of every byte into bit 56 + i.
  return static_cast<unsigned>(((zeros >> 7) * 0x0102040810204080ULL) >> 56);
}

// The letters a to z of the word as capitals; every other byte, those above 127
// included, stays as it is.
inline uint64_t capitalLetters(uint64_t word) {
  constexpr uint64_t HIGH_BITS = everyByte(0x80);
  uint64_t low7 = word & ~HIGH_BITS;
  uint64_t fromA = low7 + everyByte(0x80 - 'a');
  uint64_t pastZ = low7 + everyByte(0x80 - 'z' - 1);
  uint64_t lower = fromA & ~pastZ & ~word & HIGH_BITS;
  return word ^ (lower >> 2);
}

// ---- blocks of sixteen bytes -------------------------------------------------------

#if defined(__SSE2__)
using Block16 = __m128i;

inline Block16 loadBlock(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

inline void storeBlock(void* p, Block16 block) {
  _mm_storeu_si128(static_cast<__m128i*>(p), block);
}

// Bit i set where byte i of the block equals `c`.
inline unsigned equalBits(Block16 block, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

// The letters a to z as capitals; the signed compares leave bytes above 127 alone.
inline Block16 capitalLetters(Block16 block) {
  __m128i fromA = _mm_cmpgt_epi8(block, _mm_set1_epi8('a' - 1));
  __m128i toZ = _mm_cmplt_epi8(block, _mm_set1_epi8('z' + 1));
  return _mm_xor_si128(block, _mm_and_si128(_mm_and_si128(fromA, toZ), _mm_set1_epi8(0x20)));
}
#else
struct Block16 {
  uint64_t low, high;  // bytes 0 to 7 and 8 to 15, as loadWord has them
};

inline Block16 loadBlock(const void* p) {
  return Block16{loadWord(p), loadWord(static_cast<const char*>(p) + 8)};
}

inline void storeBlock(void* p, Block16 block) {
  storeWord(p, block.low);
  storeWord(static_cast<char*>(p) + 8, block.high);
}

inline unsigned equalBits(Block16 block, char c) {
  return equalByteBits(block.low, c) | equalByteBits(block.high, c) << 8;
}

inline Block16 capitalLetters(Block16 block) {
  return Block16{capitalLetters(block.low), capitalLetters(block.high)};
}
#endif

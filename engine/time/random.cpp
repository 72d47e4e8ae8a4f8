/*
 * Expands a seed into four state words and steps them to produce 64-bit values. Below, Value and
 * both Range overloads draw from NextU64, so they share one sequence and the order of calls
 * affects later results.
 */
#include "engine/time/random.h"

namespace engine {
namespace {

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t state = seed;
  // Mixing spreads even seed 0 over the state; the generator could never leave a state of four
  // zero words.
  for (uint64_t& word : s_) word = SplitMix(state);
}

uint64_t Random::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t Random::Below(uint64_t bound) {
  if (bound == 0) return 0;
  // Rejects the short tail so every value is equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t value;
  do {
    // The limit is a multiple of the bound. For bound 10 the remainder is 5, so the top values are
    // drawn again.
    value = NextU64();
  } while (value >= limit);
  return value % bound;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first, because a span such as INT_MIN to INT_MAX overflows int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so both ends can come out.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) {
  float value = min + (max - min) * Value();
  // Guard rounding past the ends.
  float lo = min < max ? min : max;
  float hi = min < max ? max : min;
  return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace engine

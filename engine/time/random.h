#pragma once

#include <cstdint>

namespace engine {

// Seedable generator (xoshiro256**); the same seed gives the same sequence everywhere.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  // [min, max); max <= min gives min.
  int Range(int min, int max);
  // [min, max], either order.
  float Range(float min, float max);
  // [0, 1]
  float Value();
  uint64_t NextU64();
  // [0, bound) without bias; bound 0 gives 0.
  uint64_t Below(uint64_t bound);

 private:
  uint64_t s_[4];
};

}  // namespace engine

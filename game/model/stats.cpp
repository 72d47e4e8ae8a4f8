/*
 * Changes the player's counters and derives the level from experience. Each generated Set,
 * Increase or Decrease goes through a helper that either refuses the change, with no write and no
 * event, or writes the counter and yields the difference, which Report raises on Change. The
 * Experience operations also drop the cached level, so the next call of Level looks it up again in
 * a table built and checked at compile time.
 */
#include "game/model/stats.h"

#include <algorithm>
#include <limits>

namespace game::model {
namespace {

// One run of equal gaps between thresholds: {150, 3} raises the threshold by 150 for three levels
// in a row.
struct Step {
  int32_t amount;
  int32_t times;
};

// Each level's threshold is the previous one plus a step; {amount, times} repeats a step.
constexpr Step kSteps[] = {
    {8, 1},       {22, 1},      {35, 1},      {55, 1},      {80, 1},      {120, 1},
    {130, 1},     {150, 3},     {225, 4},     {350, 4},     {500, 4},     {700, 4},
    {1000, 4},    {1400, 4},    {2000, 5},    {2800, 4},    {3800, 4},    {5000, 5},
    {6300, 5},    {7800, 5},    {9500, 5},    {11500, 5},   {13900, 5},   {16600, 5},
    {19700, 5},   {23300, 5},   {27400, 5},   {32100, 6},   {37500, 6},   {43600, 6},
    {50500, 6},   {58300, 6},   {67100, 7},   {77000, 7},   {88100, 7},   {100500, 7},
    {114300, 7},  {129600, 8},  {146500, 8},  {165100, 8},  {185500, 8},  {207800, 8},
    {232100, 8},  {258500, 9},  {287100, 9},  {318000, 10}, {351300, 9},  {387100, 9},
    {425500, 9},  {466600, 9},  {510500, 9},  {557300, 9},  {607100, 9},  {660000, 9},
    {716100, 9},  {775500, 9},  {838300, 9},  {904600, 9},  {974500, 9},  {978200, 9},
    {985700, 9},  {997100, 9},  {1012500, 9}, {1032000, 9}, {1055700, 9}, {1083700, 9},
    {1116100, 9}, {1153000, 9}, {1194500, 9}, {1240700, 9}, {1291700, 9}, {1347600, 9},
    {1408500, 9}, {1474500, 9}, {1545700, 9}, {76500, 10},
};

// Running sum of the steps. Entry 0 stays 0, the start of level 1; then 8, 8 + 22 = 30, 30 + 35 =
// 65 and so on. The repeats must add up to 509 to fill indexes 1 to 509: with fewer, the tail
// would stay 0 and break the ascending order that LevelForExperience searches by.
constexpr std::array<int32_t, Stats::kMaxLevel> BuildTable() {
  std::array<int32_t, Stats::kMaxLevel> table{};
  size_t i = 1;
  for (const Step& step : kSteps) {
    for (int32_t n = 0; n < step.times && i < table.size(); ++n, ++i) {
      table[i] = table[i - 1] + step.amount;
    }
  }
  return table;
}

constexpr std::array<int32_t, Stats::kMaxLevel> kTable = BuildTable();

// Spot checks at compile time. An edit to an amount or a repeat count shifts the later sums and
// stops the build here, so a deliberate change must update these numbers too.
static_assert(kTable[9] == 750 && kTable[49] == 64000 && kTable[99] == 823200 &&
              kTable[199] == 11272600 && kTable[499] == 265667600 && kTable[509] == 266432600);

template <class T>
T SaturatingAdd(T value, int64_t amount) {
  // Compares against the room left instead of adding first, since the sum itself could overflow.
  // This needs an amount of 0 or more, which IncreaseCounter ensures.
  if (value > std::numeric_limits<T>::max() - amount) return std::numeric_limits<T>::max();
  return static_cast<T>(value + amount);
}

// Counters can be filled by decoding and so may start out negative; from -5 to the int64_t maximum
// the true difference does not fit and is capped at that maximum.
int64_t Difference(int64_t new_value, int64_t old_value) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(new_value, old_value, &difference)) {
    return new_value > old_value ? std::numeric_limits<int64_t>::max()
                                 : std::numeric_limits<int64_t>::min();
  }
  return difference;
}

}  // namespace

std::span<const int32_t, Stats::kMaxLevel> Stats::ExperienceToLevelTable() { return kTable; }

// The number of thresholds at or below the experience is the level. With 30 the first greater
// entry is 65 at index 3, so the level is 3; with 29 it is 2.
int32_t Stats::LevelForExperience(int64_t experience) {
  auto first_greater = std::upper_bound(kTable.begin(), kTable.end(), experience);
  int32_t level = static_cast<int32_t>(first_greater - kTable.begin());
  // Below the first threshold (negative experience) is still level 1.
  return std::clamp(level, 1, kMaxLevel);
}

int32_t Stats::Level() const {
  // A negative cache means not computed yet. Assigning the Experience field directly does not
  // reset it; the Experience operations do.
  if (level_cache_ < 0) level_cache_ = LevelForExperience(Experience);
  // A level written from an answer may lie outside the table; screens index the table with it.
  return std::clamp(level_cache_, 1, kMaxLevel);
}

void Stats::Report(GameResourceType type, int64_t difference) const {
  Change.Raise(type, difference);
}

namespace {

// An equal value still counts as accepted, so the caller raises an event with difference 0.
template <class T>
bool SetCounter(T& counter, int64_t value, int64_t& difference) {
  if (value < 0) return false;
  T old = counter;
  counter = static_cast<T>(value);
  difference = Difference(counter, old);
  return true;
}

// The difference is what was really added: 2147483640 plus 100 in an int32_t counter stops at
// 2147483647 and reports 7.
template <class T>
bool IncreaseCounter(T& counter, int32_t amount, int64_t& difference) {
  if (amount <= 0) return false;
  T old = counter;
  counter = SaturatingAdd(counter, amount);
  difference = Difference(counter, old);
  return true;
}

template <class T>
bool DecreaseCounter(T& counter, int32_t amount, int64_t& difference) {
  if (amount <= 0) return false;
  // The whole decrease is refused, not cut down to what is there: taking 7 from 5 leaves 5 and
  // raises nothing.
  if (counter < amount) return false;  // counters stay >= 0
  counter = static_cast<T>(counter - amount);
  difference = -static_cast<int64_t>(amount);
  return true;
}

}  // namespace

// Generates the three operations of one counter. on_change must run before Report, because a
// listener may read Level during the event and would otherwise get the level cached for the old
// experience.
#define QUILLORA_STATS_FAMILY(Name, counter, ValueType, resource, on_change) \
  void Stats::Set##Name(ValueType value) {                                   \
    int64_t difference = 0;                                                  \
    if (!SetCounter(counter, value, difference)) return;                     \
    on_change;                                                               \
    Report(GameResourceType::resource, difference);                          \
  }                                                                          \
  void Stats::Increase##Name(int32_t amount) {                               \
    int64_t difference = 0;                                                  \
    if (!IncreaseCounter(counter, amount, difference)) return;               \
    on_change;                                                               \
    Report(GameResourceType::resource, difference);                          \
  }                                                                          \
  void Stats::Decrease##Name(int32_t amount) {                               \
    int64_t difference = 0;                                                  \
    if (!DecreaseCounter(counter, amount, difference)) return;               \
    on_change;                                                               \
    Report(GameResourceType::resource, difference);                          \
  }

QUILLORA_STATS_FAMILY(Credits, Credit, int32_t, Credit, (void)0)
QUILLORA_STATS_FAMILY(Coins, Coins, int64_t, Coins, (void)0)
QUILLORA_STATS_FAMILY(CoinBalance, CoinBalance, int64_t, CoinBalance, (void)0)
QUILLORA_STATS_FAMILY(Spins, Spins, int32_t, Spins, (void)0)
QUILLORA_STATS_FAMILY(Tokens, Tokens, int32_t, Tokens, (void)0)
QUILLORA_STATS_FAMILY(Experience, Experience, int32_t, Experience, level_cache_ = -1)
QUILLORA_STATS_FAMILY(Energy, Energy, int32_t, Energy, (void)0)
QUILLORA_STATS_FAMILY(FiveDayRewardsTier, FiveDayRewardsTier, int32_t, FiveDayRewardsTier, (void)0)

#undef QUILLORA_STATS_FAMILY

}  // namespace game::model

// JSON answer decode speed against a plain RapidJSON DOM parse of the same text, in one run:
//   (p) rapidjson::Document::Parse of a ~200 KB player answer, (g) the general reader into a new
//   User, (f) the general reader filling an existing User (the contents it replaces freed after),
//   and for the game configuration
//   (pc) the plain parse and (s) the strict reader into JsonGame. What a phase builds is freed
//   outside its timing. "ratios" times the phases in turn and reports g_over_p, f_over_p and
//   s_over_pc with the throughput of each.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/user.h"

namespace {

using game::model::JsonGame;
using game::model::List;
using game::model::Map;
using game::model::Shared;
using game::model::User;

const char* const kNames[] = {"Ava",   "Mia",    "Zoe",   "Lily",   "Chloe", "Emma", "Ruby",
                              "Grace", "Isla",   "Nora",  "Stella", "Hazel", "Ivy",  "Luna",
                              "Maya",  "Aurora", "Clara", "Elena",  "Iris",  "Jade"};

// Gives names such as "Mia Luna417": two picks from the table, then a number from 0 to 999 with no
// space before it.
std::string Name(std::mt19937& rng) {
  return std::string(kNames[rng() % std::size(kNames)]) + " " + kNames[rng() % std::size(kNames)] +
         std::to_string(rng() % 1000);
}

// Ids run from 100000 to 279997 in steps of 3, so they are six digits long. Draws can repeat,
// which lists keep but maps keyed by the id fold into one entry.
int32_t ItemId(std::mt19937& rng) { return 100000 + static_cast<int32_t>(rng() % 60000) * 3; }

// A deterministic player with a big closet, stockroom, gifts and friends.
Shared<User> GenerateUser() {
  // The fixed seed makes the text the same from run to run. All the random fields draw from this
  // one generator in sequence, so adding or moving a draw changes the values after it.
  std::mt19937 rng(20261227);
  auto user = std::make_shared<User>();
  // Info, like the other parts used below, is reached without being made here, so it relies on a
  // new User already having them.
  auto& info = *user->Info;
  info.user_id = 4200000012345;
  info.email = "player@example.com";
  info.user_name = "Quill Player";
  info.status = 1;
  info.user_type_id = 2;
  info.invited_by_user_id = 4200000000001;
  info.create_date = "2024-03-01T10:00:00.0000000Z";
  info.mod_date = "2026-12-01T08:30:00.0000000Z";
  info.last_play_date = "2026-12-27T09:15:00.0000000Z";
  info.times_played = 1834;

  auto& stats = *user->Stats;
  stats.Credit = 420;
  stats.Coins = 1234567;
  stats.CoinBalance = 98765;
  stats.Spins = 3;
  stats.Energy = 25;
  stats.Experience = 876543;
  stats.DeliverySlots = 6;
  stats.TutorialStep = 99;

  // Keys 900 to 1199 are distinct, so all 300 entries stay.
  for (int i = 0; i < 300; ++i) user->Collections->insert_or_assign(std::to_string(900 + i), 1);

  for (int i = 0; i < 60; ++i) user->Avatar->Items->push_back(ItemId(rng));
  for (int i = 0; i < 20; ++i) {
    // A new map on each turn: the outer map stores a shared pointer, and reusing one map would
    // make all the entries show the last values.
    auto entry = std::make_shared<Map<std::string, int64_t>>();
    entry->insert_or_assign("version", static_cast<int64_t>(rng() % 12));
    entry->insert_or_assign("expires", 1798000000 + static_cast<int64_t>(rng() % 1000000));
    user->Avatar->Makeup->insert_or_assign(std::to_string(201 + i), entry);
  }

  for (int i = 0; i < 200; ++i) user->Pdd->OnePdd->push_back(ItemId(rng));
  for (int i = 0; i < 200; ++i) user->Pdd->TwoPdd->push_back(ItemId(rng));
  for (int i = 0; i < 200; ++i) user->Pdd->FourPdd->push_back(ItemId(rng));
  for (int i = 0; i < 400; ++i) user->Pdd->Unowned->push_back(ItemId(rng));

  // These ids are above the 32-bit range, so the text also exercises 64-bit number reading.
  for (int i = 0; i < 1500; ++i) user->OwnedStoreItems->push_back(7000000000ll + rng() % 900000);

  for (int i = 0; i < 800; ++i) {
    auto gift = std::make_shared<game::model::ReceivedGift>();
    gift->Id = 880000000 + i;
    gift->SenderId = 4200000000000 + rng() % 100000000;
    gift->ItemId = ItemId(rng);
    user->ReceivedGifts->push_back(gift);
  }
  for (int i = 0; i < 60; ++i) {
    // The same kind of id as SenderId above, but as a quoted string, so both forms appear in the
    // text.
    user->UsersReceivedFreeGiftsToday->push_back(std::to_string(4200000000000 + rng() % 100000000));
  }
  user->IsVip = true;
  user->Floors = 7;

  auto& wardrobe = *user->Wardrobe;
  // GetData checks for exactly this count after decoding; change the two together.
  for (int i = 0; i < 6500; ++i) wardrobe.Closet->push_back(ItemId(rng));
  for (int i = 0; i < 120; ++i) {
    auto colours = std::make_shared<Map<std::string, int32_t>>();
    // Six entries, from "1" mapped to 10 up to "6" mapped to 60.
    for (int c = 1; c <= 6; ++c) colours->insert_or_assign(std::to_string(c), c * 10);
    wardrobe.Makeup->Makeup->insert_or_assign(std::to_string(201 + i), colours);
  }
  for (int i = 0; i < 200; ++i) {
    auto versions = std::make_shared<List<int32_t>>();
    for (int v = 1; v <= 4; ++v) versions->push_back(v);
    // The key is a random item id, so a repeat replaces an earlier entry and the map may end with
    // fewer than 200.
    wardrobe.Makeup->ItemMakeup->insert_or_assign(std::to_string(ItemId(rng)), versions);
  }
  for (int i = 0; i < 30; ++i) {
    auto freebie = std::make_shared<Map<std::string, std::string>>();
    // The remainder keeps the day to one digit after the fixed zero, from 2026-12-01 to
    // 2026-12-09, and then it starts again.
    freebie->insert_or_assign("claimed", "2026-12-0" + std::to_string(1 + i % 9));
    wardrobe.Makeup->Freebies->insert_or_assign(std::to_string(300 + i), freebie);
  }

  auto& stockroom = *user->Stockroom;
  for (int i = 0; i < 1500; ++i) {
    // Here the map key itself is an integer. JSON member names are strings, so the reader has to
    // turn each name back into a number. Repeated ids overwrite, so 1,500 is an upper bound.
    stockroom.Inventory->insert_or_assign(ItemId(rng), 1 + static_cast<int32_t>(rng() % 40));
  }
  for (int i = 0; i < 1200; ++i) {
    stockroom.Storage->insert_or_assign(ItemId(rng), 1 + static_cast<int32_t>(rng() % 5));
  }
  for (int i = 0; i < 1200; ++i) stockroom.Decorations->push_back(ItemId(rng));
  for (int i = 0; i < 300; ++i) {
    auto delivery = std::make_shared<game::model::Delivery>();
    delivery->ItemId = ItemId(rng);
    delivery->Quantity = 1 + static_cast<int32_t>(rng() % 20);
    delivery->DeliveryTime = 1798000000 + static_cast<int64_t>(rng() % 500000);
    stockroom.Deliveries->push_back(delivery);
  }

  const char* const kTypes[] = {"Neighbor", "Friend", "Request", "Add"};
  for (int i = 0; i < 500; ++i) {
    auto f = std::make_shared<game::model::JsonFriend>();
    f->id = std::to_string(4200000000000 + rng() % 100000000);
    f->name = Name(rng);
    f->type = kTypes[rng() % std::size(kTypes)];
    // About one friend in five is marked new.
    f->IsNew = rng() % 5 == 0;
    user->friends->push_back(f);
  }
  user->FiveDayGiftsData->Streak = 3;
  for (int i = 0; i < 3; ++i) user->FiveDayGiftsData->Claimed->push_back(i + 1);
  user->FreeDailySpins = true;
  return user;
}

// A configuration answer of the usual shape.
Shared<JsonGame> GenerateGame() {
  // A generator of its own, so changes to the player's draws leave the configuration text as it
  // was.
  std::mt19937 rng(20261228);
  auto game = std::make_shared<JsonGame>();
  for (int i = 0; i < 6; ++i) {
    auto d = std::make_shared<game::model::JsonDeliveryTime>();
    // Quantities double from 5 to 160 over the six entries, while the times rise evenly from 600
    // to 3600 and the discounts from 0 to about 0.25.
    d->quantity = 5 << i;
    d->time = 600 * (i + 1);
    d->discount = 0.05f * static_cast<float>(i);
    game->deliveryTimes->push_back(d);
  }
  for (int i = 0; i < 40; ++i) game->returnGifts->push_back(ItemId(rng));
  for (int i = 0; i < 40; ++i) game->currentGifts->push_back(ItemId(rng));
  int64_t xp = 0;
  for (int i = 0; i < game::model::Stats::kMaxLevel; ++i) {
    // The table is a running total: the first entries are 100, 237 and 411. Each step is 37 larger
    // than the one before, so the values keep rising.
    xp += 100 + static_cast<int64_t>(i) * 37;
    game->levelsTable->push_back(xp);
  }
  game->creditsDollarsSale = true;
  game->v2CatalogPath = "/qlm/catalog/v2/catalog-20261227.bin.gz";
  game->snapshotBgPath = "/qlm/snapshots/bg.png";
  game->facebookAppUrl = "https://apps.example.com/quillora/";
  game->webRoot = "https://cdn.example.com/qlm/";
  // Set explicitly before its data is filled, unlike the lists above, which are used as a new
  // JsonGame provides them. The campaigns and each PrimaryAssets below are handled the same way.
  game->wheel = std::make_shared<game::model::JsonWheel>();
  for (int i = 0; i < 12; ++i) {
    auto cell = std::make_shared<game::model::JsonWheelCell>();
    cell->Reward = i % 2 ? "Coins" : "Credit";
    // The numbers 50 to 600 are stored as strings, so the reader keeps them as text.
    cell->Value = std::to_string(50 * (i + 1));
    game->wheel->data->push_back(cell);
  }
  // 30 groups of 40 colours give 1,200 short strings, which weighs the configuration text towards
  // string reading.
  for (int k = 0; k < 30; ++k) {
    auto m = std::make_shared<game::model::JsonMakeup>();
    m->key = std::to_string(100 + k) + "-mc";
    for (int v = 0; v < 40; ++v) {
      std::string colour = "#";
      // The number lies between 100000 and 999998, so each colour is "#" followed by six digits.
      colour += std::to_string(100000 + rng() % 899999);
      m->value->push_back(std::move(colour));
    }
    game->makeup->push_back(m);
  }
  game->slotMachineMallId = 7000000042;
  for (int i = 0; i < 5; ++i) {
    auto r = std::make_shared<game::model::JsonFiveDayReward>();
    // The test for the last index comes first, so index 4 gives "RewardList" although it is even;
    // indexes 0 to 3 alternate between "Credit" and "Coins".
    r->type = i == 4 ? "RewardList" : (i % 2 ? "Coins" : "Credit");
    r->value = 10 * (i + 1);
    game->fiveDayRewards->push_back(r);
  }
  for (int i = 0; i < 20; ++i) game->fiveDayRewardsItems->push_back(ItemId(rng));
  for (int i = 0; i < 20; ++i) {
    auto s = std::make_shared<game::model::JsonDailyStory>();
    s->Id = 5000 + i;
    // Multiples of three take the second branch, so 7 of the 20 stories are "NavSelect".
    s->Type = i % 3 ? "WheelOfFashion" : "NavSelect";
    s->Image = "/qlm/stories/" + std::to_string(i) + ".png";
    game->dailyStories->push_back(s);
  }
  for (int i = 0; i < 10; ++i) {
    auto r = std::make_shared<game::model::JsonFashionShowReward>();
    r->rank = i + 1;
    // Integer division: ranks 1, 2 and 3 get 1000, 500 and 333, and rank 10 gets 100.
    r->amount = 1000 / (i + 1);
    r->currency = i % 2 ? "coins" : "credit";
    game->fashionShowRewards->push_back(r);
  }
  game->campaigns = std::make_shared<game::model::JsonCampaigns>();
  for (int i = 0; i < 8; ++i) {
    auto c = std::make_shared<game::model::JsonBundleCampaign>();
    c->id = 300 + i;
    c->target = i % 2 ? "vip" : "";
    c->Priority = i;
    c->Platform->push_back("web");
    c->Platform->push_back("mobile");
    c->PrimaryAssets = std::make_shared<game::model::JsonBundlePrimaryAssets>();
    c->PrimaryAssets->Description = "Winter bundle " + std::to_string(i);
    c->PrimaryAssets->CurrencyList = "Credit,Coins";
    c->PrimaryAssets->RewardPrizeA = "Credit";
    c->PrimaryAssets->RewardValueA = "100";
    c->PrimaryAssets->ProductId = "bundle_" + std::to_string(i);
    game->campaigns->bundle->push_back(c);
  }
  for (int i = 0; i < 20; ++i) game->admins->push_back(std::to_string(4200000000000 + i));
  return game;
}

// Counts general-reader reports: the answers here must decode without any.
class CountingReporter : public game::model::JsonErrorReporter {
 public:
  void Report(std::string_view) override { ++count; }
  // Atomic, so the count stays right even if reports arrive from more than one thread.
  std::atomic<int> count{0};
};

// The encoded texts are the input that the phases share. GetData hands this out as const, but that
// does not reach through the shared pointer, which is how PopulateRead can still write to target.
struct Data {
  std::string user;
  std::string game;
  std::shared_ptr<CountingReporter> reporter = std::make_shared<CountingReporter>();
  Shared<User> target;  // filled again and again by PopulateRead
};

// Aborts in release builds too, where an assert would vanish and the benchmark would go on to time
// a broken setup.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_json setup: %s\n", what);
    std::abort();
  }
}

const Data& GetData() {
  // Built on the first call and kept for the rest of the process, so all the benchmarks read the
  // same texts. They call GetData before their loops, which keeps this work out of the timing.
  static const Data data = [] {
    Data d;
    d.user = game::model::ToJson(*GenerateUser());
    d.game = game::model::ToJson(*GenerateGame());
    // Installed before the first decode, so that the zero-count check below covers that decode.
    game::model::SetJsonErrorReporter(d.reporter);
    // The texts must read back whole, or the timings measure the error path.
    auto user = game::model::FromJson<User>(d.user);
    Check(user != nullptr, "user answer does not decode");
    Check(d.reporter->count == 0, "user answer decodes with reports");
    Check(user->Wardrobe->Closet->size() == 6500, "closet lost entries");
    // Writing the decoded object again and comparing the text catches changed values anywhere in
    // the answer, which a null check or a single list size would miss.
    Check(game::model::ToJson(*user) == d.user, "user answer does not round-trip");
    // The target starts out full, so even the first PopulateRead replaces existing contents
    // instead of filling an empty User.
    d.target = user;
    std::string error;
    auto game = game::model::TryFromJsonStrict<JsonGame>(d.game, &error);
    Check(game != nullptr, "configuration answer fails the strict reader");
    Check(game::model::ToJson(*game) == d.game, "configuration answer does not round-trip");
    return d;
  }();
  return data;
}

using Kept = std::shared_ptr<void>;  // what a phase made, freed after its timing

// The parse builds its DOM apart from the source, so the same const text can be parsed again and
// again. The document is returned so that the caller decides when its memory is freed.
Kept PlainParse(std::string_view text) {
  auto document = std::make_shared<rapidjson::Document>();
  document->Parse(text.data(), text.size());
  if (document->HasParseError()) std::abort();
  benchmark::DoNotOptimize(document->MemberCount());
  return document;
}

// These wrappers give the plain parses the same signature as the readers, so BM_Phase and Seconds
// can take any phase.
Kept PlainParseUser(const Data& d) { return PlainParse(d.user); }
Kept PlainParseGame(const Data& d) { return PlainParse(d.game); }

Kept GeneralRead(const Data& d) {
  auto user = game::model::FromJson<User>(d.user);
  if (!user) std::abort();
  benchmark::DoNotOptimize(user.get());
  // Converting to a pointer to void keeps the original deleter, so resetting the Kept still
  // destroys a whole User.
  return user;
}

// Filling a User that already holds an answer, as a later answer does; the replaced lists and
// maps are handed back and freed outside the timing, like what the other phases made.
Kept PopulateRead(const Data& d) {
  // Collects what the new answer displaces from the target, so that destroying the old lists and
  // maps waits until the caller resets the returned Kept.
  auto released = std::make_shared<engine::json::ReleasedValues>();
  // The same text goes into the same object each time, so a run finds the target as the previous
  // one left it.
  if (!game::model::PopulateFromJson(d.user, *d.target, released.get())) std::abort();
  benchmark::DoNotOptimize(d.target.get());
  return released;
}

Kept StrictRead(const Data& d) {
  // GetData has already shown that this text passes the strict reader, so the successful path is
  // what gets timed.
  auto game = game::model::FromJsonStrict<JsonGame>(d.game);
  benchmark::DoNotOptimize(game.get());
  return game;
}

// kGame only selects which text's size is reported; it must agree with the text Fn reads, or the
// throughput would be wrong.
template <Kept (*Fn)(const Data&), bool kGame>
void BM_Phase(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    Kept kept = Fn(d);
    // The result is still held here, so its destruction falls between the pause and the resume.
    state.PauseTiming();
    kept.reset();
    state.ResumeTiming();
  }
  size_t bytes = kGame ? d.game.size() : d.user.size();
  // Every iteration reads the whole text once, so the total is iterations times its size; the
  // library derives bytes per second from it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["text_KB"] = static_cast<double>(bytes) / 1e3;
}

BENCHMARK(BM_Phase<PlainParseUser, false>)
    ->Name("p_plain_parse_user")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Phase<GeneralRead, false>)->Name("g_general_read_user")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Phase<PopulateRead, false>)->Name("f_populate_user")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Phase<PlainParseGame, true>)
    ->Name("pc_plain_parse_game")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Phase<StrictRead, true>)->Name("s_strict_read_game")->Unit(benchmark::kMicrosecond);

// The steady clock never goes backwards, so the difference of two readings is a valid duration
// even if the system time is adjusted.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One timed run of a phase, after an untimed one: the timed run then finds the text in the cache
// and the heap as the phase itself leaves it, not as the previous phase left it (the frees of a
// big answer's contents move the allocator's top and evict the cache). What either run made is
// freed outside the timing.
double Seconds(Kept (*fn)(const Data&), const Data& d) {
  fn(d).reset();
  double start = Now();
  Kept kept = fn(d);
  // The end time is read before the reset; swapping these two lines would add the cost of freeing
  // to the result.
  double made = Now();
  kept.reset();
  return made - start;
}

// Takes a copy, so sorting leaves the caller's samples in order. With an even count it picks the
// upper of the two middle values: for 200 samples, index 100. An empty vector gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration times every phase once, interleaved, so the ratios come from the same moments;
// the medians are reported. Manual time counts only the timed runs.
void BM_Ratios(benchmark::State& state) {
  const Data& d = GetData();
  std::vector<double> p, g, f, pc, s;
  for (auto _ : state) {
    // The vectors grow in step, one sample each per iteration, so the calls to back() below all
    // refer to the current iteration.
    p.push_back(Seconds(PlainParseUser, d));
    g.push_back(Seconds(GeneralRead, d));
    f.push_back(Seconds(PopulateRead, d));
    pc.push_back(Seconds(PlainParseGame, d));
    s.push_back(Seconds(StrictRead, d));
    state.SetIterationTime(p.back() + g.back() + f.back() + pc.back() + s.back());
  }
  double mp = Median(p), mg = Median(g), mf = Median(f), mpc = Median(pc), ms = Median(s);
  // Megabytes are millions of bytes here, so a 200,000-byte text read in 1 ms comes out as 200
  // MB/s.
  double user_mb = static_cast<double>(d.user.size()) / 1e6;
  double game_mb = static_cast<double>(d.game.size()) / 1e6;
  state.counters["p_MB/s"] = user_mb / mp;
  state.counters["g_MB/s"] = user_mb / mg;
  state.counters["f_MB/s"] = user_mb / mf;
  state.counters["pc_MB/s"] = game_mb / mpc;
  state.counters["s_MB/s"] = game_mb / ms;
  // A ratio of 2 means that the reader takes twice as long as the plain parse. The user readers
  // are compared with the parse of the user text, and the strict reader with that of the
  // configuration text.
  state.counters["g_over_p"] = mg / mp;
  state.counters["f_over_p"] = mf / mp;
  state.counters["s_over_pc"] = ms / mpc;
  state.counters["user_KB"] = user_mb * 1e3;
  state.counters["game_KB"] = game_mb * 1e3;
}
// The fixed count gives each median 200 samples, however fast the machine is. With the untimed run
// inside Seconds, each phase therefore runs 400 times.
BENCHMARK(BM_Ratios)->Name("ratios")->UseManualTime()->Iterations(200)->Unit(
    benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Supplies the fixed game settings and the credit prices of packages. The settings are filled
 * section by section into one object, where the order of the pushes is the order of the lists;
 * prices come from a separate table.
 */
#include "server/lib/game_config.h"

#include <string>

#include "game/model/stats.h"
#include "server/lib/seed_home.h"

namespace server {

namespace model = game::model;

// The first call builds the object, and C++ makes other threads wait for it meanwhile. Later calls
// return the same object, which is const and lives until the program ends.
const model::JsonGame& GameConfig() {
  static const model::JsonGame kGame = [] {
    model::JsonGame game;
    // Larger orders take longer and cost less a piece.
    struct Option {
      int32_t quantity, seconds;
      float discount;
    };
    // Ten pieces take 14400 seconds, or 1440 each against 3600 for a single one, while the price
    // factor falls from 1.0 to 0.8.
    for (Option option : {Option{1, 3600, 1.0f}, Option{5, 7200, 0.9f}, Option{10, 14400, 0.8f}}) {
      auto time = std::make_shared<model::JsonDeliveryTime>();
      time->quantity = option.quantity;
      time->time = option.seconds;
      time->discount = option.discount;
      game.deliveryTimes->push_back(time);
    }
    for (int32_t threshold : model::Stats::ExperienceToLevelTable()) {
      game.levelsTable->push_back(threshold);
    }
    game.v2CatalogPath = std::string(kCataloguePath);
    game.snapshotBgPath = "/qlm/snapshot/background.png";
    game.webRoot = "/";
    game.wheel = std::make_shared<model::JsonWheel>();
    // Values are text even where they are numbers, and a reward may fill several cells.
    const std::pair<const char*, const char*> kCells[] = {
        {"MallDollars", "500"},  {"MallCredits", "2"}, {"FreeSpin", "1"},    {"Whammy", "0"},
        {"MallDollars", "1000"}, {"Mojo", "10"},       {"MallCredits", "5"}, {"Whammy", "0"}};
    for (auto [reward, value] : kCells) {
      auto cell = std::make_shared<model::JsonWheelCell>();
      cell->Reward = reward;
      cell->Value = value;
      game.wheel->data->push_back(cell);
    }
    // One row per makeup version the generated eyes and mouths draw (row r is version r + 1):
    // credit prices ("-mc"), coin prices ("-md"), colours, names. The first two are free.
    const char* kColours[kMakeupVersions] = {"#C2185B", "#E91E63", "#9C27B0", "#3F51B5",
                                             "#FF7043", "#8D6E63", "#00897B", "#FDD835"};
    for (const char* piece : {"101", "110"}) {
      // Each call adds one entry with a text per version, under a key such as "101-mc"; `value`
      // receives the row, counted from 0.
      auto add = [&](const char* suffix, auto value) {
        auto entry = std::make_shared<model::JsonMakeup>();
        entry->key = std::string(piece) + suffix;
        for (int i = 0; i < kMakeupVersions; ++i) entry->value->push_back(value(i));
        game.makeup->push_back(entry);
      };
      // Rows 0 and 1 give "0", row 2 gives "2" and row 7 gives "7".
      add("-mc", [](int i) { return std::to_string(i < 2 ? 0 : i); });
      // Row 2 costs 250 * 2 = 500 coins and row 7 costs 1750.
      add("-md", [](int i) { return std::to_string(i < 2 ? 0 : 250 * i); });
      // The colour table must grow along with kMakeupVersions: a slot without a colour would be a
      // null pointer, from which no std::string can be made.
      add("-hex-color", [&](int i) { return std::string(kColours[i]); });
      add("-name", [](int i) { return "Shade " + std::to_string(i + 1); });
    }
    // These two pieces get colours but no price entries.
    for (const char* piece : {"103", "104"}) {
      auto entry = std::make_shared<model::JsonMakeup>();
      entry->key = std::string(piece) + "-hex-color";
      for (const char* colour : kColours) entry->value->push_back(colour);
      game.makeup->push_back(entry);
    }
    // The closet lists the eye colours by name.
    auto eye_names = std::make_shared<model::JsonMakeup>();
    eye_names->key = "103-name";
    for (int i = 0; i < kMakeupVersions; ++i)
      eye_names->value->push_back("Eye " + std::to_string(i + 1));
    game.makeup->push_back(eye_names);
    game.slotMachineMallId = 1;
    // The free gifts a player may send, and those sent back to a friend's gift.
    *game.currentGifts = {1010, 2001, 2002, 2003};
    *game.returnGifts = {1011, 2004};
    // A reward has no day number, so its place in the list is all that sets it apart.
    const std::pair<const char*, int32_t> kFiveDays[] = {
        {"Coins", 500}, {"Credit", 2}, {"Coins", 1500}, {"Credit", 5}, {"Coins", 5000}};
    for (auto [type, value] : kFiveDays) {
      auto reward = std::make_shared<model::JsonFiveDayReward>();
      reward->type = type;
      reward->value = value;
      game.fiveDayRewards->push_back(reward);
    }
    // Here the rank is stored with the prize. The currency words are spelled differently from the
    // rewards above ("credit", not "Credit"), so the tables can't share constants without changing
    // the data.
    const std::tuple<int32_t, int32_t, const char*> kPrizes[] = {
        {1, 20, "credit"}, {2, 5000, "coins"}, {3, 1000, "coins"}};
    for (auto [rank, amount, currency] : kPrizes) {
      auto prize = std::make_shared<model::JsonFashionShowReward>();
      prize->rank = rank;
      prize->amount = amount;
      prize->currency = currency;
      game.fashionShowRewards->push_back(prize);
    }
    // Has to run before the return, as the finished object is const.
    AddDailyStories(game);
    return game;
  }();
  return kGame;
}

// Resource and amount must both match exactly: 5 "spins" cost 3 credits, while 4 give 0. Since
// each listed price is above zero, 0 can only mean that there is no such package; a free package
// would blur that.
int32_t PackagePrice(std::string_view resource, int32_t amount) {
  struct Package {
    std::string_view resource;
    int32_t amount;
    int32_t credits;
  };
  static constexpr Package kPackages[] = {
      {"spins", 3, 2},     {"spins", 5, 3},     {"spins", 20, 10}, {"tokens", 50, 10},
      {"tokens", 150, 20}, {"tokens", 250, 30}, {"energy", 50, 1}, {"energy", 100, 2},
  };
  for (const Package& package : kPackages) {
    if (package.resource == resource && package.amount == amount) return package.credits;
  }
  return 0;
}

}  // namespace server

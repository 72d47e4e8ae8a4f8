/*
 * Fills the home screen's panels with starting data: a gift streak, helpers on clearance items and
 * a list of daily stories. The three functions share no state; each writes straight into the
 * object it is given.
 */
#include "server/lib/seed_home.h"

#include <string>
#include <tuple>

#include "server/content/layout/content_layout.h"
#include "server/lib/world.h"

namespace server {

namespace {
constexpr int32_t kStreak = 3;
constexpr size_t kHelpers = 2;
}  // namespace

void SeedHomePanels(game::model::User& user) { user.FiveDayGiftsData->Streak = kStreak; }

void SeedClearanceHelpers(const game::model::User& user, std::vector<ClearanceItem>& items) {
  for (ClearanceItem& item : items) {
    // Items that already have helpers are skipped, so a repeated call adds none to them.
    if (item.clearanceType != 1 || !item.helperIds.empty()) continue;
    for (const auto& relation : *user.friends) {
      // The limit is tested for each relation, so the first two neighbours in list order are
      // taken. The count of friends helping rises together with the list of ids.
      if (!relation || relation->type != "Neighbor" || item.helperIds.size() == kHelpers) continue;
      item.helperIds.push_back(relation->id);
      item.friendsHelping += 1;
    }
  }
}

void AddDailyStories(game::model::JsonGame& game) {
  // Mall 1 is the slot-machine mall, mall 2 a subscribers' mall; collection tab 2 is the VIP one;
  // the pay destination 2 is the shop's credits page.
  const std::tuple<const char*, int64_t> kStories[] = {{"WheelOfFashion", 0}, {"MysteryBox", 0},
                                                       {"Store", 1},          {"VipStore", 2},
                                                       {"Collection", 2},     {"NavSelect", 2}};
  for (auto [type, id] : kStories) {
    auto story = std::make_shared<game::model::JsonDailyStory>();
    story->Id = id;
    story->Type = type;
    // The banner is looked up by story type, so a new type in the table also needs a path from
    // BannerPath.
    story->Image = content::BannerPath(type);
    game.dailyStories->push_back(story);
  }
}

}  // namespace server

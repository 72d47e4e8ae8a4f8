#include "server/lib/seed_home.h"

#include <string>
#include <tuple>

#include "server/content/layout/content_layout.h"
#include "server/lib/world.h"

namespace server {

namespace {
constexpr int64_t kDay = 86400;
constexpr int32_t kStreak = 3;
constexpr size_t kHelpers = 2;
}  // namespace

void SeedHomePanels(World& world, game::model::User& user, int64_t now_unix) {
  user.FiveDayGiftsData->Streak = kStreak;
  // The same two items the clearance read makes (the last two clothing items of the catalogue);
  // the weekly one already has neighbours helping.
  int32_t daily = 0, weekly = 0;
  for (const auto& [id, item] : world.state().items) {
    if (item.kind != ItemInfo::Kind::kClothing) continue;
    weekly = daily;
    daily = item.id;
  }
  if (daily == 0 || weekly == 0) return;
  ClearanceItem help_wanted{weekly, 5, 0, {}, now_unix + 7 * kDay + 4 * 3600, 1};
  for (const auto& relation : *user.friends) {
    if (!relation || relation->type != "Neighbor" || help_wanted.helperIds.size() == kHelpers) {
      continue;
    }
    help_wanted.helperIds.push_back(relation->id);
    help_wanted.friendsHelping += 1;
  }
  auto& items = world.state().clearance[user.Info->user_id];
  items.clear();
  items.push_back({daily, 3, 0, {}, now_unix + kDay, 0});
  items.push_back(help_wanted);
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
    story->Image = content::BannerPath(type);
    game.dailyStories->push_back(story);
  }
}

}  // namespace server

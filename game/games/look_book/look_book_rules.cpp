/*
 * Works out what the look book page shows and what its requests carry, without touching widgets or
 * the network. Results depend only on the arguments and constant tables, so the functions can be
 * called in any order. The controller uses ChooseOwner when it is enabled and PageFor whenever it
 * needs the look on the page.
 */
#include "game/games/look_book/look_book_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "engine/core/parse_decimal.h"
#include "engine/io/json/json.h"
#include "game/shell/platform/webgl_records.h"

namespace game::games::look_book {

// A launch id of 0 or the player's own id opens the player's book: user 7 gets it for 0 and for 7,
// while 9 opens the book of 9. A friend's name is looked up by store id, compared as text because
// relation ids are strings; without a match the general title stays.
OwnerChoice ChooseOwner(int64_t launch_user_id, int64_t user_id, int64_t store_id,
                        const model::List<model::Shared<model::JsonFriend>>* friends) {
  OwnerChoice choice;
  if (launch_user_id != 0 && launch_user_id != user_id) {
    choice.behaviour = LookBookControllerBehaviour::FriendsLookBook;
    choice.owner = launch_user_id;
    choice.title = "Friend's Look Book";
    if (friends) {
      std::string store = std::to_string(store_id);
      for (const auto& relation : *friends) {
        if (relation && relation->id == store) {
          choice.title = relation->name + "'s Look Book";
          break;
        }
      }
    }
    return choice;
  }
  choice.owner = user_id;
  choice.title = "My Look Book";
  return choice;
}

PageView PageFor(int index, size_t looks) {
  PageView page;
  if (looks == 0) return page;
  // An empty book has returned above, since last would be -1 and std::clamp needs its low bound
  // not to exceed the high one. With 3 looks, index 5 becomes 2: prev is on, next is off and the
  // counter reads "3/3".
  int last = static_cast<int>(looks) - 1;
  page.index = std::clamp(index, 0, last);
  page.prev = page.index != 0;
  page.next = page.index != last;
  page.counter = std::to_string(page.index + 1) + "/" + std::to_string(looks);
  return page;
}

int IndexOfLook(const model::List<model::Shared<model::JsonLookBook>>& looks,
                int64_t look_book_id) {
  for (size_t i = 0; i < looks.size(); ++i) {
    if (looks[i] && looks[i]->lookBookId == look_book_id) return static_cast<int>(i);
  }
  return 0;
}

std::string GetItemCategoryName(int32_t category_id) {
  static const std::map<int32_t, const char*> kNames = {
      {501, "Headdress"},    {502, "Bag"},          {503, "Shoes"},          {504, "Shirt"},
      {505, "Pants"},        {506, "Dress"},        {509, "Boots"},          {510, "Necklace"},
      {511, "Shopping Bag"}, {512, "Sunglasses"},   {513, "Swimsuit"},       {514, "Intimate"},
      {515, "Outwear"},      {516, "Skirt"},        {517, "Ring"},           {518, "Bracelet"},
      {519, "Earrings"},     {520, "Stockings"},    {521, "Back Accessory"}, {522, "Wig"},
      {523, "Belt"},         {524, "Tattoo"},       {525, "One Piece"},      {601, "Hair"},
      {602, "Eyes"},         {603, "Nose"},         {604, "Mouth"},          {605, "Skin"},
      {606, "Skin"},         {701, "Puppy Leash"},  {702, "Puppy shirt"},    {703, "Puppy Shoes"},
      {704, "Puppy Hat"},    {705, "Puppy collar"}, {706, "Puppy Tags"},     {707, "Puppy Pants"},
      {801, "Puppy Treat"},  {901, "Puppy Skin"}};
  auto found = kNames.find(category_id);
  return found == kNames.end() ? "Item" : found->second;
}

std::string GoodsRowText(int32_t category_id, const std::string& item_name) {
  return "<color=yellow>" + GetItemCategoryName(category_id) + ":</color> " + item_name;
}

std::string FormatShortDateTime(int64_t seconds, int offset_minutes) {
  // The offset is added first and the sum is split as if it were UTC, so the machine's own time
  // zone is not applied on top. For 0 seconds and an offset of 120 the text is "1/1/1970 2:00 AM".
  std::time_t local = static_cast<std::time_t>(seconds + int64_t{offset_minutes} * 60);
  std::tm tm{};
  gmtime_r(&local, &tm);
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 15 becomes 3.
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d %s", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900, hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::optional<std::string> AuthorQuery(const std::string& other_user_id) {
  auto id = engine::ParseDecimal<int64_t>(other_user_id);
  // The query is written from the parsed number and not from the received text, so only digits
  // come before the fixed part.
  if (!id || *id <= 0) return std::nullopt;
  return std::to_string(*id) + "?fields=name,picture.type(normal)";
}

std::string NewLookDataJson(int64_t look_book_id, int64_t user_id) {
  shell::NewLookData data;
  data.qlrefcat = "lookbookentry";
  data.lookBookId = look_book_id;
  data.referrer = std::to_string(user_id);
  return engine::json::Write(data);
}

}  // namespace game::games::look_book

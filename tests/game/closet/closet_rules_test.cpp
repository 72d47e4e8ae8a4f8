// What the closet offers: the cache per behaviour, the hair offer rules and the item order.
#include "game/closet/closet_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace game::closet {
namespace {

using Type = model::Item::ItemType;

// The fixture holds a small catalogue and an empty wardrobe in memory. A test fills both and then
// calls the closet's rule functions on them directly, with no screen or server.
class ClosetRulesTest : public ::testing::Test {
 protected:
  ClosetRulesTest() {
    catalogue_.SetCatalogue(std::make_shared<model::Catalogue>());
    catalogue_.Catalogue()->items = std::make_shared<model::ItemMap>();
    catalogue_.Catalogue()->categories = std::make_shared<model::CategoryMap>();
    // Add appends to these lists without creating them, so a category a test uses has to be
    // registered here first. 509 is left out, and the ordering test asks for it as a category that
    // is not listed.
    for (int32_t category : {506, 504, 502, 605, 602, 604, 601, 1001, 901})
      catalogue_.Catalogue()->categories->Set(category, std::make_shared<model::CategoryIds>());
  }
  // The item goes into both the id map and its category's list, as the rules look items up both
  // ways. The stored object itself is returned, so a test can still change its name or search text
  // or give it hair versions afterwards.
  std::shared_ptr<model::Item> Add(int32_t id, int32_t category, int32_t status,
                                   Type type = Type::PlayerGoods) {
    auto item = std::make_shared<model::Item>();
    item->Id = id;
    item->Category = category;
    item->Status = status;
    item->Type = type;
    item->Name = "Item " + std::to_string(id);
    catalogue_.Catalogue()->items->Set(id, item);
    (*catalogue_.Catalogue()->categories->Find(category))->push_back(id);
    return item;
  }
  // Versions are numbered from 1 in the order of the costs, so {5, 0} means that version 1 costs 5
  // and version 2 is free.
  static void HairVersions(model::Item& item, std::vector<int32_t> costs) {
    item.HairVersionInfo = std::make_shared<model::HairVersionList>();
    int version = 1;
    for (int32_t cost : costs) {
      auto each = std::make_shared<model::HairVersion>();
      each->Version = version++;
      each->Cost = cost;
      item.HairVersionInfo->push_back(each);
    }
  }

  model::CatalogueController catalogue_{model::CatalogueControllerOptions{}};
  model::Wardrobe wardrobe_;
};

// An owned colour is enough by itself, even for withdrawn hair. Without one, the hair needs both
// status 1 and at least one version that costs nothing, so neither {5, 5} at status 1 nor {0} at
// status 0 is offered.
TEST_F(ClosetRulesTest, HairIsOfferedWhenAColourIsOwnedOrAnOfferedVersionIsFree) {
  struct Case {
    const char* what;
    int32_t status;
    std::vector<int32_t> costs;
    bool colour_owned;
    bool offered;
  } cases[] = {
      {"offered with a free version", 1, {5, 0}, false, true},
      {"offered, every version priced", 1, {5, 5}, false, false},
      {"withdrawn with a free version", 0, {0}, false, false},
      {"withdrawn but a colour owned", 0, {5}, true, true},
      {"no versions at all", 1, {}, false, false},
  };
  for (const Case& c : cases) {
    model::Item hair;
    hair.Id = 7001;
    hair.Category = kHairCategory;
    hair.Status = c.status;
    // With no costs the version list is not created at all, so the last case checks hair without a
    // list and not hair with an empty one.
    if (!c.costs.empty()) HairVersions(hair, c.costs);
    model::Wardrobe wardrobe;
    // Ownership is the presence of an entry under the hair's id as text. The list stored there is
    // empty, so the rule must not depend on what it holds.
    if (c.colour_owned)
      (*wardrobe.Makeup->ItemMakeup)["7001"] = std::make_shared<model::List<int32_t>>();
    EXPECT_EQ(OfferedAsFreePart(hair, wardrobe), c.offered) << c.what;
  }
  // Parts other than hair have no versions to check. The same part is tried three times with one
  // field changed each time: status 0 refuses it, status 1 offers it, and category 0 refuses it
  // again although its status is still 1.
  model::Item part;
  part.Category = kSkinCategory;
  part.Type = Type::AvatarPart;
  EXPECT_FALSE(OfferedAsFreePart(part, wardrobe_)) << "a withdrawn avatar part";
  part.Status = 1;
  EXPECT_TRUE(OfferedAsFreePart(part, wardrobe_));
  part.Category = 0;
  EXPECT_FALSE(OfferedAsFreePart(part, wardrobe_)) << "the catalogue's placeholder";
}

// The player owns 10 and 41. The own closet keeps those in their order and adds offered free
// parts: 41 is there already, 42 is withdrawn, and 50 has a free version. The friend's look also
// adds 11 and 12, which are offered but not owned, while 13 stays out with status 0.
TEST_F(ClosetRulesTest, TheCacheIsItsOwnListAndNeverRepeatsAnId) {
  Add(10, 506, 1);
  Add(11, 506, 1);
  Add(12, 502, 1);
  Add(13, 504, 0);
  Add(41, 605, 1, Type::AvatarPart);
  Add(42, 605, 0, Type::AvatarPart);
  HairVersions(*Add(50, 601, 1, Type::AvatarPart), {0});
  *wardrobe_.Closet = {10, 41};
  // This is a copy taken before a cache is built. Adding free parts to the wardrobe's own list
  // instead of a new one would change what the player owns, and the last check compares the two.
  auto own_closet = std::vector<int32_t>(wardrobe_.Closet->begin(), wardrobe_.Closet->end());

  EXPECT_EQ(BuildWardrobeCache(ClosetControllerBehaviour::UserCloset, wardrobe_, catalogue_),
            (std::vector<int32_t>{10, 41, 50}));
  EXPECT_EQ(
      BuildWardrobeCache(ClosetControllerBehaviour::UserFashionShowEntrance, wardrobe_, catalogue_),
      (std::vector<int32_t>{10, 41, 50}));
  // A friend's look: every offered clothing and jewellery item, owned ones once.
  EXPECT_EQ(BuildWardrobeCache(ClosetControllerBehaviour::FriendsLook, wardrobe_, catalogue_),
            (std::vector<int32_t>{10, 41, 11, 12, 50}));
  std::vector<int32_t> after(wardrobe_.Closet->begin(), wardrobe_.Closet->end());
  EXPECT_EQ(after, own_closet) << "free parts joined the player's closet";
}

// In the cache 10 appears twice and must be listed once, and 999 is unknown to the catalogue and
// must be skipped. Dresses come out by falling id, while the skins 41 and 43 keep their cache
// order, which is the opposite of falling id.
TEST_F(ClosetRulesTest, ListsShowSkinsInCacheOrderEverythingElseNewestFirstEachOnce) {
  Add(10, 506, 1);
  Add(11, 506, 1);
  Add(12, 506, 1);
  Add(41, 605, 1);
  Add(43, 605, 1);
  std::vector<int32_t> cache{10, 41, 11, 43, 10, 12, 999};
  EXPECT_EQ(ItemsForCategory(cache, 506, catalogue_), (std::vector<int32_t>{12, 11, 10}));
  EXPECT_EQ(ItemsForCategory(cache, 605, catalogue_), (std::vector<int32_t>{41, 43}));
  EXPECT_TRUE(ItemsForCategory(cache, 509, catalogue_).empty()) << "a category not listed";
}

// Item 13 is found through its search text, since its name does not contain the word. Item 14 has
// a matching name but another category, and item 12 matches "jacket" but is not in the cache. The
// results keep the newest-first order of the list.
TEST_F(ClosetRulesTest, SearchMatchesNamesCaseInsensitivelyWithinTheCacheAndCategory) {
  Add(10, 506, 1)->Name = "Red Gown";
  Add(11, 506, 1)->Name = "Blue gown";
  Add(12, 506, 1)->Name = "Jacket";
  auto tagged = Add(13, 506, 1);
  tagged->Name = "Plain";
  tagged->SearchText = "party gown";
  Add(14, 504, 1)->Name = "Gown shirt";
  std::vector<int32_t> cache{10, 11, 13, 14};
  EXPECT_EQ(SearchItems(cache, 506, "GOWN", catalogue_), (std::vector<int32_t>{13, 11, 10}));
  EXPECT_TRUE(SearchItems(cache, 506, "jacket", catalogue_).empty()) << "not in the cache";
}

// The default must be the first category in the menu's list, so that the menu opens on the first
// entry of its strip. The ItemAssets menu has default 0 and an empty list, and front() on an empty
// list is undefined, so that check is skipped for it.
TEST(ClosetMenusTest, EachMenuOpensOnItsDefaultCategory) {
  const std::pair<MenuType, int32_t> defaults[] = {
      {MenuType::Clothes, 506}, {MenuType::Jewelry, 502}, {MenuType::Character, 605},
      {MenuType::Makeup, 1607}, {MenuType::Puppy, 702},   {MenuType::Kitty, 1101},
      {MenuType::ItemAssets, 0}};
  for (auto [type, category] : defaults) {
    EXPECT_EQ(DefaultCategory(type), category);
    auto listed = CategoriesOf(type);
    if (category != 0) {
      EXPECT_EQ(listed.front(), category);
    }
  }
  EXPECT_EQ(std::vector<int32_t>(CategoriesOf(MenuType::Makeup).begin(),
                                 CategoriesOf(MenuType::Makeup).end()),
            (std::vector<int32_t>{1607, 1606}));
  EXPECT_TRUE(CategoriesOf(MenuType::ItemAssets).empty());
}

}  // namespace
}  // namespace game::closet

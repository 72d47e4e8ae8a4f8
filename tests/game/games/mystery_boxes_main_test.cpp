// The mystery-box game flow over a scripted provider and the stepped clock: a collection piece
// whose picture never comes, a prize naming no good, and an answer without a prize. None of them
// may leave the game stuck.
#include "game/games/mystery_boxes/mystery_boxes_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/pictures/remote_image.h"
#include "tests/support/shell_world.h"

namespace game::mystery_boxes {
namespace {

using Boxes = MysteryBoxes;

// Plays whole rounds of the mystery box game with a provider that answers from a script, and ticks
// the clock by hand. The fixture builds a small catalogue, six slots, a box template and the main
// component, then activates the game. A test queues its answer first, taps a box through
// PlayUpToATap, and follows the reveals, the credits and the boxes that can still be tapped. Some
// state is static and outlives a test, so it is cleared at both ends.
model::Shared<model::MysteryBox> Box(std::string type, std::string value) {
  auto box = std::make_shared<model::MysteryBox>();
  box->Type = std::move(type);
  box->Value = std::move(value);
  return box;
}

// Answers at once: the round's six boxes, then each guess from a script.
class ScriptedProvider : public IMysteryBoxesDataProviderInterface {
 public:
  // Served from the front, one for each guess. An empty queue stands for a failed request.
  std::deque<std::shared_ptr<Boxes>> guesses;
  int rounds = 0;
  // The callback runs within the routine without any waiting. The co_return is what makes this
  // function a coroutine.
  engine::Routine RequestMysteryBox(BoxesCallback callback) override {
    ++rounds;
    auto boxes = std::make_shared<Boxes>();
    for (const char* type : {"MallDollars", "MallCredits", "StockroomItem", "CollectionItem",
                             "MallDollars", "MallCredits"}) {
      // Types with "Item" in their name carry a list of item ids, the others an amount:
      // "StockroomItem" gets "[3002,3001]", "MallCredits" gets "5".
      bool items = std::string(type).find("Item") != std::string::npos;
      boxes->push_back(Box(type, items ? "[3002,3001]" : "5"));
    }
    callback(std::make_shared<model::UserAvatar>(), boxes);
    co_return;
  }
  engine::Routine RequestGuessMysteryBox(GuessCallback callback,
                                         std::function<void()> error_callback) override {
    if (guesses.empty()) {
      error_callback();
      co_return;
    }
    auto answer = guesses.front();
    // Taken off the queue before the callback runs, so a guess made from inside it would get the
    // next answer.
    guesses.pop_front();
    callback(answer, nullptr);
  }
};

class MysteryBoxesMainTest : public ::testing::Test {
 protected:
  MysteryBoxesMainTest() {
    // This set is static, so entries left by an earlier test would otherwise still be there.
    shell::ItemPreview::Processing.clear();
    auto catalogue = std::make_shared<model::Catalogue>();
    catalogue->items = std::make_shared<model::ItemMap>();
    auto add = [&](int32_t id, model::Item::ItemType type, const char* name) {
      auto item = std::make_shared<model::Item>();
      item->Id = id;
      item->Type = type;
      item->Name = name;
      auto asset = std::make_shared<model::ItemAsset>();
      asset->Id = id * 10;
      asset->DisplayType = model::ItemAsset::ItemAssetDisplayType::ST;
      item->Assets()->push_back(asset);
      catalogue->items->Set(id, item);
    };
    add(3001, model::Item::ItemType::PlayerGoods, "Sun Hat");
    // An avatar part is not a good. Being first in "[3002,3001]", it checks that the prize is
    // found by the item's type and not by its place in the list.
    add(3002, model::Item::ItemType::AvatarPart, "Eyes");
    world_.manager->CatalogueController()->SetCatalogue(catalogue);
    // Enough for several taps: each guess costs 4, which gives the 96 and 92 expected below.
    world_.manager->User()->Stats->SetCredits(100);

    engine::GameObject* slots_object = engine::GameObject::Create("Slots");
    auto* slots = slots_object->AddComponent<MysteryBoxesSlotsContainer>();
    for (int i = 0; i < 6; ++i) {
      engine::GameObject* slot = engine::GameObject::Create("Slot", &slots_object->transform());
      slot->transform().SetPosition({150.0f * static_cast<float>(i), 0, 0});
      slots->slots.push_back(slot);
    }
    engine::GameObject* stage = engine::GameObject::Create("Boxes");
    stage_ = stage->AddComponent<MysteryBoxesController>();
    stage_->slotsContainer = slots;
    stage_->boxTemplate = [](engine::Transform* parent) {
      engine::GameObject* box = engine::GameObject::Create("Box", parent);
      box->AddComponent<engine::Button>();
      auto* part = box->AddComponent<MysteryBoxesBox>();
      part->topImage =
          engine::GameObject::Create("Top", &box->transform())->AddComponent<engine::Image>();
      engine::GameObject* reward = engine::GameObject::Create("Reward", &box->transform());
      auto* image = reward->AddComponent<engine::Image>();
      auto* preview = reward->AddComponent<shell::ItemPreview>();
      preview->itemImage = image;
      part->reward = reward->AddComponent<MysteryBoxesReward>();
      part->reward->itemPreview = preview;
      return box;
    };
    engine::GameObject* root = engine::GameObject::Create("MysteryBox");
    // Kept inactive while the provider and the stage are handed over, so that both are in place
    // when the game is activated.
    root->SetActive(false);
    main_ = root->AddComponent<MysteryBoxesMain>();
    main_->providerOverride = provider_;
    main_->boxesController = stage_;
    root->SetActive(true);
  }
  ~MysteryBoxesMainTest() override {
    // The unloading is a routine, so it needs the ticks that follow to run before the world is
    // torn down.
    world_.engine_.StartRoutine(shell::AssetBundleManager::UnloadAll());
    world_.Tick(2);
    shell::ItemPreview::Processing.clear();
    shell::RemoteImage::BundlesInProgress.clear();
  }
  bool Until(const std::function<bool()>& done, int frames) {
    // The condition is tested before each tick and once more at the end, so it must have no side
    // effects. If it already holds, no tick is spent.
    for (int i = 0; i < frames && !done(); ++i) world_.Tick();
    return done();
  }
  // Waits out the opening, closing and shuffle, then taps the first box.
  void PlayUpToATap() {
    // Waits for the shuffle to begin before waiting for its end: shuffling() is also false before
    // it starts, and the second wait alone would return at once.
    ASSERT_TRUE(Until([&] { return stage_->shuffling(); }, 400));
    ASSERT_TRUE(Until([&] { return !stage_->shuffling(); }, 400));
    ASSERT_TRUE(stage_->boxes()[0]->interactable());
    stage_->boxes()[0]->OnTap();
  }
  int Interactable() const {
    return static_cast<int>(std::count_if(stage_->boxes().begin(), stage_->boxes().end(),
                                          [](auto* box) { return box->interactable(); }));
  }

  shell::testing::ShellWorld world_;
  std::shared_ptr<ScriptedProvider> provider_ = std::make_shared<ScriptedProvider>();
  MysteryBoxesController* stage_ = nullptr;
  MysteryBoxesMain* main_ = nullptr;
};

TEST_F(MysteryBoxesMainTest, APiecesPictureThatNeverComesIsRevealedAfterTheTimeLimit) {
  auto prize = std::make_shared<Boxes>();
  prize->push_back(Box("CollectionItem", "[3002,3001]"));
  provider_->guesses.push_back(prize);
  // A failed ASSERT inside the helper leaves only the helper, so this wrapper is needed to stop
  // the test as well.
  ASSERT_NO_FATAL_FAILURE(PlayUpToATap());
  EXPECT_EQ(world_.manager->User()->Stats->Credit, 96);
  const auto& closet = *world_.manager->User()->Wardrobe->Closet;
  EXPECT_NE(std::find(closet.begin(), closet.end(), 3001), closet.end())
      << "the first good of the list, not the avatar part";
  EXPECT_EQ(Interactable(), 0) << "after a piece the boxes wait for the next game";
  // With 32 ticks to a second, this stops one second short of the limit. The next wait of three
  // seconds then passes it.
  world_.Tick(static_cast<int>((MysteryBoxesMain::RewardPictureTimeLimit - 1) * 32));
  EXPECT_EQ(main_->reveals(), 0) << "still waiting for the picture";
  ASSERT_TRUE(Until([&] { return main_->reveals() == 1; }, 3 * 32));
  ASSERT_TRUE(Until([&] { return main_->games_started() == 2; }, 3 * 32))
      << "the game goes on with fresh boxes";
  EXPECT_EQ(provider_->rounds, 2);
}

TEST_F(MysteryBoxesMainTest, APrizeNamingNoGoodIsShownAsItsIconAndPlayGoesOn) {
  auto prize = std::make_shared<Boxes>();
  // The list names only the avatar part, so no good can be found for this prize.
  prize->push_back(Box("StockroomItem", "[3002]"));
  provider_->guesses.push_back(prize);
  ASSERT_NO_FATAL_FAILURE(PlayUpToATap());
  EXPECT_EQ(main_->reveals(), 1) << "revealed at once, with no picture to wait for";
  // Only the tapped box is out of play; the other five can still be tapped, unlike after a
  // collection piece, where none can.
  EXPECT_EQ(Interactable(), 5);
  ASSERT_TRUE(Until([&] { return engine::Tweens::IsTweening(MysteryBoxesBox::AnimationBoxSpring); },
                    3 * 32))
      << "a box invites the next tap";
}

TEST_F(MysteryBoxesMainTest, AnAnswerWithoutAPrizeGivesTheBoxBack) {
  // The answer itself arrives but its list is empty, which is a different path from a failed
  // request.
  provider_->guesses.push_back(std::make_shared<Boxes>());
  ASSERT_NO_FATAL_FAILURE(PlayUpToATap());
  EXPECT_FALSE(stage_->boxes()[0]->IsUsed());
  EXPECT_EQ(Interactable(), 6);
  EXPECT_EQ(main_->reveals(), 0);
  // A failed guess does the same.
  stage_->boxes()[1]->OnTap();
  // The script has run out by now, so this tap goes through the error callback.
  EXPECT_FALSE(stage_->boxes()[1]->IsUsed());
  EXPECT_EQ(Interactable(), 6);
  // Both taps took their 4 credits and neither was refunded on the client: 100 - 2 * 4 = 92.
  EXPECT_EQ(world_.manager->User()->Stats->Credit, 92) << "the next counters put them right";
}

}  // namespace
}  // namespace game::mystery_boxes

// The runway's models against the stand-in: each model's avatar wears the wrapper that hides the
// buy button when the avatar is shown, and the model's own rule still decides the buttons after
// the model or its avatar is shown again; the look is bought from through the buy button. The
// camera pans with a drag over the runway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/input/scripted_pointer.h"
#include "game/avatar/dressing_controller.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "game/shell/windows/multiple_item_shopper_popup.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games::fashion_show {
namespace {

constexpr const char* kShopper = "PopupsCanvas/MultipleItemShopperPopup";

class RunwayModelsScreenTest : public testing::StandInScreenTest {
 protected:
  // The running show the stand-in seeds, opened as a show link opens it; `own_first` makes the
  // player its first participant.
  ::testing::AssertionResult OpenRunway(bool own_first = false) {
    auto home = ReachHome();
    if (!home) return home;
    // The second model wears two goods of the catalogue, which its look offers.
    int64_t me = own_first ? net::Auth::UserId() : 0;
    server_.WithWorld([me](server::World& world) {
      auto& entrants = *world.FindShow(2)->Participants;
      if (me) entrants[0]->UserId = me;
      int added = 0;
      for (const auto& [id, item] : world.state().items) {
        if (item.kind != server::ItemInfo::Kind::kGoods || added == 2) continue;
        entrants[1]->Avatar->Items->push_back(id);
        ++added;
      }
      return 0;
    });
    Manager().OpenFashionShowView("2");
    return player_.StepUntil(
        [&] { return OnScene("FashionShow") && player_.IsShown("RunwayCanvas/Models/Model 0"); },
        900, "the runway");
  }
  static FashionShow::Controller* Runway() {
    return engine::GameObject::FindObjectOfType<FashionShow::Controller>();
  }
  std::string Buttons(size_t model) const {
    return "RunwayCanvas/Models/Model " + std::to_string(model) + "/ActionButtons/";
  }
  // Whether each model shows exactly the buy button its participant calls for.
  ::testing::AssertionResult BuyButtonsAsTheRuleSays() {
    const auto& models = Runway()->models();
    for (size_t i = 0; i < models.size(); ++i) {
      bool own = models[i]->participant()->UserId == net::Auth::UserId();
      if (player_.IsShown(Buttons(i) + "BuyButton") == own) {
        return ::testing::AssertionFailure()
               << "model " << i << (own ? " (own)" : "") << ": the buy button is "
               << (own ? "shown" : "hidden");
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(RunwayModelsScreenTest, EveryAvatarIsWrappedAndTheBuyButtonStaysTheModelsToDecide) {
  // The player's own model among others, so both sides of the rule are on the screen.
  ASSERT_TRUE(OpenRunway(true));
  player_.Step(70);  // past the start message
  FashionShow::Controller* runway = Runway();
  ASSERT_GE(runway->models().size(), 2u);
  ASSERT_EQ(runway->models()[0]->participant()->UserId, net::Auth::UserId());
  for (FashionShow::Model* model : runway->models()) {
    auto* wrapper =
        model->dressingController->game_object().GetComponent<FashionShow::ModelAvatarWrapper>();
    ASSERT_NE(wrapper, nullptr) << model->game_object().name();
    EXPECT_EQ(wrapper->buyButton, &model->buyButton->game_object());
    EXPECT_EQ(wrapper->model, model);
  }
  ASSERT_TRUE(BuyButtonsAsTheRuleSays());

  // Shown again, the model wakes before its avatar and the wrapper after it: the buy buttons
  // stay as the rule says. Then the avatar alone.
  struct Case {
    const char* what;
    bool avatar_only;
  };
  for (const Case& c : {Case{"model", false}, Case{"avatar", true}}) {
    for (FashionShow::Model* model : runway->models()) {
      engine::GameObject& object =
          c.avatar_only ? model->dressingController->game_object() : model->game_object();
      object.SetActive(false);
      object.SetActive(true);
    }
    player_.Step(2);
    EXPECT_TRUE(BuyButtonsAsTheRuleSays()) << c.what;
  }
  EXPECT_TRUE(player_.IsShown(Buttons(0) + "ShareButton"));
  player_.Screenshot("runway_models_shown_again");

  // The buy button of another's model opens the look's pieces to buy.
  ASSERT_TRUE(player_.Tap(Buttons(1) + "BuyButton"));
  ASSERT_TRUE(player_.StepUntilShown(kShopper, 120));
  auto* shopper = player_.Find(kShopper)->GetComponent<shell::MultipleItemShopperQuilloraPopup>();
  ASSERT_NE(shopper, nullptr);
  EXPECT_EQ(shopper->behaviour(), shell::MultipleItemShopperBehaviour::BuyFromFashionShowAvatar);
  ASSERT_NE(shopper->selected_item(), nullptr);
  const auto& worn = *runway->models()[1]->participant()->Avatar->Items;
  EXPECT_NE(std::find(worn.begin(), worn.end(), shopper->selected_item()->Id), worn.end())
      << "a piece the model wears";
  EXPECT_EQ(player_.TextAt(std::string(kShopper) + "/Frame/Title").rfind("Avatar Items for ", 0),
            0u);
  player_.Step(20);
  player_.Screenshot("runway_models_buy_look");
}

TEST_F(RunwayModelsScreenTest, ADragOverTheRunwayPansTheCameraWithinItsBounds) {
  ASSERT_TRUE(OpenRunway());
  player_.Step(70);
  engine::Transform& camera = Runway()->camera->transform();
  ASSERT_FLOAT_EQ(camera.local_position().x, 0);
  // Over the stage between the models' labels; 0.3 of the pointer's move, within -875 to 875.
  struct Case {
    float from_x, to_x;
    float expected_x;
  };
  const float y = 400;
  for (const Case& c : {Case{600, 700, 30}, Case{900, 600, -60}, Case{60, 1220, 288},
                        Case{60, 1220, 636}, Case{60, 1220, 875}, Case{1220, 60, 527}}) {
    player_.DragBetween({c.from_x, y}, {c.to_x, y}, 16);
    player_.Step(2);
    EXPECT_NEAR(camera.local_position().x, c.expected_x, 0.5f) << c.from_x << " to " << c.to_x;
  }
  // A drag that begins on a control is the control's.
  float before = camera.local_position().x;
  ASSERT_TRUE(player_.Drag("RunwayCanvas/FashionShowButton", {400, 0}, 16));
  player_.Step(2);
  EXPECT_FLOAT_EQ(camera.local_position().x, before);
  EXPECT_FALSE(player_.IsShown("RunwayCanvas/BlockRaycast")) << "nor a click";
  player_.Screenshot("runway_panned_to_the_end");

  // A finger pans as the mouse does; two fingers (a pinch) pan nothing.
  engine::ScriptedPointer finger(engine_);
  finger.UseTouch(0).Drag({300, y}, {500, y}, 16);
  ASSERT_TRUE(player_.StepUntil([&] { return finger.done(); }, 60, "the finger's drag"));
  player_.Step(2);
  EXPECT_NEAR(camera.local_position().x, before + 60, 0.5f);
  finger.Pinch({640, y}, 100, 500, 16);
  ASSERT_TRUE(player_.StepUntil([&] { return finger.done(); }, 60, "the pinch"));
  player_.Step(2);
  EXPECT_NEAR(camera.local_position().x, before + 60, 0.5f);
}

}  // namespace
}  // namespace game::games::fashion_show

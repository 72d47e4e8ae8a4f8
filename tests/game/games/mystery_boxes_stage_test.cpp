// The mystery-box stage on a stepped clock and a seeded generator: the derangement of every
// shuffle pass, the timing table, and the guards that keep a game from hanging.
#include "game/games/mystery_boxes/mystery_boxes_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/time/random.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/mystery_boxes/mystery_boxes_rules.h"

namespace game::mystery_boxes {
namespace {

using engine::Vector3;

// Drives the shuffle rules, the box stage and the offline prize provider without a screen or a
// server. The rule tests call the free functions directly and compare their results with worked
// numbers. The stage tests build slots and boxes by hand, start an animation on the controller and
// then tick the engine in steps of kFrame, 10 ms, until an event or a state is seen, so the times
// they check count engine time, not the wall clock. The last test runs the mock provider's
// routines on an engine of its own.
constexpr float kFrame = 0.01f;

TEST(MysteryBoxesShuffle, EveryDrawMovesEveryPlaceAndFewerThanTwoAreLeftAlone) {
  // The fixed seed makes the 500 draws the same in each run, so a failing draw number can be
  // reproduced.
  engine::Random random(42);
  std::vector<Vector3> slots;
  for (int i = 0; i < 6; ++i) slots.push_back({100.0f * i, 0, 1});
  for (int draw = 0; draw < 500; ++draw) {
    std::vector<Vector3> shuffled = ShuffleList(slots, random);
    ASSERT_EQ(shuffled.size(), slots.size());
    // The slots differ in x, from 0 to 500 in steps of 100, so comparing x alone shows whether a
    // place kept its own value.
    for (size_t i = 0; i < slots.size(); ++i) ASSERT_NE(shuffled[i].x, slots[i].x) << draw;
  }
  EXPECT_EQ(ShuffleList({}, random).size(), 0u);
  std::vector<Vector3> one = {{7, 8, 1}};
  EXPECT_EQ(ShuffleList(one, random)[0].x, 7) << "one slot: no derangement, no endless search";
  // With two slots the only arrangement that moves both is the swap, so the first place must now
  // hold 2.
  std::vector<Vector3> two = {{1, 0, 1}, {2, 0, 1}};
  EXPECT_EQ(ShuffleList(two, random)[0].x, 2);
  EXPECT_TRUE(NoUnShuffledValues({1, 0, 3, 2}, {0, 1, 2, 3}));
  // Places 2 and 3 still hold their own values here, which is enough to reject the order although
  // places 0 and 1 were swapped.
  EXPECT_FALSE(NoUnShuffledValues({1, 0, 2, 3}, {0, 1, 2, 3}));
}

TEST(MysteryBoxesShuffle, SevenPassesEachNineTenthsOfTheLast) {
  // The first pass lasts 0.3 s and each later one 0.9 of the one before: 0.3 × 0.9 = 0.27, and
  // after six such steps 0.3 × 0.9^6 = 0.1594323.
  const float expected[] = {0.3f, 0.27f, 0.243f, 0.2187f, 0.19683f, 0.177147f, 0.1594323f};
  std::vector<float> passes = ShufflePassDurations();
  ASSERT_EQ(passes.size(), 7u);
  float total = 0;
  for (size_t i = 0; i < passes.size(); ++i) {
    EXPECT_NEAR(passes[i], expected[i], 1e-6f) << i;
    total += passes[i];
  }
  EXPECT_NEAR(total, 1.5651f, 1e-4f);  // about 1.57 s together
}

TEST(MysteryBoxesFit, WiderScreensWidenTheSlots) {
  SlotsFit fit = FitSlots(16.0f / 9.0f);
  EXPECT_NEAR(fit.width, 1280.67f, 0.01f);
  // A cell is a third of the whole width: 1280.67 / 3 = 426.89.
  EXPECT_NEAR(fit.cell.x, 426.89f, 0.01f);
  EXPECT_NEAR(fit.cell.y, 498.18f, 0.01f);
}

TEST(MysteryBoxesPrize, MessagesByKind) {
  model::Item item;
  item.Name = "Sun Hat";
  struct Case {
    const char* type;
    const char* value;
    const char* message;  // "" for none
  };
  // The rows pin the edge cases of the wording: one credit takes the singular, 2,500,000 is cut to
  // whole millions, and 2500 keeps its digits with a thousands separator.
  const Case cases[] = {{"MallCredits", "1", "+1 Credit!"},
                        {"MallCredits", "5", "+5 Credits!"},
                        {"MallDollars", "2500000", "+2M Dollars!"},
                        {"MallDollars", "2500", "+2,500 Dollars!"},
                        {"StockroomItem", "[7]", "Sun Hat added to your inventory."},
                        {"CollectionItem", "[7]", "Sun Hat added to your closet."},
                        {"Gems", "3", ""}};
  for (const Case& c : cases) {
    model::MysteryBox box{c.type, c.value, false};
    auto message = PrizeMessage(box, &item);
    EXPECT_EQ(message.value_or(""), c.message) << c.type << " " << c.value;
  }
  model::MysteryBox piece{"CollectionItem", "[7]", false};
  EXPECT_FALSE(PrizeMessage(piece, nullptr)) << "a prize without an item names nothing";
}

// Six (or fewer) slots in a row and the stage, with boxes made of a lid, a prize and a bottom.
class StageTest : public ::testing::Test {
 protected:
  // Makes the slot container and the stage under separate roots and fills in the container,
  // generator and box template before ShowBoxes. The tests can read boxes() as soon as this
  // returns.
  void Build(int slot_count) {
    engine::GameObject* root = engine::GameObject::Create("Stage");
    slots_ = root->AddComponent<MysteryBoxesSlotsContainer>();
    for (int i = 0; i < slot_count; ++i) {
      engine::GameObject* slot = engine::GameObject::Create("Slot", &root->transform());
      // Slots are 200 apart in x, and odd ones sit 100 higher, so slot 3 is at (600, 100) and a
      // move between neighbours changes both coordinates.
      slot->transform().SetPosition({200.0f * static_cast<float>(i), 100.0f * (i % 2), 0});
      slots_->slots.push_back(slot);
    }
    engine::GameObject* stage = engine::GameObject::Create("Boxes");
    controller_ = stage->AddComponent<MysteryBoxesController>();
    controller_->slotsContainer = slots_;
    controller_->random = &random_;
    // Stands in for the real box layout. The lid and the reward are linked to the box part by
    // hand, since the tests read the lid's height through topImage.
    controller_->boxTemplate = [](engine::Transform* parent) {
      engine::GameObject* box = engine::GameObject::Create("Box", parent);
      box->AddComponent<engine::Button>();
      auto* lid =
          engine::GameObject::Create("Top", &box->transform())->AddComponent<engine::Image>();
      auto* reward = engine::GameObject::Create("Reward", &box->transform())
                         ->AddComponent<MysteryBoxesReward>();
      auto* part = box->AddComponent<MysteryBoxesBox>();
      part->topImage = lid;
      part->reward = reward;
      return box;
    };
    controller_->ShowBoxes();
  }
  // Frames until `done` holds; the seconds it took.
  float Until(const std::function<bool()>& done, float limit = 10) {
    float t = 0;
    while (!done() && t < limit) {
      engine_.Tick(kFrame);
      t += kFrame;
    }
    return t;
  }
  // Box i is compared with slot i in both x and y, with a small tolerance for float error left by
  // the moves.
  bool AllAtTheirSlots() const {
    for (size_t i = 0; i < controller_->boxes().size(); ++i) {
      Vector3 at = controller_->boxes()[i]->transform().position();
      Vector3 slot = slots_->PositionForSlot(static_cast<int>(i));
      if (std::fabs(at.x - slot.x) > 1e-3f || std::fabs(at.y - slot.y) > 1e-3f) return false;
    }
    return true;
  }

  engine::Engine engine_;
  // The controller draws from this through a pointer, so it has to live as long as the stage is
  // being ticked.
  engine::Random random_{7};
  MysteryBoxesSlotsContainer* slots_ = nullptr;
  MysteryBoxesController* controller_ = nullptr;
};

TEST_F(StageTest, OpenAndCloseCompleteAfterTheLastStaggeredBox) {
  Build(6);
  bool opened = false, closed = false;
  auto open_token = controller_->OpenCompleteEvent.Subscribe([&] { opened = true; });
  auto close_token = controller_->CloseCompleteEvent.Subscribe([&] { closed = true; });
  controller_->OpenBoxes();
  float t = Until([&] { return opened; });
  // Six boxes have five gaps between their starts: 1.0 + 5 × 0.08 + 0.5 = 1.9 s. The tolerance of
  // one and a half frames covers the event being seen only at a tick.
  EXPECT_NEAR(t, 1.0f + 0.08f * 5 + 0.5f, 1.5f * kFrame) << "1.9 s";
  float lid = controller_->boxes()[0]->topImage->transform().local_position().y;
  // The height in lid was copied once and does not follow the animation, so this serves as a plain
  // wait of 1.2 s rather than a test of the lid.
  t = Until([&] { return lid + 1 < 0; }, 1.2f);  // the elastic lid has settled 40 up
  EXPECT_NEAR(controller_->boxes()[0]->topImage->transform().local_position().y, 40, 1e-3f);
  controller_->CloseBoxes();
  t = Until([&] { return closed; });
  EXPECT_NEAR(t, 1.2f + 0.08f * 5 + 0.3f, 1.5f * kFrame) << "1.9 s";
  // Box 5 is the last to start, so its lid being down shows that the close event did not come
  // ahead of the stagger.
  EXPECT_NEAR(controller_->boxes()[5]->topImage->transform().local_position().y, 0, 1e-3f);
  // The handlers write to locals of this test, so they are removed before those go out of scope.
  controller_->OpenCompleteEvent.Unsubscribe(open_token);
  controller_->CloseCompleteEvent.Unsubscribe(close_token);
}

TEST_F(StageTest, EveryPassIsADerangementAndTheBoxesComeBackToTheirSlots) {
  Build(6);
  int ended = 0, passes = 0, deranged = 0;
  engine::MessageHandlers::On(controller_->game_object()).Register("OnShuffleComplete", [&](int) {
    // The message comes once for each box, so only every sixth one ends a pass and finds all the
    // boxes in their new places; seven passes make 42 messages.
    if (++ended % 6 != 0) return;
    ++passes;
    bool moved_all = true;
    for (size_t i = 0; i < 6; ++i) {
      Vector3 at = controller_->boxes()[i]->transform().position();
      Vector3 own = slots_->PositionForSlot(static_cast<int>(i));
      // Both coordinates must agree for a box to count as being on its own slot, and one such box
      // spoils the whole pass.
      if (std::fabs(at.x - own.x) < 1e-3f && std::fabs(at.y - own.y) < 1e-3f) moved_all = false;
    }
    deranged += moved_all ? 1 : 0;
  });
  bool done = false;
  auto token = controller_->ShuffleDoneEvent.Subscribe([&] { done = true; });
  // Taps are switched off first so that the check at the end proves the shuffle itself switches
  // them on again.
  controller_->SetBoxesInteractable(false);
  controller_->DoPlayShuffleAnimation();
  float t = Until([&] { return done; });
  ASSERT_TRUE(done);
  EXPECT_EQ(passes, 7);
  EXPECT_EQ(deranged, 7) << "no pass leaves a box on its own slot";
  const std::vector<float>& durations = controller_->pass_durations();
  std::vector<float> expected = ShufflePassDurations();
  ASSERT_EQ(durations.size(), expected.size());
  for (size_t i = 0; i < durations.size(); ++i) EXPECT_FLOAT_EQ(durations[i], expected[i]);
  float sum = 0;
  for (float d : expected) sum += d;
  // The seven passes make about 1.565 s and the other steps 1.1 s, so about 2.67 s in all. The
  // upper bound allows one late frame for each of the ten steps.
  float planned = sum + 0.3f + 0.5f + 0.3f;  // the passes, gather, pause, spread
  EXPECT_GE(t, planned - kFrame);
  EXPECT_LE(t, planned + 10 * kFrame);
  EXPECT_TRUE(AllAtTheirSlots());
  for (auto* box : controller_->boxes()) EXPECT_TRUE(box->interactable()) << "taps are taken again";
  controller_->ShuffleDoneEvent.Unsubscribe(token);
}

TEST_F(StageTest, ShuffleEndsWithOtherSlotCountsAndWhenAMoveIsStopped) {
  // Three boxes would never fill a count fixed at six, and a single box has no other slot to move
  // to; the shuffle must still finish in both cases.
  for (int count : {3, 1}) {
    SCOPED_TRACE(count);
    Build(count);
    bool done = false;
    auto token = controller_->ShuffleDoneEvent.Subscribe([&] { done = true; });
    controller_->DoPlayShuffleAnimation();
    Until([&] { return done; });
    EXPECT_TRUE(done) << "the counters wait for the boxes there are";
    controller_->ShuffleDoneEvent.Unsubscribe(token);
    // Each Build makes a new stage and container, so the old pair is destroyed first. Until the
    // next Build, controller_ and slots_ must not be used.
    engine::GameObject::Destroy(&controller_->game_object());
    engine::GameObject::Destroy(&slots_->game_object());
    engine_.Tick(kFrame);
  }
  Build(6);
  bool done = false;
  auto token = controller_->ShuffleDoneEvent.Subscribe([&] { done = true; });
  controller_->DoPlayShuffleAnimation();
  Until([&] { return controller_->pass_durations().size() == 3; });
  engine_.Tick(kFrame);
  // Stopping one box takes its move out of the pass. If that move were not counted as ended, the
  // pass would wait for it and ShuffleDoneEvent would not come.
  controller_->boxes()[2]->StopAllAnimations();  // cut short mid-pass
  Until([&] { return done; });
  EXPECT_TRUE(done) << "a stopped move counts as ended";
  EXPECT_TRUE(AllAtTheirSlots());
  controller_->ShuffleDoneEvent.Unsubscribe(token);
}

TEST_F(StageTest, TheInvitationShakesOnlyAnUnusedBoxAfterThreeSeconds) {
  Build(6);
  for (size_t i = 0; i < 6; ++i) {
    // With five boxes used, the random choice has one candidate left, so the test knows which box
    // to watch.
    if (i != 4) controller_->boxes()[i]->MarkAsUsed();
  }
  controller_->SpringRandomClosedBox();
  MysteryBoxesBox* free = controller_->boxes()[4];
  // The tween is registered at once, although the box does not turn until its delay has passed.
  EXPECT_TRUE(engine::Tweens::IsTweening(MysteryBoxesBox::AnimationBoxSpring));
  Until([] { return false; }, 2.9f);
  EXPECT_FLOAT_EQ(free->transform().local_rotation(), 0) << "still waiting out its 3 s";
  // The waits add up to at most 2.9 + 0.5 = 3.4 s, which spans the 3 s delay.
  Until([&] { return free->transform().local_rotation() != 0; }, 0.5f);
  EXPECT_NE(free->transform().local_rotation(), 0);
  free->StopAllAnimations();
  // Stopping in the middle of a shake must also put the box upright again, not leave it at the
  // angle it had reached.
  EXPECT_FLOAT_EQ(free->transform().local_rotation(), 0);
  free->MarkAsUsed();
  controller_->SpringRandomClosedBox();
  EXPECT_FALSE(engine::Tweens::IsTweening(MysteryBoxesBox::AnimationBoxSpring)) << "none unused";
}

TEST(MysteryBoxesMock, RunsWithoutAServerUntilItsSixBoxesAreWon) {
  engine::Engine engine;
  MysteryBoxesDataProviderMock mock(3);
  mock.failure_one_in = 0;
  std::shared_ptr<MysteryBoxes> round;
  engine.StartRoutine(mock.RequestMysteryBox([&](auto, auto boxes) { round = boxes; }));
  // 70 ticks of 1/32 s are 2.1875 s, just over the provider's 2 s. The step is a power of two, so
  // 64 ticks add up to exactly 2 s with no rounding.
  for (int i = 0; i < 70 && !round; ++i) engine.Tick(1.0f / 32);
  ASSERT_NE(round, nullptr) << "after its 2 s";
  ASSERT_EQ(round->size(), 6u);
  EXPECT_EQ(mock.stats().Credit, 500);
  int won = 0, failed = 0;
  for (int guess = 0; guess < 7; ++guess) {
    bool answered = false;
    engine.StartRoutine(mock.RequestGuessMysteryBox(
        [&](std::shared_ptr<MysteryBoxes> prize, std::shared_ptr<model::Stats>) {
          // The flag and the count are set before the assertion, because a failing ASSERT leaves
          // only this callback; the loop outside must still see the answer.
          answered = true;
          ++won;
          ASSERT_EQ(prize->size(), 1u);
          auto kind = prize->front()->RewardType();
          if (kind == model::MBRewardType::CollectionItem) {
            EXPECT_EQ(prize->front()->ValueCollectionItem()->size(), 1u) << "one piece of the list";
          }
        },
        [&] {
          answered = true;
          ++failed;
        }));
    for (int i = 0; i < 70 && !answered; ++i) engine.Tick(1.0f / 32);
    ASSERT_TRUE(answered);
  }
  EXPECT_EQ(won, 6);
  EXPECT_EQ(failed, 1) << "the seventh guess finds no box left";
  // Only the six won guesses cost 4 credits each: 500 − 24 = 476. The failed seventh is free.
  EXPECT_EQ(mock.stats().Credit, 500 - 6 * 4);
}

}  // namespace
}  // namespace game::mystery_boxes

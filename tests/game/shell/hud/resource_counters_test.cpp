// The head-up counters on "Home": rolling numbers per frame, bars, the guarded experience bar, the
// tap to the shop, and a screenshot of the six counters.
#include "game/shell/hud/resource_counters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "engine/ui/graphic.h"
#include "game/shell/shop_seams.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::shell {

// Loads the real "Home" scene into a test world and checks what its counters show when the
// player's stats change. A test first sets the starting stats, then enters the scene, then changes
// a stat and steps frames, reading the result back from texts, bar images and animators found by
// their path in the scene. Rolling numbers need frames to pass, while the bars are read right
// after the change. The fixture owns the world, the graphics and the scripted player, and undoes
// the one static hook that a test installs.
void BuildHomeScene();

namespace {

using model::GameResourceType;

class ResourceCountersTest : public ::testing::Test {
 protected:
  // The graphics and the player are both built from world_.engine_, so this relies on world_ being
  // declared before them; the scene is registered here because EnterHome loads it by name.
  ResourceCountersTest()
      : graphics_(world_.engine_, testing::ReferenceScreen()), player_(world_.engine_, &graphics_) {
    engine::Screen::Set(1280, 720, 100);
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    world_.engine_.scenes().Register("Home", [](engine::Scene&) { BuildHomeScene(); });
  }
  // The opener is static and outlives the test, while the one installed below captures a local
  // vector by reference; clearing it keeps a later tap from writing into a dead vector.
  ~ResourceCountersTest() override { ShopSeams::SetStoreTabOpener(nullptr); }

  model::Stats& Stats() { return *world_.manager->User()->Stats; }
  // Call it after the starting stats are set, or the counters begin by rolling towards them. The
  // wait is asserted, so a scene that fails to load ends the helper at once.
  void EnterHome() {
    auto load = world_.engine_.scenes().LoadSceneAsync("Home");
    ASSERT_TRUE(player_.StepUntil([&] { return load->is_done(); }, 20, "Home loaded"));
    player_.Step(2);
  }
  std::string Path(GameResourceType type, std::string_view part) {
    return "HomeCanvas/ResourceCounters/" + std::string(model::EnumName(type)) + "/" +
           std::string(part);
  }
  // Gives null when the path leads to no object, as does Image below.
  engine::Text* ValueText(GameResourceType type) {
    engine::GameObject* object = player_.Find(Path(type, "Value"));
    return object ? object->GetComponent<engine::Text>() : nullptr;
  }
  engine::Image* Image(GameResourceType type, std::string_view part) {
    engine::GameObject* object = player_.Find(Path(type, part));
    return object ? object->GetComponent<engine::Image>() : nullptr;
  }
  // The texts shown frame by frame until the counter stops moving.
  std::vector<std::string> Writes(GameResourceType type, int frames, std::string before) {
    // Starts with the old text, so index 1 is the first new one and the number of writes is the
    // size less one.
    std::vector<std::string> seen{std::move(before)};
    for (int i = 0; i < frames; ++i) {
      // Read before the step, so a text that changes at once, without a frame passing, is seen
      // too; repeats of the last text are dropped.
      std::string text = ValueText(type)->text();
      if (seen.empty() || seen.back() != text) seen.push_back(text);
      player_.Step();
    }
    return seen;
  }

  // The generated counter icons, as the client ships them.
  engine::ResourceLibrary library_{std::vector<std::filesystem::path>{
      std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client",
      std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets"}};
  // Members are built in this order and destroyed in reverse: the resource library stands before
  // the world and outlives it, and the world outlives the graphics and the player that use its
  // engine.
  testing::ShellWorld world_;
  engine::Graphics graphics_;
  tests::ScriptedPlayer player_;
};

struct CountCase {
  const char* name;
  GameResourceType type;
  int64_t from, to;
  size_t writes;  // texts after the first (the old value)
  const char* second;
  const char* last;
};

TEST_F(ResourceCountersTest, NumbersRollToTheNewValueByTheStepTable) {
  // The counts follow from the step size. Coins from 100 to 355 take 25 steps of ten to 350 and a
  // last one to 355, so 26. From 0 to 1234567 there are 12 steps of 100000 and a last, shorter
  // one, so 13. Spending 50 of 60 is a single write.
  const CountCase cases[] = {
      {"coins 100 to 355 in tens", GameResourceType::Coins, 100, 355, 26, "110", "355"},
      {"credits 10 to 40 in ones", GameResourceType::Credit, 10, 40, 30, "11", "40"},
      {"spending 10 of 100 counts down", GameResourceType::Spins, 100, 90, 10, "99", "90"},
      {"spending 50 of 60 shows at once", GameResourceType::Tokens, 60, 10, 1, "10", "10"},
      {"a million in hundred thousands", GameResourceType::Coins, 0, 1234567, 13, "100 000",
       "1 234 567"},
  };
  Stats().SetCoins(100);
  Stats().SetCredits(10);
  Stats().SetSpins(100);
  Stats().SetTokens(60);
  EnterHome();
  for (const CountCase& c : cases) {
    // The stats have a setter per resource, and apart from coins the values are narrowed to 32
    // bits, which the table's numbers fit.
    auto set = [&](int64_t value) {
      switch (c.type) {
        case GameResourceType::Coins:
          Stats().SetCoins(value);
          break;
        case GameResourceType::Credit:
          Stats().SetCredits(static_cast<int32_t>(value));
          break;
        case GameResourceType::Spins:
          Stats().SetSpins(static_cast<int32_t>(value));
          break;
        default:
          Stats().SetTokens(static_cast<int32_t>(value));
          break;
      }
    };
    set(c.from);
    // Lets the counter settle on the old value first. The last case needs it, as coins then stand
    // at 355 from the first case and have to come down to 0.
    player_.Step(200);
    ASSERT_EQ(ValueText(c.type)->text(), Resource::ChangeTextFormat(c.from)) << c.name;
    std::string before = ValueText(c.type)->text();
    set(c.to);
    // 200 frames cover the slowest case: 30 steps of one, four frames apart, take about 120.
    std::vector<std::string> seen = Writes(c.type, 200, before);
    // Stops here if nothing was written, since seen[1] is read below.
    ASSERT_GE(seen.size(), 2u) << c.name;
    EXPECT_EQ(seen.size() - 1, c.writes) << c.name;
    EXPECT_EQ(seen[1], c.second) << c.name;
    EXPECT_EQ(seen.back(), c.last) << c.name;
  }
}

TEST_F(ResourceCountersTest, SmallChangesStepEveryTenthOfASecondLargeOnesEveryFrame) {
  Stats().SetCredits(10);
  Stats().SetCoins(100);
  EnterHome();
  Stats().SetCredits(13);
  std::vector<int> frames_of_writes;
  std::string last = ValueText(GameResourceType::Credit)->text();
  for (int i = 0; i < 40; ++i) {
    player_.Step();
    std::string text = ValueText(GameResourceType::Credit)->text();
    // Stores the frame's index, so the difference of two entries is the pause between two writes
    // in frames.
    if (text != last) frames_of_writes.push_back(i);
    last = text;
  }
  ASSERT_EQ(frames_of_writes.size(), 3u);
  // 0.1 s at 1/32 s a frame: four frames apart.
  EXPECT_EQ(frames_of_writes[1] - frames_of_writes[0], 4);
  Stats().SetCoins(355);
  // A roll of 255 writes on each of the two frames checked, without the four-frame pause of the
  // small change.
  player_.Step(1);
  EXPECT_EQ(ValueText(GameResourceType::Coins)->text(), "110");
  player_.Step(1);
  EXPECT_EQ(ValueText(GameResourceType::Coins)->text(), "120");
}

// Whatever moves a counter, its icon pulses once and settles, and nothing is logged.
TEST_F(ResourceCountersTest, TheIconPulsesOnEveryChange) {
  struct PulseCase {
    const char* name;
    GameResourceType type;
    std::function<void()> change;
  };
  // The table holds the experience at which levels begin: table[1] opens level 2 and table[2]
  // level 3.
  auto table = model::Stats::ExperienceToLevelTable();
  const PulseCase cases[] = {
      {"coins roll", GameResourceType::Coins, [&] { Stats().SetCoins(355); }},
      {"credits roll", GameResourceType::Credit, [&] { Stats().SetCredits(12); }},
      {"energy refills", GameResourceType::Energy, [&] { Stats().SetEnergy(80); }},
      {"experience grows", GameResourceType::Experience, [&] { Stats().SetExperience(table[2]); }},
  };
  Stats().SetCoins(100);
  Stats().SetCredits(10);
  Stats().SetEnergy(20);
  Stats().SetExperience(0);
  EnterHome();
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* icon = player_.Find(Path(c.type, "Icon"));
    ASSERT_NE(icon, nullptr);
    auto* animator = icon->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // Has to be at rest before the change, or a pulse left over from entering the scene would pass
    // for the one expected.
    EXPECT_TRUE(animator->IsInState("Idle"));
    // Opened after the scene has loaded, so only messages written during this change are counted.
    engine::LogCapture log;
    c.change();
    float largest = 0;
    bool pulsed = false;
    // 40 frames leave room for the longest roll here, the 26 writes of the coins, and for the icon
    // to settle afterwards.
    for (int frame = 0; frame < 40; ++frame) {
      player_.Step();
      pulsed = pulsed || animator->IsInState("Pulse");
      // The peak is gathered over the whole run because the scale is back at 1 by the end.
      largest = std::max(largest, icon->transform().local_scale().x);
    }
    EXPECT_TRUE(pulsed);
    EXPECT_GT(largest, 1.1f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_FLOAT_EQ(icon->transform().local_scale().x, 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::kWarning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::kError), 0u);
  }
}

TEST_F(ResourceCountersTest, BarsFillAndTheExperienceBarGuardsItsLevel) {
  Stats().SetEnergy(120);
  Stats().SetExperience(0);
  EnterHome();
  engine::Image* energy = Image(GameResourceType::Energy, "BarFiller");
  ASSERT_NE(energy, nullptr);
  // 120 of 100 is held at a full bar, while the text still shows the real amount.
  EXPECT_EQ(energy->fill_amount(), 1.0f);
  EXPECT_EQ(ValueText(GameResourceType::Energy)->text(), "120/100");
  EXPECT_TRUE(Image(GameResourceType::Energy, "RightEndCap")->enabled());
  Stats().SetEnergy(40);
  // No frame is stepped between the change and this check: the bar follows the stat at once,
  // unlike the rolling numbers.
  EXPECT_FLOAT_EQ(energy->fill_amount(), 0.4f);
  EXPECT_FALSE(Image(GameResourceType::Energy, "RightEndCap")->enabled());

  // The last level: a full bar without the right end cap.
  Stats().SetExperience(std::numeric_limits<int32_t>::max());
  engine::Image* experience = Image(GameResourceType::Experience, "BarFiller");
  EXPECT_EQ(experience->fill_amount(), 1.0f);
  EXPECT_FALSE(Image(GameResourceType::Experience, "RightEndCap")->enabled());
  EXPECT_EQ(player_.TextAt(Path(GameResourceType::Experience, "Icon/Level")), "510");
  // Halfway into level 2.
  auto table = model::Stats::ExperienceToLevelTable();
  // The midpoint between the start of level 2 and the start of level 3, so the bar should be about
  // half full.
  Stats().SetExperience((table[1] + table[2]) / 2);
  EXPECT_NEAR(experience->fill_amount(), 0.5f, 0.05f);
  EXPECT_EQ(player_.TextAt(Path(GameResourceType::Experience, "Icon/Level")), "2");
  // A level of 0 from the wire reads as level 1, and the bar stays within its ends.
  Stats().SetLevel(0);
  // Raised by hand so that the counter draws itself again with the level of 0 in place.
  Stats().Change.Raise(GameResourceType::Experience, 1);
  EXPECT_EQ(player_.TextAt(Path(GameResourceType::Experience, "Icon/Level")), "1");
  float fill = experience->fill_amount();
  EXPECT_GE(fill, 0.0f);
  EXPECT_LE(fill, 1.0f);
  // Another counter's change leaves this one alone.
  Stats().SetExperience(table[1]);
  fill = experience->fill_amount();
  Stats().SetSpins(7);
  EXPECT_EQ(experience->fill_amount(), fill);
}

TEST_F(ResourceCountersTest, ATapOpensTheShopOnTheCountersTab) {
  std::vector<GameResourceType> opened;
  ShopSeams::SetStoreTabOpener([&](GameResourceType type) { opened.push_back(type); });
  EnterHome();
  EXPECT_TRUE(player_.Tap(Path(GameResourceType::Coins, "Action")));
  EXPECT_TRUE(player_.Tap(Path(GameResourceType::Energy, "Action")));
  EXPECT_EQ(opened,
            (std::vector<GameResourceType>{GameResourceType::Coins, GameResourceType::Energy}));
  // Experience has no shop tab to open, so its tap area is not shown.
  EXPECT_FALSE(player_.IsShown(Path(GameResourceType::Experience, "Action")));
}

TEST_F(ResourceCountersTest, HomeShowsTheSixCounters) {
  Stats().SetCredits(25);
  Stats().SetCoins(1234567);
  Stats().SetSpins(3);
  Stats().SetTokens(12);
  Stats().SetEnergy(65);
  Stats().SetExperience(40);
  EnterHome();
  for (GameResourceType type :
       {GameResourceType::Credit, GameResourceType::Coins, GameResourceType::Spins,
        GameResourceType::Tokens, GameResourceType::Energy, GameResourceType::Experience}) {
    EXPECT_TRUE(player_.IsShown(Path(type, "Icon"))) << model::EnumName(type);
  }
  // Thousands are grouped by spaces, and the value is read without waiting for a roll because the
  // stats were set before the scene was entered.
  EXPECT_EQ(ValueText(GameResourceType::Coins)->text(), "1 234 567");
  EXPECT_EQ(ValueText(GameResourceType::Energy)->text(), "65/100");
  std::filesystem::path shot = player_.Screenshot("home_counters");
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace game::shell

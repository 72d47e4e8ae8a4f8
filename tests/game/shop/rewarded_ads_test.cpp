// Rewarded ads over the ads stand-in: what each reward reports, the order of an ad's events, the
// sound sources, and the report's form as the server receives it.
#include "game/shop/rewarded_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/sound/sound_manager.h"
#include "platform/ads/mobile_ads.h"
#include "tests/support/shell_world.h"

namespace game::shop {
namespace {

using platform::AdClosed;
using platform::AdEarned;
using platform::AdFailedToShow;
using platform::AdScript;

// Runs the rewarded-ad button through scripted ad events and checks the report it makes, the
// counters, the sound and the next load. A test sets the reward type, the ad script and the canned
// answer while the button's object is inactive, then activates it, ticks until the ad has loaded,
// presses and ticks again so the events arrive. The report hook stores each form in reports and
// applies answer when there is one. One test clears the hook to go over the fake transport, and
// one uses the web button in a plain shell world.
class AdsWorld : public shell::testing::ShellWorld {
 public:
  AdsWorld() : ads_scope(&ads) {
    engine::GameObject* sound_object = engine::GameObject::Create("SoundManager");
    sound = sound_object->AddComponent<shell::SoundManager>();
    sound->efxSource = sound_object->AddComponent<engine::AudioSource>();
    sound->musicSource = sound_object->AddComponent<engine::AudioSource>();
    engine::GameObject::Create("GoogleAdMob")->AddComponent<GoogleAdMob>();
    engine::GameObject* object = engine::GameObject::Create("RewardButton");
    // Kept inactive so that a test can still set the type and script the ad; activating the object
    // is what starts the load.
    object->SetActive(false);
    button = object->AddComponent<engine::Button>();
    rewarded = object->AddComponent<AdmobRewardedButton>();
    // Stands in for the network call. With answer left null the report is recorded but apply is
    // not called, as if no reply came.
    rewarded->send_report = [this](engine::HttpForm form,
                                   std::function<void(std::shared_ptr<model::Stats>)> apply) {
      reports.push_back(form);
      if (answer) apply(answer);
    };
  }
  bool SoundOn() const { return sound->efxSource->enabled() && sound->musicSource->enabled(); }

  // Declared before ads_scope, which takes its address, so it is built first and destroyed last.
  platform::LocalMobileAds ads;
  platform::ScopedMobileAds ads_scope;
  shell::SoundManager* sound = nullptr;
  engine::Button* button = nullptr;
  AdmobRewardedButton* rewarded = nullptr;
  std::vector<engine::HttpForm> reports;
  std::shared_ptr<model::Stats> answer;
};

// Returns the first value under the name, or a marker text so that a missing field cannot pass for
// an empty one.
std::string Field(const engine::HttpForm& form, const std::string& name) {
  for (const auto& [key, value] : form.fields()) {
    if (key == name) return value;
  }
  return "<none>";
}

TEST(GoogleAdMobTest, StartsTheServiceOnceWithThePauseOption) {
  for (bool status : {true, false}) {
    engine::LogCapture log;
    AdsWorld world;
    world.ads.config().initialization_status = status;
    world.Tick(2);
    EXPECT_TRUE(world.ads.pause_on_background());
    EXPECT_TRUE(log.Contains(status ? "MobileAds initialized"
                                    : "MobileAds initialization with unknown status"));
  }
}

// The reward table: what a reward reports and what the player then sees.
struct RewardCase {
  const char* type;
  double amount;
  AdmobRewardedButton::AdmobRewardType unit;
  const char* word;  // "" when nothing is reported
  const char* log;
};

class RewardTableTest : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardTableTest, ReportsTheWordAndShowsTheServersCounters) {
  const RewardCase& c = GetParam();
  AdsWorld world;
  world.rewarded->rewardType = c.unit;
  // The server's 12, 34 and 56 differ from the held 1, 2 and 3, so each final counter shows which
  // side it came from.
  world.answer = std::make_shared<model::Stats>();
  world.answer->Spins = 12;
  world.answer->Tokens = 34;
  world.answer->Energy = 56;
  model::Stats& stats = *world.manager->User()->Stats;
  stats.SetSpins(1);
  stats.SetTokens(2);
  stats.SetEnergy(3);
  // Scripted before activation, because the load follows the activation and takes the script
  // waiting for its unit.
  world.ads.ScriptNext(world.rewarded->GetAdUnitId(),
                       AdScript{{}, true, {AdEarned{{c.type, c.amount}}, AdClosed{}}});
  engine::LogCapture log;
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  ASSERT_TRUE(world.rewarded->HasAd());
  ASSERT_TRUE(world.button->interactable());
  world.button->Press();
  EXPECT_FALSE(world.button->interactable());
  EXPECT_FALSE(world.SoundOn());
  world.Tick(3);
  EXPECT_TRUE(world.SoundOn());
  EXPECT_TRUE(log.Contains("Thanks for watching!"));
  EXPECT_TRUE(log.Contains(c.log)) << c.log;
  if (*c.word) {
    ASSERT_EQ(world.reports.size(), 1u);
    EXPECT_EQ(Field(world.reports[0], "pc"), c.word);
    EXPECT_EQ(Field(world.reports[0], "puid"), "42&fb-" + std::string(c.word));
  } else {
    EXPECT_TRUE(world.reports.empty());
  }
  // Only the server's counter of the reward's kind is taken; nothing is granted locally.
  std::string word = c.word;
  // For "spins" the counters end as 12, 2 and 3: the answer's 34 and 56 are ignored although the
  // server sent them.
  EXPECT_EQ(stats.Spins, word == "spins" ? 12 : 1);
  EXPECT_EQ(stats.Tokens, word == "tokens" ? 34 : 2);
  EXPECT_EQ(stats.Energy, word == "energy" ? 56 : 3);
}

using Unit = AdmobRewardedButton::AdmobRewardType;
// The last two rows keep the Spins unit yet report nothing, so the unit alone does not decide the
// word; the type named by the ad has to be a known one. The type also names the test, so it must
// be unique and made of letters or digits.
INSTANTIATE_TEST_SUITE_P(
    Rewards, RewardTableTest,
    ::testing::Values(RewardCase{"Spin", 2.9, Unit::Spins, "spins",
                                 "Rewarded ad rewarded the user. Type: Spin, amount: 2.9."},
                      RewardCase{"Token", 5, Unit::Tokens, "tokens", "Type: Token, amount: 5."},
                      RewardCase{"Energy", 50, Unit::Energy, "energy", "Type: Energy, amount: 50."},
                      RewardCase{"Reward", 1, Unit::Spins, "", "Testing reward in Editor? Ok!"},
                      RewardCase{"Gems", 1, Unit::Spins, "", "unknown reward type used"}),
    [](const auto& info) { return std::string(info.param.type); });

// The ad event order table: every ending turns the sound on again and loads the next ad.
struct EventOrderCase {
  const char* name;
  std::vector<platform::AdEvent> events;
  size_t reports;
};

class AdEventOrderTest : public ::testing::TestWithParam<EventOrderCase> {};

TEST_P(AdEventOrderTest, EveryEndingRestoresSoundAndLoadsTheNextAd) {
  const EventOrderCase& c = GetParam();
  AdsWorld world;
  // The reward type is left at its default here, so the script is queued for the Spins unit.
  world.ads.ScriptNext(AdmobRewardedButton::Spins, AdScript{{}, true, c.events});
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  // The baseline of one load gives the 2 below its meaning: the second can only come after the
  // press.
  ASSERT_EQ(world.ads.loads().size(), 1u);
  world.button->Press();
  EXPECT_FALSE(world.SoundOn());
  world.Tick(6);
  EXPECT_TRUE(world.SoundOn());
  EXPECT_EQ(world.reports.size(), c.reports);
  EXPECT_EQ(world.ads.loads().size(), 2u) << "the next ad was loaded";
  EXPECT_TRUE(world.button->interactable()) << "once the next ad has loaded";
}

// ClosedBeforeEarned expects 0 reports: once the ad has closed, a reward that comes late is not
// reported. FailedToShow has no close event, so the failure itself has to bring the sound back and
// start the next load.
INSTANTIATE_TEST_SUITE_P(
    Orders, AdEventOrderTest,
    ::testing::Values(EventOrderCase{"EarnedThenClosed", {AdEarned{{"Spin", 1}}, AdClosed{}}, 1},
                      EventOrderCase{"ClosedOnly", {AdClosed{}}, 0},
                      EventOrderCase{"ClosedBeforeEarned", {AdClosed{}, AdEarned{{"Spin", 1}}}, 0},
                      EventOrderCase{"FailedToShow", {AdFailedToShow{"no surface"}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdmobRewardedButtonTest, ALoadFailureLeavesTheButtonOffUntilItIsActiveAgain) {
  AdsWorld world;
  world.ads.config().fill = false;
  engine::LogCapture log;
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  EXPECT_FALSE(world.button->interactable());
  EXPECT_TRUE(log.Contains(engine::LogLevel::kError,
                           "Rewarded ad (Spins) failed to load, error : No fill"));
  world.Tick(10);
  EXPECT_EQ(world.ads.loads().size(), 1u) << "no retry on its own";
  world.ads.config().fill = true;
  // Turning the object off first is needed, since activating an object that is already active
  // changes nothing and would start no load.
  world.rewarded->game_object().SetActive(false);
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  EXPECT_TRUE(world.button->interactable());
}

TEST(AdmobRewardedButtonTest, DeactivatingDestroysTheAdAndItsLateEvents) {
  AdsWorld world;
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  // No tick runs between the press and the deactivation, so the shown ad's events are still to
  // come when the ad is destroyed.
  world.button->Press();
  world.rewarded->game_object().SetActive(false);
  world.Tick(4);
  EXPECT_EQ(world.ads.destroyed(), 1);
  EXPECT_TRUE(world.reports.empty());
}

// The mark is the user id, an ampersand, guest or fb, a hyphen and the word; pc carries the word
// alone.
TEST(AdmobRewardFormTest, GuestsAndSocialPlayersDifferOnlyInTheirMark) {
  EXPECT_EQ(Field(AdmobRewardForm(42, true, "spins"), "puid"), "42&guest-spins");
  EXPECT_EQ(Field(AdmobRewardForm(42, false, "spins"), "puid"), "42&fb-spins");
  EXPECT_EQ(Field(AdmobRewardForm(42, true, "spins"), "pc"), "spins");
}

TEST(AdmobRewardReportTest, GoesOutWithTheTokenAndTheMarkArrivesWhole) {
  AdsWorld world;
  // With no hook set the button sends the report itself, over the world's fake transport.
  world.rewarded->send_report = nullptr;
  world.transport->Route("/app/admobads",
                         engine::FakeHttpAnswer::Ok(R"({"ChangeItems":{"Spins":9}})"));
  world.rewarded->game_object().SetActive(true);
  world.Tick(2);
  world.rewarded->OnEarnedReward({"Spin", 1});
  world.Tick(3);
  const engine::RecordedHttpRequest* report = nullptr;
  for (const auto& request : world.transport->sent()) {
    if (request.url.find("/app/admobads") != std::string::npos) report = &request;
  }
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->url.find("api_token=tok-abc"), std::string::npos) << report->url;
  std::vector<std::pair<std::string, std::string>> form = report->Form();
  // The mark contains an ampersand, the separator of form fields. Unescaped, 42&fb-spins would
  // split and give three fields instead of two.
  ASSERT_EQ(form.size(), 2u) << report->body;
  EXPECT_EQ(form[0].second, "42&fb-spins");
  EXPECT_EQ(world.manager->User()->Stats->Spins, 9);
}

TEST(WebglRewardedButtonTest, AsksThePageForTheVideoOnlyWhenAdsAreAvailable) {
  shell::testing::ShellWorld world;
  net::ClientConfig web = net::testing::TestConfig();
  web.platform = "webgl";
  net::ScopedClientConfig scoped(web);
  for (bool available : {false, true}) {
    world.manager->WebglAdsAvailable = available;
    engine::GameObject* object = engine::GameObject::Create("WebReward");
    object->SetActive(false);
    auto* button = object->AddComponent<engine::Button>();
    auto* web_button = object->AddComponent<WebglRewardedButton>();
    web_button->rewardType = WebglRewardedButton::WebglRewardType::Tokens;
    object->SetActive(true);
    // Checked without a tick, so the flag has to take effect during activation itself.
    EXPECT_EQ(button->interactable(), available);
    if (!available) continue;
    engine::LogCapture log;
    button->Press();
    EXPECT_TRUE(log.Contains(R"({"adKey":"b71","adSize":"650x520","slot":"slot104202"})"));
  }
  // A value outside the enumeration yields null, not another type's video.
  EXPECT_EQ(
      WebglRewardedButton::RewardedVideo(static_cast<WebglRewardedButton::WebglRewardType>(7)),
      nullptr);
}

}  // namespace
}  // namespace game::shop

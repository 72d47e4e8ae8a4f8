// The run-long state: one instance, its records, log-out, the stats refreshes, the store and
// fashion-show openings and the events.
#include "game/shell/game_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/time/clocks.h"
#include "game/model/catalogue/catalogue.h"
#include "game/net/auth.h"
#include "game/shell/shop_seams.h"
#include "game/shell/store_seams.h"
#include "tests/support/shell_world.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;
using model::GameResourceType;
using testing::ShellWorld;

// Drives one GameManager through a test world that supplies the transport, the scene controls and
// the signed-in player 42. Requests are queued on the fake transport, started by a manager call
// and completed by ticking the world, after which the tests look at records, scene loads, overlay
// counts and log lines. Identity values such as the store and neighbour ids live in net::Auth,
// outside the manager, so tests set them to known values before checking what an opening changes.
// Queued answers must be in place before the ticks that consume them.
TEST(GameManagerTest, MakesItsRecordsProductListFirst) {
  int made = 0;
  bool made_first = false;
  // Installed before the world is built, because the factory runs while the manager is being made.
  // At that moment Instance already returns the manager but its other records are still null,
  // which is what made_first captures.
  ShopSeams::SetGameStoreProductsFactory([&] {
    GameManager* manager = GameManager::Instance();
    ++made;
    made_first = manager && !manager->Net() && !manager->CatalogueController() &&
                 !manager->User() && !manager->Store();
    return std::shared_ptr<shop::GameStoreProducts>();
  });
  ShellWorld world;
  // Removes the factory, whose lambda holds references to this test's local variables.
  ShopSeams::SetGameStoreProductsFactory(nullptr);
  GameManager* manager = world.manager;
  ASSERT_EQ(GameManager::Instance(), manager);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(made_first);
  EXPECT_TRUE(manager->Net() && manager->CatalogueController());
  EXPECT_TRUE(manager->User() && manager->Neighbor() && manager->Game() && manager->Store());
  EXPECT_NE(manager->User(), manager->Neighbor());
  EXPECT_EQ(manager->FashionShow(), nullptr);
  EXPECT_EQ(manager->VisitedFashionShow(), nullptr);
  EXPECT_EQ(manager->CachedWardrobeItems, nullptr);
  EXPECT_FALSE(manager->Maintenance() || manager->ForceBuildUpdate());
  EXPECT_FALSE(manager->FiveDayGiftsPopupShowed || manager->FashionShowPopupShowed ||
               manager->WebglAdsAvailable);
  EXPECT_EQ(manager->lookBookLaunchUserId, 0);
  EXPECT_EQ(manager->collectionDefaultActiveCategory, model::CollectionSceneCategory::Regular);
  EXPECT_EQ(manager->collectionDefaultActiveFilter, model::CollectionFilter::Lowest);
  EXPECT_EQ(manager->mallsDefaultActiveCategory, model::MallsModalWindowTab::Regular);
  EXPECT_EQ(manager->neighborsDefaultActiveCategory, model::NeighborsModalWindowTab::Visit);
  EXPECT_EQ(manager->fashionShowDefaultActiveCategory, model::FashionShowModalWindowTab::Popular);
  // The lobby is made on its first read and kept.
  auto lobby = manager->AllFashionShows();
  // Without this check two null results would compare equal on the next line and pass.
  ASSERT_TRUE(lobby);
  EXPECT_EQ(manager->AllFashionShows(), lobby);
  // It serves the request frame and the requests.
  EXPECT_EQ(net::GameManagerLink::Current(), manager);
  EXPECT_EQ(net::GameRecordsLink::Current(), manager);
  EXPECT_EQ(net::FashionShowLobbyLink::Current(), manager);
}

TEST(GameManagerTest, ASecondInstanceDestroysItsOwnObject) {
  ShellWorld world;
  auto user = world.manager->User();
  // The scene creates a second manager on its own object when it loads, which is how a duplicate
  // could arise in a real scene change.
  world.engine_.scenes().Register("Home", [](engine::Scene&) {
    engine::GameObject::Create("Another")->AddComponent<GameManager>();
  });
  auto load = world.engine_.scenes().LoadSceneAsync("Home");
  // Gives the asynchronous load time to finish and the duplicate's object time to be destroyed
  // before the lookups below.
  world.Tick(3);
  ASSERT_TRUE(load->succeeded());
  EXPECT_EQ(GameManager::Instance(), world.manager);
  EXPECT_EQ(world.manager->User(), user);
  // The whole object is gone and not merely its component, while the first manager and its player
  // record are untouched.
  EXPECT_EQ(engine::GameObject::Find("Another"), nullptr);
  EXPECT_FALSE(world.manager->game_object().is_destroyed());
  EXPECT_EQ(engine::GameObject::FindObjectsOfType<GameManager>().size(), 1u);
}

TEST(GameManagerTest, RecordsAreReplacedByReferenceAndNeverAbsent) {
  ShellWorld world;
  GameManager& manager = *world.manager;
  auto user = std::make_shared<model::User>();
  manager.SetUser(user);
  EXPECT_EQ(manager.User(), user);
  // Null is ignored for these four records, so code that reads them can rely on always finding
  // one.
  manager.SetUser(nullptr);
  manager.SetStore(nullptr);
  manager.SetGame(nullptr);
  manager.SetNeighbor(nullptr);
  EXPECT_EQ(manager.User(), user);
  EXPECT_TRUE(manager.Store() && manager.Game() && manager.Neighbor());
  manager.SetFashionShow(std::make_shared<model::DictionaryFashionShow>());
  // The fashion show is the exception: null is accepted here and means that there is no current
  // show.
  manager.SetFashionShow(nullptr);
  EXPECT_EQ(manager.FashionShow(), nullptr);
}

TEST(GameManagerTest, LogOutClearsIdentityAndClosetCacheAndGoesToLogin) {
  ShellWorld world;
  GameManager& manager = *world.manager;
  net::Auth::SetEmail("g@guest");
  net::Auth::SetPassword("secret");
  manager.SetMaintenance(true);
  manager.FashionShowPopupShowed = true;
  manager.CachedWardrobeItems = model::MakeList<int32_t>({1, 2});
  // A second reference to the old list shows how the cache is cleared. It still holds two items
  // after log-out, so the manager swaps in a new empty list and leaves earlier holders' data
  // alone.
  auto cached = manager.CachedWardrobeItems;
  manager.LogOut();
  ASSERT_TRUE(manager.CachedWardrobeItems);
  EXPECT_TRUE(manager.CachedWardrobeItems->empty());
  EXPECT_EQ(cached->size(), 2u);
  EXPECT_EQ(net::Auth::UserId(), 0);
  EXPECT_EQ(net::Auth::AccessToken(), "");
  // Email and password survive log-out, unlike the user id, so the credentials are still there
  // once the login scene opens.
  EXPECT_EQ(net::Auth::Email(), "g@guest");
  EXPECT_EQ(net::Auth::Password(), "secret");
  ASSERT_EQ(world.scene_controls.loads.size(), 1u);
  EXPECT_EQ(world.scene_controls.loads[0].scene, "Login");
  EXPECT_TRUE(world.scene_controls.loads[0].parameters.empty());
  // The flags stay for the log-in scene and the rest of the run.
  EXPECT_TRUE(manager.Maintenance());
  EXPECT_TRUE(manager.FashionShowPopupShowed);
}

// ---- stats refreshes ------------------------------------------------------------------------

constexpr char kReadUser[] =
    R"({"Stats":{"Credit":11,"Coins":-5,"Tokens":13,"Spins":14,"Energy":15,"Experience":16,)"
    R"("CoinBalance":99},"Wardrobe":{"Closet":[7,8]}})";

// Runs all four combinations of closet and overlay, each in a new world. The order under test is:
// overlay up, request, callback, then the counters written one by one.
TEST(RefreshUserStatsTest, CallbackFirstThenCountersThroughTheSetters) {
  for (bool with_closet : {false, true}) {
    for (bool show : {false, true}) {
      SCOPED_TRACE(std::string(with_closet ? "closet " : "") + (show ? "overlay" : "no overlay"));
      ShellWorld world;
      GameManager& manager = *world.manager;
      auto stats = manager.User()->Stats.get();
      // A known value that the answer's -5 must not overwrite.
      stats->Coins = 40;
      // Kept to tell whether the wardrobe record was replaced, which should happen only when the
      // closet was requested.
      auto wardrobe = manager.User()->Wardrobe.get();
      std::vector<GameResourceType> changed;
      // Records each change in order, so the test sees that the counters go through their setters
      // and not through a direct copy.
      stats->Change.Subscribe([&](GameResourceType type, int64_t) { changed.push_back(type); });
      int calls = 0;
      // Starts at -1 so that a callback that never ran cannot be mistaken for one that saw a
      // credit of 0.
      int32_t credit_seen_in_callback = -1;
      bool overlay_seen_in_callback = false;
      world.transport->Enqueue(FakeHttpAnswer::Ok(kReadUser));
      auto callback = [&] {
        ++calls;
        credit_seen_in_callback = manager.User()->Stats->Credit;
        overlay_seen_in_callback = world.scene_controls.overlay_visible;
      };
      if (with_closet) {
        manager.RefreshUserStatsWithCloset(callback, show);
      } else {
        manager.RefreshUserStats(callback, show);
      }
      // Checked before the first tick: the overlay goes up inside the call itself, not when the
      // answer comes.
      EXPECT_EQ(world.scene_controls.shown,
                show ? std::vector<std::string>{""} : std::vector<std::string>{});
      world.Tick(3);
      EXPECT_EQ(world.FirstRequestUrl(),
                with_closet ? "http://api.test/api/v1/user/42?fields=closet&api_token=tok-abc&"
                              "buildVersion=1.2"
                            : "http://api.test/api/v1/user/42?api_token=tok-abc&buildVersion=1.2");
      EXPECT_EQ(calls, 1);
      // The callback still sees the old credit, 0, and not the 11 from the answer. A caller that
      // needs the new counters cannot read them there.
      EXPECT_EQ(credit_seen_in_callback, 0);
      EXPECT_EQ(overlay_seen_in_callback, show);
      // After a good answer the overlay is hidden once even if it was never shown, unlike after a
      // connection error, where hiding depends on the flag.
      EXPECT_EQ(world.scene_controls.hidden, 1);
      // Same record, six setters in order; the negative coins are ignored.
      EXPECT_EQ(manager.User()->Stats.get(), stats);
      // Coins is missing from the sequence because its negative value raises no event.
      EXPECT_EQ(changed,
                (std::vector<GameResourceType>{GameResourceType::Credit, GameResourceType::Tokens,
                                               GameResourceType::Spins, GameResourceType::Energy,
                                               GameResourceType::Experience}));
      EXPECT_EQ(stats->Credit, 11);
      EXPECT_EQ(stats->Coins, 40);
      EXPECT_EQ(stats->Experience, 16);
      // The answer carries 99 for this field, but it is not among the six counters copied.
      EXPECT_EQ(stats->CoinBalance, 0);
      EXPECT_EQ(manager.User()->Wardrobe.get() != wardrobe, with_closet);
    }
  }
}

TEST(RefreshUserStatsTest, CountersGoToThePlayerHeldWhenTheAnswerArrives) {
  ShellWorld world;
  GameManager& manager = *world.manager;
  world.transport->Enqueue(FakeHttpAnswer::Ok(kReadUser, 2));
  manager.RefreshUserStats(nullptr, false);
  auto later = std::make_shared<model::User>();
  // The player is swapped after the request starts but before any tick, so the counters can only
  // land on the new record if the manager looks up its player when the answer arrives.
  manager.SetUser(later);
  world.Tick(4);
  EXPECT_EQ(later->Stats->Credit, 11);
}

TEST(RefreshUserStatsTest, AReadWithoutAnswerRunsNoCallback) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    bool show;
    int hidden;
    std::vector<std::string> scenes;
    bool maintenance;
  };
  // A connection error leaves the player in the current scene and hides the overlay only if it was
  // shown. Error code 2002 sets the maintenance flag and goes to Login; a body of null also goes
  // to Login but leaves the flag off.
  const Case cases[] = {
      {"transport, overlay", FakeHttpAnswer::ConnectionError(), true, 1, {}, false},
      {"transport", FakeHttpAnswer::ConnectionError(), false, 0, {}, false},
      {"maintenance",
       FakeHttpAnswer::Status(201, R"({"Error":{"Message":"m","Code":2002}})"),
       true,
       1,
       {"Login"},
       true},
      {"unusable", FakeHttpAnswer::Ok("null"), false, 0, {"Login"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per row keeps the overlay count, the scene list and the maintenance flag from
    // carrying over.
    ShellWorld world;
    int calls = 0;
    world.transport->Enqueue(c.answer);
    world.manager->RefreshUserStats([&] { ++calls; }, c.show);
    world.Tick(4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.scene_controls.hidden, c.hidden);
    EXPECT_EQ(world.scene_controls.LoadedScenes(), c.scenes);
    EXPECT_EQ(world.manager->Maintenance(), c.maintenance);
  }
}

// ---- fashion show ---------------------------------------------------------------------------

TEST(GameManagerTest, IsAbleToJoinFashionShow) {
  constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
  struct Case {
    const char* name;
    const char* activated_at;  // none: no current show
    const char* prize;         // none: the player is not an entrant
    bool able;
  };
  // Joining is refused while a show is running, and after it ends for as long as the player's own
  // prize is unclaimed. In the second row 86,399 seconds have passed since activation, one short
  // of a full day, so the show still counts as running.
  const Case cases[] = {
      {"no show", nullptr, nullptr, true},
      {"one second left", "2023-11-13 22:13:21", nullptr, false},
      {"ended, prize available", "2023-11-01 00:00:00", "available", false},
      {"ended, prize claimed", "2023-11-01 00:00:00", "claimed", true},
      {"ended, not an entrant", "2023-11-01 00:00:00", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellWorld world;
    // Fixes the clock so that the time left in each row does not depend on when the test runs.
    world.engine_.SetWallClock(engine::ManualWallClock::AtUnixSeconds(kNow));
    if (c.activated_at) {
      auto show = std::make_shared<model::DictionaryFashionShow>();
      show->ActivatedAt = c.activated_at;
      show->Participants =
          std::make_shared<model::List<model::Shared<model::DictionaryFashionShowEntry>>>();
      // Another entrant with an available prize is in every show. The last two rows allow joining
      // all the same, which proves that only the player's own entry is looked at.
      auto other = std::make_shared<model::DictionaryFashionShowEntry>();
      other->UserId = 7;
      other->Prize = "available";
      show->Participants->push_back(other);
      if (c.prize) {
        auto mine = std::make_shared<model::DictionaryFashionShowEntry>();
        // Matches the test world's signed-in player, the same id that appears in the refresh
        // requests.
        mine->UserId = 42;
        mine->Prize = c.prize;
        show->Participants->push_back(mine);
      }
      world.manager->SetFashionShow(show);
    }
    EXPECT_EQ(world.manager->IsAbleToJoinFashionShow(), c.able);
  }
}

// ---- openings -------------------------------------------------------------------------------

TEST(GameManagerTest, OpenStoreViewChoosesMallOrNeighbour) {
  // The id is looked up among the catalogue's malls: a match opens the mall scene, and anything
  // else is taken as a neighbour's store.
  ShellWorld world;
  auto catalogue = std::make_shared<model::Catalogue>();
  catalogue->malls = std::make_shared<model::MallList>();
  auto mall = std::make_shared<model::Mall>();
  mall->Id = "300";
  mall->Overlay = true;
  catalogue->malls->push_back(mall);
  world.manager->CatalogueController()->SetCatalogue(catalogue);
  // Marker values: the neighbour id must survive a mall opening, while the floor must be set back
  // to 1.
  net::Auth::SetNeighborId(5);
  net::Auth::SetStoreFloor(3);
  // Cleared first, so that true after the opening can only come from the mall's own Overlay flag.
  MallStoreOverlay::Set(false);

  world.manager->OpenStoreView("300");
  EXPECT_EQ(world.scene_controls.LoadedScenes(), std::vector<std::string>{"MallStore"});
  EXPECT_EQ(net::Auth::StoreId(), 300);
  EXPECT_EQ(net::Auth::StoreFloor(), 1);
  EXPECT_EQ(net::Auth::NeighborId(), 5);
  EXPECT_TRUE(MallStoreOverlay::Get());

  // Moves the floor away from 1 again, otherwise the second opening's reset could not be seen.
  net::Auth::SetStoreFloor(3);
  world.manager->OpenStoreView("77");
  EXPECT_EQ(world.scene_controls.LoadedScenes(),
            (std::vector<std::string>{"MallStore", "NeighborStore"}));
  // A neighbour opening writes the same number to both the neighbour id and the store id.
  EXPECT_EQ(net::Auth::NeighborId(), 77);
  EXPECT_EQ(net::Auth::StoreId(), 77);
  EXPECT_EQ(net::Auth::StoreFloor(), 1);
  // The overlay flag is shared beyond this world, so it is put back for later tests.
  MallStoreOverlay::Set(false);
}

TEST(GameManagerTest, OpeningsIgnoreTextThatIsNotANumberInRange) {
  ShellWorld world;
  // Known ids that must be unchanged after the refused texts, which shows that nothing is stored
  // before the text has been checked.
  net::Auth::SetStoreId(1);
  net::Auth::SetFashionShowId(2);
  // The whole text has to be a decimal number: a leading blank, trailing letters, a lone minus and
  // a hex prefix are all refused. The last value is too large even for 64 bits.
  for (const char* text : {"", "12a", " 12", "-", "0x10", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    world.manager->OpenStoreView(text);
    world.manager->OpenFashionShowView(text);
  }
  // One more than the largest signed 32-bit value, so it is refused; the value just below it is
  // accepted further down.
  world.manager->OpenFashionShowView("2147483648");
  EXPECT_TRUE(world.scene_controls.loads.empty());
  EXPECT_EQ(net::Auth::StoreId(), 1);
  EXPECT_EQ(net::Auth::FashionShowId(), 2);

  world.manager->OpenFashionShowView("2147483647");
  EXPECT_EQ(net::Auth::FashionShowId(), 2147483647);
  EXPECT_EQ(world.scene_controls.LoadedScenes(), std::vector<std::string>{"FashionShow"});
}

// ---- events and privacy -----------------------------------------------------------------------

TEST(GameManagerTest, EventsCarryTheirValues) {
  ShellWorld world;
  GameManager& manager = *world.manager;
  std::vector<bool> vip;
  std::vector<std::pair<int32_t, int64_t>> makeup;
  model::Shared<model::UserAvatar> saved;
  manager.UsersVipStatusChanged.Subscribe([&](bool value) { vip.push_back(value); });
  manager.AfterAvatarMakeupApplied.Subscribe(
      [&](int32_t category, int64_t version) { makeup.emplace_back(category, version); });
  manager.AfterAvatarSaved.Subscribe([&](model::Shared<model::UserAvatar> a) { saved = a; });
  // Raised once before and once after the flag is set. The event carries the player's VIP state at
  // the moment of the call, which gives false and then true.
  manager.EmitAfterVipClubChanges();
  manager.User()->IsVip = true;
  manager.EmitAfterVipClubChanges();
  // The version is larger than 32 bits can hold, so it would arrive changed if any step narrowed
  // it.
  manager.EmitAfterAvatarMakeupApplied(110, 5000000000LL);
  auto avatar = std::make_shared<model::UserAvatar>();
  manager.EmitAfterAvatarSaved(avatar);
  EXPECT_EQ(vip, (std::vector<bool>{false, true}));
  EXPECT_EQ(makeup, (std::vector<std::pair<int32_t, int64_t>>{{110, 5000000000LL}}));
  EXPECT_EQ(saved, avatar);
}

TEST(GameManagerTest, SetPersonalizedAdsForUserLogsTheOutcome) {
  struct Case {
    bool enabled;
    FakeHttpAnswer answer;
    const char* sent;
    const char* line;
  };
  // The value sent is lower case while the logged word is capitalised, so the two texts are
  // checked separately.
  const Case cases[] = {
      {true, FakeHttpAnswer::Ok(), "yes", "personalized ads for user: Yes"},
      {false, FakeHttpAnswer::Ok(), "no", "personalized ads for user: No"},
      {true, FakeHttpAnswer::ConnectionError(), "yes", "error setting personalized ads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ShellWorld world;
    // Opened before the request so that the line written when the answer arrives is caught.
    engine::LogCapture log;
    world.transport->Enqueue(c.answer);
    world.manager->SetPersonalizedAdsForUser(c.enabled);
    world.Tick(4);
    // Holds for the connection error too: the choice is sent in each case and only the logged
    // outcome differs.
    EXPECT_EQ(world.FirstRequestBody(), std::string("option=") + c.sent);
    EXPECT_TRUE(log.Contains(c.line));
  }
}

TEST(GameManagerTest, RunLongRoutinesAndTheFaderGoThroughIt) {
  ShellWorld world;
  // A static call with no manager passed in; the post still goes out, because the network layer
  // reaches the manager through its link and runs the routine there.
  net::Net::PostLogRunLong("Op", "text");
  // The post is a routine that needs ticks to complete, whereas the fader call below is checked
  // straight away.
  world.Tick(3);
  auto posts = world.RemoteLog();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "Op");
  net::Net::FinishedDownloading();
  EXPECT_EQ(world.scene_controls.fader_hidden, 1);
}

}  // namespace
}  // namespace game::shell

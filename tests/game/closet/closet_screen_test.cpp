// The closet played through its screen against the stand-in server in this process: from "Home"
// open it, pick a category, take an item off, save, put it back on, save, close and reopen; the
// server's saved outfit follows what the closet shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/input_events.h"
#include "engine/input/screen.h"
#include "engine/io/file_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_avatar_view.h"
#include "game/closet/closet_colors.h"
#include "game/closet/closet_controller.h"
#include "game/closet/closet_item_assets.h"
#include "game/closet/closet_snapshot.h"
#include "game/closet/closet_test_scenes.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "platform/share/share_sheet.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/stand_in_client.h"
#include "tests/support/temp_folder.h"

namespace game::closet {
namespace {

engine::GraphicsOptions ScreenOptions() {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  return options;
}

platform::LocalSocialNetworkConfig InitializedSdk() {
  platform::LocalSocialNetworkConfig config;
  config.initialized = true;
  return config;
}

class ClosetScreenTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 5;
    options.fast_password_hashing = true;
    options.tool_token = "t00l42";
    options.content_dir = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    return options;
  }
  ClosetScreenTest()
      : library_(std::vector<std::filesystem::path>{
            std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
            std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client"}),
        server_(Options()),
        graphics_(engine_, ScreenOptions()),
        sdk_(InitializedSdk()),
        sdk_scope_(&sdk_),
        player_(engine_, &graphics_,
                {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }}) {
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_));
    client_ = std::make_unique<engine::HttpClient>(engine_,
                                                   std::make_shared<engine::CurlHttpTransport>());
    engine::Screen::Set(1280, 720, 100);
    sdk_.SetAppId(net::Settings::Config().default_app_id);
    shell::LoginController::ResetRunState();
    net::UrlManager::ResetInstance();
    shell::ShellSceneOptions options;
    options.catalogue_cache_folder =
        model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
    options.add_persistent_screens = [] { AddCloset(); };
    options.starting_scene = StartingScene();
    RegisterClosetTestScenes(engine_.scenes());
    shell::RegisterShellScenes(engine_.scenes(), options);
    engine_.scenes().LoadBoot("Persistent");
  }
  virtual std::string StartingScene() const { return ""; }
  void TearDown() override {
    // The picture bundles go now, while the engine's own tables are still there.
    if (auto* manager = shell::GameManager::Instance()) {
      manager->StartRoutine(shell::AssetBundleManager::UnloadAll());
      player_.Step(3);
    }
    engine_.scenes().UnloadAllNow();
    net::UrlManager::ResetInstance();
    client_.reset();
    server_.Stop();
  }

  static ClosetItemAssets* closet_assets() {
    return ClosetController::Instance()->closetItemAssets;
  }
  bool OnHome() {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == "Home" && player_.IsShown("HomeCanvas/ClosetButton");
  }
  std::vector<int32_t> ServerAvatar() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const model::User* user = world.FindUser(id);
      std::vector<int32_t> items(user->Avatar->Items->begin(), user->Avatar->Items->end());
      std::sort(items.begin(), items.end());
      return items;
    });
  }
  static std::vector<int32_t> Shown() {
    auto avatar = ClosetController::Instance()->dressingController->GetAvatar();
    std::vector<int32_t> items(avatar->Items->begin(), avatar->Items->end());
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
  }
  ::testing::AssertionResult Save(const std::vector<int32_t>& expected) {
    auto tapped = player_.Tap("ClosetCanvas/ActionButton");
    if (!tapped) return tapped;
    auto saved = player_.StepUntil([&] { return ServerAvatar() == expected; }, 600,
                                   "the server's saved outfit");
    if (!saved) return saved;
    auto answered = player_.StepUntil(
        [&] {
          const auto& items = *shell::GameManager::Instance()->User()->Avatar->Items;
          std::vector<int32_t> record(items.begin(), items.end());
          std::sort(record.begin(), record.end());
          return record == expected;
        },
        600, "the save's answer in the player's record");
    player_.Step(40);  // the overlay fades out
    return answered;
  }

  // The rig and the client's own pictures.
  engine::ResourceLibrary library_;
  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  engine::Engine engine_;
  engine::Graphics graphics_;
  std::unique_ptr<engine::HttpClient> client_;
  platform::LocalSocialNetworkSdk sdk_;
  platform::ScopedSocialNetworkSdk sdk_scope_;
  tests::ScriptedPlayer player_;
};

TEST_F(ClosetScreenTest, OpenPickTryOnSaveTakeOffSaveCloseReopen) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  // The player has won a dress and a bag (the server's closet, then the client's read of it).
  int32_t dress = manager->CatalogueController()->GetIdsByCategory(506).front();
  int32_t bag = manager->CatalogueController()->GetIdsByCategory(502).front();
  int64_t user_id = net::Auth::UserId();
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Wardrobe->Closet->push_back(dress);
    world.FindUser(user_id)->Wardrobe->Closet->push_back(bag);
    return 0;
  });
  bool refreshed = false;
  manager->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
  ASSERT_TRUE(player_.StepUntil([&] { return refreshed; }, 600, "the closet read again"));
  const auto& closet_ids = *manager->User()->Wardrobe->Closet;
  std::vector<int32_t> owned_before(closet_ids.begin(), closet_ids.end());
  std::vector<int32_t> worn = ServerAvatar();

  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  ASSERT_NE(closet, nullptr);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Save");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Exit");
  EXPECT_EQ(closet->selected_category(), 506) << "the clothes menu opens on dresses";
  EXPECT_EQ(Shown(), worn);
  player_.Step(8);
  player_.Screenshot("closet_clothes");

  // Another category and back: the dress is listed under dresses.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 504"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 504);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 506"));
  player_.Step(2);
  std::string dress_cell = "ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(dress);
  ASSERT_TRUE(player_.IsShown(dress_cell)) << "the owned dress is listed";

  ASSERT_TRUE(player_.Tap(dress_cell));
  player_.Step(4);
  EXPECT_EQ(closet->selected_item_id(), dress);
  std::vector<int32_t> with_dress = worn;
  with_dress.push_back(dress);
  std::sort(with_dress.begin(), with_dress.end());
  EXPECT_EQ(Shown(), with_dress);
  player_.Screenshot("closet_dress_tried_on");
  ASSERT_TRUE(Save(with_dress));
  player_.Step(2);
  std::vector<int32_t> saved(manager->User()->Avatar->Items->begin(),
                             manager->User()->Avatar->Items->end());
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, with_dress) << "the player's record follows the save";

  // The jewellery menu: the bag on, then the dress taken off, saved.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/JewelryCategoryButton"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 502);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(bag)));
  player_.Step(2);
  player_.Screenshot("closet_jewelry");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ClothesCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/TakeOffClothesButton"));
  player_.Step(2);
  std::vector<int32_t> with_bag = worn;
  with_bag.push_back(bag);
  std::sort(with_bag.begin(), with_bag.end());
  EXPECT_EQ(Shown(), with_bag);
  ASSERT_TRUE(Save(with_bag));
  EXPECT_EQ(Shown(), ServerAvatar());

  // A hair from the character menu, and a priced colour of it bought.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/CharacterCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 601"));
  player_.Step(2);
  ASSERT_FALSE(closet->items_shown().empty()) << "free hair is offered";
  int32_t hair = 0;
  for (int32_t id : closet->items_shown()) {
    auto item = manager->CatalogueController()->GetItem(id);
    if (!item->HairVersionInfo || hair != 0) continue;
    for (const auto& entry : *item->HairVersionInfo)
      if (entry->Cost > 0) hair = id;
  }
  ASSERT_NE(hair, 0) << "a listed hair with a priced colour";
  auto listed = closet->items_shown();
  ASSERT_LT(std::find(listed.begin(), listed.end(), hair) - listed.begin(), 9) << "on screen";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(hair)));
  player_.Step(2);
  const model::ColorPicker* priced = nullptr;
  for (const auto& choice : closet->color_pickers())
    if (choice.Cost > 0 && !priced) priced = &choice;
  ASSERT_NE(priced, nullptr) << "the hair has a priced colour";
  int32_t version = priced->Version;
  int32_t credits = manager->User()->Stats->Credit;
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " +
                          std::to_string(version)));
  player_.Step(2);
  EXPECT_FALSE(closet->action_usable()) << "an unbought colour greys the action button";
  const std::string hair_buy = "ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " +
                               std::to_string(version) + "/Container/BuyButton";
  ASSERT_TRUE(player_.IsShown(hair_buy));
  player_.Screenshot("closet_hair_colours");
  EXPECT_FALSE(closet->actionButton->interactable()) << "the grey button does not react";
  ASSERT_TRUE(player_.Tap(hair_buy));
  auto owns_colour = [&] {
    const auto* owned = manager->User()->Wardrobe->Makeup->ItemMakeup->get(std::to_string(hair));
    return owned && *owned &&
           std::find((*owned)->begin(), (*owned)->end(), version) != (*owned)->end();
  };
  ASSERT_TRUE(player_.StepUntil(owns_colour, 600, "the bought colour in the player's record"));
  player_.Step(40);
  EXPECT_TRUE(closet->action_usable());
  EXPECT_FALSE(player_.IsShown(hair_buy));
  EXPECT_LT(manager->User()->Stats->Credit, credits);
  std::vector<int32_t> with_hair = Shown();
  ASSERT_TRUE(std::binary_search(with_hair.begin(), with_hair.end(), hair));
  ASSERT_TRUE(Save(with_hair));
  player_.Screenshot("closet_hair_bought");

  // The makeup menu lists the lipsticks and eye shadows for sale; no items, no take-off.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/MakeupCategoryButton"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 1607);
  EXPECT_TRUE(closet->items_shown().empty());
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/TakeOffClothesButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/ColorPickers"));
  player_.Step(4);
  player_.Screenshot("closet_makeup");

  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);
  EXPECT_FALSE(player_.IsShown("ClosetCanvas"));
  EXPECT_TRUE(OnHome());

  // Reopened: the same cache, the saved outfit, the clothes menu on dresses.
  std::vector<int32_t> cache = closet->Cache();
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  EXPECT_EQ(closet->Cache(), cache);
  EXPECT_EQ(closet->selected_category(), 506);
  EXPECT_EQ(Shown(), ServerAvatar());
  std::vector<int32_t> owned_after(closet_ids.begin(), closet_ids.end());
  EXPECT_EQ(owned_after, owned_before) << "the closet's free parts joined the owned list";
  player_.Step(4);
  player_.Screenshot("closet_reopened");

  // A friend's look: another behaviour rebuilds the cache with every offered clothing item.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);
  auto friend_avatar = std::make_shared<model::UserAvatar>();
  friend_avatar->Items = std::make_shared<model::List<int32_t>>(std::vector<int32_t>{bag});
  std::shared_ptr<model::UserAvatar> look;
  bool opened = false;
  closet->OpenCreateFriendsLook(
      friend_avatar, [&] { opened = true; },
      [&](std::shared_ptr<model::UserAvatar> dressed) { look = std::move(dressed); });
  ASSERT_TRUE(opened);
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Create");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Cancel");
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/CharacterCategoryButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/MakeupCategoryButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/BackgroundBlue"));
  std::vector<int32_t> friends_cache = closet->Cache();
  EXPECT_GT(friends_cache.size(), cache.size());
  std::vector<int32_t> sorted = friends_cache;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a repeated id";
  EXPECT_EQ(Shown(), std::vector<int32_t>{bag}) << "the friend's avatar is dressed";
  player_.Step(4);
  player_.Screenshot("closet_friends_look");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " +
                          std::to_string(closet->items_shown().front())));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->Items->size(), 2u);
  std::vector<int32_t> still_owned(closet_ids.begin(), closet_ids.end());
  EXPECT_EQ(still_owned, owned_before);

  // The fashion-show entrance: the player's own avatar and the own cache again.
  closet->Close();
  std::shared_ptr<model::UserAvatar> entered;
  closet->OpenFashionShowEntrance(
      nullptr, [&](std::shared_ptr<model::UserAvatar> dressed) { entered = std::move(dressed); });
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Enter");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Exit");
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Menus/CharacterCategoryButton"));
  EXPECT_EQ(closet->Cache(), cache) << "rebuilt as the player's own";
  EXPECT_EQ(Shown(), ServerAvatar());
  player_.Step(4);
  player_.Screenshot("closet_fashion_show_entrance");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_NE(entered, nullptr);
  closet->Close();
}

// Typed as the keyboard would: the text, then Enter.
void TypeAndEnter(tests::ScriptedPlayer& player, const std::string& text) {
  engine::PushInputEvent(engine::InputEvent::Text(text));
  player.Step(1);
  engine::PushInputEvent(engine::InputEvent::KeyDown(engine::Key::kEnter));
  engine::PushInputEvent(engine::InputEvent::KeyUp(engine::Key::kEnter));
  player.Step(2);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(ClosetScreenTest, SearchExpandOwnedMakeupAndSnapshot) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  auto catalogue = manager->CatalogueController();
  std::vector<int32_t> dresses = catalogue->GetIdsByCategory(506);
  ASSERT_GE(dresses.size(), 2u);
  // Two dresses with names that tell them apart.
  int32_t first = dresses[0], second = 0;
  std::string first_name = Lower(catalogue->GetItem(first)->Name.value_or(""));
  for (int32_t id : dresses) {
    std::string name = Lower(catalogue->GetItem(id)->Name.value_or(""));
    if (id != first && name.find(first_name) == std::string::npos) second = id;
  }
  ASSERT_FALSE(first_name.empty());
  ASSERT_NE(second, 0);
  int64_t user_id = net::Auth::UserId();
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Wardrobe->Closet->push_back(first);
    world.FindUser(user_id)->Wardrobe->Closet->push_back(second);
    world.FindUser(user_id)->Stats->Credit += 500;
    world.FindUser(user_id)->Stats->Coins += 5000;
    return 0;
  });
  bool refreshed = false;
  manager->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
  ASSERT_TRUE(player_.StepUntil([&] { return refreshed; }, 600, "the closet read again"));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  auto listed = [&](int32_t id) {
    const auto& shown = closet->items_shown();
    return std::find(shown.begin(), shown.end(), id) != shown.end();
  };
  ASSERT_TRUE(listed(first) && listed(second));

  // Search: the first dress's name in capitals finds it alone; emptying the field lists all.
  std::string term = first_name;
  for (char& c : term) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  TypeAndEnter(player_, term);
  EXPECT_TRUE(listed(first));
  EXPECT_FALSE(listed(second)) << "the search keeps only matching names";
  player_.Step(4);
  player_.Screenshot("closet_search");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(first)));
  player_.Step(2);
  EXPECT_FALSE(listed(second)) << "trying an item on keeps the search result";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  for (size_t i = 0; i < term.size(); ++i) {
    engine::PushInputEvent(engine::InputEvent::KeyDown(engine::Key::kBackspace));
    engine::PushInputEvent(engine::InputEvent::KeyUp(engine::Key::kBackspace));
    player_.Step(1);
  }
  player_.Step(2);
  EXPECT_TRUE(listed(first) && listed(second)) << "an emptied search lists everything";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  TypeAndEnter(player_, "no such dress anywhere");
  EXPECT_TRUE(closet->items_shown().empty());
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 504"));
  player_.Step(2);
  EXPECT_EQ(closet->searchInputField->text(), "") << "a category change clears the search";

  // Expanding: three to a row across a wider panel, and back.
  auto width = [&] {
    return closet->itemsPanel->GetComponent<engine::RectTransform>()->size_delta().x;
  };
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 506"));
  player_.Step(2);
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/Expand2Button"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/ExpandButton"));
  player_.Step(2);
  EXPECT_TRUE(closet->menu_expanded());
  EXPECT_GT(width(), 460);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/Items/ExpandButton"), ">");
  EXPECT_TRUE(listed(first) && listed(second));
  player_.Step(4);
  player_.Screenshot("closet_expanded");
  // The character menu's skins have no expand arrow: the panel folds back.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/CharacterCategoryButton"));
  player_.Step(2);
  EXPECT_FALSE(closet->menu_expanded());
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 601"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Items/Expand2Button")) << "hair widens too";
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));

  // Makeup: a lipstick bought joins the owned colours; tried, it greys the action button until
  // applied; applying it reaches the server and becomes the recorded state.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/MakeupCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 1606"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Colors"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/WashOffButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/WashOffMakeupButton"));
  int32_t version = 0;
  for (const auto& choice : closet->color_pickers()) {
    if (version == 0 && choice.Cost > 0 &&
        CheckMakeupPurchase(1606, choice.Version, *manager->Game(), *manager->User()->Stats) ==
            BuyCheck::kSend)
      version = choice.Version;
  }
  ASSERT_NE(version, 0) << "a lipstick the player can pay for";
  std::string v = std::to_string(version);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " + v));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " + v +
                          "/Container/BuyButton"));
  auto owned = [&] {
    for (const auto& choice : closet->owned_colors())
      if (choice.Version == version) return true;
    return false;
  };
  ASSERT_TRUE(player_.StepUntil(owned, 600, "the bought lipstick among the owned colours"));
  player_.Step(40);
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), 1) << "the unapplied colour came off";
  EXPECT_EQ(player_.TextAt("ClosetCanvas/Colors/List/Content/ColorCell " + v + "/Container/Amount"),
            "x1");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Colors/List/Content/ColorCell " + v));
  player_.Step(2);
  EXPECT_FALSE(closet->action_usable()) << "an owned colour tried but not applied";
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), version);
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/Colors/List/Content/ColorCell " + v +
                              "/Container/ApplyButton"));
  player_.Screenshot("closet_makeup_owned");
  int applied_events = 0;
  auto token = manager->AfterAvatarMakeupApplied.Subscribe([&](int32_t category, int64_t applied) {
    if (category == 1606 && applied == version) ++applied_events;
  });
  ASSERT_TRUE(
      player_.Tap("ClosetCanvas/Colors/List/Content/ColorCell " + v + "/Container/ApplyButton"));
  auto server_lips = [&] {
    return server_.WithWorld([&](server::World& world) -> int64_t {
      const auto* entry = world.FindUser(user_id)->Avatar->Makeup->get("101");
      return entry && *entry && (*entry)->get("version") ? *(*entry)->get("version") : -1;
    });
  };
  ASSERT_TRUE(player_.StepUntil([&] { return server_lips() == version; }, 600,
                                "the applied lipstick on the server"));
  ASSERT_TRUE(player_.StepUntil([&] { return closet->action_usable(); }, 600, "the re-read"));
  player_.Step(40);
  EXPECT_EQ(applied_events, 1);
  manager->AfterAvatarMakeupApplied.Unsubscribe(token);
  // Wash-off takes the lipstick off the avatar.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/WashOffMakeupButton"));
  player_.Step(2);
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), 1);

  // The snapshot: written to the user's own folder and handed to the share sheet.
  test_support::TempFolder temp;
  SetSnapshotRoot(temp.path());
  platform::LocalShareSheet sheet;
  platform::ScopedShareSheet sheet_scope(&sheet);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ShareButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButton")) << "hidden until the sheet opened";
  ASSERT_TRUE(player_.StepUntil([&] { return sheet.shares().size() == 1; }, 60, "the share"));
  player_.Step(1);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/ShareButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButtonSpinner"));
  const platform::ShareRequest& shared = sheet.shares().front();
  EXPECT_EQ(shared.subject, "Subject goes here");
  EXPECT_EQ(shared.text, "Quillora!");
  EXPECT_EQ(shared.file.filename(), "shared-img.png");
  EXPECT_EQ(shared.file.parent_path().parent_path(), temp.path());
  auto perms = std::filesystem::status(shared.file).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto folder_perms = std::filesystem::status(shared.file.parent_path()).permissions();
  EXPECT_EQ(folder_perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  auto bytes = engine::ReadFileToString(shared.file);
  ASSERT_TRUE(bytes);
  int w = 0, h = 0;
  EXPECT_TRUE(engine::ReadImageSize(
      std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), &w, &h));
  EXPECT_GT(w, 0);
  player_.Screenshot("closet_snapshot");
  SetSnapshotRoot({});
  closet->Close();
}

// A mouse press at `from`, moved by `by` over a few frames, released.
void MouseDrag(tests::ScriptedPlayer& player, engine::Vector2 from, engine::Vector2 by) {
  using engine::InputEvent;
  engine::PushInputEvent(InputEvent::PointerMove(engine::kMousePointerId, from));
  player.Step(1);
  engine::PushInputEvent(InputEvent::PointerDown(engine::kMousePointerId, from));
  player.Step(1);
  for (int i = 1; i <= 8; ++i) {
    engine::PushInputEvent(
        InputEvent::PointerMove(engine::kMousePointerId, from + by * (static_cast<float>(i) / 8)));
    player.Step(1);
  }
  engine::PushInputEvent(InputEvent::PointerUp(engine::kMousePointerId, from + by));
  player.Step(2);
}

TEST_F(ClosetScreenTest, TheAvatarViewZoomsPansAndLiftsTheAvatar) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  AvatarCameraZoom* view = closet->avatarCameraZoom;
  ASSERT_NE(view, nullptr);
  engine::Canvas::ForceUpdateCanvases();
  engine::Rect drawn = DrawnRect(closet->avatarView->rect_transform()->WorldRect(), 480, 800);
  engine::Vector2 middle{drawn.x + drawn.width / 2, drawn.y + drawn.height / 2};

  // The wheel over the picture: in narrows the view, out widens it, never to the limits.
  EXPECT_FLOAT_EQ(view->field_of_view(), 125);
  float size = closet->avatarCamera->orthographic_size();
  engine::PushInputEvent(engine::InputEvent::PointerMove(engine::kMousePointerId, middle));
  player_.Step(1);
  for (int i = 0; i < 3; ++i) {
    engine::PushInputEvent(engine::InputEvent::Wheel({0, 1}));
    player_.Step(1);
  }
  EXPECT_FLOAT_EQ(view->field_of_view(), 122);
  EXPECT_LT(closet->avatarCamera->orthographic_size(), size) << "zoomed in";
  for (int i = 0; i < 6; ++i) {
    engine::PushInputEvent(engine::InputEvent::Wheel({0, -1}));
    player_.Step(1);
  }
  EXPECT_FLOAT_EQ(view->field_of_view(), 124);
  player_.Screenshot("closet_zoom");

  // A drag on the avatar lifts it, no higher than its bound; the camera stays.
  engine::Transform& body = closet->dressingController->game_object().transform();
  float rest = body.local_position().y;
  engine::Vector3 camera_at = closet->avatarCamera->game_object().transform().position();
  MouseDrag(player_, middle, {0, 20});
  EXPECT_GT(body.local_position().y, rest);
  MouseDrag(player_, middle, {0, 300});
  EXPECT_FLOAT_EQ(body.local_position().y, kAvatarMaxY);
  EXPECT_EQ(closet->avatarCamera->game_object().transform().position().y, camera_at.y);

  // A drag beside the avatar pans the camera against the pointer, on the avatar's plane.
  engine::Vector2 beside{drawn.x + 8, drawn.y + drawn.height - 8};
  MouseDrag(player_, beside, {0, -40});
  engine::Vector3 panned = closet->avatarCamera->game_object().transform().position();
  EXPECT_GT(panned.y, camera_at.y) << "the picture follows the pointer down";
  EXPECT_FLOAT_EQ(panned.z, camera_at.z);
  player_.Step(2);
  player_.Screenshot("closet_zoom_panned");
  closet->Close();
  closet->OpenOwnCloset(nullptr);
  EXPECT_FLOAT_EQ(view->field_of_view(), 125) << "each opening starts from the whole avatar";
  EXPECT_EQ(closet->avatarCamera->game_object().transform().position().y, camera_at.y);
  EXPECT_FLOAT_EQ(body.local_position().y, rest);
  closet->Close();
}

TEST_F(ClosetScreenTest, TheItemOffsetToolFetchesAdjustsAndSavesAPiece) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  player_.Step(8);
  // Without the tool's token nobody sees the menu, an administrator neither.
  std::string id = std::to_string(manager->User()->Info->user_id);
  manager->Game()->admins->push_back(id);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/ItemAssetsCategoryButton"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);

  net::ClientConfig with_token = net::Settings::Config();
  with_token.item_tool_access_token = "t00l42";
  net::ScopedClientConfig tool(with_token);
  engine::LogCapture log;
  ASSERT_TRUE(player_.Tap("HomeCanvas/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/Menus/ItemAssetsCategoryButton", 60));
  EXPECT_TRUE(log.Contains("enabling asset editing option for admin: " + id));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ItemAssetsCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/ItemAssets"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items"));

  int32_t dress = manager->CatalogueController()->GetIdsByCategory(506).front();
  auto record = manager->CatalogueController()->GetItem(dress);
  int32_t price = record->CostInCoins;
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputField"));
  TypeAndEnter(player_, std::to_string(dress));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputButton"));
  std::string row = "ClosetCanvas/ItemAssets/Rows/AssetCell " + std::to_string(dress * 10 + 2);
  ASSERT_TRUE(player_.StepUntilShown(row, 300));
  EXPECT_EQ(closet_assets()->ap_assets().size(), 1u) << "only the pieces drawn on the avatar";
  EXPECT_EQ(manager->CatalogueController()->GetItem(dress), record) << "the record is kept";
  EXPECT_EQ(record->CostInCoins, price);
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: 0");
  player_.Screenshot("closet_offset_tool");

  ASSERT_TRUE(player_.Tap(row + "/AdjustButton"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown(row + "/SaveButton"));
  EXPECT_TRUE(player_.IsShown(row + "/ResetButton"));
  EXPECT_FALSE(player_.IsShown(row + "/AdjustButton"));
  // The avatar reports a drag of this piece (the pieces move through the avatar's own event).
  ClosetController::Instance()->dressingController->OnItemDragged(dress, dress * 10 + 2, 0.12f,
                                                                  0.3f);
  player_.Step(1);
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: 0(0.12)");
  EXPECT_EQ(player_.TextAt(row + "/OffsetY"), "y: 0(0.3)");
  ASSERT_TRUE(player_.Tap(row + "/SaveButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return player_.TextAt(row + "/Status") == "Saved"; }, 300,
                                "the saved offsets"));
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: 0.12");
  server_.WithWorld([&](server::World& world) {
    EXPECT_EQ(
        world.state().tool_offsets[std::to_string(dress) + "/" + std::to_string(dress * 10 + 2)],
        (std::vector<float>{0.12f, 0.3f}));
    return 0;
  });
  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("t00l42"), std::string::npos) << entry.message;
  player_.Screenshot("closet_offset_tool_saved");

  // A save the server refuses says so and leaves the row adjustable.
  server_.Stop();
  ASSERT_TRUE(player_.Tap(row + "/AdjustButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap(row + "/SaveButton"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return player_.TextAt(row + "/Status") == "Not saved, try again"; },
                        600, "the failed save reported"));
  EXPECT_TRUE(player_.IsShown(row + "/SaveButton"));
  ClosetController::Instance()->Close();
}

class DressingRoomSceneTest : public ClosetScreenTest {
 protected:
  std::string StartingScene() const override { return "DressingRoom"; }
};

TEST_F(DressingRoomSceneTest, TheClosetOpensOnTheFixedPlayerAndTheDebugSceneLoadsOnlyACatalogue) {
  engine::LogCapture log;
  ASSERT_TRUE(player_.StepUntil(
      [&] { return ClosetController::Instance() && ClosetController::Instance()->is_open(); }, 3000,
      "the dressing room's closet"))
      << [&] {
           std::string lines;
           for (const auto& entry : log.entries())
             if (entry.level != engine::LogLevel::kLog) lines += entry.message + "\n";
           return lines;
         }();
  EXPECT_TRUE(log.Contains(engine::LogLevel::kLog, "done opening closet"));
  ClosetController* closet = ClosetController::Instance();
  auto* manager = shell::GameManager::Instance();
  EXPECT_EQ(*manager->User()->Avatar->Items, (std::vector<int32_t>{60149, 60150}));
  EXPECT_EQ(manager->User()->Wardrobe->Closet->size(), 10u);
  EXPECT_EQ(closet->behaviour(), ClosetController::ClosetControllerBehaviour::UserCloset);
  const auto* lips = manager->User()->Avatar->Makeup->get("101");
  ASSERT_TRUE(lips && *lips);
  ASSERT_NE((*lips)->get("version"), nullptr);
  EXPECT_EQ(*(*lips)->get("version"), 3) << "the avatar's makeup in the stored form";
  EXPECT_FALSE(manager->User()->Wardrobe->Makeup->ItemMakeup->empty());
  // Its own catalogue, the stand-in's.
  EXPECT_FALSE(manager->CatalogueController()->GetIdsByCategory(506).empty());
  player_.Step(8);
  player_.Screenshot("dressing_room_scene");
  closet->dressingController->OnItemDragged(60149, 7, 0.5f, 0.25f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kLog, "moving item: 60149"));

  // The debug scene's fixed path is not served here: the catalogue in use stays.
  closet->Close();
  auto before = manager->CatalogueController();
  engine_.scenes().LoadSceneAsync("Debug");
  ASSERT_TRUE(player_.StepUntilShown("DebugCanvas", 120));
  player_.Step(60);
  EXPECT_EQ(manager->CatalogueController(), before);
  player_.Screenshot("debug_scene");
}

}  // namespace
}  // namespace game::closet

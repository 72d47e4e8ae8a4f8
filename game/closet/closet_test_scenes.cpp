/*
 * Runs two start-up chains that each fetch a catalogue of their own and hand it to the game
 * manager. The dressing-room chain goes from Start, which installs the game configuration and the
 * API address, through a download routine to OpenCloset, which builds the player. That order
 * matters, because the download path comes from the configuration and the player's hair colours
 * are picked from the loaded catalogue. The debug chain ends once its catalogue is installed. In
 * both, nothing further happens unless the fetch calls its completion callback.
 */
#include "game/closet/closet_test_scenes.h"

#include <string>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/avatar/dressing_controller.h"
#include "game/closet/closet_controller.h"
#include "game/closet/closet_rules.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/catalogue/http_catalogue_fetcher.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/json_records.h"
#include "game/model/user.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

// A missing resource is logged and gives empty text rather than stopping the caller, which has to
// notice the failure when it parses.
std::string ReadText(std::string_view path) {
  auto text = engine::Resources::Load<engine::TextAsset>(path);
  if (!text) engine::LogError("no text resource " + std::string(path));
  return text ? text->text : std::string();
}

// Owned colours for the dressing room: two versions of the first four hairs, and lipsticks and
// eye shadows 2 to 4.
void FixedMakeup(model::User& user, const model::CatalogueController& catalogue) {
  model::MakeupData& makeup = *user.Wardrobe->Makeup;
  int hairs = 0;
  for (int32_t id : catalogue.GetIdsByCategory(kHairCategory)) {
    // The count is compared before it is raised, so the first four ids pass and the fifth ends the
    // loop. A catalogue with fewer hairs simply gives fewer entries.
    if (hairs++ == 4) break;
    (*makeup.ItemMakeup)[std::to_string(id)] =
        std::make_shared<model::List<int32_t>>(std::vector<int32_t>{1, 2});
  }
  // The shape differs from the hair entries above: here each asset maps a version string to 1,
  // while a hair id maps to a list of version numbers.
  for (const char* asset : {"101", "110"}) {
    auto owned = std::make_shared<model::Map<std::string, int32_t>>();
    for (const char* version : {"2", "3", "4"}) (*owned)[version] = 1;
    (*makeup.Makeup)[asset] = owned;
  }
}

// A catalogue of the scene's own, fetched as the run-long one is.
std::shared_ptr<model::CatalogueController> NewCatalogue(const shell::GameManager& manager) {
  // This is a copy, so the defaults filled in below do not reach the manager's own options. A
  // fetcher or URL builder already set there is kept.
  model::CatalogueControllerOptions options = manager.catalogue_options;
  if (!options.fetcher) options.fetcher = std::make_shared<model::HttpCatalogueFetcher>();
  if (!options.build_cdn_url) {
    options.build_cdn_url = [](std::string_view path) {
      return net::UrlManager::Instance().BuildCdnUrl(path);
    };
  }
  return std::make_shared<model::CatalogueController>(std::move(options));
}

void SceneLabel(const char* name, const std::string& text) {
  engine::Canvas* canvas = shell::ui::ScreenCanvas(std::string(name) + "Canvas", 0);
  shell::ui::FullPanel(&canvas->transform(), "Background", shell::ui::Theme::Backdrop());
  shell::ui::Label(&canvas->transform(), "Title", text,
                   {shell::ui::Theme::kHeadingSize, engine::Color::White()},
                   shell::ui::Anchor::kTop, {0, -24}, {900, 48});
}

}  // namespace

void DressingRoomSceneController::Start() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  std::string error;
  auto game = model::TryFromJsonStrict<model::JsonGame>(ReadText("Text/jsonGame"), &error);
  if (!game) {
    engine::LogError("the dressing room's game configuration does not read: " + error);
    return;
  }
  manager->SetGame(game);
  // The development server is the one this run talks to.
  net::UrlManager::Instance().SetApiURL(net::Settings::Config().default_api_host);
  StartRoutine(DownloadCatalogue(game->v2CatalogPath));
}

// The path is taken by value because a coroutine can outlive the statement that started it, and a
// reference to the caller's string could dangle after a suspension.
engine::Routine DressingRoomSceneController::DownloadCatalogue(std::string path) {
  shell::GameManager* manager = shell::GameManager::Instance();
  catalogue_ = NewCatalogue(*manager);
  bool loaded = false;
  // The flag lives in the coroutine's frame, so the callback's reference to it stays valid while
  // the routine waits here.
  co_await catalogue_->GetCatalogue(std::move(path), [&loaded] { loaded = true; });
  if (loaded) OpenCloset();
}

void DressingRoomSceneController::OpenCloset() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  manager->SetCatalogueController(catalogue_);
  auto user = std::make_shared<model::User>();
  std::string error;
  auto avatar = model::TryFromJsonStrict<model::JsonAvatar>(ReadText("Text/testAvatar1"), &error);
  auto closet = model::TryFromJsonStrict<model::JsonIntegersList>(ReadText("Text/testCloset1"));
  if (!avatar || !closet) {
    engine::LogError("the dressing room's player does not read: " + error);
    return;
  }
  std::shared_ptr<model::UserAvatar> worn = avatar->asAvatar();
  // The avatar record's makeup form: piece id to its version and expiry.
  auto makeup = std::make_shared<model::AvatarMakeup>();
  // Versions are string keys, so stoll turns "3" into 3 and would throw on a key that does not
  // start with a number. A piece keeps one entry: if it has several versions, the last one visited
  // replaces the others.
  for (const auto& [piece, versions] : avatar->MakeupInOldFormat()) {
    for (const auto& [version, expires] : versions) {
      auto entry = std::make_shared<model::Map<std::string, int64_t>>();
      entry->insert_or_assign("version", std::stoll(version));
      entry->insert_or_assign("expires", expires);
      (*makeup)[piece] = entry;
    }
  }
  worn->Makeup = makeup;
  // The player gets a clone, not the worn record itself, so the makeup has to be assigned before
  // this point to be part of what is cloned.
  user->Avatar = worn->Clone();
  user->Wardrobe->Closet = closet->items;
  FixedMakeup(*user, *catalogue_);
  manager->SetUser(user);
  // OnEnable may have run before a closet existed, so the lookup is repeated here.
  if (!closetController) closetController = ClosetController::Instance();
  if (!closetController) return;
  closetController->game_object().SetActive(true);
  closetController->OpenOwnCloset([] { engine::Log("done opening closet"); });
}

void DressingRoomSceneController::OnEnable() {
  if (!closetController) closetController = ClosetController::Instance();
  // Without a closet or its dressing controller no subscription is made, and the token stays
  // empty, which OnDisable checks before unsubscribing.
  if (closetController && closetController->dressingController) {
    moving_token_ = closetController->dressingController->ItemAssetOffsetsChanged.Subscribe(
        [](int32_t item_id, int32_t, float, float) {
          engine::Log("moving item: " + std::to_string(item_id));
        });
  }
}

void DressingRoomSceneController::OnDisable() {
  if (closetController && closetController->dressingController && moving_token_)
    closetController->dressingController->ItemAssetOffsetsChanged.Unsubscribe(moving_token_);
  // Clearing the token keeps a second OnDisable from unsubscribing it again.
  moving_token_ = {};
}

void DebugSceneController::OnEnable() { StartRoutine(DownloadCatalogue()); }

engine::Routine DebugSceneController::DownloadCatalogue() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) co_return;
  catalogue_ = NewCatalogue(*manager);
  bool loaded = false;
  co_await catalogue_->GetCatalogue(std::string(DebugCataloguePath), [&loaded] { loaded = true; });
  // The manager is looked up afresh because it may have gone while the routine was suspended.
  if (loaded && shell::GameManager::Instance())
    shell::GameManager::Instance()->SetCatalogueController(catalogue_);
}

void RegisterClosetTestScenes(engine::SceneManager& scenes) {
  scenes.Register("DressingRoom", [](engine::Scene&) {
    SceneLabel("DressingRoom", "Dressing room");
    engine::GameObject::Create("DressingRoomSceneController")
        ->AddComponent<DressingRoomSceneController>();
  });
  scenes.Register("Debug", [](engine::Scene&) {
    SceneLabel("Debug", "Debug scene: the catalogue only");
    engine::GameObject::Create("DebugSceneController")->AddComponent<DebugSceneController>();
  });
}

}  // namespace game::closet

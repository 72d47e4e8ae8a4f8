/*
 * Runs the collections screen: one Controller holds the tabs, the filter and the order panel,
 * while recycled Element cells each show a collection on a dressed avatar. Tab and filter clicks
 * both go through ShowGroup, which refills the active group's list and reloads the scroller, whose
 * binder passes records to cells through SetData. Clicking a cell opens the order panel if the
 * collection is unlocked; otherwise a confirmation, local checks and a server request follow, and
 * ApplyUnlock records the answer. Records are shared pointers, so an unlock shows wherever the
 * same record is listed. Awake has to build the groups before Start can show one.
 */
#include "game/games/collections/collections_controller.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/avatar/dressing_controller.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/games/collections/order_panel.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"

namespace game::collections {

namespace {

Controller* g_instance = nullptr;
// Overwritten on each share before the request goes out, so it holds the gift last attempted, not
// one known to have been delivered.
std::string g_last_shared_gift;
int g_next_stage = 0;

constexpr const char* kVipNotice =
    "This is for VIP Club Members only. Join our VIP Club for access to special events and items!";

void ClickSound() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// The unlock in the records: the catalogue's flag, the answer's counters, the player's list.
void ApplyUnlock(model::Collection& collection, const model::Stats* answer) {
  auto* manager = Manager();
  if (!manager) return;
  if (auto* catalogue = manager->CatalogueController().get()) {
    // The catalogue may lack it (a server-only collection): the row's own record still unlocks.
    try {
      catalogue->UnlockCollection(collection.Id);
    } catch (const std::exception& error) {
      engine::LogWarning(std::string("unlocked collection not in the catalogue: ") + error.what());
    }
  }
  collection.ForceUnlock = true;
  model::Stats& stats = *manager->User()->Stats;
  // With no answer the counters stay as they are, but the collection is still unlocked in the
  // record and in the player's list. With one, the unlock counters are replaced by the answer's
  // totals, not added to.
  if (answer) {
    stats.SetExperience(answer->Experience);
    stats.SetCredits(answer->Credit);
    stats.SetCoins(answer->Coins);
    stats.RegularUnlocks = answer->RegularUnlocks;
    stats.PremiumUnlocks = answer->PremiumUnlocks;
    stats.SpecialUnlocks = answer->SpecialUnlocks;
  }
  (*manager->User()->Collections)[std::to_string(collection.Id)] = collection.RequiredLevel;
}

// Null when there is no manager or when its scene controls are of another type, so callers test
// the result before subscribing or unsubscribing.
shell::SceneControlsManager* SceneChanges() {
  auto* manager = Manager();
  return manager ? dynamic_cast<shell::SceneControlsManager*>(manager->sceneControlsManager())
                 : nullptr;
}

// Points into the live player record. Callers fetch it again for each action instead of storing
// it, so a changed player is picked up and no old pointer is kept.
model::Stats* PlayerStats() {
  auto* manager = Manager();
  return manager && manager->User() ? &*manager->User()->Stats : nullptr;
}

void SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

// ---- Controller --------------------------------------------------------------------------------

Controller* Controller::Instance() { return g_instance; }

void Controller::Awake() {
  // A second controller flags itself before asking to be destroyed, because OnEnable and Start
  // test that flag to keep it from adding listeners or showing a group. The first instance stays
  // registered.
  if (g_instance && g_instance != this) {
    duplicate_ = true;
    engine::GameObject::Destroy(&game_object());
    return;
  }
  g_instance = this;
  if (auto* manager = Manager()) ActiveFilter = manager->collectionDefaultActiveFilter;
  struct Names {
    CollectionSceneCategory type;
    const char* inactive;
    const char* active;
  };
  const Names names[] = {{CollectionSceneCategory::Regular, "RegularIcon", "RegularActiveIcon"},
                         {CollectionSceneCategory::Premium, "PremiumIcon", "PremiumActiveIcon"},
                         {CollectionSceneCategory::Vip, "VipIcon", "VipActiveIcon"}};
  Groups.clear();
  // ActiveGroup later points at an element of this vector. Adding groups after ShowGroup has run
  // could move the elements and leave that pointer dangling.
  Groups.reserve(3);
  for (const Names& each : names) {
    Group group;
    group.Type = each.type;
    if (collectionIconsSpriteAtlas) {
      group.tab.InactiveIcon = collectionIconsSpriteAtlas->GetSprite(each.inactive);
      group.tab.ActiveIcon = collectionIconsSpriteAtlas->GetSprite(each.active);
    }
    // Without a template the group is still added, with no button, image or transform. Code that
    // uses those parts therefore tests each one.
    if (tabTemplate) {
      group.tab.Obj = engine::Instantiate(tabTemplate, tabWrapper);
      if (group.tab.Obj) {
        group.tab.transform = &group.tab.Obj->transform();
        group.tab.button = group.tab.Obj->GetComponent<engine::Button>();
        group.tab.image = group.tab.Obj->GetComponent<engine::Image>();
      }
    }
    Groups.push_back(std::move(group));
  }
  if (scroller) {
    // The binder reads ActiveGroup when it is called, not when it is set, so changing tab needs
    // only a new count and a reload. An index outside the current list leaves the view as it was.
    scroller->SetCellBinder([this](engine::GameObject& view, int index) {
      auto* cell = view.GetComponent<Element>();
      if (!cell || !ActiveGroup || index < 0 ||
          index >= static_cast<int>(ActiveGroup->Collections.size())) {
        return;
      }
      view.SetName("Collection " + std::to_string(index));
      cell->SetData(ActiveGroup->Collections[static_cast<size_t>(index)]);
    });
  }
}

void Controller::OnEnable() {
  if (duplicate_) return;
  for (Group& group : Groups) {
    if (!group.tab.button) continue;
    // The listener captures this copy of the type rather than a reference to the group, so it does
    // not depend on where the group is stored.
    CollectionSceneCategory type = group.Type;
    tab_tokens_.push_back(
        group.tab.button->on_click().AddListener([this, type] { OnTabClick(type); }));
  }
  if (filterButton)
    filter_token_ = filterButton->on_click().AddListener([this] { OnFilterClick(); });
  if (auto* scenes = SceneChanges())
    at_the_end_ = scenes->AtTheEnd.Subscribe([this] { AtTheEnd(); });
}

void Controller::OnDisable() {
  // Counts only groups with a button, just as OnEnable stored tokens. If the second of three tabs
  // had no button, tokens 0 and 1 would belong to the first and third tabs.
  size_t at = 0;
  for (Group& group : Groups) {
    if (!group.tab.button) continue;
    if (at < tab_tokens_.size()) group.tab.button->on_click().RemoveListener(tab_tokens_[at]);
    ++at;
  }
  tab_tokens_.clear();
  if (filterButton && filter_token_) filterButton->on_click().RemoveListener(filter_token_);
  filter_token_ = {};
  if (auto* scenes = SceneChanges(); scenes && at_the_end_)
    scenes->AtTheEnd.Unsubscribe(at_the_end_);
  at_the_end_ = {};
}

void Controller::Start() {
  if (duplicate_) return;
  auto* manager = Manager();
  // Relies on Awake having filled Groups; with none, ShowGroup returns without showing anything.
  // Lacking a manager, the screen starts on regular collections with the lowest filter.
  ShowGroup(manager ? manager->collectionDefaultActiveCategory : CollectionSceneCategory::Regular,
            manager ? manager->collectionDefaultActiveFilter : CollectionFilter::Lowest);
  HideOrder();
}

void Controller::OnDestroy() {
  // The comparison keeps a duplicate's destruction from clearing the pointer to the real
  // controller.
  if (g_instance == this) g_instance = nullptr;
}

// Asks the catalogue once per type and keeps the list in a member. A flag marks it as filled, not
// the list's size, so a type with no collections is not asked for again. If the catalogue is not
// there yet, the flag stays unset and the next call tries again.
const CollectionList& Controller::Cached(CollectionSceneCategory type) {
  static const CollectionList kNone;
  auto* manager = Manager();
  auto* catalogue = manager ? manager->CatalogueController().get() : nullptr;
  switch (type) {
    case CollectionSceneCategory::Vip:
      if (!cached_[0] && catalogue) Vip = catalogue->GetVipCollections(), cached_[0] = true;
      return Vip;
    case CollectionSceneCategory::Premium:
      if (!cached_[1] && catalogue) Premium = catalogue->GetPremiumCollections(), cached_[1] = true;
      return Premium;
    case CollectionSceneCategory::Regular:
      if (!cached_[2] && catalogue) Regular = catalogue->GetRegularCollections(), cached_[2] = true;
      return Regular;
  }
  return kNone;
}

// The list is a copy but the records in it are shared, so filtering the copy leaves the cache
// whole while ForceUnlock set here stays on the record. The flag is only raised, never cleared: a
// collection absent from the player's list keeps the value it had.
CollectionList Controller::GetByType(CollectionSceneCategory type) {
  CollectionList out = Cached(type);
  auto* manager = Manager();
  if (manager && manager->User()) {
    const auto& unlocked = *manager->User()->Collections;
    for (const auto& collection : out) {
      if (collection && unlocked.contains(std::to_string(collection->Id))) {
        collection->ForceUnlock = true;
      }
    }
  }
  return out;
}

// Replaces the active group's list with its filtered form, so entries a filter drops are gone from
// it. The full list has to be restored before another filter is applied, which ShowGroup does
// through GetByType.
void Controller::FilterActiveGroupContent(CollectionFilter filter) {
  if (ActiveGroup) ActiveGroup->Collections = FilterCollections(ActiveGroup->Collections, filter);
  SetText(filterButtonText, FilterName(filter));
  ActiveFilter = filter;
}

void Controller::ShowGroup(CollectionSceneCategory type, CollectionFilter filter) {
  Group* found = nullptr;
  for (Group& group : Groups) {
    if (group.Type == type) {
      found = &group;
      break;
    }
  }
  // An unknown type leaves the current group, its list and the filter untouched.
  if (!found) return;
  ActiveGroup = found;
  ActiveGroup->Collections = GetByType(type);
  FilterActiveGroupContent(filter);
  for (Group& group : Groups) {
    if (group.tab.image) {
      group.tab.image->SetSprite(&group == ActiveGroup ? group.tab.ActiveIcon
                                                       : group.tab.InactiveIcon);
      group.tab.image->SetColor(&group == ActiveGroup ? engine::Color::White()
                                                      : engine::Color{1, 1, 1, 0.6f});
    }
    if (group.tab.transform && tabWrapper) {
      // Moving each tab to the end in turn leaves them in the order of Groups, whatever order the
      // wrapper held before.
      group.tab.transform->SetParent(tabWrapper, false);
      group.tab.transform->SetAsLastSibling();
      group.tab.transform->SetLocalScale({1, 1, 1});
    }
  }
  const auto& list = ActiveGroup->Collections;
  // The smaller of the two sizes keeps the end iterator inside the list: with 5 collections and
  // room for 8, all 5 are taken. The scroller below gets the full count, not this shortened pool.
  CurrentPool.assign(list.begin(),
                     list.begin() + std::min<size_t>(list.size(), ActiveGroup->AmountOfElements));
  if (scroller) {
    scroller->SetItemCount(static_cast<int>(list.size()));
    scroller->Reload(0);
  }
}

void Controller::OnTabClick(CollectionSceneCategory type) {
  ClickSound();
  // Clicking the tab already shown plays the sound but keeps its filter. Moving to another tab
  // starts again from the lowest filter rather than carrying the current one over.
  if (ActiveGroup && ActiveGroup->Type == type) return;
  ShowGroup(type, CollectionFilter::Lowest);
}

void Controller::OnFilterClick() {
  ClickSound();
  if (!ActiveGroup) return;
  // Goes through ShowGroup instead of filtering in place, so the next filter starts from the full
  // list and not from what the last one left.
  ShowGroup(ActiveGroup->Type, GetNextFilter(ActiveFilter));
}

// The raycast block and the order wrapper are switched on together here and off together in
// HideOrder. Changing one alone would leave the block without its panel, or the panel without its
// block.
void Controller::ShowOrder(const std::shared_ptr<model::Collection>& collection) {
  SetShown(blockRaycast, true);
  SetShown(orderWrapper, true);
  if (order) order->SetCollection(collection);
}

void Controller::HideOrder() {
  SetShown(blockRaycast, false);
  SetShown(orderWrapper, false);
}

void Controller::OnOrderClose() {
  ClickSound();
  HideOrder();
}

// The argument replaces the alpha, so despite its name 1 is opaque and 0 is invisible. The FF at
// the end of the hex string has no effect on the result.
engine::Color Controller::GetActiveMultiplierColor(float transparency) {
  engine::Color c = shell::SpriteHelper::HexToColor("63AD5EFF");
  c.a = transparency;
  return c;
}

engine::Color Controller::GetInactiveMultiplierColor(float transparency) {
  engine::Color c = shell::SpriteHelper::HexToColor("3C393EFF");
  c.a = transparency;
  return c;
}

void Controller::AtTheEnd() {
  model::Stats* stats = PlayerStats();
  if (!stats || !stats->Tutorial()) return;
  int32_t step = net::Auth::TutorialStep();
  // Steps 16, 17, 18 and 19 all ask for the same "Step17", while 15 and 20 ask for nothing. The
  // hook may be unset, hence the test before the call.
  if (step >= 16 && step <= 19) {
    if (auto& show = store::StoreOpeners::Get().ShowStep) show("Step17");
  }
}

// ---- Element -----------------------------------------------------------------------------------

const std::string& Element::last_shared_gift() { return g_last_shared_gift; }

void Element::OnEnable() {
  if (cellButton) listening_ = cellButton->on_click().AddListener([this] { OnClick(); });
  // Each cell's avatar stands on its own stage, drawn by its own camera into the cell's picture.
  stage_ = engine::GameObject::Create("CollectionAvatarStage");
  // Stages stand 3000 units apart in 64 places: the first at 40000, the second at 43000, the 64th
  // at 229000, and the 65th back at 40000. The counter is shared by all cells and rises on each
  // enable, so any 64 enables in a row get different places.
  float x = 40000.0f + 3000.0f * static_cast<float>(g_next_stage++ % 64);
  stage_->transform().SetPosition({x, 0, 0});
  auto* camera =
      engine::GameObject::Create("Camera", &stage_->transform())->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(340);
  camera->SetBackgroundColor(engine::Color::FromBytes(244, 238, 248, 255));
  camera->game_object().transform().SetLocalPosition({0, 48, -10});
  avatar_texture_ = engine::Texture2D::Create(240, 400);
  camera->SetTargetTexture(avatar_texture_);
  // The sprite is made from the texture the camera draws into, so dressing the avatar later needs
  // no new sprite.
  if (avatarView) avatarView->SetSprite(engine::Sprite::Create(avatar_texture_));
  avatar::AvatarOptions options;
  options.name = "CollectionAvatar";
  avatar_ = avatar::InstantiateAvatar(&stage_->transform(), options);
  // A cell that is enabled again still holds its collection but has a new, undressed avatar, so it
  // is rendered here without waiting for SetData.
  if (_collection) RenderCollection();
}

void Element::OnDisable() {
  if (cellButton && listening_) cellButton->on_click().RemoveListener(listening_);
  listening_ = {};
  // The camera and the avatar were created under the stage and go with it. Clearing avatar_
  // matters because SetData can still reach RenderCollection on a disabled cell, and that tests
  // the pointer.
  if (stage_) engine::GameObject::Destroy(stage_);
  stage_ = nullptr;
  avatar_ = nullptr;
}

void Element::Start() { RenderCollection(); }

void Element::SetData(std::shared_ptr<model::Collection> collection) {
  _collection = std::move(collection);
  RenderCollection();
}

// Called from OnEnable, Start and SetData, whichever comes first. A missing collection ends it at
// once and a missing avatar skips only the dressing; a later call fills in the rest.
void Element::RenderCollection() {
  if (!_collection) return;
  SetText(title, _collection->Name.value_or(""));
  LockCollection();
  if (avatar_) avatar_->DressAll(_collection->AvatarObject());
}

// The badge depends on the open tab and the player's stats as well as on the collection. With no
// controller or active group it is worked out as for the regular tab, and with no player from
// default stats.
void Element::LockCollection() {
  if (!lockBlock || !_collection) return;
  model::Stats* stats = PlayerStats();
  Controller* controller = Controller::Instance();
  CollectionSceneCategory tab = controller && controller->ActiveGroup
                                    ? controller->ActiveGroup->Type
                                    : CollectionSceneCategory::Regular;
  model::Stats none;
  LockBadge badge = BadgeFor(*_collection, tab, stats ? *stats : none);
  lockBlock->game_object().SetActive(badge.shown);
  if (labelBackground) labelBackground->SetColor({1, 1, 1, badge.shown ? 0.5f : 1.0f});
  // A hidden badge keeps its old texts and parts. They are all set again below the next time it is
  // shown, so nothing from a previous collection remains visible on a recycled cell.
  if (!badge.shown) return;
  SetShown(lockBlock->freeUnlockTitle, badge.free_unlock);
  SetShown(lockBlock->freeUnlockBody, badge.free_unlock);
  SetText(lockBlock->freeUnlockBodyText, badge.free_unlock_text);
  SetShown(lockBlock->requiredLevel, badge.required_level);
  SetText(lockBlock->requiredLevelText, badge.required_level_text);
  SetShown(lockBlock->priceInCredits, badge.price_in_credits);
  SetText(lockBlock->priceInCreditsText, badge.price_in_credits_text);
  SetShown(lockBlock->priceInCoins, badge.price_in_coins);
  SetText(lockBlock->priceInCoinsText, badge.price_in_coins_text);
}

void Element::OnClick() {
  ClickSound();
  if (!_collection) return;
  // GetByType sets this flag for collections the player already has, and ApplyUnlock sets it after
  // a purchase, so either kind goes straight to the order panel with no dialog.
  if (_collection->ForceUnlock) {
    if (auto* controller = Controller::Instance()) controller->ShowOrder(_collection);
    return;
  }
  auto* modal = shell::ModalWindowManager::Instance();
  model::Stats* stats = PlayerStats();
  if (!modal || !stats) return;
  std::string name = _collection->Name.value_or("");
  if (HasFreeUnlock(*_collection, *stats)) {
    // The dialog can outlast the cell, so its callback holds a Ref and tests it instead of
    // capturing a bare pointer.
    modal->Open("Unlock Collection?", "Are you sure you want to unlock '" + name + "' collection?",
                "Unlock", [self = engine::Ref<Element>(this)] {
                  if (self) self->OnUnlockConfirm();
                });
  } else {
    modal->Open("Buy Collection?", "Are you sure you want to buy '" + name + "' collection?", "Buy",
                [self = engine::Ref<Element>(this)] {
                  if (self) self->OnPurchaseConfirm();
                });
  }
}

void Element::VipNotice() {
  if (auto* modal = shell::ModalWindowManager::Instance()) modal->OpenNotice(kVipNotice);
}

void Element::OnUnlockConfirm() {
  auto* manager = Manager();
  if (!_collection || !manager) return;
  // Membership is required even when a free unlock is available. No balance is checked on this
  // path, unlike in OnPurchaseConfirm.
  if (_collection->Type == model::Collection::CollectionType::Vip && !manager->User()->IsVip) {
    VipNotice();
    return;
  }
  DoRequest();
}

void Element::CreditCheck() {
  model::Stats* stats = PlayerStats();
  if (!stats) return;
  // An equal balance is enough: with a cost of 50, 50 credits go on to the request and 49 open the
  // notice. The collection is not tested here, so callers must have done that, as
  // OnPurchaseConfirm does.
  if (stats->Credit < _collection->CostInCredits) {
    if (auto* modal = shell::ModalWindowManager::Instance()) {
      modal->OpenNotEnough(model::GameResourceType::Credit);
    }
    return;
  }
  DoRequest();
}

void Element::OnPurchaseConfirm() {
  auto* manager = Manager();
  model::Stats* stats = PlayerStats();
  if (!_collection || !manager || !stats) return;
  switch (_collection->Type) {
    case model::Collection::CollectionType::Vip:
      if (!manager->User()->IsVip) {
        VipNotice();
        return;
      }
      CreditCheck();
      return;
    case model::Collection::CollectionType::Premium:
      CreditCheck();
      return;
    case model::Collection::CollectionType::Regular:
      // The player's level decides the currency. For a required level of 10, a player at level 10
      // is checked for coins, and one at level 9 can still buy but is checked for credits.
      if (stats->Level() >= _collection->RequiredLevel) {
        if (stats->Coins < _collection->CostInCoins) {
          if (auto* modal = shell::ModalWindowManager::Instance()) {
            modal->OpenNotEnough(model::GameResourceType::Coins);
          }
          return;
        }
        DoRequest();
        return;
      }
      CreditCheck();
      return;
  }
}

void Element::DoRequest() {
  auto* manager = Manager();
  if (!manager || !manager->Net() || !_collection) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->orderItemSound);
  // The animation started here has to be ended by whichever callback arrives. That is why the
  // branches for a recycled or vanished cell below stop it themselves.
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  // Only the collection's id is sent. The currency and the balance checked beforehand are not part
  // of the request, and the new totals come back in the answer.
  std::string url = net::UrlManager::Instance().BuildApiUrl(
      net::UrlManager::CollectionPurchase,
      net::Net::Parameters({{"collectionId", std::to_string(_collection->Id)}}));
  engine::Ref<Element> self(this);
  // Keeps the requested record alive and lets the answer be matched to it, since the cell's own
  // collection may change during the wait.
  std::shared_ptr<model::Collection> asked = _collection;
  // The routine runs on the manager and not on this cell, so scrolling the cell away or destroying
  // it does not cut off a purchase already sent.
  manager->StartRoutine(manager->Net()->RequestPurchaseCollection(
      url,
      [self, asked](std::shared_ptr<model::Stats> stats) {
        // A row recycled meanwhile shows another collection: the unlock still lands.
        if (self && self->_collection == asked) {
          self->OnPostSuccess(std::move(stats));
        } else {
          ApplyUnlock(*asked, stats.get());
          if (auto* m = Manager(); m && m->sceneControlsManager()) {
            m->sceneControlsManager()->StopLoadingAnimation();
          }
        }
      },
      [self] {
        if (self) {
          self->OnPostError();
        } else if (auto* m = Manager(); m && m->sceneControlsManager()) {
          m->sceneControlsManager()->StopLoadingAnimation();
        }
      }));
}

void Element::OnPostSuccess(std::shared_ptr<model::Stats> answer) {
  auto* manager = Manager();
  if (!manager || !_collection) return;
  ApplyUnlock(*_collection, answer.get());
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->StopLoadingAnimation();
  _collection->ForceUnlock = true;
  // The badge is hidden and the label restored directly, without working the badge out again
  // through LockCollection.
  if (lockBlock) lockBlock->game_object().SetActive(false);
  if (labelBackground) labelBackground->SetColor(engine::Color::White());
  // The unlock is complete by this point; guests only miss the offer to share a gift.
  if (net::Auth::IsGuest()) {
    engine::Log("sharing not available for guests");
    return;
  }
  if (auto* modal = shell::ModalWindowManager::Instance()) {
    modal->Open("Up for grabs!", "Share a new bonus collection gift for your friends?", "Share",
                [self = engine::Ref<Element>(this)] {
                  if (self) self->ShareBonusCollectionGift();
                });
  }
}

// Leaves the record and the badge alone, so the collection stays locked and another click can
// start the purchase again.
void Element::OnPostError() {
  auto* manager = Manager();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->StopLoadingAnimation();
}

void Element::ShareBonusCollectionGift() {
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) {
    engine::LogWarning("no friend selector to share the bonus collection gift");
    return;
  }
  shell::MultiFriendsSelectorData data;
  data.title = "Share bonus collection gift";
  data.selectable_max = 5;
  data.close_on_send = true;
  engine::Ref<Element> self(this);
  // The selector may report back after the cell is gone, so the choice is dropped if the Ref is
  // empty.
  data.on_users_selected = [self](std::vector<std::string> ids) {
    if (self) self->OnFriendsSelectedForShare(ids);
  };
  data.on_close = [] {};
  StartRoutine(popups->OpenMultiFriendsSelectorPopup(std::move(data)));
}

void Element::OnFriendsSelectedForShare(const std::vector<std::string>& ids) {
  if (!_collection) return;
  // Built before the platform is chosen, so both branches send the same gift data and
  // last_shared_gift matches it in either case.
  g_last_shared_gift = BonusCollectionGiftJson(*_collection, net::Auth::UserId());
  const std::string message = "New bonus collection gift for your store!";
  const std::string title = "Bonus collection gift";
  // In the browser the request goes through the page's bindings, and this branch returns so that
  // the SDK below does not send a second one.
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
    shell::WebglCanvasBindings::WebglFbAppRequest(
        message,
        [](const shell::WebglFbAppAppRequestResult& result) {
          if (!result.to.empty()) engine::Log("share request id: " + result.request);
        },
        ids, "app_users", {}, 0, g_last_shared_gift, title);
    return;
  }
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (!sdk) return engine::LogWarning("app request: the social network is not available");
  platform::SocialAppRequest request;
  request.message = message;
  request.to = ids;
  request.max_recipients = 0;
  request.data = g_last_shared_gift;
  request.title = title;
  sdk->AppRequest(std::move(request), [](const platform::SocialAppRequestResult* result) {
    // The result may be null, and one without recipients is treated as nothing sent, so an id is
    // logged only when someone was chosen.
    if (result && !result->to.empty()) engine::Log("share request id: " + result->request_id);
  });
}

}  // namespace game::collections

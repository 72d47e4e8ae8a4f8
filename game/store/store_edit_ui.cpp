// The edit-mode interface of "Home": the enter and exit buttons, the three menu buttons, the tab
// row with the back button and the item list under it.
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/store/home_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_item_cells.h"

namespace game::store {

using shell::ui::Anchor;
using shell::ui::Theme;

// Builds everything inactive or empty and only fills the pointers on the store, so no click is
// handled here. A null static_ui is allowed and just leaves CGStaticUI unset, but default_ui and
// store are used unchecked. The enter button hangs under default_ui, outside EditUI, so it stays
// reachable while EditUI is hidden.
void BuildEditModeUi(engine::Transform* top, StoreGameObject* store, engine::GameObject* default_ui,
                     engine::GameObject* static_ui) {
  store->ObjectHomeDefaultUI = default_ui;
  store->CGHomeDefaultUI = default_ui->AddComponent<engine::CanvasGroup>();
  if (static_ui) store->CGStaticUI = static_ui->AddComponent<engine::CanvasGroup>();
  store->ButtonEnterEditMode =
      shell::ui::CaptionedButton(&default_ui->transform(), "EnterEditModeButton", "Edit Store",
                                 shell::ui::PrimaryButton(), Anchor::kTopRight, {0, 76}, {180, 56});

  engine::RectTransform* edit = shell::ui::FullNode(top, "EditUI");
  engine::Transform* e = &edit->transform();
  store->ObjectHomeEditUI = &edit->game_object();
  store->CGHomeEditUI = edit->game_object().AddComponent<engine::CanvasGroup>();
  store->ButtonExitEditMode =
      shell::ui::CaptionedButton(e, "ExitEditModeButton", "Done", shell::ui::PrimaryButton(),
                                 Anchor::kTopRight, {-Theme::kPadding, -170}, {160, 56});

  // The three buttons are 228 wide in a row of 720. Anchored left, centre and right they leave
  // (720 - 684) / 2 = 18 between neighbours, so a wider button or a fourth one needs new numbers.
  engine::RectTransform* menus =
      shell::ui::Node(e, "MenuButtons", Anchor::kBottom, {0, Theme::kPadding}, {720, 72});
  store->menuButtonsGroup = &menus->game_object();
  store->StockroomButton =
      shell::ui::CaptionedButton(&menus->transform(), "StockroomButton", "STOCKROOM",
                                 shell::ui::PrimaryButton(), Anchor::kLeft, {0, 0}, {228, 68});
  store->FurnitureButton =
      shell::ui::CaptionedButton(&menus->transform(), "FurnitureButton", "FURNITURE",
                                 shell::ui::PrimaryButton(), Anchor::kCenter, {0, 0}, {228, 68});
  store->DecorationsButton =
      shell::ui::CaptionedButton(&menus->transform(), "DecorationsButton", "DECORATIONS",
                                 shell::ui::PrimaryButton(), Anchor::kRight, {0, 0}, {228, 68});

  // The panel is 252 high: the tab row takes 8 to 56 from the top and the item list the lowest
  // 188, which leaves a strip of 8 between them. Change one height and the others have to follow.
  engine::Image* panel = shell::ui::Panel(e, "TabsAndList", {0.98f, 0.96f, 0.98f, 0.92f},
                                          Anchor::kBottom, {0, 0}, {1280, 252});
  engine::Transform* p = &panel->transform();
  store->tabsAndListGroup = &panel->game_object();
  store->BackButton =
      shell::ui::CaptionedButton(p, "BackButton", "Back", shell::ui::SecondaryButton(),
                                 Anchor::kTopLeft, {Theme::kGap, -8}, {120, 48});
  engine::RectTransform* tabs = shell::ui::Node(p, "Tabs", Anchor::kTopLeft, {150, -8}, {1110, 48});
  // The row starts without children; the layout group spaces the tabs that are added to it later.
  auto* row = tabs->game_object().AddComponent<engine::HorizontalLayoutGroup>();
  row->spacing = 6;
  store->TabsObject = &tabs->game_object();

  engine::Image* viewport =
      shell::ui::Panel(p, "Items", {1, 1, 1, 0.6f}, Anchor::kBottom, {0, 8}, {1248, 180});
  // Cells scrolled past the edge are clipped here, since the content is wider than its viewport
  // once there are enough items.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->axis = engine::RecyclingList::Axis::kHorizontal;
  list->horizontal = true;
  list->vertical = false;
  list->row_size = 156;
  list->padding_start = 6;
  // Two kinds of cell share one list: plain items are registered first, decorations second. The
  // same two makers are also kept on the store, so a replaced maker has to be changed in both
  // places.
  list->AddTemplate(MakeItemCell);
  list->AddTemplate(MakeDecorationsItemCell);
  store->itemsList = list;
  store->itemCellTemplate = MakeItemCell;
  store->decorationsCellTemplate = MakeDecorationsItemCell;
  store->categoryTabTemplate = MakeCategoryTab;

  // A child of the viewport and not of the content, so it stays centred while cells scroll. It
  // starts with no text and hidden; whoever shows it has to set the message first.
  store->EmptyItemsPoolText =
      shell::ui::Label(&viewport->transform(), "EmptyItemsPoolText", "",
                       {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleCenter},
                       Anchor::kCenter, {0, 0}, {1100, 150});
  store->EmptyItemsPoolText->SetWrap(true);
  store->EmptyItemsPoolText->game_object().SetActive(false);
  engine::Text* busy =
      shell::ui::Label(&viewport->transform(), "Reflaction", "Loading...",
                       {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleCenter},
                       Anchor::kCenter, {0, 0}, {400, 60});
  // Only the object is kept, because the text never changes and showing or hiding it is enough.
  store->ReflactionObject = &busy->game_object();
  busy->game_object().SetActive(false);
  // The panel is switched off separately from EditUI, so when EditUI is turned on the menu buttons
  // appear first and the tabs and list stay hidden until they are activated themselves.
  panel->game_object().SetActive(false);
  edit->game_object().SetActive(false);
}

}  // namespace game::store

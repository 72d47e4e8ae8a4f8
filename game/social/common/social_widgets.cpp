/*
 * Builds the reusable pieces of friend screens: a picture with its spinner, a search row, a
 * vertical list and a sideways strip. Each builder creates objects under the given parent and
 * returns handles to the parts, leaving the caller to fill in data and attach listeners. Both list
 * forms go through one helper and differ only in scroll axis and in whether a loading label comes
 * with them. Positions are fixed offsets from an anchor, so sizes that depend on each other have
 * to be changed together.
 */
#include "game/social/common/social_widgets.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::social {

using shell::ui::Anchor;
using shell::ui::Theme;

// Gives a view its name while keeping that name unique among the live and the pooled. A recycled
// view that is now inactive may still carry it, and a search by name could then find the hidden
// one. Only inactive siblings are renamed; an active one with the same name is left alone.
void NameListView(engine::GameObject& view, const std::string& name) {
  if (engine::Transform* parent = view.transform().parent()) {
    for (engine::Transform* sibling : parent->children()) {
      engine::GameObject& other = sibling->game_object();
      if (&other != &view && !other.active_self() && other.name() == name) other.SetName("Pooled");
    }
  }
  view.SetName(name);
}

// The picture is inset by 4 on each side of the mask: a side of 64 leaves 56 for the picture. None
// of the three images takes taps, so they don't block a button beneath them.
FriendPicture BuildFriendPicture(engine::Transform* parent, engine::Vector2 offset, float side) {
  FriendPicture parts;
  engine::Image* mask = shell::ui::Panel(parent, "PictureMask", Theme::PanelEdge(), Anchor::kLeft,
                                         offset, {side, side});
  mask->SetRaycastTarget(false);
  parts.mask = &mask->game_object();
  engine::Image* picture = shell::ui::Icon(parent, "Picture", nullptr, Anchor::kLeft,
                                           {offset.x + 4, offset.y}, {side - 8, side - 8});
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  parts.image = picture;
  auto* remote = picture->game_object().AddComponent<shell::RemoteImage>();
  remote->image = picture;
  // The loader needs its target image set before it can show anything, and the caller starts the
  // download through this handle.
  parts.remote = remote;
  // Half the side minus half the spinner's 16 centres it: with side 64 and offset 0 it spans 24 to
  // 40. It starts hidden, so whoever begins a download has to show it.
  engine::Image* spinner = shell::ui::Panel(parent, "Spinner", Theme::Muted(), Anchor::kLeft,
                                            {offset.x + side / 2 - 8, offset.y}, {16, 16});
  spinner->SetRaycastTarget(false);
  spinner->game_object().SetActive(false);
  parts.spinner = &spinner->game_object();
  return parts;
}

SearchRow BuildSearchRow(engine::Transform* parent) {
  SearchRow row;
  engine::Image* box = shell::ui::Panel(parent, "SearchField", engine::Color::White(),
                                        Anchor::kTopLeft, {0, 0}, {640, 56});
  row.field = box->game_object().AddComponent<engine::InputField>();
  row.field->SetCharacterLimit(40);
  // The typed text and the hint use the same rectangle, so the hint sits exactly where typing
  // begins. The width of 616 is the box's 640 less 12 on either side.
  engine::Text* typed =
      shell::ui::Label(&box->transform(), "Text", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kLeft, {12, 0}, {616, 48});
  row.field->SetTextComponent(typed);
  engine::Text* hint =
      shell::ui::Label(&box->transform(), "Placeholder", "Search friends",
                       {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kLeft, {12, 0}, {616, 48});
  row.field->SetPlaceholder(hint);
  // The button starts at 656, which leaves a gap of 16 after the field, and the row ends at 836.
  // Changing the field's width means moving this too.
  row.button =
      shell::ui::CaptionedButton(parent, "SearchButton", "Search", shell::ui::SecondaryButton(),
                                 Anchor::kTopLeft, {656, 0}, {180, 56});
  return row;
}

namespace {

// The viewport carries both the clipping mask and the list, while the cells live under a separate
// content object inside it. row_size is measured along the scroll axis, so for a sideways list it
// is a cell's width.
engine::RecyclingList* ListIn(engine::Transform* parent, std::string_view name,
                              engine::Vector2 size, engine::Vector2 offset, float row_size,
                              engine::Prefab row, bool sideways) {
  engine::Image* viewport =
      shell::ui::Panel(parent, name, Theme::Panel(), Anchor::kTop, offset, size);
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  if (sideways) list->axis = engine::RecyclingList::Axis::kHorizontal;
  list->SetContent(content);
  list->cells_per_row = 1;
  list->row_size = row_size;
  list->AddTemplate(std::move(row));
  return list;
}

}  // namespace

ListParts BuildFriendList(engine::Transform* parent, engine::Vector2 size, engine::Vector2 offset,
                          float row_size, engine::Prefab row) {
  ListParts parts;
  parts.list = ListIn(parent, "List", size, offset, row_size, std::move(row), false);
  // The label is a sibling of the list, not part of its content, so it is neither clipped by the
  // mask nor recycled with the rows. It starts out empty, and the caller writes the text.
  parts.loading = shell::ui::Label(parent, "LoadingLabel", "", {Theme::kBodySize, Theme::Muted()},
                                   Anchor::kTop, {offset.x, offset.y - 40}, {size.x, 48});
  return parts;
}

engine::RecyclingList* BuildStrip(engine::Transform* parent, std::string_view name,
                                  engine::Vector2 size, engine::Vector2 offset, float cell_size,
                                  engine::Prefab cell) {
  // With one cell per row and the horizontal axis, the cells form a single line.
  return ListIn(parent, name, size, offset, cell_size, std::move(cell), true);
}

}  // namespace game::social

/*
 * Builds the engine's rects, images, texts and buttons with their placement done in one call.
 * Place pins a rect to one point of its parent and Stretch ties it to all four edges; Node and
 * FullNode make an object with one or the other, and the panel, icon, label and button builders
 * put components on top of those. The builders return what they made, for the caller to adjust.
 */
#include "game/shell/ui/layout.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/theme.h"

namespace game::shell::ui {
namespace {

// Fractions of the parent with y upwards: kTopRight is {1, 1}, kBottomLeft {0, 0}.
engine::Vector2 PointOf(Anchor anchor) {
  switch (anchor) {
    case Anchor::kCenter:
      return {0.5f, 0.5f};
    case Anchor::kTop:
      return {0.5f, 1};
    case Anchor::kBottom:
      return {0.5f, 0};
    case Anchor::kLeft:
      return {0, 0.5f};
    case Anchor::kRight:
      return {1, 0.5f};
    case Anchor::kTopLeft:
      return {0, 1};
    case Anchor::kTopRight:
      return {1, 1};
    case Anchor::kBottomLeft:
      return {0, 0};
    case Anchor::kBottomRight:
      return {1, 0};
  }
  return {0.5f, 0.5f};
}

}  // namespace

// Both anchors share one point, so the size delta is the size itself, and the equal pivot makes
// the offset run from the matching edge or corner: kTopRight with {-16, -16} puts the rect's top
// right corner 16 in from the parent's.
void Place(engine::RectTransform* rect, Anchor anchor, engine::Vector2 offset,
           engine::Vector2 size) {
  engine::Vector2 point = PointOf(anchor);
  rect->SetAnchors(point, point);
  rect->SetPivot(point);
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(offset);
}

// Anchored to opposite corners, the rect follows its parent's size; an inset of 4 in a parent 400
// wide leaves 392. The upper offsets are negative because they point inwards from the top right.
void Stretch(engine::RectTransform* rect, float inset) {
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetOffsetMin({inset, inset});
  rect->SetOffsetMax({-inset, -inset});
}

engine::Canvas* ScreenCanvas(std::string_view name, int sort_order) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->AddComponent<engine::RectTransform>();
  engine::Canvas* canvas = object->AddComponent<engine::Canvas>();
  canvas->SetReferenceResolution(Theme::kReferenceResolution);
  canvas->SetMatchWidthOrHeight(0.5f);
  canvas->SetSortOrder(sort_order);
  canvas->Refresh();
  return canvas;
}

// Looks for one first, so repeated calls do not add a second.
void EnsureEventSystem() {
  if (engine::GameObject::FindObjectOfType<engine::EventSystem>(true)) return;
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
}

engine::RectTransform* Node(engine::Transform* parent, std::string_view name, Anchor anchor,
                            engine::Vector2 offset, engine::Vector2 size) {
  engine::RectTransform* rect = engine::RectTransform::Create(name, parent);
  Place(rect, anchor, offset, size);
  return rect;
}

engine::RectTransform* FullNode(engine::Transform* parent, std::string_view name) {
  engine::RectTransform* rect = engine::RectTransform::Create(name, parent);
  Stretch(rect);
  return rect;
}

engine::Image* Panel(engine::Transform* parent, std::string_view name, engine::Color color,
                     Anchor anchor, engine::Vector2 offset, engine::Vector2 size) {
  engine::RectTransform* rect = Node(parent, name, anchor, offset, size);
  engine::Image* image = rect->game_object().AddComponent<engine::Image>();
  image->SetColor(color);
  return image;
}

engine::Image* FullPanel(engine::Transform* parent, std::string_view name, engine::Color color) {
  engine::RectTransform* rect = FullNode(parent, name);
  engine::Image* image = rect->game_object().AddComponent<engine::Image>();
  image->SetColor(color);
  return image;
}

// White leaves the sprite's own colours untinted, and the icon lets the pointer through to
// whatever it lies on.
engine::Image* Icon(engine::Transform* parent, std::string_view name,
                    std::shared_ptr<engine::Sprite> sprite, Anchor anchor, engine::Vector2 offset,
                    engine::Vector2 size) {
  engine::Image* image = Panel(parent, name, engine::Color::White(), anchor, offset, size);
  image->SetSprite(std::move(sprite));
  image->SetPreserveAspect(true);
  image->SetRaycastTarget(false);
  return image;
}

namespace {

engine::Text* StyledText(engine::RectTransform* rect, std::string text, LabelStyle style) {
  engine::Text* label = rect->game_object().AddComponent<engine::Text>();
  label->SetText(std::move(text));
  label->SetFontSize(style.size);
  label->SetColor(style.color);
  label->SetAlignment(style.alignment);
  label->SetWrap(true);
  label->SetRaycastTarget(false);
  return label;
}

}  // namespace

engine::Text* Label(engine::Transform* parent, std::string_view name, std::string text,
                    LabelStyle style) {
  return StyledText(FullNode(parent, name), std::move(text), style);
}

engine::Text* Label(engine::Transform* parent, std::string_view name, std::string text,
                    LabelStyle style, Anchor anchor, engine::Vector2 offset, engine::Vector2 size) {
  return StyledText(Node(parent, name, anchor, offset, size), std::move(text), style);
}

// click_sound is not listed, so it keeps its default of true; a silent button has to switch it
// off, as the tutorial's do.
ButtonStyle PrimaryButton() { return {Theme::Accent(), Theme::InkOnDark(), Theme::kButtonSize}; }
ButtonStyle SecondaryButton() {
  return {Theme::Secondary(), Theme::InkOnDark(), Theme::kButtonSize};
}

// The background image sits on the button's own object and is its target graphic. The child has to
// be named "Caption", since CaptionOf finds it by that name.
engine::Button* CaptionedButton(engine::Transform* parent, std::string_view name,
                                std::string caption, ButtonStyle style, Anchor anchor,
                                engine::Vector2 offset, engine::Vector2 size) {
  engine::Image* fill = Panel(parent, name, style.fill, anchor, offset, size);
  engine::Button* button = fill->game_object().AddComponent<engine::Button>();
  button->SetTargetGraphic(fill);
  Label(&fill->transform(), "Caption", std::move(caption), {style.font_size, style.ink});
  if (style.click_sound) {
    // The manager is looked up at the tap, so a button may be built before there is one.
    button->on_click().AddListener([] {
      if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickSound();
    });
  }
  return button;
}

// Null when the button has no such child, so the caller must check a button that was made in
// another way.
engine::Text* CaptionOf(const engine::Button& button) {
  engine::Transform* caption = button.transform().Find("Caption");
  return caption ? caption->game_object().GetComponent<engine::Text>() : nullptr;
}

}  // namespace game::shell::ui

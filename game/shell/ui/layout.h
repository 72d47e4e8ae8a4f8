// Layout helpers every screen builds with, so that a screen's builder reads as its layout.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/gfx/text.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class Sprite;
class Text;
class Transform;
}  // namespace engine

namespace game::shell::ui {

// Where a rect sits in its parent: the anchor and the pivot together.
enum class Anchor {
  kCenter,
  kTop,
  kBottom,
  kLeft,
  kRight,
  kTopLeft,
  kTopRight,
  kBottomLeft,
  kBottomRight,
};

// Anchors and pivot at `anchor`; `offset` from that point, `size` in canvas units.
void Place(engine::RectTransform* rect, Anchor anchor, engine::Vector2 offset,
           engine::Vector2 size);
// Fills the parent, `inset` in from every edge.
void Stretch(engine::RectTransform* rect, float inset = 0);

// A screen-space canvas of the reference resolution, drawn above lower sort orders.
engine::Canvas* ScreenCanvas(std::string_view name, int sort_order);
// The scene's event system; made when the loaded scenes have none.
void EnsureEventSystem();

// An empty rect object under `parent`, placed as asked.
engine::RectTransform* Node(engine::Transform* parent, std::string_view name, Anchor anchor,
                            engine::Vector2 offset, engine::Vector2 size);
// A rect filling `parent`.
engine::RectTransform* FullNode(engine::Transform* parent, std::string_view name);
// A coloured rect; with a sprite, the sprite tinted by the colour.
engine::Image* Panel(engine::Transform* parent, std::string_view name, engine::Color color,
                     Anchor anchor, engine::Vector2 offset, engine::Vector2 size);
engine::Image* FullPanel(engine::Transform* parent, std::string_view name, engine::Color color);
engine::Image* Icon(engine::Transform* parent, std::string_view name,
                    std::shared_ptr<engine::Sprite> sprite, Anchor anchor, engine::Vector2 offset,
                    engine::Vector2 size);

struct LabelStyle {
  float size = 24;
  engine::Color color = engine::Color::Black();
  engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter;
};
// A line of text that fills `parent` (or, with a size, sits where asked). Labels never take the
// pointer, so a caption does not hide its button.
engine::Text* Label(engine::Transform* parent, std::string_view name, std::string text,
                    LabelStyle style);
engine::Text* Label(engine::Transform* parent, std::string_view name, std::string text,
                    LabelStyle style, Anchor anchor, engine::Vector2 offset, engine::Vector2 size);

struct ButtonStyle {
  engine::Color fill;
  engine::Color ink = engine::Color::White();
  float font_size = 26;
  // Off for buttons whose window sounds on its own (the close clip clicks, an action is silent).
  bool click_sound = true;
};
ButtonStyle PrimaryButton();
ButtonStyle SecondaryButton();
// A button with its caption in a child "Caption"; a tap plays the click through the sound
// manager (when effects are on).
engine::Button* CaptionedButton(engine::Transform* parent, std::string_view name,
                                std::string caption, ButtonStyle style, Anchor anchor,
                                engine::Vector2 offset, engine::Vector2 size);

// The caption of a button made by CaptionedButton.
engine::Text* CaptionOf(const engine::Button& button);

}  // namespace game::shell::ui

/*
 * Builds the row in one pass over a constant table of types and colours. Each entry gets a node
 * holding frame, bar, end caps, icon, texts and button, and a Resource component that is handed
 * those parts. The node stays inactive while this happens; switching it on lets the component
 * subscribe and draw. After that the counters update themselves and nothing here runs again.
 */
#include "game/shell/hud/resource_counters.h"

#include <string>

#include "engine/assets/resources.h"
#include "engine/gfx/sprite.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::shell {

using model::GameResourceType;
using ui::Anchor;
using ui::Theme;

namespace {

struct CounterLook {
  GameResourceType type;
  engine::Color colour;
};

// The order here is the order from left to right and that of the returned vector. A new entry also
// needs a wider row, as the 6 in the row's width is written out by hand, and a case in
// Resource::ValueOf and Resource::UpdateText.
constexpr CounterLook kCounters[] = {
    {GameResourceType::Credit, engine::Color::FromBytes(70, 180, 90)},
    {GameResourceType::Coins, engine::Color::FromBytes(236, 190, 40)},
    {GameResourceType::Spins, engine::Color::FromBytes(150, 90, 210)},
    {GameResourceType::Tokens, engine::Color::FromBytes(235, 100, 160)},
    {GameResourceType::Energy, engine::Color::FromBytes(245, 130, 40)},
    {GameResourceType::Experience, engine::Color::FromBytes(70, 140, 230)},
};

constexpr engine::Vector2 kCounterSize{196, 56};

}  // namespace

std::vector<Resource*> BuildResourceCounters(engine::Transform* parent) {
  std::vector<Resource*> counters;
  engine::RectTransform* row =
      ui::Node(parent, "ResourceCounters", Anchor::kTop, {0, -12}, {6 * 206.0f, kCounterSize.y});
  float x = 0;
  for (const CounterLook& look : kCounters) {
    // The type's name serves twice, as the node's name and as the last part of the sprite's path,
    // so renaming one means renaming the other.
    std::string name(model::EnumName(look.type));
    engine::RectTransform* node =
        ui::Node(&row->transform(), name, Anchor::kLeft, {x, 0}, kCounterSize);
    // 196 for the counter and a gap of 10: the nodes start at 0, 206, 412 and so on.
    x += 206;
    engine::Transform* at = &node->transform();
    // Switched on once its fields are set, so it listens and draws from the start.
    node->game_object().SetActive(false);
    ui::Panel(at, "Frame", engine::Color::FromBytes(40, 28, 52, 200), Anchor::kRight, {0, 0},
              {170, 40});
    engine::Image* filler =
        ui::Panel(at, "BarFiller", look.colour, Anchor::kRight, {-6, 0}, {156, 28});
    filler->SetType(engine::Image::Type::kFilled);
    filler->SetFillMethod(engine::Image::FillMethod::kHorizontal);
    engine::Image* left_cap =
        ui::Panel(at, "LeftEndCap", look.colour, Anchor::kLeft, {30, 0}, {6, 28});
    engine::Image* right_cap =
        ui::Panel(at, "RightEndCap", look.colour, Anchor::kRight, {-2, 0}, {6, 28});
    std::shared_ptr<engine::Sprite> sprite =
        engine::Resources::Load<engine::Sprite>("Sprites/Resources/" + name);
    engine::Image* icon = ui::Icon(at, "Icon", sprite, Anchor::kLeft, {0, 0}, {56, 56});
    // With no sprite the icon takes the counter's colour, so it can still be told apart.
    if (!sprite) icon->SetColor(look.colour);
    auto* animator = icon->game_object().AddComponent<engine::Animator>();
    // The icon's pulse on every change of its counter.
    animator->SetController("Animators/Changed");
    engine::Text* icon_text =
        ui::Label(&icon->transform(), "Level", "", {Theme::kSmallSize, Theme::InkOnDark()});
    engine::Text* bar_text = ui::Label(at, "Value", "", {Theme::kSmallSize, Theme::InkOnDark()},
                                       Anchor::kRight, {-30, 0}, {130, 36});
    Resource* resource = node->game_object().AddComponent<Resource>();
    resource->Type = look.type;
    // Experience gets a button below like the rest, but with this flag false Resource::Start
    // switches it off.
    resource->HasActionButton = look.type != GameResourceType::Experience;
    resource->IconText = icon_text;
    resource->IconAnimationController = animator;
    resource->BarText = bar_text;
    resource->BarFiller = filler;
    resource->BarFillerLeftEndCap = left_cap;
    resource->BarFillerRightEndCap = right_cap;
    resource->ActionButton = ui::CaptionedButton(at, "Action", "+", ui::PrimaryButton(),
                                                 Anchor::kRight, {0, 0}, {28, 28});
    // Type has to be set by now: OnEnable draws at once, and with the default type None UpdateText
    // would leave the texts empty.
    node->game_object().SetActive(true);
    counters.push_back(resource);
  }
  return counters;
}

}  // namespace game::shell

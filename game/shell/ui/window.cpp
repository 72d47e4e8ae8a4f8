/*
 * Builds pop-up windows and runs them through an animator. BuildWindow returns one that is
 * inactive; OpenWindow activates it and sets a trigger, while CloseWindow only sets one. The clips
 * then call back by message name: the start of the opening clip switches the blocker on, and the
 * end of the closing clip switches blocker and window off. So a window stays active until its
 * closing clip has finished.
 */
#include "game/shell/ui/window.h"

#include <utility>

#include "engine/anim/alpha_target.h"
#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::shell::ui {

WindowParts BuildWindow(engine::Transform* parent, std::string_view name, std::string title,
                        engine::Vector2 size) {
  WindowParts parts;
  engine::RectTransform* root = FullNode(parent, name);
  parts.root = &root->game_object();

  // Made before the frame, so as the earlier sibling it lies behind it; a tap on it closes the
  // window.
  parts.blocker = FullPanel(&root->transform(), "Blocker", Theme::Blocker());
  parts.blocker_button = parts.blocker->game_object().AddComponent<engine::Button>();
  parts.blocker_button->SetTransition(engine::Selectable::Transition::kNone);
  parts.blocker->game_object().SetActive(false);

  engine::Image* edge =
      Panel(&root->transform(), "Frame", Theme::PanelEdge(), Anchor::kCenter, {0, 0}, size);
  parts.frame = &edge->game_object();
  parts.frame->AddComponent<engine::CanvasGroup>();
  // Insetting the face by 4 leaves the edge panel visible around it as a border.
  engine::Image* face = FullPanel(&edge->transform(), "Face", Theme::Panel());
  Stretch(face->rect_transform(), 4);
  parts.title =
      Label(&edge->transform(), "Title", std::move(title), {Theme::kHeadingSize, Theme::Ink()},
            Anchor::kTop, {0, -Theme::kPadding}, {size.x - 2 * Theme::kCloseButtonSize.x, 48});
  // Silent itself: the closing clip is where a window clicks.
  ButtonStyle close_style = PrimaryButton();
  close_style.click_sound = false;
  parts.close_button =
      CaptionedButton(&edge->transform(), "CloseButton", "X", close_style, Anchor::kTopRight,
                      {-Theme::kGap, -Theme::kGap}, Theme::kCloseButtonSize);
  // A window of 800 by 600 gets content of 752 by 480: 24 free at each side, and 600 less three
  // paddings of 24 and the title's 48.
  engine::RectTransform* content =
      Node(&edge->transform(), "Content", Anchor::kBottom, {0, Theme::kPadding},
           {size.x - 2 * Theme::kPadding, size.y - 3 * Theme::kPadding - 48});
  parts.content = &content->transform();

  parts.animator = parts.frame->AddComponent<engine::Animator>();
  parts.animator->SetController("Animators/Window");
  // The clips fade the whole frame through its fading group, not the edge picture it would find
  // first, so a group faded out when the window closed comes back with the next opening.
  engine::Ref<engine::CanvasGroup> group(parts.frame->GetComponent<engine::CanvasGroup>());
  parts.animator->SetAlphaTarget(
      engine::AlphaTarget([group] { return group ? group->alpha() : 1.0f; },
                          [group](float alpha) {
                            if (group) group->SetAlpha(alpha);
                          },
                          group.get()));
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(*parts.frame);
  engine::GameObject* blocker = &parts.blocker->game_object();
  engine::GameObject* window = parts.root;
  handlers.Register("OnOpenClipStarted", [blocker](int) { blocker->SetActive(true); });
  handlers.Register("OnOpenClipFinished", [](int) {});
  handlers.Register("OnCloseClipStarted", [](int) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickSound();
  });
  // Hiding waits for this message; done in CloseWindow it would cut the closing clip off.
  handlers.Register("OnCloseClipFinished", [blocker, window](int) {
    blocker->SetActive(false);
    window->SetActive(false);
  });
  // Captured by value, since the local parts is gone once this function returns.
  parts.close_button->on_click().AddListener([parts] { CloseWindow(parts); });
  parts.blocker_button->on_click().AddListener([parts] { CloseWindow(parts); });
  parts.root->SetActive(false);
  return parts;
}

void OpenWindow(const WindowParts& window) {
  // Activated first, so that the animator is on a live object when it gets the trigger.
  window.root->SetActive(true);
  window.animator->SetTrigger("Opened");
}

void CloseWindow(const WindowParts& window) { window.animator->SetTrigger("Closed"); }

}  // namespace game::shell::ui

/*
 * Builds the log-in screen on one canvas: a card for each state the scene can be in, and a message
 * line for failures. The LoginController on the canvas object receives pointers to the panels and
 * buttons and decides what is visible. The three log-in buttons get their listeners here, while
 * the controller attaches those for reload, update and retry. The five cards are switched off at
 * the end, so none shows until the controller picks one.
 */
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::shell {

using ui::Anchor;
using ui::Theme;

namespace {

constexpr engine::Vector2 kCardSize{720, 460};

// A card in the middle of the screen with a heading and a line under it.
engine::Image* Card(engine::Transform* parent, std::string_view name, std::string heading,
                    std::string line) {
  engine::Image* card =
      ui::Panel(parent, name, Theme::Panel(), Anchor::kCenter, {0, -10}, kCardSize);
  // The heading is added before the line, and the loading text depends on that: it writes to the
  // first text it finds in its card. Both names are also looked up in BuildLoginScene, so a rename
  // has to be made there too.
  engine::Transform* inside = &card->transform();
  ui::Label(inside, "Heading", std::move(heading), {Theme::kHeadingSize, Theme::Ink()},
            Anchor::kTop, {0, -Theme::kPadding}, {kCardSize.x - 2 * Theme::kPadding, 56});
  ui::Label(inside, "Line", std::move(line), {Theme::kBodySize, Theme::Muted()}, Anchor::kTop,
            {0, -Theme::kPadding - 64}, {kCardSize.x - 2 * Theme::kPadding, 64});
  return card;
}

// The offset is measured from the card's bottom edge. The choices card uses 48, 136 and 224, a
// step of 88 from one button to the next.
engine::Button* CardButton(engine::Image* card, std::string_view name, std::string caption,
                           ui::ButtonStyle style, float from_bottom) {
  return ui::CaptionedButton(&card->transform(), name, std::move(caption), style, Anchor::kBottom,
                             {0, from_bottom}, Theme::kButtonSizeWide);
}

}  // namespace

void BuildLoginScene() {
  ui::EnsureEventSystem();
  engine::Canvas* canvas = ui::ScreenCanvas("LoginCanvas", 0);
  engine::Transform* top = &canvas->transform();
  ui::FullPanel(top, "Background", Theme::Backdrop());
  ui::Label(top, "Title", "Quillora", {Theme::kTitleSize * 1.4f, Theme::InkOnDark()}, Anchor::kTop,
            {0, -36}, {900, 80});

  // Sits on the canvas object and not on a card, so switching panels never deactivates the
  // controller itself.
  auto* controller = canvas->game_object().AddComponent<LoginController>();
  controller->ios_store_page = "https://apps.apple.com/app/quillora/id1048576000";
  controller->android_store_page = "https://play.google.com/store/apps/details?id=com.quillora";

  engine::Image* transition =
      Card(top, "TransitionModePanel", "Opening your boutique", "Please wait a moment");
  controller->TransitionModePanel = &transition->game_object();

  engine::Image* maintenance =
      Card(top, "MaintenanceModePanel", "The mall is closed for maintenance",
           "We will be back very soon");
  controller->MaintenanceModePanel = &maintenance->game_object();
  // Only the pointer is handed over: the controller adds the listener in OnEnable and removes it
  // in OnDisable, so adding one here as well would run the reload twice per tap.
  controller->ReloadApplicationButton =
      CardButton(maintenance, "ReloadApplicationButton", "Reload", ui::PrimaryButton(), 48);

  engine::Image* update =
      Card(top, "ForceUpdateModePanel", "A new version is out", "Update the game to keep playing");
  controller->ForceUpdateModePanel = &update->game_object();
  controller->UpdateApplicationButton =
      CardButton(update, "UpdateApplicationButton", "Update", ui::PrimaryButton(), 48);

  engine::Image* choices =
      Card(top, "LoginModePanel", "Welcome to Quillora", "How do you want to play?");
  controller->LoginModePanel = &choices->game_object();
  controller->ButtonFacebookLogin =
      CardButton(choices, "ButtonFacebookLogin", "Log in with Facebook",
                 {Theme::Social(), Theme::InkOnDark(), Theme::kButtonSize}, 224);
  controller->ButtonPlayAsGuest =
      CardButton(choices, "ButtonPlayAsGuest", "Play as Guest", ui::PrimaryButton(), 136);
  // Built on every platform; the controller hides it where Apple sign-in is not supported.
  controller->buttonContinueWithApple =
      CardButton(choices, "ButtonContinueWithApple", "Continue with Apple",
                 {Theme::Apple(), Theme::InkOnDark(), Theme::kButtonSize}, 48);
  // The raw pointer is enough here, because the buttons sit below the canvas object that carries
  // the controller.
  controller->ButtonFacebookLogin->on_click().AddListener(
      [controller] { controller->LogInViaFacebook(); });
  controller->ButtonPlayAsGuest->on_click().AddListener(
      [controller] { controller->PlayAsGuest(); });
  controller->buttonContinueWithApple->on_click().AddListener(
      [controller] { controller->ContinueWithApple(); });

  // Looked up by its name by the loading text.
  engine::Image* loading = Card(top, "LoadingMode", "", "");
  controller->LoadingModePanel = &loading->game_object();
  loading->game_object().AddComponent<LoadingMode>();
  engine::Image* spinner = ui::Panel(&loading->transform(), "Bar", Theme::Accent(), Anchor::kCenter,
                                     {0, -40}, {360, 12});
  // The bar is decoration and should not catch taps.
  spinner->SetRaycastTarget(false);
  // The loading panel's first text line is the one the loading steps write.
  loading->transform().Find("Heading")->game_object().GetComponent<engine::Text>()->SetText(
      "Loading");
  // This second line keeps its text for the whole load, as the loading steps change only the
  // heading.
  loading->transform().Find("Line")->game_object().GetComponent<engine::Text>()->SetText(
      "Getting your boutique ready");

  // Kept apart from the cards so that a failure can be shown over whichever one is open.
  engine::Image* message =
      ui::Panel(top, "Message", Theme::Warning(), Anchor::kBottom, {0, 24}, {1040, 88});
  controller->MessagePanel = &message->game_object();
  controller->MessageText =
      ui::Label(&message->transform(), "Text", "",
                {Theme::kBodySize, Theme::InkOnDark(), engine::TextAnchor::kMiddleLeft},
                Anchor::kLeft, {Theme::kPadding, 0}, {760, 80});
  // The text takes 760 from the left and the button 220 from the right. Of the panel's 1040 that
  // leaves 60 for the outer padding, the gap and the space between them.
  controller->RetryButton =
      ui::CaptionedButton(&message->transform(), "RetryButton", "Try again", ui::SecondaryButton(),
                          Anchor::kRight, {-Theme::kGap, 0}, {220, 64});

  // The message panel is not in this list; HideMessage is what switches it off.
  for (engine::GameObject* panel :
       {controller->TransitionModePanel, controller->MaintenanceModePanel,
        controller->ForceUpdateModePanel, controller->LoginModePanel,
        controller->LoadingModePanel}) {
    panel->SetActive(false);
  }
}

}  // namespace game::shell

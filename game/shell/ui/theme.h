// The look of every screen in one place: palette, font sizes, spacing.
#pragma once

#include "engine/core/math.h"

namespace game::shell::ui {

// Fixed values that the screens' builders share, all static constexpr, so no instance is needed
// and they can be used in constant expressions. Sizes are canvas units, which ScreenCanvas relates
// to the screen through kReferenceResolution.
struct Theme {
  // Palette.
  static constexpr engine::Color Backdrop() { return engine::Color::FromBytes(54, 38, 72); }
  static constexpr engine::Color Panel() { return engine::Color::FromBytes(250, 244, 250); }
  static constexpr engine::Color PanelEdge() { return engine::Color::FromBytes(196, 120, 170); }
  static constexpr engine::Color Ink() { return engine::Color::FromBytes(44, 30, 56); }
  static constexpr engine::Color InkOnDark() { return engine::Color::White(); }
  static constexpr engine::Color Muted() { return engine::Color::FromBytes(110, 96, 124); }
  static constexpr engine::Color Accent() { return engine::Color::FromBytes(214, 64, 140); }
  static constexpr engine::Color Secondary() { return engine::Color::FromBytes(92, 110, 200); }
  static constexpr engine::Color Apple() { return engine::Color::FromBytes(24, 24, 28); }
  static constexpr engine::Color Social() { return engine::Color::FromBytes(58, 89, 152); }
  static constexpr engine::Color Warning() { return engine::Color::FromBytes(200, 70, 60); }
  // Black at 55 percent opacity, so the screen behind a window shows through; the tutorial uses
  // its own lighter 0.3.
  static constexpr engine::Color Blocker() { return {0, 0, 0, 0.55f}; }
  static constexpr engine::Color Fader() { return engine::Color::FromBytes(20, 14, 28); }

  // Font sizes (canvas units of the 1280 x 720 reference screen).
  static constexpr float kTitleSize = 44;
  static constexpr float kHeadingSize = 30;
  static constexpr float kBodySize = 24;
  static constexpr float kButtonSize = 26;
  static constexpr float kSmallSize = 18;

  // Spacing.
  static constexpr float kGap = 16;
  // BuildWindow counts this three times in a window's height: above the title, between title and
  // content, and below the content.
  static constexpr float kPadding = 24;
  static constexpr engine::Vector2 kButtonSizeWide{360, 72};
  static constexpr engine::Vector2 kCloseButtonSize{56, 56};

  // The sizes and offsets above are relative to this, so a change rescales what is drawn on every
  // canvas from ScreenCanvas.
  static constexpr engine::Vector2 kReferenceResolution{1280, 720};
};

}  // namespace game::shell::ui

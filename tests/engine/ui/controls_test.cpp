/*
 * Drives buttons, toggles and input fields with scripted pointer and keyboard input in a small UI
 * world. A test builds its controls, attaches listeners that record what they hear, scripts taps,
 * moves or typing through the world's pointer, calls Run(), and then compares the record and the
 * control state. The recorded order matters as much as the content, since it fixes when each
 * notification is sent. InputFieldTest builds on ControlsTest and adds a ready-made field, its
 * label and a second control that can take the focus.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_world.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::UiWorld;

class ControlsTest : public ::testing::Test {
 protected:
  // Builds a rectangle with an Image and then the control T on the same object. The Image gives
  // the control something to hit and to tint; the tint test relies on target_graphic() finding it
  // without being told.
  template <class T>
  T* Control(std::string_view name, Vector2 position, Vector2 size) {
    RectTransform* rt = world_.Rect(name, position, size);
    rt->game_object().AddComponent<Image>();
    return rt->game_object().AddComponent<T>();
  }
  // Canvas (0,0) is the screen centre at 1280x720.
  static Vector2 Screen(Vector2 canvas) { return {640 + canvas.x, 360 + canvas.y}; }

  // Members are destroyed in reverse order of declaration, so world_ goes first and log_ is still
  // alive for whatever the listeners add.
  std::vector<std::string> log_;  // before the world: listeners still run while it shuts down
  UiWorld world_;
};

TEST_F(ControlsTest, ButtonListenersAddRemoveAndInteractable) {
  auto* button = Control<Button>("Button", {0, 0}, {200, 60});
  std::vector<std::string> calls;
  // The token is kept because RemoveListener() needs it to pick out one listener among several.
  EventToken first = button->on_click().AddListener([&] { calls.push_back("first"); });
  button->on_click().AddListener([&] { calls.push_back("second"); });
  world_.pointer().Tap(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_THAT(calls, ElementsAre("first", "second"));

  button->on_click().RemoveListener(first);
  // The button reaches 100 to each side and 30 up and down from its centre, so (90, 20) is near a
  // corner but still on it, while the (300, 0) used below is well outside.
  world_.pointer().Tap(Screen({90, 20}));
  world_.pointer().Run();
  EXPECT_THAT(calls, ElementsAre("first", "second", "second"));

  // Released outside: no click. Not interactable: no click. A group switching it off: no click.
  world_.pointer().Press(Screen({0, 0})).MoveTo(Screen({300, 0})).Release(Screen({300, 0}));
  button->SetInteractable(false);
  world_.pointer().Tap(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_EQ(calls.size(), 3u);
  button->SetInteractable(true);
  // The group sits on the root, above the button. The button's own flag is on again, yet its state
  // has to be disabled: both must allow interaction.
  auto* group = world_.root().game_object().AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  world_.pointer().Tap(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(button->current_state(), Selectable::State::kDisabled);
  group->SetInteractable(true);

  button->on_click().RemoveAllListeners();
  world_.pointer().Tap(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_EQ(calls.size(), 3u);
}

// Each row gets a world of its own, so this is a plain TEST without the fixture, and blockers or
// finger state cannot leak into the next row.
TEST(HeadlessClickTest, GoesThroughTheRaycast) {
  enum class Front { kNothing, kBlocker, kBlockerInPassingGroup, kBlockerInHiddenGroup };
  struct Row {
    const char* name;
    Front front;
    bool interactable;
    bool component_enabled;
    bool clicked;
  };
  const Row rows[] = {
      {"nothing in front", Front::kNothing, true, true, true},
      {"a blocker in front takes it", Front::kBlocker, true, true, false},
      {"a group that lets taps through", Front::kBlockerInPassingGroup, true, true, true},
      {"a hidden group", Front::kBlockerInHiddenGroup, true, true, true},
      {"not interactable", Front::kNothing, false, true, false},
      {"component disabled", Front::kNothing, true, false, false},
  };
  for (const Row& r : rows) {
    UiWorld world;
    RectTransform* rt = world.Rect("Button", {100, 50}, {200, 60});
    rt->game_object().AddComponent<Image>();
    auto* button = rt->game_object().AddComponent<Button>();
    int clicks = 0;
    button->on_click().AddListener([&] { ++clicks; });
    button->SetInteractable(r.interactable);
    button->SetEnabled(r.component_enabled);
    if (r.front != Front::kNothing) {
      // The blocker is made after the button and covers the full 1280x720 canvas, so it lies in
      // front and would take the tap.
      RectTransform* blocker = world.Rect("Blocker", {0, 0}, {1280, 720});
      blocker->game_object().AddComponent<Image>();
      if (r.front != Front::kBlocker) {
        auto* group = blocker->game_object().AddComponent<CanvasGroup>();
        // Both group rows let raycasts through; the hidden one also has alpha 0, which must make
        // no difference to the button behind it.
        group->SetBlocksRaycasts(false);
        if (r.front == Front::kBlockerInHiddenGroup) group->SetAlpha(0);
      }
    }
    // Straight after making them, without a frame in between.
    EXPECT_EQ(button->ClickThroughRaycast(), r.clicked) << r.name;
    EXPECT_EQ(clicks, r.clicked ? 1 : 0) << r.name;
    // A synthetic tap leaves no finger behind.
    EXPECT_EQ(world.events().touch_count(), 0) << r.name;
    EXPECT_FALSE(button->is_pointer_inside()) << r.name;
  }
}

// The tint is compared exactly with the configured colour, so each transition must have arrived by
// the time Run() returns. The release is followed by a move off the button, as otherwise it would
// remain highlighted and not return to normal.
TEST_F(ControlsTest, ButtonTintFollowsHoverAndPress) {
  auto* button = Control<Button>("Button", {0, 0}, {200, 60});
  Graphic* image = button->target_graphic();
  ASSERT_NE(image, nullptr);
  world_.pointer().MoveTo(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_EQ(image->transition_tint(), button->colors.highlighted);
  world_.pointer().Press(Screen({0, 0}));
  world_.pointer().Run();
  EXPECT_EQ(image->transition_tint(), button->colors.pressed);
  world_.pointer().Release(Screen({0, 0})).MoveTo(Screen({400, 300}));
  world_.pointer().Run();
  EXPECT_EQ(image->transition_tint(), button->colors.normal);
}

TEST_F(ControlsTest, TogglesInAGroupKeepOneOn) {
  auto* group = world_.root().game_object().AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    // The three centres are at x = -100, 0 and 100, and with a width of 80 there is a gap of 20
    // between neighbours, so a tap can hit only one toggle.
    Toggle* t = Control<Toggle>("Toggle" + std::to_string(i), {i * 100.0f - 100, 0}, {80, 40});
    RectTransform* check = world_.Rect("Check", {0, 0}, {20, 20}, &t->transform());
    t->SetGraphic(check->game_object().AddComponent<Image>());
    t->SetGroup(group);
    // The index is captured by value because i changes with each round of the loop, while the list
    // is shared by reference.
    t->on_value_changed().AddListener(
        [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  // Switching on from code notifies just as a tap does, which gives the "0+" entry.
  toggles[0]->SetIsOn(true);
  world_.pointer().Tap(Screen({100, 0}));  // the third
  world_.pointer().Tap(Screen({100, 0}));  // again: stays on
  world_.pointer().Run();
  // The toggle that loses its place reports first, then the new one: "0-" before "2+". The second
  // tap adds nothing, because the group refuses to let its last active toggle go off.
  EXPECT_THAT(changes, ElementsAre("0+", "0-", "2+"));
  EXPECT_FALSE(toggles[0]->is_on());
  EXPECT_TRUE(toggles[2]->is_on());
  EXPECT_FALSE(toggles[0]->graphic()->enabled());
  EXPECT_TRUE(toggles[2]->graphic()->enabled());

  // With this set, the same tap on the active toggle switches it off and leaves the group with
  // none on, which adds "2-".
  group->allow_switch_off = true;
  world_.pointer().Tap(Screen({100, 0}));
  world_.pointer().Run();
  EXPECT_FALSE(group->AnyTogglesOn());
  // Without notify nothing is told.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_THAT(changes, ElementsAre("0+", "0-", "2+", "2-"));
}

// ---- Input field ------------------------------------------------------------------------------

class InputFieldTest : public ControlsTest {
 protected:
  // The label and placeholder are children of the field, at its position. The other button is at y
  // = -100, far from the field at y = 100, so tapping it surely leaves the field. The listeners
  // write to log_ of the base fixture, which outlives the world.
  void SetUp() override {
    field_ = Control<InputField>("Field", {0, 100}, {300, 40});
    RectTransform* text_rt = world_.Rect("Text", {0, 0}, {280, 40}, &field_->transform());
    label_ = text_rt->game_object().AddComponent<Text>();
    RectTransform* ph_rt = world_.Rect("Placeholder", {0, 0}, {280, 40}, &field_->transform());
    placeholder_ = ph_rt->game_object().AddComponent<Text>();
    placeholder_->SetText("Name");
    field_->SetTextComponent(label_);
    field_->SetPlaceholder(placeholder_);
    other_ = Control<Button>("Other", {0, -100}, {200, 40});
    field_->on_value_changed().AddListener(
        [this](const std::string& t) { log_.push_back("changed:" + t); });
    field_->on_end_edit().AddListener([this](const std::string& t) { log_.push_back("end:" + t); });
  }

  InputField* field_ = nullptr;
  Text* label_ = nullptr;
  Text* placeholder_ = nullptr;
  Button* other_ = nullptr;
};

// Text typed before the first tap and after the focus has gone must leave no trace in the field or
// the log. Each Type() call gives one change notification, not one per letter, so "Hi", " there"
// and the backspace make three entries before the end of the edit.
TEST_F(InputFieldTest, TypingNeedsFocusAndEndsEditWhenFocusIsLost) {
  world_.pointer().Type("ignored");
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Type("Hi").Type(" there").Key(Key::kBackspace);
  world_.pointer().Run();
  EXPECT_TRUE(field_->is_focused());
  EXPECT_TRUE(WantsTextInput());
  EXPECT_EQ(field_->text(), "Hi ther");
  EXPECT_EQ(label_->text(), "Hi ther");
  EXPECT_FALSE(placeholder_->enabled());
  // A press elsewhere takes the focus away: end edit with the text.
  world_.pointer().Tap(Screen({0, -100}));
  world_.pointer().Type("x");
  world_.pointer().Run();
  EXPECT_FALSE(field_->is_focused());
  EXPECT_FALSE(WantsTextInput());
  EXPECT_THAT(log_,
              ElementsAre("changed:Hi", "changed:Hi there", "changed:Hi ther", "end:Hi ther"));
}

TEST_F(InputFieldTest, SwitchedOffFieldTakesNoMoreTyping) {
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Type("ab");
  world_.pointer().Run();
  ASSERT_TRUE(field_->is_focused());
  // Interaction off through a group above: keys and text are ignored, focus stays.
  auto* group = world_.root().game_object().AddComponent<CanvasGroup>();
  // The two ways of switching off differ. A group only pauses input and the edit goes on, while
  // the field's own flag ends the edit at once, without waiting for Run().
  group->SetInteractable(false);
  world_.pointer().Type("c").Key(Key::kBackspace);
  world_.pointer().Run();
  EXPECT_EQ(field_->text(), "ab");
  group->SetInteractable(true);
  // Its own flag off: the edit ends with the text, and typing goes nowhere.
  field_->SetInteractable(false);
  EXPECT_FALSE(field_->is_focused());
  EXPECT_EQ(world_.events().current_selected_game_object(), nullptr);
  world_.pointer().Type("d");
  world_.pointer().Run();
  EXPECT_EQ(field_->text(), "ab");
  EXPECT_THAT(log_, ElementsAre("changed:ab", "end:ab"));
}

// The same text is measured with rich text off. If the label read the tags as markup, it would be
// only as wide as "ab" and both comparisons would fail.
TEST_F(InputFieldTest, TypedMarkupIsShownAsTyped) {
  const std::string typed = "<color=red>ab</color>";
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Type(typed);
  world_.pointer().Run();
  EXPECT_EQ(field_->text(), typed);
  TextSettings plain;
  plain.font_size = label_->font_size();
  plain.rich_text = false;
  EXPECT_NEAR(label_->PreferredSize().x, MeasureText(typed, plain).x, 0.5f);
  EXPECT_NEAR(label_->MeasurePrefix(typed.size()), MeasureTextWidth(typed, plain), 0.5f);
}

// In an empty field the caret stands at the left edge of the label; after typing it moves right by
// the width of the text before it.
TEST_F(InputFieldTest, CaretShowsWhileFocusedAfterTheTypedText) {
  RectTransform* caret_rt = world_.Rect("Caret", {0, 0}, {2, 20}, &field_->transform());
  Image* caret = caret_rt->game_object().AddComponent<Image>();
  field_->SetCaret(caret);
  world_.Tick();
  EXPECT_FALSE(caret->enabled());
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Run();
  EXPECT_TRUE(caret->enabled());
  Rect label = label_->rect_transform()->WorldRect();
  EXPECT_NEAR(caret_rt->WorldRect().x, label.x, 0.01f);
  world_.pointer().Type("Wide");
  world_.pointer().Run();
  EXPECT_NEAR(caret_rt->WorldRect().x, label.x + label_->MeasurePrefix(4), 0.01f);
  // Makes sure the comparison above means something: if the prefix measured 0, a caret that never
  // moved would pass too.
  EXPECT_GT(label_->MeasurePrefix(4), 20.0f);
}

TEST_F(InputFieldTest, CharacterLimitCountsCharacters) {
  field_->SetCharacterLimit(5);
  world_.pointer().Tap(Screen({0, 100}));
  // é takes two bytes, so the kept "héllo" is 5 characters but 6 bytes. A limit counted in bytes
  // would cut off the o. The later "!" finds the field full.
  world_.pointer().Type("h\xC3\xA9llo wide").Type("!");
  world_.pointer().Run();
  EXPECT_EQ(field_->text(), "h\xC3\xA9llo");
  EXPECT_EQ(Utf8Length(field_->text()), 5u);
  // Editing in the middle, then the limit again.
  world_.pointer()
      .Key(Key::kLeft)
      .Key(Key::kLeft)
      .Key(Key::kBackspace)
      .Type("\xE2\x82\xAC\xE2\x82\xAC");
  world_.pointer().Run();
  // From the end, two steps left put the caret at 3. Backspace removes the first l, leaving 4
  // characters and the caret at 2. Of the two euro signs only one fits, which moves the caret to
  // 3.
  EXPECT_EQ(field_->text(), "h\xC3\xA9\xE2\x82\xAClo");
  EXPECT_EQ(field_->caret_position(), 3);
  // Text set from code is cut to the limit as well.
  field_->SetText("abcdefgh");
  EXPECT_EQ(field_->text(), "abcde");
}

TEST_F(InputFieldTest, EnterEndsEditAndEscapeRestores) {
  // Set without notice so that the log starts empty. "er" lands after "old", so tapping the field
  // puts the caret at the end.
  field_->SetTextWithoutNotify("old");
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Type("er").Key(Key::kEnter);
  world_.pointer().Run();
  EXPECT_FALSE(field_->is_focused());
  EXPECT_EQ(world_.events().current_selected_game_object(), nullptr);
  EXPECT_THAT(log_, ElementsAre("changed:older", "end:older"));
  log_.clear();
  world_.pointer().Tap(Screen({0, 100}));
  world_.pointer().Type("zz").Key(Key::kEscape);
  world_.pointer().Run();
  EXPECT_EQ(field_->text(), "older");
  // Escape goes back to the text the edit began with, "older" and not the earlier "old". The
  // restoring counts as a change and is reported before the end of the edit.
  EXPECT_THAT(log_, ElementsAre("changed:olderzz", "changed:older", "end:older"));
}

TEST_F(InputFieldTest, DeactivatingTheFieldEndsTheEdit) {
  world_.pointer().Tap(Screen({0, 100})).Type("a");
  world_.pointer().Run();
  // There is no Run() after this: deactivating has to end the edit and clear the selection
  // immediately.
  field_->game_object().SetActive(false);
  EXPECT_THAT(log_, ElementsAre("changed:a", "end:a"));
  EXPECT_EQ(world_.events().current_selected_game_object(), nullptr);
}

}  // namespace
}  // namespace engine

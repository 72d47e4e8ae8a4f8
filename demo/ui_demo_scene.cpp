/*
 * Assembles a window of controls from small helpers that create a rectangle, attach a component
 * and return it. The builder stores the controls in a UiDemo component on the canvas root, where
 * Update and the event listeners find them. A user action runs a listener, which looks the
 * component up through a weak handle and writes the result to a label. The two scrolling lists
 * work the other way round: they call a template to make a cell and ScrollCellIndex to fill it, so
 * cells hold no lasting data of their own.
 */
#include "demo/ui_demo_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/input_field.h"
#include "engine/ui/particle_emitter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// Leaves the anchors at their defaults, so size and position are plain canvas units that do not
// follow the parent's size. Use Stretch where they should.
RectTransform* Panel(std::string_view name, Transform* parent, Vector2 position, Vector2 size) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

// Anchors at opposite corners with a zero size delta make the rectangle equal to its parent's and
// keep it so when the parent is resized.
RectTransform* Stretch(std::string_view name, Transform* parent) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  return rt;
}

Image* AddImage(RectTransform* rt, Color color) {
  Image* image = rt->game_object().AddComponent<Image>();
  image->SetColor(color);
  return image;
}

// The text goes on a stretched child object of its own, so the parent can carry an Image and the
// alignment works against the parent's full area.
Text* AddLabel(Transform* parent, std::string_view name, std::string text, float size, Color color,
               TextAnchor alignment = TextAnchor::kMiddleCenter) {
  RectTransform* rt = Stretch(name, parent);
  Text* label = rt->game_object().AddComponent<Text>();
  label->SetText(std::move(text));
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetAlignment(alignment);
  return label;
}

Button* MakeButton(Transform* parent, std::string_view name, std::string caption, Vector2 position,
                   Vector2 size) {
  RectTransform* rt = Panel(name, parent, position, size);
  AddImage(rt, Color::FromBytes(70, 120, 200));
  Button* button = rt->game_object().AddComponent<Button>();
  AddLabel(&rt->transform(), "Label", std::move(caption), 20, Color::White());
  return button;
}

// A row of the long list.
class DemoRowCell : public Component, public RecyclingListCell {
 public:
  Text* label = nullptr;
  Image* background = nullptr;
  // Stays at -1 until the list first binds this cell, then holds the row it was last given.
  int index = -1;
  // Runs again whenever the cell is given another row, so it must overwrite everything that
  // depends on the row. The colour follows the row number, not the cell object, which keeps the
  // stripes in place while cells are reused. The pointers are checked because MakeRow adds this
  // component before it assigns them.
  void ScrollCellIndex(int i) override {
    index = i;
    if (label) label->SetText("Row " + std::to_string(i));
    if (background) {
      background->SetColor(i % 2 == 0 ? Color::FromBytes(235, 235, 240)
                                      : Color::FromBytes(215, 220, 230));
    }
  }
};

// A symbol of the reel.
class DemoReelCell : public Component, public RecyclingListCell {
 public:
  Text* label = nullptr;
  Image* background = nullptr;
  void ScrollCellIndex(int i) override {
    // Built once, on the first call, and shared by the cells. It needs one colour for each of the
    // kReelSymbols entries.
    static const Color kColors[UiDemo::kReelSymbols] = {
        Color::FromBytes(230, 80, 80),  Color::FromBytes(240, 170, 60),
        Color::FromBytes(230, 220, 70), Color::FromBytes(90, 190, 100),
        Color::FromBytes(80, 150, 230), Color::FromBytes(170, 100, 220)};
    if (label) label->SetText(std::to_string(i));
    // The remainder keeps the lookup inside the table for an index past the last symbol: 7 takes
    // colour 1. The index must not be negative, as the remainder would be negative too.
    if (background) background->SetColor(kColors[i % UiDemo::kReelSymbols]);
  }
};

// The label starts empty and the background white; the real content arrives with the first
// ScrollCellIndex. No size is set here, since the row size is configured on the list.
GameObject* MakeRow(Transform* parent) {
  RectTransform* rt = RectTransform::Create("Row", parent);
  auto* cell = rt->game_object().AddComponent<DemoRowCell>();
  cell->background = AddImage(rt, Color::White());
  cell->label = AddLabel(&rt->transform(), "Label", "", 18, Color::FromBytes(30, 30, 40),
                         TextAnchor::kMiddleLeft);
  return &rt->game_object();
}

GameObject* MakeSymbol(Transform* parent) {
  RectTransform* rt = RectTransform::Create("Symbol", parent);
  auto* cell = rt->game_object().AddComponent<DemoReelCell>();
  cell->background = AddImage(rt, Color::White());
  cell->label = AddLabel(&rt->transform(), "Label", "", 40, Color::White());
  return &rt->game_object();
}

}  // namespace

void UiDemo::Update() {
  // An immediate-mode label lasts for one frame, so it is issued again in every Update, and the
  // current count is read each time.
  ImmediateGui::Label({8, static_cast<float>(Screen::height()) - 8},
                      "UI demo - clicks " + std::to_string(clicks), Color::White(), 14);
}

UiDemo* BuildUiDemo() {
  // An existing event system is reused, so that a scene which already has one does not get a
  // second handling the same input.
  EventSystem* event_system = GameObject::FindObjectOfType<EventSystem>();
  if (!event_system) {
    event_system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }
  GameObject* root = GameObject::Create("UiDemoCanvas");
  RectTransform* root_rt = root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->SetReferenceResolution({1280, 720});
  // Halfway between matching the width and matching the height, so neither dimension alone decides
  // the scale on screens that are not 16:9.
  canvas->SetMatchWidthOrHeight(0.5f);
  // Refreshed here before the first child is made, and again at the end when the tree is complete.
  canvas->Refresh();
  UiDemo* demo = root->AddComponent<UiDemo>();
  demo->canvas = canvas;
  demo->event_system = event_system;
  Transform* top = &root_rt->transform();

  RectTransform* window = Panel("Window", top, {0, 0}, {1160, 640});
  AddImage(window, Color::FromBytes(40, 44, 52));
  Transform* w = &window->transform();
  RectTransform* title = Panel("Title", w, {0, 290}, {600, 40});
  AddLabel(&title->transform(), "Text", "Quillora UI", 28, Color::White());

  // Button with a click counter and a particle burst.
  demo->button = MakeButton(w, "Button", "Press me", {-430, 200}, {220, 56});
  RectTransform* count_rt = Panel("Clicks", w, {-430, 150}, {220, 30});
  demo->click_label = AddLabel(&count_rt->transform(), "Text", "Clicks: 0", 18, Color::White());
  // Sits at the button's own position, so the burst comes from its middle.
  RectTransform* burst_rt = Panel("Particles", w, {-430, 200}, {10, 10});
  demo->particles = burst_rt->game_object().AddComponent<ParticleEmitter>();
  // Continuous emission is off; particles come only from the Emit call in the click listener.
  demo->particles->emitting = false;
  demo->particles->speed = 160;
  demo->particles->spread_degrees = 360;
  demo->particles->lifetime = 0.6f;
  demo->particles->start_size = 10;
  demo->particles->end_size = 2;
  demo->particles->start_color = Color::FromBytes(255, 220, 90);
  // The end colour has zero alpha, so particles fade out over their 0.6 seconds instead of
  // vanishing at full strength.
  demo->particles->end_color = Color::FromBytes(255, 120, 40, 0);
  // The listeners capture this handle rather than the raw pointer. It reads as null once the
  // component is destroyed, so a late event does nothing instead of using a dead object.
  Ref<UiDemo> demo_ref(demo);
  demo->button->on_click().AddListener([demo_ref] {
    UiDemo* d = demo_ref.get();
    if (!d) return;
    ++d->clicks;
    d->click_label->SetText("Clicks: " + std::to_string(d->clicks));
    d->particles->Emit(24);
  });

  // Toggle.
  RectTransform* toggle_rt = Panel("Toggle", w, {-430, 80}, {220, 40});
  demo->toggle = toggle_rt->game_object().AddComponent<Toggle>();
  RectTransform* box = RectTransform::Create("Box", &toggle_rt->transform());
  // Both anchors are the middle of the left edge, so the box keeps to that side whatever the
  // toggle's width. The x position of 18 is half the box's width of 36.
  box->SetAnchors({0, 0.5f}, {0, 0.5f});
  box->SetSizeDelta({36, 36});
  box->SetAnchoredPosition({18, 0});
  // The box is a child of the toggle's object, so it is handed over explicitly. The checkmark is
  // passed separately below as the graphic for the on state.
  demo->toggle->SetTargetGraphic(AddImage(box, Color::White()));
  RectTransform* check = Panel("Checkmark", &box->transform(), {0, 0}, {22, 22});
  Image* check_image = AddImage(check, Color::FromBytes(60, 170, 90));
  // The mark lies over the box and would otherwise catch the pointer in its place.
  check_image->SetRaycastTarget(false);
  demo->toggle->SetGraphic(check_image);
  RectTransform* toggle_text = Panel("Label", &toggle_rt->transform(), {30, 0}, {160, 36});
  demo->toggle_label = AddLabel(&toggle_text->transform(), "Text", "Sound off", 18, Color::White(),
                                TextAnchor::kMiddleLeft);
  // Runs on changes only, so the label's first text above has to agree with the toggle's initial
  // state.
  demo->toggle->on_value_changed().AddListener([demo_ref](bool on) {
    if (UiDemo* d = demo_ref.get()) d->toggle_label->SetText(on ? "Sound on" : "Sound off");
  });

  // Input field.
  RectTransform* field_rt = Panel("InputField", w, {-430, 0}, {260, 44});
  AddImage(field_rt, Color::White());
  demo->input_field = field_rt->game_object().AddComponent<InputField>();
  demo->input_field->SetCharacterLimit(20);
  RectTransform* field_text = Stretch("Text", &field_rt->transform());
  // Insets of 10 units on the left and right leave 240 of the field's 260 units for text. The
  // placeholder uses the same insets, font size and alignment, so typed text appears exactly where
  // the hint stood.
  field_text->SetOffsetMin({10, 0});
  field_text->SetOffsetMax({-10, 0});
  Text* typed = field_text->game_object().AddComponent<Text>();
  typed->SetFontSize(20);
  typed->SetColor(Color::FromBytes(20, 20, 20));
  typed->SetAlignment(TextAnchor::kMiddleLeft);
  RectTransform* placeholder_rt = Stretch("Placeholder", &field_rt->transform());
  placeholder_rt->SetOffsetMin({10, 0});
  placeholder_rt->SetOffsetMax({-10, 0});
  Text* placeholder = placeholder_rt->game_object().AddComponent<Text>();
  placeholder->SetText("Your name");
  placeholder->SetFontSize(20);
  placeholder->SetColor(Color::FromBytes(150, 150, 150));
  placeholder->SetAlignment(TextAnchor::kMiddleLeft);
  demo->input_field->SetTextComponent(typed);
  demo->input_field->SetPlaceholder(placeholder);
  RectTransform* caret_rt = Panel("Caret", &field_rt->transform(), {0, 0}, {2, 26});
  Image* caret = AddImage(caret_rt, Color::FromBytes(20, 20, 20));
  // Keeps the caret from intercepting a press meant for the field beneath it.
  caret->SetRaycastTarget(false);
  demo->input_field->SetCaret(caret);
  RectTransform* entered_rt = Panel("Entered", w, {-430, -50}, {260, 30});
  demo->end_edit_label = AddLabel(&entered_rt->transform(), "Text", "Entered: -", 18,
                                  Color::White(), TextAnchor::kMiddleLeft);
  demo->input_field->on_end_edit().AddListener([demo_ref](const std::string& text) {
    if (UiDemo* d = demo_ref.get()) d->end_edit_label->SetText("Entered: " + text);
  });

  // The long list.
  RectTransform* list_rt = Panel("List", w, {0, -20}, {340, 520});
  AddImage(list_rt, Color::FromBytes(25, 27, 32));
  // Clips the rows to the list's rectangle; the content object below is the part that moves.
  list_rt->game_object().AddComponent<RectMask>();
  RectTransform* content = RectTransform::Create("Content", &list_rt->transform());
  demo->list = list_rt->game_object().AddComponent<RecyclingList>();
  demo->list->SetContent(content);
  demo->list->row_size = 40;
  demo->list->row_spacing = 4;
  demo->list->padding_cross = 6;
  demo->list->padding_start = 6;
  demo->list->padding_end = 6;
  // Equals one row's pitch, the size of 40 plus the spacing of 4. Change it along with those two
  // values.
  demo->list->scroll_sensitivity = 44;
  demo->list->AddTemplate([](Transform* parent) { return MakeRow(parent); });
  demo->list->SetItemCount(UiDemo::kListRows);
  // Comes last, after the content, sizes, template and count it builds from. At a pitch of 44 the
  // 520-unit view holds about 12 rows, so a small set of cells can serve all 10,000.
  demo->list->Reload();

  // The reel.
  RectTransform* reel_rt = Panel("Reel", w, {410, 40}, {140, 300});
  AddImage(reel_rt, Color::FromBytes(20, 20, 24));
  reel_rt->game_object().AddComponent<RectMask>();
  RectTransform* reel_content = RectTransform::Create("Content", &reel_rt->transform());
  demo->reel = reel_rt->game_object().AddComponent<ReelList>();
  demo->reel->SetContent(reel_content);
  // The view is 300 units high, so three symbols of 100 fit in it.
  demo->reel->row_size = 100;
  demo->reel->padding_cross = 10;
  demo->reel->snap_duration = 0.3f;
  demo->reel->AddTemplate([](Transform* parent) { return MakeSymbol(parent); });
  demo->reel->SetItemCount(UiDemo::kReelSymbols);
  demo->reel->Reload();
  RectTransform* reel_text = Panel("ReelResult", w, {410, -140}, {200, 30});
  demo->reel_label = AddLabel(&reel_text->transform(), "Text", "Reel: -", 18, Color::White());
  demo->reel->on_snapped().AddListener([demo_ref](int index) {
    if (UiDemo* d = demo_ref.get()) {
      // Keeps the result as a number beside the label text; it remains -1 until the reel has first
      // come to rest.
      d->last_snapped = index;
      d->reel_label->SetText("Reel: " + std::to_string(index));
    }
  });
  demo->spin_button = MakeButton(w, "Spin", "Spin", {345, -200}, {120, 48});
  demo->stop_button = MakeButton(w, "Stop", "Stop", {475, -200}, {120, 48});
  demo->spin_button->on_click().AddListener([demo_ref] {
    if (UiDemo* d = demo_ref.get()) d->reel->Spin(1500);
  });
  demo->stop_button->on_click().AddListener([demo_ref] {
    // The target is fixed, so the symbol the reel stops on does not depend on when the button is
    // pressed.
    if (UiDemo* d = demo_ref.get()) d->reel->SnapToItem(UiDemo::kReelStopIndex);
  });
  canvas->Refresh();
  return demo;
}

void RegisterUiDemoScene(SceneManager& scenes, std::string name) {
  // The builder ignores the returned pointer, so code that loads the scene by name has to look the
  // UiDemo component up itself.
  scenes.Register(std::move(name), [](Scene&) { BuildUiDemo(); });
}

}  // namespace engine

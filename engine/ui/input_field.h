#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A one-line text entry. A press focuses it (it becomes the selected object and receives keys
// and text); Enter, a press elsewhere or losing the selection ends the edit (end-edit event
// with the text); Escape ends it too after putting back the text it had when focused.
class InputField : public Selectable,
                   public PointerClickHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public KeyboardHandler {
 public:
  enum class ContentType : uint8_t { kStandard, kIntegerNumber, kPassword };

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  const std::string& text() const { return text_; }
  // Cut to the character limit; raises value-changed when it changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // 0: no limit. Counted in characters (code points), not bytes.
  int character_limit() const { return character_limit_; }
  void SetCharacterLimit(int limit);
  ContentType content_type() const { return content_type_; }
  void SetContentType(ContentType type) { content_type_ = type; }

  Text* text_component() const { return text_component_.get(); }
  void SetTextComponent(Text* text);
  Graphic* placeholder() const { return placeholder_.get(); }
  void SetPlaceholder(Graphic* placeholder);
  // A thin graphic shown at the caret while focused (placed after the text, left-aligned text).
  Graphic* caret() const { return caret_graphic_.get(); }
  void SetCaret(Graphic* caret);

  UiEvent<const std::string&>& on_value_changed() { return on_value_changed_; }
  UiEvent<const std::string&>& on_end_edit() { return on_end_edit_; }

  bool is_focused() const { return focused_; }
  // Caret position in code points.
  int caret_position() const { return caret_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnKeyDown(const InputEvent& event) override;
  void OnTextInput(std::string_view utf8) override;
  bool WantsTextInput() const override { return focused_; }

 private:
  void Assign(std::string text, bool notify);
  void Insert(std::string_view utf8);
  void UpdateLabel();
  void EndEdit(bool restore);

  std::string text_;
  std::string text_at_focus_;
  int character_limit_ = 0;
  ContentType content_type_ = ContentType::kStandard;
  Ref<Text> text_component_;
  Ref<Graphic> placeholder_;
  Ref<Graphic> caret_graphic_;
  UiEvent<const std::string&> on_value_changed_;
  UiEvent<const std::string&> on_end_edit_;
  bool focused_ = false;
  int caret_ = 0;
};

// UTF-8 helpers (invalid bytes count as one character each).
size_t Utf8Length(std::string_view text);
// Byte offset of code point `index` (clamped to the end).
size_t Utf8Offset(std::string_view text, size_t index);

}  // namespace engine

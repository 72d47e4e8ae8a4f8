/*
 * Edits a line of UTF-8 text while focused and mirrors it into a label, a placeholder and a caret
 * graphic. caret_ counts code points; Utf8Offset turns it into a byte offset where the string is
 * cut. Typing and deleting build a changed copy, move the caret if needed and pass the copy to
 * Assign, which alone writes text_, applies the limit and notifies. Focus begins in OnSelect and
 * ends in EndEdit, which clears the flag before its listeners run.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Expects at < text.size() and returns at least 1, so loops stepping by it end. It stops early at
// a byte that is not a continuation: E2 82 AC gives 3, E2 followed by an ASCII letter gives 1.
size_t SequenceLength(std::string_view text, size_t at) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  size_t n = 1;
  if (c >= 0xF0) {
    n = 4;
  } else if (c >= 0xE0) {
    n = 3;
  } else if (c >= 0xC0) {
    n = 2;
  }
  size_t end = at + 1;
  while (end < text.size() && end < at + n &&
         IsContinuation(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  return end - at;
}
}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += SequenceLength(text, at)) ++count;
  return count;
}

// An index past the end gives text.size(). In "aéb", index 2 gives byte 3.
size_t Utf8Offset(std::string_view text, size_t index) {
  size_t at = 0;
  for (size_t i = 0; i < index && at < text.size(); ++i) at += SequenceLength(text, at);
  return at;
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  if (focused_) {
    // Focus is cleared here first, so an OnDeselect caused by dropping the selection does not
    // report the end twice.
    EndEdit(false);
    if (EventSystem* es = EventSystem::current();
        es && es->current_selected_game_object() == &game_object()) {
      es->SetSelectedGameObject(nullptr);
    }
  }
  Selectable::OnDisable();
}

void InputField::SetCaret(Graphic* caret) {
  caret_graphic_ = caret;
  if (caret) caret->SetEnabled(focused_);
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  Graphic* caret = caret_graphic_.get();
  if (!caret) return;
  caret->SetEnabled(focused_);
  Text* label = text_component_.get();
  RectTransform* caret_rt = caret->rect_transform();
  RectTransform* label_rt = label ? label->rect_transform() : nullptr;
  if (!focused_ || !caret_rt || !label_rt) return;
  // The caret's parent is the field; the label's left edge and the typed width place it.
  size_t bytes = content_type_ == ContentType::kPassword
                     ? static_cast<size_t>(caret_)
                     : Utf8Offset(text_, static_cast<size_t>(caret_));
  float x = label_rt->transform().local_position().x + label_rt->rect().x_min() +
            label->MeasurePrefix(bytes);
  Vector3 local = caret_rt->transform().local_position();
  // The position places the pivot, so width times pivot is added to bring the left edge to x: 2
  // wide, pivot 0.5, x 40 gives 41.
  caret_rt->transform().SetLocalPosition(
      {x + caret_rt->rect().width * caret_rt->pivot().x, local.y, local.z});
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::Assign(std::string text, bool notify) {
  // The limit counts code points: 3 cuts "aébc" at byte 4, leaving "aéb".
  if (character_limit_ > 0 && Utf8Length(text) > static_cast<size_t>(character_limit_)) {
    text.resize(Utf8Offset(text, static_cast<size_t>(character_limit_)));
  }
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = std::min<int>(caret_, static_cast<int>(Utf8Length(text_)));
  if (!focused_) caret_ = static_cast<int>(Utf8Length(text_));
  UpdateLabel();
  // Raised last, when text, caret and label already agree.
  if (notify) on_value_changed_.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
  character_limit_ = std::max(0, limit);
  Assign(text_, true);
}

void InputField::SetTextComponent(Text* text) {
  text_component_ = text;
  // What the user types is shown as typed: no markup, and the caret measures plain text.
  if (text) text->SetRichText(false);
  UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  UpdateLabel();
}

void InputField::UpdateLabel() {
  if (Text* label = text_component_.get()) {
    if (content_type_ == ContentType::kPassword) {
      // One single-byte star per code point, which is why LateUpdate can use caret_ as the byte
      // count for passwords.
      label->SetText(std::string(Utf8Length(text_), '*'));
    } else {
      label->SetText(text_);
    }
  }
  if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || !is_active_and_enabled()) return;
  if (EventSystem* es = EventSystem::current()) {
    es->SetSelectedGameObject(&game_object());
  }
  // Covers a missing event system, or a selection call that did not focus the field.
  if (!focused_) OnSelect();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EndEdit(false);
  if (EventSystem* es = EventSystem::current();
      es && es->current_selected_game_object() == &game_object()) {
    es->SetSelectedGameObject(nullptr);
  }
}

void InputField::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData&) {}

void InputField::OnSelect() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  // Kept for Escape, which restores it through EndEdit(true).
  text_at_focus_ = text_;
  caret_ = static_cast<int>(Utf8Length(text_));
}

void InputField::OnDeselect() {
  if (focused_) EndEdit(false);
}

void InputField::EndEdit(bool restore) {
  focused_ = false;
  // Raises a change only if the text differs; the end of the edit is reported after a cancel too.
  if (restore) Assign(text_at_focus_, true);
  on_end_edit_.Invoke(text_);
}

void InputField::OnKeyDown(const InputEvent& event) {
  if (!focused_ || !IsInteractable()) return;
  int length = static_cast<int>(Utf8Length(text_));
  switch (event.key) {
    case Key::kBackspace:
      if (caret_ > 0) {
        size_t from = Utf8Offset(text_, static_cast<size_t>(caret_ - 1));
        size_t to = Utf8Offset(text_, static_cast<size_t>(caret_));
        std::string next = text_;
        next.erase(from, to - from);
        // Must precede Assign, which clamps to the new length: at the end of "aéb" the caret goes
        // from 3 to 2, but decrementing after the clamp would give 1.
        --caret_;
        Assign(std::move(next), true);
      }
      break;
    case Key::kDelete:
      if (caret_ < length) {
        size_t from = Utf8Offset(text_, static_cast<size_t>(caret_));
        size_t to = Utf8Offset(text_, static_cast<size_t>(caret_ + 1));
        std::string next = text_;
        next.erase(from, to - from);
        Assign(std::move(next), true);
      }
      break;
    case Key::kLeft:
      caret_ = std::max(0, caret_ - 1);
      break;
    case Key::kRight:
      caret_ = std::min(length, caret_ + 1);
      break;
    case Key::kHome:
      caret_ = 0;
      break;
    case Key::kEnd:
      caret_ = length;
      break;
    case Key::kEnter: {
      // The end-edit listeners may destroy the field; the reference tells whether members can
      // still be touched.
      Ref<InputField> self(this);
      EndEdit(false);
      if (!self) break;
      if (EventSystem* es = EventSystem::current();
          es && es->current_selected_game_object() == &game_object()) {
        es->SetSelectedGameObject(nullptr);
      }
      break;
    }
    case Key::kEscape: {
      Ref<InputField> self(this);
      EndEdit(true);
      if (!self) break;
      if (EventSystem* es = EventSystem::current();
          es && es->current_selected_game_object() == &game_object()) {
        es->SetSelectedGameObject(nullptr);
      }
      break;
    }
    default:
      break;
  }
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  Insert(utf8);
}

void InputField::Insert(std::string_view utf8) {
  // One line: control characters (newlines, tabs) are dropped.
  std::string clean;
  for (size_t at = 0; at < utf8.size();) {
    size_t n = SequenceLength(utf8, at);
    unsigned char c = static_cast<unsigned char>(utf8[at]);
    bool keep = n > 1 || (c >= 0x20 && c != 0x7F);
    if (keep && content_type_ == ContentType::kIntegerNumber) {
      // A minus is kept only with the caret at the start and nothing kept before it from this
      // input: pasting 5-3 into an empty field leaves 53, and -5 at the front of 12 gives -512.
      bool digit = n == 1 && c >= '0' && c <= '9';
      bool sign =
          n == 1 && c == '-' && caret_ == 0 && clean.empty() && (text_.empty() || text_[0] != '-');
      keep = digit || sign;
    }
    if (keep) clean.append(utf8.substr(at, n));
    at += n;
  }
  if (clean.empty()) return;
  size_t insert_count = Utf8Length(clean);
  if (character_limit_ > 0) {
    size_t have = Utf8Length(text_);
    // The sizes are unsigned, so the subtraction needs the test first. Limit 5 with 3 present
    // leaves room for 2: "abcd" becomes "ab".
    size_t room = have >= static_cast<size_t>(character_limit_)
                      ? 0
                      : static_cast<size_t>(character_limit_) - have;
    if (room == 0) return;
    if (insert_count > room) {
      clean.resize(Utf8Offset(clean, room));
      insert_count = room;
    }
  }
  std::string next = text_;
  // The offset comes from the old caret, so the insert goes before the caret moves. The caret then
  // grows by code points, not bytes, and before Assign, so listeners see the new place.
  next.insert(Utf8Offset(text_, static_cast<size_t>(caret_)), clean);
  caret_ += static_cast<int>(insert_count);
  Assign(std::move(next), true);
}

}  // namespace engine

/*
 * Compares text without regard to case and generates, from the enum lists, one table of numbers
 * and names per enum.
 */
#include "game/model/enums.h"

#include <array>

namespace game::model {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Folds only A to Z, so other bytes must match exactly, whatever the locale.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

#define QUILLORA_ENUM_ENTRY(name, number) EnumEntry{number, #name},
// The unnamed parameter only selects the overload; the static array keeps the returned span valid.
#define QUILLORA_DEFINE_ENTRIES(Type, LIST)                              \
  std::span<const EnumEntry> EnumEntries(Type) {                         \
    static constexpr EnumEntry kEntries[] = {LIST(QUILLORA_ENUM_ENTRY)}; \
    return kEntries;                                                     \
  }
QUILLORA_ALL_ENUMS(QUILLORA_DEFINE_ENTRIES)
#undef QUILLORA_DEFINE_ENTRIES
#undef QUILLORA_ENUM_ENTRY

}  // namespace game::model

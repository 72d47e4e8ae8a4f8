/*
 * Holds a global pointer to the current share sheet, which it doesn't own, and a local sheet that
 * answers before Share returns.
 */
#include "platform/share/share_sheet.h"

#include <utility>

namespace platform {
namespace {
ShareSheet* g_sheet = nullptr;
}  // namespace

ShareSheet* ShareSheet::Get() { return g_sheet; }
void ShareSheet::Set(ShareSheet* sheet) { g_sheet = sheet; }

void LocalShareSheet::Share(ShareRequest request, ResultCallback on_result) {
  shares_.push_back(std::move(request));
  if (on_result) on_result(result, app);
}

}  // namespace platform

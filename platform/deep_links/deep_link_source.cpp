/*
 * Selects the process's link source through a non-owning pointer, with a lazily created local
 * source for null; SetLaunchUrl writes to the local one even while another is current.
 */
#include "platform/deep_links/deep_link_source.h"

namespace platform {
namespace {
DeepLinkSource* current_source = nullptr;
}  // namespace

LocalDeepLinkSource& LocalDeepLinks() {
  static LocalDeepLinkSource source;
  return source;
}

void SetLaunchUrl(std::string_view url) { LocalDeepLinks().SetLaunchUrl(std::string(url)); }

DeepLinkSource& DeepLinkSource::Current() {
  return current_source != nullptr ? *current_source : LocalDeepLinks();
}

void DeepLinkSource::SetCurrent(DeepLinkSource* source) { current_source = source; }

}  // namespace platform

// Saving the avatar, buying hair and makeup colour versions, and donating a stockroom good.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/net/net.h"

namespace game::net {
namespace {

// Piece ids as the forms below send them, turned to text: the outfit form names 103 and 104, the
// makeup form 110 or 101.
constexpr int32_t kEyesPiece = 103;       // EYES
constexpr int32_t kHairFrontPiece = 104;  // HAIR_FRONT
constexpr int32_t kMouthPiece = 101;      // MOUTH
constexpr int32_t kEyeMakePiece = 110;    // EYE_MAKE
// The one colour category that selects kEyeMakePiece; AvatarMakeupForm sends kMouthPiece for other
// values, unknown ones included.
constexpr int32_t kEyeshadowCategory = 1607;

// Each id once, in the list's order, joined by ",".
std::string UniqueIds(const model::List<int32_t>& ids) {
  // Keeps the first of equal ids: 5, 3, 5, 8 gives "5,3,8", and an empty list gives an empty text.
  // The search through seen is linear, which suits short lists.
  std::vector<int32_t> seen;
  std::string text;
  for (int32_t id : ids) {
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  return text;
}

// Takes the form and callbacks by value, so the coroutine owns them while it is suspended.
// url_template is only a view: its text must stay alive until ApiUrl has read it.
engine::Routine PlainPost(std::string operation, std::string_view url_template,
                          engine::HttpForm form, std::function<void()> callback,
                          ErrorCallback error_callback) {
  RequestFrame frame(operation, FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  // The answer's body is ignored, so the callback learns that the post succeeded and nothing more.
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(url_template), form),
                     [&](const std::string&) {
                       if (callback) callback();
                     });
}

}  // namespace

// All three item lists are dereferenced unchecked, so the avatar must have them. An empty list
// still adds its field, with an empty value. Eyeball version 4 and hair version 2 end the form
// with eyeballAsset=103, eyeballVersion=4, hairAsset=104, hairVersion=2.
engine::HttpForm Net::AvatarOutfitForm(const model::UserAvatar& avatar, int32_t eyeball_version,
                                       int32_t hair_version) {
  engine::HttpForm form;
  form.AddField("items", UniqueIds(*avatar.Items));
  form.AddField("puppyItems", UniqueIds(*avatar.PuppyItems.get()));
  form.AddField("kittyItems", UniqueIds(*avatar.KittyItems.get()));
  form.AddField("eyeballAsset", std::to_string(kEyesPiece));
  form.AddField("eyeballVersion", std::to_string(eyeball_version));
  form.AddField("hairAsset", std::to_string(kHairFrontPiece));
  form.AddField("hairVersion", std::to_string(hair_version));
  return form;
}

// Category 1607 with version 3 gives makeupAsset=110 and makeupVersion=3; category 1608 gives
// makeupAsset=101.
engine::HttpForm Net::AvatarMakeupForm(int32_t colour_category, int32_t version) {
  engine::HttpForm form;
  form.AddField("makeupAsset", std::to_string(colour_category == kEyeshadowCategory ? kEyeMakePiece
                                                                                    : kMouthPiece));
  form.AddField("makeupVersion", std::to_string(version));
  return form;
}

// Not a coroutine itself: it moves its arguments into PlainPost and returns that routine. The form
// goes out as the caller built it, with no check of its fields.
engine::Routine Net::RequestUserSaveAvatar(engine::HttpForm form, std::function<void()> callback,
                                           ErrorCallback error_callback) {
  return PlainPost("RequestUserSaveAvatar", UrlManager::UserAvatar, std::move(form),
                   std::move(callback), std::move(error_callback));
}

engine::Routine Net::RequestBuyHairVersion(engine::HttpForm form, std::function<void()> callback,
                                           ErrorCallback error_callback) {
  return PlainPost("RequestBuyHairVersion", UrlManager::UserBuyHair, std::move(form),
                   std::move(callback), std::move(error_callback));
}

engine::Routine Net::RequestBuyMakeup(engine::HttpForm form, std::function<void()> callback,
                                      ErrorCallback error_callback) {
  return PlainPost("RequestBuyMakeup", UrlManager::UserBuyMakeup, std::move(form),
                   std::move(callback), std::move(error_callback));
}

// The item is named in the address and no form is sent. The failure variant is kCallerHandled,
// where the posts above use kReported.
engine::Routine Net::DeleteStockroomGood(int32_t item_id, std::function<void()> success,
                                         ErrorCallback error) {
  RequestFrame frame("DeleteStockroomGood", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error));
  std::string url =
      frame.ApiUrl(UrlManager::UserStockroomDeleteGood, {{"itemId", std::to_string(item_id)}});
  co_await frame.Run(engine::HttpRequest::Delete(std::move(url)), [&](const std::string&) {
    if (success) success();
  });
}

}  // namespace game::net

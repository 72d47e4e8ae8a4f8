// Looks friends put together for each other: reading, the starting avatar, saving, deleting, and
// the friends dressed today.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/model/json.h"
#include "game/net/net.h"

namespace game::net {

// Like the other look-book requests here, it builds its address with VersionedApiUrl, where the
// login and gift requests use ApiUrl.
engine::Routine Net::RequestLookBookEntriesForUser(
    std::string user_id, std::function<void(std::shared_ptr<LookBookEntries>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestLookBookEntriesForUser", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  // The template is logged, with the user id not yet filled in.
  engine::Log("url: " + std::string(UrlManager::UserLookBookEntries));
  std::string url = frame.VersionedApiUrl(UrlManager::UserLookBookEntries, {{"userId", user_id}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto answer = Require(ReadGeneral<model::JsonLookBookData>(body), "JsonLookBookData");
    // Require covers the answer, not its data member, so the callback has to cope with a null list
    // as well as an empty one.
    if (callback) callback(answer->data);
  });
}

// Reads a whole User record but passes on just its avatar. The record is required; the avatar
// inside it is not checked before the callback.
engine::Routine Net::RequestUsersAvatar(
    int64_t user_id, std::function<void(std::shared_ptr<model::UserAvatar>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestUsersAvatar", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  engine::Log("url: " + std::string(UrlManager::UsersAvatar));
  std::string url =
      frame.VersionedApiUrl(UrlManager::UsersAvatar, {{"userId", std::to_string(user_id)}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto user = Require(ReadGeneral<model::User>(body), "User");
    if (callback) callback(user->Avatar.get());
  });
}

engine::Routine Net::RequestSaveLookBook(
    int64_t friend_id, std::shared_ptr<model::UserAvatar> user_avatar,
    std::function<void(std::shared_ptr<model::JsonLookBook>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestSaveLookBook", FailureVariant::kCallerHandled);
  // Copied, not moved, because the answer handler below calls error_callback itself. Moving it
  // here would leave that later check with an emptied function.
  frame.OnError(error_callback);
  engine::HttpForm form;
  // A null avatar is sent as a default-constructed UserAvatar, so the "avatar" field is present in
  // either case and the null pointer is not dereferenced.
  form.AddField("avatar",
                user_avatar ? model::ToJson(*user_avatar) : model::ToJson(model::UserAvatar()));
  std::string url =
      frame.VersionedApiUrl(UrlManager::PostLookBook, {{"userId", std::to_string(friend_id)}});
  co_await frame.Run(
      engine::HttpRequest::PostForm(std::move(url), form), [&](const std::string& body) {
        // Saving answers in the same list form as reading the entries, so the saved look has to be
        // taken out of a list.
        auto answer = Require(ReadGeneral<model::JsonLookBookData>(body), "JsonLookBookData");
        // The null test must come first, since empty() would dereference the list, and both must
        // precede front(), which is undefined on an empty vector.
        if (!answer->data || answer->data->empty()) {
          // No saved entry came back: the caller's failure, not a report.
          if (error_callback) error_callback();
          return;
        }
        // Passes on the first entry alone: if the answer held three, the other two would be
        // dropped.
        if (callback) callback(answer->data->front());
      });
}

// Sends an HTTP DELETE with the id in the address. The answer's body is ignored, so the callback
// just means the request succeeded.
engine::Routine Net::DeleteLookBookEntry(int64_t look_book_id, std::function<void()> callback,
                                         ErrorCallback error_callback) {
  RequestFrame frame("DeleteLookBookEntry", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string url = frame.VersionedApiUrl(UrlManager::DeleteLookBook,
                                          {{"lookBookId", std::to_string(look_book_id)}});
  co_await frame.Run(engine::HttpRequest::Delete(std::move(url)), [&](const std::string&) {
    if (callback) callback();
  });
}

engine::Routine Net::GetFriendsReceivedLooksToday(
    std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("GetFriendsReceivedLooksToday", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(
      engine::HttpRequest::Get(frame.VersionedApiUrl(UrlManager::GetLookBookRecipients)),
      [&](const std::string& body) {
        // Uses ReadStrict and no Require, the same reading the gift requests apply to this answer
        // type, and passes the result on as it is.
        auto answer = ReadStrict<model::JsonStringDataListResponse>(body);
        if (callback) callback(answer);
      });
}

}  // namespace game::net

// The social network's Graph API, app requests through the server, friends owning an item, closet
// gifts and the closet snapshot upload.
#include <cctype>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/json/date_time.h"
#include "game/model/catalogue/catalogue.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"

namespace game::net {
namespace {

// The queries in use: "me/friends?..." or a user id, in decimal, then "?fields=...".
bool IsAcceptedGraphQuery(std::string_view query) {
  // With no '?', find returns npos and substr keeps the whole text, so "me" is judged like
  // "me?fields=id". What follows the first '?' is not examined.
  std::string_view path = query.substr(0, query.find('?'));
  if (path == "me/friends" || path == "me") return true;
  // The digit loop below accepts a path with no characters, so "?fields=id" has to be turned away
  // here.
  if (path.empty()) return false;
  for (char c : path) {
    // isdigit is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the cast. "1234" passes; "12a4" and "12/photos" fail at the first character that is
    // not a digit.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string UtcNowText() {
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  // A current engine's wall clock takes the place of the system clock, so the logged time follows
  // the engine; without an engine the system time stands.
  if (engine::Engine* engine = engine::Engine::CurrentOrNull()) now = engine->wall_clock().UtcNow();
  return engine::json::FormatUtcDateTime(now);
}

}  // namespace

// The strings and callbacks are taken by value so that they live in the coroutine. The response
// lambda captures them by reference and runs after a suspension, when the caller's own objects may
// be gone.
engine::Routine Net::FacebookApiGet(std::string query, std::function<void(std::string)> callback,
                                    ErrorCallback error_callback) {
  // The refusal comes before the request frame is built: nothing is sent, and the error callback
  // is called directly because no frame holds it yet.
  if (!IsAcceptedGraphQuery(query)) {
    engine::LogError("FacebookApiGet refused a query whose user id is not decimal");
    if (error_callback) error_callback();
    co_return;
  }
  RequestFrame frame("FacebookApiGet", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string base = Settings::Config().graph_api_base + query;
  engine::Log("Fb API call: " + base + ", time: " + UtcNowText());
  // The access token is joined on after the log line, which keeps it out of the log. Joining with
  // '&' relies on the query having its '?' already.
  co_await frame.Run(engine::HttpRequest::Get(base + "&access_token=" + Auth::AccessToken()),
                     [&](const std::string& body) {
                       try {
                         if (callback) callback(body);
                       } catch (const std::exception& e) {
                         engine::LogError(e.what());
                         // Rethrown so that the frame sees the failure too; swallowing it would
                         // make a failed callback look like a success.
                         throw;
                       }
                     });
}

engine::Routine Net::FbAppRequest(std::string data, std::string message, std::string ids,
                                  std::function<void()> callback, ErrorCallback error_callback) {
  RequestFrame frame("FbAppRequest", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  form.AddField("data", data);
  form.AddField("message", message);
  form.AddField("ids", ids);
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::FacebookAppRequest), form),
      [&](const std::string&) {
        if (callback) callback();
      });
}

engine::Routine Net::FindFriendsWithItem(
    std::string item_id,
    std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("FindFriendsWithItem", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string url = frame.ApiUrl(UrlManager::UserFriendsWithItem, {{"itemId", item_id}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto answer = ReadStrict<model::JsonStringDataListResponse>(body);
    if (callback) callback(answer);
  });
}

engine::Routine Net::GiveItemFromCloset(
    std::shared_ptr<model::Item> item, std::string friend_uid,
    std::function<void(std::shared_ptr<model::Item>, std::string,
                       std::shared_ptr<model::JsonIntDataListResponse>)>
        callback,
    ErrorCallback error_callback) {
  RequestFrame frame("GiveItemFromCloset", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  // A null item is sent as id 0 instead of being dereferenced, while the callback still gets the
  // null pointer back.
  std::string item_id = std::to_string(item ? item->Id : 0);
  std::string url =
      frame.ApiUrl(UrlManager::GiveItemFromCloset, {{"friendId", friend_uid}, {"itemId", item_id}});
  // Both ids travel in the address, so the form is posted empty.
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), engine::HttpForm()),
                     [&](const std::string& body) {
                       auto closet = ReadStrict<model::JsonIntDataListResponse>(body);
                       if (callback) callback(item, friend_uid, closet);
                     });
}

engine::Routine Net::UploadPhoto(
    std::string photo, std::function<void(std::shared_ptr<model::JsonPhotoIdResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("UploadPhoto", FailureVariant::kUnexamined);
  engine::MultipartForm form;
  form.AddFile("photo", std::move(photo), "photo.png", "image/png");
  form.AddField("type", "my_closet_view");
  // Send and Finish replace the Run of the other operations because the outcome is sorted out
  // here. The error callback is therefore called by hand and is not registered with the frame.
  co_await frame.Send(
      engine::HttpRequest::PostMultipart(frame.ApiUrl(UrlManager::UserPhoto), form));
  if (frame.request().is_transport_failure()) {
    engine::LogError("error save response");
    if (error_callback) error_callback();
  } else {
    // Any status that arrives with a body is read.
    std::shared_ptr<model::JsonPhotoIdResponse> answer;
    try {
      // A decoding exception ends as a null answer, which leads to the error callback below. The
      // success callback runs outside this try, so an exception of its own is not taken for a bad
      // body.
      answer = ReadStrict<model::JsonPhotoIdResponse>(frame.request().body());
    } catch (const std::exception&) {
      answer = nullptr;
    }
    if (answer) {
      if (callback) callback(answer);
    } else if (error_callback) {
      error_callback();
    }
  }
  // Both branches come through here, after the callback they chose has returned.
  co_await frame.Finish();
}

}  // namespace game::net

// The player's privacy requests: the personalised-ads consent, a copy of the player's data and
// the deletion of the account.
#include <memory>
#include <utility>

#include "engine/http/http_request.h"
#include "game/net/answers.h"
#include "game/net/net.h"
#include "game/net/url_manager.h"

namespace game::net {

// The handlers here capture callback by reference. That holds because a coroutine's parameters
// live in its own frame, and the routine is waiting in frame.Run while the handler is in use. A
// handler kept beyond that wait would need its own copy.
engine::Routine Net::RequestPersonalizedAds(model::PersonalizedAds option,
                                            std::function<void(model::PersonalizedAds)> callback,
                                            ErrorCallback error) {
  RequestFrame frame("RequestPersonalizedAds", FailureVariant::kReported);
  frame.OnError(std::move(error));
  engine::HttpForm form{{"option", option == model::PersonalizedAds::Yes ? "yes" : "no"}};
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserPersonalizedAds), form),
      [&callback, option](const std::string&) {
        // The answer's body is not read: a successful request is the confirmation, and the caller
        // gets back the option it sent.
        if (callback) callback(option);
      });
}

engine::Routine Net::RequestCollectingUserData(engine::HttpForm form,
                                               std::function<void(const std::string&)> callback,
                                               ErrorCallback error) {
  RequestFrame frame("RequestCollectingUserData", FailureVariant::kReported);
  frame.OnError(std::move(error));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserPrepareRequestedData), form),
      [&callback](const std::string& body) {
        // Decoded before the callback is tested, so the body is read even when nobody listens for
        // the result.
        std::shared_ptr<JsonRequestedUserDataResponse> answer =
            Net::ReadStrict<JsonRequestedUserDataResponse>(body);
        if (callback) callback(answer->dataUrl);
      });
}

engine::Routine Net::RequestUserDeletion(std::function<void(const std::string&)> callback,
                                         ErrorCallback error) {
  RequestFrame frame("RequestUserDeletion", FailureVariant::kReported);
  frame.OnError(std::move(error));
  // The request has no data of its own, so the form holds one empty field just to give the POST
  // something to carry.
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserRequestDeletion),
                                                   Net::OneEmptyField()),
                     [&callback](const std::string& body) {
                       std::shared_ptr<RequestedUserDeletionResponse> answer =
                           Net::ReadStrict<RequestedUserDeletionResponse>(body);
                       if (callback) callback(answer->deletionStatusUrl);
                     });
}

}  // namespace game::net

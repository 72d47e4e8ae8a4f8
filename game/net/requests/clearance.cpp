// Clearance items and the help for a friend's item; the player's subscriptions and their cancel.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/net/net.h"
#include "game/net/requests/game_records_link.h"

namespace game::net {
namespace {

// Accepts 1 to 19 characters from 0 to 9, so an empty text, "-5" and "1.0" are refused while "007"
// passes. The test is on length and characters, not on value: nothing is converted to a number,
// and the ids go out as the text that came in.
bool IsDecimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Says which failure it was, with the token left out of the address, then the frame's failure.
void LogAndHandleFailure(RequestFrame& frame) {
  // A request that isn't done is grouped with the transport failures, because there is no response
  // code to speak of. The other branch is left for a finished request whose answer didn't count as
  // a success.
  if (frame.request().is_transport_failure() || !frame.request().is_done()) {
    Net::LogAddress("error loading: ", frame.request().url(), engine::LogLevel::kWarning);
  } else {
    Net::LogAddress("response code isn't 200 for: ", frame.request().url(),
                    engine::LogLevel::kWarning);
  }
  frame.HandleFailure();
}

}  // namespace

// Uses Send, succeeded and Finish where PostClearanceHelp uses Run, so that the failure branch can
// log the address before the frame handles the failure. Finish is awaited after either branch.
engine::Routine Net::GetUserClearance(
    std::function<void(std::shared_ptr<JsonUserClearanceResponse>)> success, ErrorCallback error) {
  RequestFrame frame("GetUserClearance", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error));
  engine::Log("url: " + std::string(UrlManager::UserClearance));
  co_await frame.Send(engine::HttpRequest::Get(frame.VersionedApiUrl(UrlManager::UserClearance)));
  if (frame.succeeded()) {
    frame.Guard(
        [&] {
          auto answer = ReadStrict<JsonUserClearanceResponse>(frame.request().body());
          if (success) success(answer);
        },
        "decoding the answer");
  } else {
    LogAndHandleFailure(frame);
  }
  co_await frame.Finish();
}

engine::Routine Net::PostClearanceHelp(
    std::string clearance_type, std::string recipient_id, std::string item_id,
    std::function<void(std::shared_ptr<JsonClearanceHelpResponse>)> on_success,
    ErrorCallback on_error) {
  // The values come from a link anyone can make: only a known type and decimal ids go out.
  if ((clearance_type != "daily" && clearance_type != "weekly") || !IsDecimal(recipient_id) ||
      !IsDecimal(item_id)) {
    // The refusal comes before the frame exists and before on_error is moved into it, so the
    // callback is called directly and nothing is sent. A type of "monthly" or an empty id ends
    // here.
    engine::LogError("PostClearanceHelp refused a clearance link with an unknown type or id");
    if (on_error) on_error();
    co_return;
  }
  RequestFrame frame("PostClearanceHelp", FailureVariant::kCallerHandled);
  frame.OnError(std::move(on_error));
  // userId carries the recipient's id. All three values travel in the address; the form posted
  // with them is empty.
  std::string url = frame.VersionedApiUrl(
      UrlManager::PostClearanceHelp,
      {{"userId", recipient_id}, {"clearanceType", clearance_type}, {"itemId", item_id}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), engine::HttpForm()),
                     [&](const std::string& body) {
                       auto answer = Require(ReadGeneral<JsonClearanceHelpResponse>(body),
                                             "JsonClearanceHelpResponse");
                       if (on_success) on_success(answer);
                     });
}

engine::Routine Net::RequestUsersSubscriptions(
    std::function<void(std::shared_ptr<model::Subscriptions>)> success, ErrorCallback error) {
  RequestFrame frame("RequestUsersSubscriptions", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error));
  engine::Log("url: " + std::string(UrlManager::UserSubscriptions));
  co_await frame.Send(
      engine::HttpRequest::Get(frame.VersionedApiUrl(UrlManager::UserSubscriptions)));
  if (frame.succeeded()) {
    frame.Guard(
        [&] {
          auto answer = ReadStrict<model::Subscriptions>(frame.request().body());
          // The club flag follows the server; its change event is raised elsewhere.
          if (GameRecordsLink* records = GameRecordsLink::Current()) {
            // Written before success runs, so a callback that reads the user's flag sees the new
            // value. Without a current link or a user the flag is skipped, and success still gets
            // the answer.
            if (const auto& user = records->User()) user->IsVip = answer->isVip;
          }
          if (success) success(answer);
        },
        "decoding the answer");
  } else {
    LogAndHandleFailure(frame);
  }
  co_await frame.Finish();
}

// No body is decoded, and success gets no data. IsVip isn't changed here;
// RequestUsersSubscriptions is what copies it from the server's answer.
engine::Routine Net::RequestCancelGoogleSubscription(std::function<void()> success,
                                                     ErrorCallback error) {
  RequestFrame frame("RequestCancelGoogleSubscription", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error));
  co_await frame.Send(engine::HttpRequest::PostForm(
      frame.VersionedApiUrl(UrlManager::CancelGoogleSubscription), engine::HttpForm()));
  if (frame.succeeded()) {
    frame.Guard(
        [&] {
          if (success) success();
        },
        "handling the answer");
  } else {
    LogAndHandleFailure(frame);
  }
  co_await frame.Finish();
}

}  // namespace game::net

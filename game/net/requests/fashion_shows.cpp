// The fashion-show lobby, one show, votes, joining, prizes and the invited friends.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/model/json.h"
#include "game/net/net.h"
#include "game/net/requests/lobby_link.h"

namespace game::net {
namespace {

using ShowPtr = std::shared_ptr<model::DictionaryFashionShow>;

// Logs the template and not the built address, so the values filled in for a request don't show in
// this line.
void LogTemplate(std::string_view url_template) {
  engine::Log("url: " + std::string(url_template));
}

// Keeps order, duplicates and empty values, unlike a list of unique ids: "a", "", "b" gives
// "a,,b". The separator depends on the index and not on the text so far, so an empty first value
// still keeps its place. Values aren't escaped and so must not contain a comma.
std::string Join(const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += values[i];
  }
  return text;
}

}  // namespace

// There is no error callback to pass on. Failures are left to the frame, with the logging-out
// variant softened below for answers that can't be decoded.
engine::Routine Net::RequestFashionShows(
    std::function<void(std::shared_ptr<model::AllFashionShows>)> callback) {
  RequestFrame frame("RequestFashionShows", FailureVariant::kLoggingOut);
  // An unreadable lobby is only posted: no log-out, no local line.
  frame.SetDecodeFailureLogsOut(false).SetLogDecodeException(false);
  LogTemplate(UrlManager::GetFashionShows);
  std::string url = frame.ApiUrl(UrlManager::GetFashionShows, {{"format", "json"}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    // The lists stay as they were when the answer has none.
    auto shows = Require(ReadGeneral<model::AllFashionShows>(body), "AllFashionShows");
    // The lobby is updated before the callback runs, so a callback that reads the lobby finds the
    // new lists. With no current lobby the answer still reaches the callback. Both share the same
    // object, not copies of it.
    if (FashionShowLobbyLink* lobby = FashionShowLobbyLink::Current()) {
      lobby->SetAllFashionShows(shows);
    }
    if (callback) callback(shows);
  });
}

// The error callback isn't registered with the frame; this routine calls it by hand in two cases:
// a successful answer whose handling didn't complete, and an error body that couldn't be decoded.
// A transport failure goes to the frame, and a decoded error code to the common reaction, without
// calling it here.
engine::Routine Net::RequestFashionShow(int32_t show_id, std::function<void(ShowPtr)> callback,
                                        ErrorCallback error_callback) {
  RequestFrame frame("RequestFashionShow", FailureVariant::kLoggingOut);
  // A decoding failure reaches the error callback instead of logging out.
  frame.SetDecodeFailureLogsOut(false).SetLogDecodeException(false).SetDecodeFailureText(
      DecodeFailureText::kMessage);
  LogTemplate(UrlManager::GetFashionShow);
  std::string url = frame.ApiUrl(UrlManager::GetFashionShow, {{"showId", std::to_string(show_id)}});
  co_await frame.Send(engine::HttpRequest::Get(std::move(url)));
  if (frame.succeeded()) {
    // Set as the last step of the guarded block, so it stays false if decoding, Require or the
    // callback itself is cut short. That means error_callback can run after callback has already
    // started.
    bool handled = false;
    frame.Guard(
        [&] {
          auto show = Require(ReadGeneral<model::DictionaryFashionShow>(frame.request().body()),
                              "DictionaryFashionShow");
          if (callback) callback(show);
          handled = true;
        },
        "decoding the answer");
    if (!handled && error_callback) error_callback();
  } else if (frame.request().is_transport_failure()) {
    frame.HandleFailure();
  } else {
    // Every code logs out; an error body that cannot be read goes to the error callback.
    frame.SetFailureText(frame.request().body());
    // Tells a code that was read from the initial value of code. Without it, a body that failed to
    // decode would be handled as if the server had sent that initial value.
    bool decoded = false;
    model::ServerResponseErrorCode code{};
    frame.Guard(
        [&] {
          code = DecodeErrorCode(frame.request().body());
          decoded = true;
        },
        "reading the error body");
    if (decoded) {
      // The reaction is called outside the Guard, which covers only the reading of the body. No
      // callbacks are passed with the code, so the caller isn't told through them.
      ReactOnServerResponseErrorCode(code, nullptr, nullptr);
    } else if (error_callback) {
      error_callback();
    }
  }
  co_await frame.Finish();
}

// Fetches the same show from the same address as RequestFashionShow, under the same operation
// name, but with the caller-handled variant and the error callback given to the frame. It suits a
// lookup whose failure must not log the player out.
engine::Routine Net::RequestFashionShowQuietly(int32_t show_id,
                                               std::function<void(ShowPtr)> callback,
                                               ErrorCallback error_callback) {
  RequestFrame frame("RequestFashionShow", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string url = frame.ApiUrl(UrlManager::GetFashionShow, {{"showId", std::to_string(show_id)}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto show = Require(ReadGeneral<model::DictionaryFashionShow>(body), "DictionaryFashionShow");
    if (callback) callback(show);
  });
}

// Both ids go in the address and the posted form is empty. They are 64-bit here, while the
// routines that fetch a show take a 32-bit id, so take care when passing one on to those.
engine::Routine Net::RequestFashionShowVote(
    int64_t show_id, int64_t fashion_show_entry_id,
    std::function<void(std::shared_ptr<JsonFashionShowVoteResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestFashionShowVote", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  std::string url = frame.ApiUrl(
      UrlManager::PostFashionShowVote,
      {{"showId", std::to_string(show_id)}, {"entryId", std::to_string(fashion_show_entry_id)}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), engine::HttpForm()),
                     [&](const std::string& body) {
                       auto answer = ReadStrict<JsonFashionShowVoteResponse>(body);
                       if (callback) callback(answer);
                     });
}

engine::Routine Net::RequestFashionShowJoin(std::shared_ptr<model::UserAvatar> user_avatar,
                                            std::function<void(ShowPtr)> callback,
                                            ErrorCallback error_callback) {
  RequestFrame frame("RequestFashionShowJoin", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  // A null avatar is sent as the JSON of a default-constructed one, so the field is present either
  // way and the pointer isn't dereferenced when null.
  form.AddField("avatar",
                user_avatar ? model::ToJson(*user_avatar) : model::ToJson(model::UserAvatar()));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::PostFashionShowJoin), form),
      [&](const std::string& body) {
        auto show =
            Require(ReadGeneral<model::DictionaryFashionShow>(body), "DictionaryFashionShow");
        if (callback) callback(show);
      });
}

engine::Routine Net::RequestFashionShowClaimPrize(int64_t show_id, int64_t fashion_show_entry_id,
                                                  std::function<void(int32_t)> callback,
                                                  ErrorCallback error_callback) {
  RequestFrame frame("RequestFashionShowClaimPrize", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  LogTemplate(UrlManager::PostFashionShowClaimPrize);
  std::string url = frame.ApiUrl(
      UrlManager::PostFashionShowClaimPrize,
      {{"showId", std::to_string(show_id)}, {"entryId", std::to_string(fashion_show_entry_id)}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), engine::HttpForm()),
                     [&](const std::string& body) {
                       // Only the rank is handed on. Require comes first because the answer is
                       // dereferenced on the next step.
                       auto prize = Require(ReadGeneral<FashionShowClaimPrize>(body),
                                            "FashionShowClaimPrize");
                       if (callback) callback(prize->Rank);
                     });
}

// The show id is the only input, and the callback gets the whole decoded response, not just the
// list inside it.
engine::Routine Net::GetFriendsReceivedFashionShowInvitees(
    int32_t show_id,
    std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("GetFriendsReceivedFashionShowInvitees", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string url =
      frame.ApiUrl(UrlManager::GetFashionShowInvites, {{"showId", std::to_string(show_id)}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto answer = ReadStrict<model::JsonStringDataListResponse>(body);
    if (callback) callback(answer);
  });
}

// Takes no error callback, so the caller hears only of success. The invitees go out as one field:
// "12" and "34" become "12,34". An empty list isn't stopped here; it is posted with an empty
// value.
engine::Routine Net::AddFriendsReceivedFashionShowInvitees(int32_t show_id,
                                                           std::vector<std::string> invitees,
                                                           std::function<void()> callback) {
  RequestFrame frame("AddFriendsReceivedFashionShowInvitees", FailureVariant::kUnexamined);
  engine::HttpForm form;
  form.AddField("invitees", Join(invitees));
  std::string url =
      frame.ApiUrl(UrlManager::PostFashionShowInvites, {{"showId", std::to_string(show_id)}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), form), [&](const std::string&) {
    if (callback) callback();
  });
}

}  // namespace game::net

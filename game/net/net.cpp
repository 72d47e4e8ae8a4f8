/*
 * Runs server requests and decides what follows when one fails. A RequestFrame sends the request,
 * hands a good answer to the operation's handler, and otherwise lets its FailureVariant choose
 * between callbacks, a log-out and reports to the remote log. An exception thrown while decoding
 * takes a similar path of its own. The text to report collects in failure_text_, which Finish
 * posts before it releases the request. The static Net functions supply the common parameters,
 * read error codes and act on them through GameManagerLink, whose absence they tolerate.
 */
#include "game/net/net.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/model/error.h"
#include "game/net/auth.h"
#include "game/net/game_manager_link.h"
#include "game/net/settings.h"

namespace game::net {
namespace {

using model::ServerResponseErrorCode;

// The general reader's reports, posted with an empty operation name; nobody waits for them.
class RemoteLogJsonErrorReporter : public model::JsonErrorReporter {
 public:
  void Report(std::string_view message) override {
    // This is a plain function that cannot await, so the post is handed to the run-long object;
    // without one the message is dropped.
    Net::PostLogRunLong(std::string(), std::string(message));
  }
};

// kWithCode also fills failure_text_, but by default Finish does not post it;
// SetRemoteLogAwaited(true) changes that.
bool ReportsAwaited(FailureVariant variant) {
  return variant == FailureVariant::kReported || variant == FailureVariant::kLoggingOut;
}

DecodeFailureText DefaultDecodeText(FailureVariant variant) {
  switch (variant) {
    case FailureVariant::kLoggingOut:
    case FailureVariant::kWithCode:
    case FailureVariant::kFullyReported:
      return DecodeFailureText::kMessageThenOrigin;
    default:
      return DecodeFailureText::kMessage;
  }
}

void LogOutRunLong() {
  if (GameManagerLink* game_manager = GameManagerLink::Current()) game_manager->LogOut();
}

}  // namespace

// ---- Net --------------------------------------------------------------------------------------

void Net::UseDefaultNsSerializerSettings() {
  // Made once and never changed.
  static const bool installed = [] {
    // The initialiser of a local static runs once, even when threads arrive together, so a later
    // call does not replace a reporter set elsewhere in the meantime.
    model::SetJsonErrorReporter(std::make_shared<RemoteLogJsonErrorReporter>());
    return true;
  }();
  (void)installed;
}

UrlParameters Net::Parameters(std::initializer_list<UrlParameters::Entry> own) {
  UrlParameters parameters;
  parameters.Set("userId", std::to_string(Auth::UserId()));
  for (const UrlParameters::Entry& entry : own) parameters.Set(entry.first, entry.second);
  // Checked after the operation's own entries are in, so a token or version given there is kept.
  // In that case the stored token is not read at all.
  if (!parameters.Find("apiToken")) parameters.Set("apiToken", Auth::AccessToken());
  if (!parameters.Find("buildVersion")) {
    parameters.Set("buildVersion", Settings::ApplicationVersion());
  }
  return parameters;
}

engine::HttpForm Net::OneEmptyField() {
  engine::HttpForm form;
  form.AddField("", "");
  return form;
}

// The strings are taken by value because a coroutine may run on after its caller has returned,
// when a view or reference could point at freed text.
engine::Routine Net::RequestLog(std::string method, std::string message) {
  // Built by hand and not with Parameters, so the log address carries no apiToken; the user id
  // travels in the message.
  UrlParameters parameters;
  parameters.Set("buildVersion", Settings::ApplicationVersion());
  std::optional<std::string_view> platform = Settings::RuntimePlatform();
  parameters.Set("platform",
                 platform ? std::optional<std::string>(std::string(*platform)) : std::nullopt);
  engine::HttpForm form;
  // "Bad value" from GetUser for user 42 becomes "Bad value(Method: GetUser, User: 42)".
  form.AddField("message",
                message + "(Method: " + method + ", User: " + std::to_string(Auth::UserId()) + ")");
  engine::HttpRequest request = engine::HttpRequest::PostForm(
      UrlManager::Instance().BuildApiUrl(UrlManager::Log, parameters), form);
  // The outcome is not examined, so a failed log post does not cause another report.
  co_await request.Send();
}

// For callers that cannot await the post or may end before it does.
void Net::PostLogRunLong(std::string method, std::string message) {
  GameManagerLink* game_manager = GameManagerLink::Current();
  if (game_manager == nullptr) return;
  game_manager->StartRunLongRoutine(RequestLog(std::move(method), std::move(message)));
}

// Returns a code only when both the answer and its error record are present. Otherwise it logs and
// throws DecodingError, which RequestFrame::ReactOnErrorBody catches through Guard.
ServerResponseErrorCode Net::DecodeErrorCode(std::string_view json) {
  std::shared_ptr<model::ErrorResponse> answer = ReadGeneral<model::ErrorResponse>(json);
  std::string problem;
  if (!answer) {
    problem = "The error answer could not be read as JSON";
  } else if (!answer->Error) {
    problem = "The error answer has no error record";
  } else {
    return answer->Error->Code;
  }
  engine::LogError(problem);
  throw DecodingError(problem);
}

// A DecodingError passes through to the caller, and then neither callback has run.
void Net::ReactOnServerResponseErrorMessage(std::string_view json, const ErrorCallback& callback,
                                            const CodeCallback& callback_with_code) {
  ReactOnServerResponseErrorCode(DecodeErrorCode(json), callback, callback_with_code);
}

// A forced update or maintenance overrides the caller: the flag is set, the player is logged out
// and no callback runs. For other codes the callback with the code wins over the plain one, and
// with neither the player is logged out, so passing two empty callbacks is a way to ask for the
// log-out.
void Net::ReactOnServerResponseErrorCode(ServerResponseErrorCode code,
                                         const ErrorCallback& callback,
                                         const CodeCallback& callback_with_code) {
  GameManagerLink* game_manager = GameManagerLink::Current();
  switch (code) {
    case ServerResponseErrorCode::ForceClientUpdate:
      // Set before the log-out, so that code run by the log-out already sees the flag.
      if (game_manager) game_manager->SetForceBuildUpdate(true);
      LogOutRunLong();
      return;
    case ServerResponseErrorCode::Maintenance:
      if (game_manager) game_manager->SetMaintenance(true);
      LogOutRunLong();
      return;
    default:
      if (callback_with_code) {
        callback_with_code(code);
      } else if (callback) {
        callback();
      } else {
        LogOutRunLong();
      }
  }
}

// Addresses built with Parameters contain the apiToken, so they are redacted before logging. The
// prefix is logged as it is and must not hold an address.
void Net::LogAddress(std::string_view prefix, std::string_view address, engine::LogLevel level) {
  engine::LogAt(level, std::string(prefix) + engine::RedactUrl(address));
}

void Net::FinishedDownloading() {
  if (GameManagerLink* game_manager = GameManagerLink::Current()) {
    game_manager->HideFadingImageIfNecessary();
  }
}

// ---- RequestFrame -----------------------------------------------------------------------------

RequestFrame::RequestFrame(std::string_view operation, FailureVariant variant)
    : operation_(operation),
      variant_(variant),
      decode_failure_text_(DefaultDecodeText(variant)),
      log_decode_exception_(variant == FailureVariant::kLoggingOut),
      remote_log_awaited_(ReportsAwaited(variant)) {}

// The setters return the frame for chaining. Call them before Run, which reads these fields while
// it works.
RequestFrame& RequestFrame::OnError(ErrorCallback callback) {
  on_error_ = std::move(callback);
  return *this;
}
RequestFrame& RequestFrame::OnCode(CodeCallback callback) {
  on_code_ = std::move(callback);
  return *this;
}
RequestFrame& RequestFrame::SetDecodeFailureText(DecodeFailureText text) {
  decode_failure_text_ = text;
  return *this;
}
// Matters only for kReported, kLoggingOut and kWithCode; the other variants do not look at it.
RequestFrame& RequestFrame::SetLogDecodeException(bool value) {
  log_decode_exception_ = value;
  return *this;
}
// Matters only for kLoggingOut.
RequestFrame& RequestFrame::SetDecodeFailureLogsOut(bool value) {
  decode_failure_logs_out_ = value;
  return *this;
}
// Only keeps the transport error as failure_text_; Finish still needs remote_log_awaited_ to post
// it.
RequestFrame& RequestFrame::SetPostTransportFailure(bool value) {
  post_transport_failure_ = value;
  return *this;
}
RequestFrame& RequestFrame::SetRemoteLogAwaited(bool value) {
  remote_log_awaited_ = value;
  return *this;
}

std::string RequestFrame::ApiUrl(std::string_view url_template,
                                 std::initializer_list<UrlParameters::Entry> own) const {
  return UrlManager::Instance().BuildApiUrl(url_template, Net::Parameters(own));
}

std::string RequestFrame::VersionedApiUrl(std::string_view url_template,
                                          std::initializer_list<UrlParameters::Entry> own) const {
  return UrlManager::Instance().GetApiUrl(url_template, Net::Parameters(own));
}

// Operation GetUser at stage "decoding the answer" gives "   at Net.GetUser (decoding the
// answer)". The leading spaces set it apart from the message it is appended to.
std::string RequestFrame::Origin(std::string_view stage) const {
  return "   at Net." + operation_ + " (" + std::string(stage) + ")";
}

engine::HttpAwaiter RequestFrame::Send(engine::HttpRequest request) {
  // Without this, a frame used for a second request could post the failure text of the first.
  failure_text_.clear();
  // Kept in the frame because the status, error and body are read after the wait.
  request_ = std::move(request);
  return request_.Send();
}

// The coroutine works on this frame's fields, so the frame must stay alive until the routine has
// ended.
engine::Routine RequestFrame::Run(engine::HttpRequest request, SuccessHandler on_success) {
  co_await Send(std::move(request));
  if (variant_ == FailureVariant::kUnexamined) {
    // Whatever arrived goes to the handler; what it throws is the operation's own business.
    try {
      if (on_success) on_success(request_.body());
    } catch (const std::exception& e) {
      engine::LogError(std::string(e.what()) + Origin("handling the answer"));
    }
  } else if (succeeded()) {
    Guard(
        [&] {
          if (on_success) on_success(request_.body());
        },
        "decoding the answer");
  } else {
    HandleFailure();
  }
  // Also reached after a success, when there is normally no text to post and only the release
  // remains.
  co_await Finish();
}

// Whatever the handler throws counts as a decoding failure, even if it comes from a callback the
// handler ran after decoding went well.
void RequestFrame::Guard(const std::function<void()>& handler, std::string_view stage) {
  std::string message;
  bool failed = false;
  try {
    handler();
  } catch (const std::exception& e) {
    failed = true;
    message = e.what();
  } catch (...) {
    failed = true;
    message = "Unknown error";
  }
  // Handled outside the catch block: the failure path runs callbacks of its own.
  if (failed) HandleDecodingFailure(message, stage);
}

void RequestFrame::CallError() const {
  if (on_error_) on_error_();
}

void RequestFrame::CallCode(model::ServerResponseErrorCode code) const {
  if (on_code_) on_code_(code);
}

void RequestFrame::ReactOnErrorBody(const ErrorCallback& callback,
                                    const CodeCallback& callback_with_code) {
  // Set first so that Finish can post the raw body. If the body cannot be decoded, the decoding
  // failure replaces it with its own text.
  failure_text_ = request_.body();
  model::ServerResponseErrorCode code{};
  bool decoded = false;
  // Only the decoding may fail into the decoding path; the reaction's callbacks run outside.
  Guard(
      [&] {
        code = Net::DecodeErrorCode(request_.body());
        decoded = true;
      },
      "reading the error body");
  // When decoding failed, Guard has already run the failure path, so reacting here too would call
  // the caller twice.
  if (decoded) Net::ReactOnServerResponseErrorCode(code, callback, callback_with_code);
}

void RequestFrame::HandleFailure() {
  // Separates a request that got no proper answer from one the server answered with a failure
  // status; only the latter has an error body worth decoding.
  bool transport = !request_.is_done() || request_.is_transport_failure();
  // The client's error text never carries a token, but nothing logged may.
  std::string transport_text = engine::RedactUrl(request_.error());
  switch (variant_) {
    case FailureVariant::kReported:
      if (transport) {
        if (post_transport_failure_) failure_text_ = transport_text;
        CallError();
      } else {
        // If the operation set no OnError, the callback is empty and an ordinary error code logs
        // the player out.
        ReactOnErrorBody(on_error_, nullptr);
      }
      break;
    case FailureVariant::kLoggingOut:
      // A lost connection does not log the player out; only an answer from the server can lead to
      // that here.
      if (transport) {
        if (post_transport_failure_) failure_text_ = transport_text;
      } else {
        ReactOnErrorBody(nullptr, nullptr);
      }
      break;
    case FailureVariant::kWithCode:
      if (transport) {
        if (post_transport_failure_) failure_text_ = transport_text;
        // No server code exists in this case, so the caller gets ServiceUnavailable in its place.
        CallCode(model::ServerResponseErrorCode::ServiceUnavailable);
      } else {
        ReactOnErrorBody(nullptr, on_code_);
      }
      break;
    case FailureVariant::kCallerHandled:
      // The body is not read, so an update or maintenance code in it has no effect for this
      // variant.
      CallError();
      break;
    case FailureVariant::kFullyReported:
      // A status of 503 is posted as "Unexpected responseCode 503". This goes out directly and
      // leaves failure_text_ empty, so Finish does not post it again.
      Net::PostLogRunLong(
          operation_, transport ? transport_text
                                : "Unexpected responseCode " + std::to_string(request_.status()));
      CallError();
      break;
    case FailureVariant::kUnexamined:
    case FailureVariant::kSilent:
      break;
  }
}

void RequestFrame::HandleDecodingFailure(std::string_view message, std::string_view stage) {
  std::string origin = Origin(stage);
  std::string text(message);
  // For the message "bad", kMessageThenOrigin gives "bad   at Net.GetUser (decoding the answer)",
  // and kMessageCommaOrigin puts a comma and one more space between the two.
  switch (decode_failure_text_) {
    case DecodeFailureText::kMessage:
      break;
    case DecodeFailureText::kMessageThenOrigin:
      text += origin;
      break;
    case DecodeFailureText::kMessageCommaOrigin:
      text += ", " + origin;
      break;
  }
  switch (variant_) {
    case FailureVariant::kReported:
      failure_text_ = text;
      if (log_decode_exception_) engine::LogError(std::string(message) + origin);
      CallError();
      break;
    case FailureVariant::kLoggingOut:
      failure_text_ = text;
      if (log_decode_exception_) engine::LogError(std::string(message) + origin);
      if (decode_failure_logs_out_) LogOutRunLong();
      break;
    case FailureVariant::kWithCode:
      failure_text_ = text;
      if (log_decode_exception_) engine::LogError(std::string(message) + origin);
      // An unreadable answer arrives as BadRequest, which lets the caller tell it from the
      // ServiceUnavailable of a transport failure.
      CallCode(model::ServerResponseErrorCode::BadRequest);
      break;
    case FailureVariant::kCallerHandled: {
      // Uses its own fixed layout and ignores decode_failure_text_.
      std::string report = "m: " + std::string(message) + ", s: " + origin;
      engine::LogError(report);
      Net::PostLogRunLong(operation_, report);
      CallError();
      break;
    }
    case FailureVariant::kFullyReported:
      Net::PostLogRunLong(operation_, text);
      CallError();
      break;
    case FailureVariant::kUnexamined:
    case FailureVariant::kSilent:
      break;
  }
}

// An operation that calls Send itself needs this afterwards, since Send does not post the failure
// text. The report is awaited before the release, so the operation ends only once the post is
// over.
engine::Routine RequestFrame::Finish() {
  if (remote_log_awaited_ && !failure_text_.empty()) {
    co_await Net::RequestLog(operation_, failure_text_);
  }
  request_.Release();
}

}  // namespace game::net

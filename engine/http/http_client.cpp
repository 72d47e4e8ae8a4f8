/*
 * Ties a transport to the engine's frame by registering two systems, one that pumps and one that
 * advances. Live clients form a chain through previous_, whose head is the current client.
 */
#include "engine/http/http_client.h"

namespace engine {
namespace {

HttpClient*& CurrentClient() {
  static HttpClient* current = nullptr;
  return current;
}

}  // namespace

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport)
    : HttpClient(Engine::Current(), std::move(transport)) {}

HttpClient::HttpClient(Engine& engine, std::shared_ptr<HttpTransport> transport)
    : engine_(&engine), transport_(std::move(transport)) {
  // The systems hold the transport weakly, so a hook that outlives the client neither keeps the
  // transport alive nor calls a destroyed one.
  std::weak_ptr<HttpTransport> weak = transport_;
  pump_system_ = engine_->AddSystem(
      FramePhase::kDeliveries,
      [weak] {
        if (auto transport = weak.lock()) transport->Pump();
      },
      "HTTP delivery");
  advance_system_ = engine_->AddSystem(
      FramePhase::kEndOfFrame,
      [weak] {
        if (auto transport = weak.lock()) transport->Advance();
      },
      "HTTP end-of-frame advance");
  previous_ = CurrentClient();
  // Set last, once both systems are registered.
  CurrentClient() = this;
}

HttpClient::~HttpClient() {
  // The engine may already be gone at shutdown; only unhook from a live one.
  if (Engine::CurrentOrNull() == engine_) {
    engine_->RemoveSystem(pump_system_);
    engine_->RemoveSystem(advance_system_);
  }
  if (CurrentClient() == this) CurrentClient() = previous_;
}

HttpClient* HttpClient::CurrentOrNull() { return CurrentClient(); }

}  // namespace engine

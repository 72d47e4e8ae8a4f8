// A request world with the run-long records, and helpers to read batches and write answers.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/fake_http_transport.h"
#include "game/model/json.h"
#include "game/net/answers.h"
#include "tests/support/fake_game_records.h"
#include "tests/support/net_world.h"

namespace game::net::testing {

// Extends NetWorld with what the request tests share: a standing answer for the remote log, a set
// of fake records, and a way to run one routine to its end. A test queues its answer, calls
// RunToEnd, and then reads the transport's sent list through the accessors, which tell log posts
// from real requests by "/app/log" in the URL. The free functions take apart sent forms and
// batches and build batch answers, and the constants are ready-made answer bodies.
class RequestsWorld : public NetWorld {
 public:
  // Log posts are answered by this route, so tests queue answers for their own requests only.
  RequestsWorld() { transport->Route("/app/log", engine::FakeHttpAnswer::Ok()); }

  // Starts the routine and steps frames until it has ended.
  void RunToEnd(engine::Routine routine, int limit = 50) {
    engine::RoutineHandle handle = Start(std::move(routine));
    // A negative result means the routine was still running after limit frames. ASSERT leaves only
    // this function, so the calling test carries on with its own checks after the failure.
    ASSERT_GE(TickUntilDone(handle, limit), 0) << "the request did not end";
  }

  // Requests other than the remote log, in send order.
  std::vector<engine::RecordedHttpRequest> Requests() const {
    std::vector<engine::RecordedHttpRequest> requests;
    for (const auto& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) requests.push_back(request);
    }
    return requests;
  }
  const engine::RecordedHttpRequest& FirstRequest() const {
    for (const auto& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) return request;
    }
    // Records the failure without returning. The ASSERT macros cannot be used here, because they
    // need a function that returns void.
    ADD_FAILURE() << "no request was sent";
    return transport->sent().front();
  }

  // Remote log entries posted under one operation's name (the general reader's own reports
  // carry none).
  std::vector<LogPost> RemoteLogOf(std::string_view method) const {
    std::vector<LogPost> posts;
    for (LogPost& post : RemoteLog()) {
      if (post.method == method) posts.push_back(std::move(post));
    }
    return posts;
  }

  // As a member of the derived class it is built after NetWorld and destroyed before it. Tests
  // read it, or change it, before starting a routine.
  FakeGameRecords records;
};

// Gives the first value under the name. An absent field gives nullopt, which keeps it distinct
// from a field sent with an empty value.
inline std::optional<std::string> FormValue(const engine::RecordedHttpRequest& request,
                                            std::string_view name) {
  for (const auto& [key, value] : request.Form()) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The sub-requests of a sent batch.
inline std::vector<BatchRequest> SentBatch(const engine::RecordedHttpRequest& request) {
  std::optional<std::string> batch = FormValue(request, "batch");
  // A missing batch field and a batch that does not parse both end as an empty list, so callers
  // should check the size before indexing.
  if (!batch) return {};
  auto list = model::TryFromJsonStrict<std::vector<BatchRequest>>(*batch);
  return list ? *list : std::vector<BatchRequest>{};
}

// Keeps the send order and any duplicates, so a test can compare the whole sequence.
inline std::vector<std::string> RequestIds(const std::vector<BatchRequest>& batch) {
  std::vector<std::string> ids;
  for (const BatchRequest& sub : batch) ids.push_back(sub.request_id);
  return ids;
}

// An encoded batch answer: each part is the JSON text of one sub-request's answer.
inline std::string Encoded(std::vector<std::pair<std::string, std::string>> parts) {
  // Sections not named in parts keep their defaults. A name that matches none of the seven is
  // dropped without a report, and when a name repeats, the last text wins.
  EncodedBatchResponse answer;
  for (auto& [name, text] : parts) {
    if (name == "game") answer.game = text;
    if (name == "user") answer.user = text;
    if (name == "store") answer.store = text;
    if (name == "relations") answer.relations = text;
    if (name == "fashionShow") answer.fashionShow = text;
    if (name == "neighbor") answer.neighbor = text;
    if (name == "slotMachine") answer.slotMachine = text;
  }
  return model::ToJson(answer);
}

// The id 42 matches the user in the request URLs the tests expect, and the player reads check for
// the Credit of 7. Change these together with those tests.
inline constexpr char kUserJson[] =
    R"({"Info":{"user_id":42},"Stats":{"Experience":120,"Credit":7,"Coins":900},)"
    R"("friends":[{"id":"5","name":"From user","type":"Friend"}]})";
inline constexpr char kStoreJson[] = R"({"Merchandise":{"11":2},"SlotMachine":{"TokensCost":3}})";
inline constexpr char kGameJson[] = R"({"v2CatalogPath":"qlm/msgpack/1650175412.mp.gz"})";
inline constexpr char kRelationsJson[] =
    R"({"data":[{"id":"7","name":"Nia","type":"Neighbor"},{"id":"8","name":"Oz","type":"Friend"}]})";
inline constexpr char kShowJson[] = R"({"Id":31,"Name":"Gala","Status":"active"})";
inline constexpr char kNeighborJson[] = R"({"Info":{"user_id":77},"Stats":{"Experience":55}})";
inline constexpr char kSlotMachineJson[] = R"({"RewardItems":[4,5],"TokensCost":9})";
inline constexpr char kBody1006[] = R"({"Error":{"Message":"no such user","Code":1006}})";
inline constexpr char kBody1003[] = R"({"Error":{"Message":"coins","Code":1003}})";
inline constexpr char kBody2002[] = R"({"Error":{"Message":"down","Code":2002}})";
inline constexpr char kConnectText[] = "Cannot connect to destination host";

}  // namespace game::net::testing

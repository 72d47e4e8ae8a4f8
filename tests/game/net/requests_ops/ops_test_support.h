// Shared pieces of the operation tables: a world with the fake transport, the run-long records,
// a probe that the callbacks write into, and the row types with their runners.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/http/fake_http_transport.h"
#include "engine/io/uri.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/requests/lobby_link.h"
#include "tests/support/fake_game_records.h"
#include "tests/support/net_world.h"

namespace game::net::ops_testing {

using engine::QueryFields;

inline constexpr char kApi[] = "http://api.test/api/v1";
inline constexpr char kHost[] = "http://api.test";
// The query every player request carries in the test world.
inline constexpr char kQuery[] = "api_token=tok-abc&buildVersion=1.2";
inline constexpr char kConnect[] = "Cannot connect to destination host";

// The records the run's owner keeps, lobby included.
class OpsRecords : public FakeGameRecords, public FashionShowLobbyLink {
 public:
  void SetAllFashionShows(std::shared_ptr<model::AllFashionShows> shows) override {
    all_fashion_shows = std::move(shows);
    ++lobby_writes;
  }
  std::shared_ptr<model::AllFashionShows> all_fashion_shows;
  int lobby_writes = 0;
};

// What the callbacks saw.
struct Probe {
  int success = 0;
  int error = 0;
  std::vector<int> codes;
  std::string got;  // the success callback's description of what it received

  ErrorCallback Error() {
    return [this] { ++error; };
  }
  std::function<void()> Done() {
    return [this] { ++success; };
  }
};

using Start = std::function<engine::Routine(Net& net, Probe& probe)>;

class OpsWorld;
using Setup = std::function<void(OpsWorld& ops)>;
using Effect = std::function<void(const OpsRecords& records)>;

// One operation's main path: what goes out and what its success leads to.
struct WireRow {
  std::string name;
  Start start;
  std::string verb;
  std::string url;
  // Expected form fields in order; none: no body at all.
  std::optional<QueryFields> form;
  std::string answer;  // the status-200 body
  std::string got;     // what the success callback described
  Effect effect = nullptr;
  int success = 1;  // success callbacks run (0 for an operation without one)
  Setup setup = nullptr;
};

// One failure of an operation.
struct FailRow {
  std::string name;
  Start start;
  engine::FakeHttpAnswer answer;
  int success = 0;
  int error = 0;
  int log_outs = 0;
  // Remote log entries (method, text); a text ending in '*' matches a prefix.
  std::vector<std::pair<std::string, std::string>> posts = {};
  std::vector<std::string> local_errors = {};  // substrings of local error lines
  bool sends = true;                           // false: refused before anything goes out
  std::vector<std::string> local_lines = {};   // substrings of local lines of any level
  Effect effect = nullptr;
  Setup setup = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const WireRow& row) { return out << row.name; }
inline std::ostream& operator<<(std::ostream& out, const FailRow& row) { return out << row.name; }

inline std::string Api(const std::string& path_and_query) { return kApi + path_and_query; }

inline engine::HttpForm Form(const QueryFields& fields) {
  engine::HttpForm form;
  for (const auto& [name, value] : fields) form.AddField(name, value);
  return form;
}

inline const QueryFields kOneEmptyField = {{"", ""}};

inline std::string CountersText(const std::shared_ptr<model::Stats>& stats) {
  if (!stats) return "no counters";
  return "coins=" + std::to_string(stats->Coins) + " spins=" + std::to_string(stats->Spins);
}

class OpsWorld {
 public:
  OpsWorld() {
    world.transport->Route("/app/log", engine::FakeHttpAnswer::Ok());
    Auth::SetStoreFloor(3);
    Auth::SetStoreId(77);
  }

  // Runs the routine to its end; false when it did not end.
  bool Run(engine::Routine routine) {
    engine::RoutineHandle handle = world.Start(std::move(routine));
    return world.TickUntilDone(handle) >= 0;
  }
  // Requests sent other than remote log posts.
  std::vector<engine::RecordedHttpRequest> Operations() const {
    std::vector<engine::RecordedHttpRequest> sent;
    for (const auto& request : world.transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) sent.push_back(request);
    }
    return sent;
  }

  testing::NetWorld world;
  OpsRecords records;
  Net net;
};

inline bool TextMatches(const std::string& want, const std::string& got) {
  if (!want.empty() && want.back() == '*')
    return got.rfind(want.substr(0, want.size() - 1), 0) == 0;
  return want == got;
}

inline void CheckWire(const WireRow& row) {
  OpsWorld ops;
  Probe probe;
  if (row.setup) row.setup(ops);
  ops.world.transport->Enqueue(engine::FakeHttpAnswer::Ok(row.answer));
  ASSERT_TRUE(ops.Run(row.start(ops.net, probe)));
  auto sent = ops.Operations();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].verb(), row.verb.c_str());
  EXPECT_EQ(sent[0].url, row.url);
  if (row.form) {
    EXPECT_TRUE(sent[0].has_body);
    EXPECT_EQ(sent[0].Form(), *row.form);
  } else {
    EXPECT_FALSE(sent[0].has_body) << sent[0].body;
  }
  EXPECT_EQ(probe.success, row.success);
  EXPECT_EQ(probe.error, 0);
  EXPECT_EQ(probe.got, row.got);
  EXPECT_TRUE(ops.world.RemoteLog().empty());
  if (row.effect) row.effect(ops.records);
}

inline void CheckFailure(const FailRow& row) {
  OpsWorld ops;
  engine::LogCapture log;
  Probe probe;
  if (row.setup) row.setup(ops);
  ops.world.transport->Enqueue(row.answer);
  ASSERT_TRUE(ops.Run(row.start(ops.net, probe)));
  ops.world.Tick(3);  // posts nobody waits for
  EXPECT_EQ(ops.Operations().size(), row.sends ? 1u : 0u);
  EXPECT_EQ(probe.success, row.success);
  EXPECT_EQ(probe.error, row.error);
  EXPECT_EQ(ops.world.game_manager.log_out_calls(), row.log_outs);
  auto posts = ops.world.RemoteLog();
  ASSERT_EQ(posts.size(), row.posts.size());
  for (size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].method, row.posts[i].first) << i;
    EXPECT_TRUE(TextMatches(row.posts[i].second, posts[i].text)) << i << ": " << posts[i].text;
    EXPECT_EQ(posts[i].user, "42");
  }
  for (const std::string& text : row.local_errors) {
    EXPECT_TRUE(log.Contains(engine::LogLevel::kError, text)) << text;
  }
  for (const std::string& text : row.local_lines) EXPECT_TRUE(log.Contains(text)) << text;
  if (row.effect) row.effect(ops.records);
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.message.find("tok-abc"), std::string::npos) << entry.message;
  }
}

}  // namespace game::net::ops_testing

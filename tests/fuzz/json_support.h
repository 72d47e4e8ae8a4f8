// The JSON fuzz targets read as the requests do: the general reader (a member that fails is
// reported and skipped) and the strict reader (throws JsonError); a record read is written back.
#pragma once

#include <memory>
#include <string_view>

#include "engine/io/json/json.h"
#include "game/model/json.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

class DropReports : public game::model::JsonErrorReporter {
 public:
  void Report(std::string_view) override {}
};

inline void QuietJson() {
  QuietLogs();
  static const bool kDone = [] {
    game::model::SetJsonErrorReporter(std::make_shared<DropReports>());
    return true;
  }();
  (void)kDone;
}

template <class T>
void ReadGeneral(std::string_view text) {
  if (auto record = game::model::FromJson<T>(text)) (void)game::model::ToJson(*record);
}

template <class T>
void ReadStrict(std::string_view text) {
  try {
    if (auto record = game::model::FromJsonStrict<T>(text)) (void)game::model::ToJson(*record);
  } catch (const engine::json::JsonError&) {
    // what the strict reader does with text it cannot read
  }
}

}  // namespace fuzz

// The preference file as the store loads it at start-up: any bytes read as empty or as values.
#include "engine/io/preference_store.h"

#include <cstdint>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/store_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  const auto path = fuzz::StoreFolder() / "prefs.json";
  fuzz::WriteWhole(path, fuzz::Text(data, size));
  engine::PreferenceStore store(path);
  (void)store.GetString("ql_user_id");
  (void)store.GetInt("ql_tutorial_step", 1);
  (void)store.GetFloat("volume", 1);
  (void)store.HasKey("PlayedGame");
  return 0;
}

/*
 * Reads a named fixture file into one string; a file that can't be opened gives an empty string.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace game::model::testing_support {

inline std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(QUILLORA_SOURCE_DIR) + "/tests/game/model/fixtures/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace game::model::testing_support

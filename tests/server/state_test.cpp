#include <filesystem>
#include <fstream>

#include "engine/io/file_util.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quillora-server-state-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    options_.fast_password_hashing = true;
    options_.state_file = folder_ / "world.json";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  ServerOptions options_;
};

TEST_F(StateTest, TheWorldSurvivesARestartAndTokensStayValid) {
  Server::Credentials guest;
  {
    Server first(options_);
    ASSERT_TRUE(first.Start(0));
    guest = first.CreateGuest();
    httplib::Client client("127.0.0.1", first.port());
    auto result = client.Post(
        ("/api/v1/user/" + std::to_string(guest.user_id) + "/tutorial?api_token=" + guest.token)
            .c_str(),
        httplib::Params{{"", ""}});
    ASSERT_TRUE(result && result->status == 200);
    // Saved at once, atomically: no temporary file is left behind.
    EXPECT_TRUE(std::filesystem::exists(options_.state_file));
    first.Stop();
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "world.json");
  }
  Server second(options_);
  std::string error;
  ASSERT_TRUE(second.Start(0, &error)) << error;
  httplib::Client client("127.0.0.1", second.port());
  auto user = client.Get(
      ("/api/v1/user/" + std::to_string(guest.user_id) + "?api_token=" + guest.token).c_str());
  ASSERT_TRUE(user && user->status == 200);
  EXPECT_FALSE(game::model::FromJson<game::model::User>(user->body)->Stats->Tutorial());
}

TEST_F(StateTest, ADamagedStateFileIsRefusedAndLeftAsItWas) {
  {
    Server first(options_);
    ASSERT_TRUE(first.Start(0));
    first.CreateGuest();
    first.Stop();
  }
  auto saved = engine::ReadFileToString(options_.state_file);
  ASSERT_TRUE(saved);
  const std::string damaged[] = {saved->substr(0, saved->size() / 2), "", "{\"format\": 9}",
                                 "{\"users\": {\"1\": 5}}"};
  for (const std::string& text : damaged) {
    ASSERT_TRUE(engine::WriteFileAtomic(options_.state_file, text));
    Server server(options_);
    std::string error;
    EXPECT_FALSE(server.Start(0, &error));
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    EXPECT_FALSE(server.running());
    server.Stop();
    EXPECT_EQ(*engine::ReadFileToString(options_.state_file), text);
  }
}

TEST_F(StateTest, AStateFileNestedDeeplyOrWithoutItsTagIsRefused) {
  const std::string texts[] = {std::string(1 << 20, '['), R"({"users":)" + std::string(300000, '{'),
                               "{}", R"({"seed": 3, "accounts": {}})"};
  for (const std::string& text : texts) {
    ASSERT_TRUE(engine::WriteFileAtomic(options_.state_file, text));
    Server server(options_);
    std::string error;
    EXPECT_FALSE(server.Start(0, &error)) << text.substr(0, 40);
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    server.Stop();
    EXPECT_EQ(*engine::ReadFileToString(options_.state_file), text);  // left as it was
  }
}

TEST(SeedTest, TheSameSeedGivesTheSameWorld) {
  World a, b, c;
  a.Seed(11, 1800000000);
  b.Seed(11, 1800000000);
  c.Seed(12, 1800000000);
  EXPECT_EQ(a.Save(), b.Save());
  EXPECT_NE(a.Save(), c.Save());
  EXPECT_GE(a.state().malls.size(), 1u);
  EXPECT_GE(a.state().shows.size(), 1u);
}

}  // namespace
}  // namespace server::testing

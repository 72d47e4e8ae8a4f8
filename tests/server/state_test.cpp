/*
 * Checks how the server keeps its world in a state file, and how a world is seeded. The file tests
 * start servers on a private folder, change the world over HTTP or damage the file, and then
 * compare the file with what the server answers or holds. Together they pin down that a change is
 * on disk before its answer goes out, that a failed save is undone, and that an unreadable file
 * stops the start and is left untouched. The seed tests need no server and work on World directly.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/io/file_util.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// Gives each test its own folder and options but no server, because these tests start, stop and
// restart servers themselves. Two servers built from the same options_ share one state file, which
// is how a restart is played out.
class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("quillora-server-state-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so an earlier run that died may have left a folder of the same name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    options_.fast_password_hashing = true;
    // The file does not exist yet. The first server has to start without it and create it.
    options_.state_file = folder_ / "world.json";
  }
  // Servers are local to the test bodies, so they are destroyed before their folder is removed.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  ServerOptions options_;
};

TEST_F(StateTest, TheWorldSurvivesARestartAndTokensStayValid) {
  // Declared outside the block because the id and token must outlive the first server.
  Server::Credentials guest;
  {
    Server first(options_);
    // Port 0 lets the system pick a free port, which port() then reports.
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
  // Scanned after the first server has stopped, when no save can still be under way.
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
  // Finishing the tutorial was the change made before the restart. Reading it back with the old
  // token shows that both the user's state and the token were saved.
  EXPECT_FALSE(game::model::FromJson<game::model::User>(user->body)->Stats->Tutorial());
}

TEST_F(StateTest, ADamagedStateFileIsRefusedAndLeftAsItWas) {
  {
    Server first(options_);
    ASSERT_TRUE(first.Start(0));
    first.CreateGuest();
    first.Stop();
  }
  // A real saved file is the starting point, so cutting it in half gives damage like that of an
  // interrupted write.
  auto saved = engine::ReadFileToString(options_.state_file);
  ASSERT_TRUE(saved);
  const std::string damaged[] = {saved->substr(0, saved->size() / 2), "", "{\"format\": 9}",
                                 "{\"users\": {\"1\": 5}}"};
  for (const std::string& text : damaged) {
    ASSERT_TRUE(engine::WriteFileAtomic(options_.state_file, text));
    Server server(options_);
    std::string error;
    EXPECT_FALSE(server.Start(0, &error));
    // The message must name the file, so that whoever runs the server knows which one to look at.
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    EXPECT_FALSE(server.running());
    server.Stop();
    // Compared after Stop, so neither the failed start nor the shutdown may write a new world over
    // the damaged file. It may still be of use for recovery.
    EXPECT_EQ(*engine::ReadFileToString(options_.state_file), text);
  }
}

TEST_F(StateTest, AStateFileNestedDeeplyOrWithoutItsTagIsRefused) {
  // The first text opens 1048576 arrays and the second 300000 objects. A parser that calls itself
  // for each level without a limit would run out of stack here, so the depth has to be refused as
  // an ordinary error.
  const std::string texts[] = {std::string(1 << 20, '['), R"({"users":)" + std::string(300000, '{'),
                               "{}", R"({"seed": 3, "accounts": {}})"};
  for (const std::string& text : texts) {
    ASSERT_TRUE(engine::WriteFileAtomic(options_.state_file, text));
    Server server(options_);
    std::string error;
    // The nested texts are up to a megabyte long, so a failure message shows just the first 40
    // characters.
    EXPECT_FALSE(server.Start(0, &error)) << text.substr(0, 40);
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    server.Stop();
    EXPECT_EQ(*engine::ReadFileToString(options_.state_file), text);  // left as it was
  }
}

TEST_F(StateTest, AChangeIsAnsweredOnlyOnceItIsOnDiskAndAFailedSaveUndoesIt) {
  // A temporary file that a kill left behind is cleaned at start.
  std::filesystem::path stale = folder_ / "world.json.tmp.Ab12Cd";
  ASSERT_TRUE(engine::WriteFileAtomic(stale, "half a world"));
  Server server(options_);
  ASSERT_TRUE(server.Start(0));
  EXPECT_FALSE(std::filesystem::exists(stale));
  Server::Credentials guest = server.CreateGuest();
  httplib::Client client("127.0.0.1", server.port());
  auto tutorial = [&] {
    return client.Post(
        ("/api/v1/user/" + std::to_string(guest.user_id) + "/tutorial?api_token=" + guest.token)
            .c_str(),
        httplib::Params{{"", ""}});
  };
  // Reads the guest's step from the file through a separate World, independent of the running
  // server. It gives -1 when the file is missing, can't be loaded or lacks the guest, which keeps
  // those cases apart from a real step 0.
  auto step_on_disk = [&] {
    World saved;
    auto text = engine::ReadFileToString(options_.state_file);
    if (!text || !saved.Load(*text, nullptr) || !saved.FindUser(guest.user_id)) return -1;
    return saved.FindUser(guest.user_id)->Stats->MobileTutorialStep;
  };
  auto step_in_world = [&] {
    return server.WithWorld(
        [&](World& world) { return world.FindUser(guest.user_id)->Stats->MobileTutorialStep; });
  };
  // An unrelated change that succeeds puts the guest on disk at step 0. The failed save below is
  // then measured against a known state.
  auto consent = client.Post(("/api/v1/user/" + std::to_string(guest.user_id) +
                              "/personalizedads?api_token=" + guest.token)
                                 .c_str(),
                             httplib::Params{{"option", "yes"}});
  ASSERT_TRUE(consent && consent->status == 200);
  EXPECT_EQ(step_on_disk(), 0);  // the guest is on disk with the answer
  // Saving fails while the folder is gone: an error, and the world as it is on disk.
  std::filesystem::remove_all(folder_);
  auto failed = tutorial();
  // The server must still answer when it can't save. A dropped connection would leave the client
  // unsure what happened.
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  // The step was undone in memory too. Otherwise the player would see progress that a restart
  // takes away.
  EXPECT_EQ(step_in_world(), 0);
  // Saved again once the folder is back, before the answer.
  std::filesystem::create_directories(folder_);
  auto saved = tutorial();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  // The file is read as soon as the answer arrives, without stopping the server, so a save made
  // later in the background would fail here.
  EXPECT_EQ(step_on_disk(), 1);
  EXPECT_EQ(step_in_world(), 1);
}

// Eight threads with ten requests each give the 80 answers expected below. Saves may overlap, and
// no writer's change may be lost to another's.
TEST_F(StateTest, ManyWritersAreEachAnsweredAfterTheirChangeIsSaved) {
  Server server(options_);
  ASSERT_TRUE(server.Start(0));
  std::vector<Server::Credentials> guests;
  for (int i = 0; i < 8; ++i) guests.push_back(server.CreateGuest());
  std::vector<std::thread> writers;
  // Atomic because all the threads add to it.
  std::atomic<int> answered{0};
  for (const auto& guest : guests) {
    // Each thread has its own copy of the guest and its own client, so the server is the thing
    // they share.
    writers.emplace_back([&, guest] {
      httplib::Client client("127.0.0.1", server.port());
      for (int i = 0; i < 10; ++i) {
        auto result = client.Post(("/api/v1/user/" + std::to_string(guest.user_id) +
                                   "/personalizedads?api_token=" + guest.token)
                                      .c_str(),
                                  httplib::Params{{"option", i % 2 ? "yes" : "no"}});
        // The values alternate from "no" at i = 0 to "yes" at i = 9, so every guest must end on
        // Yes. An older save landing last would show up as No.
        if (result && result->status == 200) ++answered;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(answered, 80);
  // The server is still running, so the file must already hold each guest's last answered change
  // without help from a shutdown.
  World saved;
  ASSERT_TRUE(saved.Load(*engine::ReadFileToString(options_.state_file), nullptr));
  for (const auto& guest : guests) {
    ASSERT_NE(saved.FindUser(guest.user_id), nullptr);
    EXPECT_EQ(saved.FindUser(guest.user_id)->Info->Personalized_Ads,
              game::model::PersonalizedAds::Yes);
  }
}

TEST(SeedTest, TheSameSeedGivesTheSameWorld) {
  World a, b, c;
  // The time is the same for all three worlds, so a and c differ in the seed alone. Comparing the
  // saved text also requires Save to write equal worlds in the same order.
  a.Seed(11, 1800000000);
  b.Seed(11, 1800000000);
  c.Seed(12, 1800000000);
  EXPECT_EQ(a.Save(), b.Save());
  EXPECT_NE(a.Save(), c.Save());
  EXPECT_GE(a.state().malls.size(), 1u);
  EXPECT_GE(a.state().shows.size(), 1u);
}

// Neighbours' floors are never furnished by a player; their counter and till must still be
// catalogue items, or the visiting client has nothing to draw.
TEST(SeedTest, EveryStoreHasTheCataloguesCounterAndTill) {
  auto item = [](int32_t id, int32_t category) {
    ItemInfo info;
    info.id = id;
    info.kind = ItemInfo::Kind::kDecoration;
    info.category = category;
    return info;
  };
  World world;
  // The expected counter has category 103 and the till 104. The item of category 101 is there to
  // be passed over, so taking just any decoration would fail.
  world.Seed(11, 1800000000, {item(70001, 101), item(70002, 103), item(70003, 104)});
  // With no stores the loop would check nothing and the test would still pass.
  ASSERT_FALSE(world.state().stores.empty());
  for (const auto& store : world.state().stores) {
    SCOPED_TRACE(store.owner);
    EXPECT_EQ(store.store->Customization->Counter, 70002);
    EXPECT_EQ(store.store->Customization->Register, 70003);
  }
}

}  // namespace
}  // namespace server::testing

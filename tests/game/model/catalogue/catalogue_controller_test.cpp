/*
 * Checks how CatalogueController obtains a catalogue and how it answers questions about one. The
 * first group runs GetCatalogue as a routine, frame by frame, against a fake fetcher and a cache
 * folder of its own: the path gives a cache name, a readable cached file is used, and otherwise
 * the download is unpacked, decoded and saved. Failures must reach the callback once and leave the
 * previous catalogue in place. The second group skips loading, hands a small catalogue to
 * SetCatalogue and checks the order, duplicates, missing ids and object identity of the query
 * results.
 */
#include "game/model/catalogue/catalogue_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/io/msgpack/gzip.h"
#include "engine/routine/routine.h"
#include "engine/time/frame_clock.h"
#include "game/model/catalogue/catalogue_writer.h"
#include "tests/game/model/catalogue/fixtures.h"

namespace game::model {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

constexpr const char* kPath = "qlm/msgpack/1650175412.mp.gz";
// Must equal what the fixture's build_cdn_url makes of kPath, because the fake fetcher's answers
// are set by full URL.
constexpr const char* kUrl = "http://cdn.test/qlm/msgpack/1650175412.mp.gz";

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty result, not an error.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A second catalogue, told apart from the worked example by its item id.
Bytes OtherBody() {
  auto c = testing::WorkedExampleCatalogue();
  // The item is copied before its id changes, so the object TeeItem returned stays as it was. The
  // fresh map below then holds this item alone, under a key that matches its Id.
  auto item = std::make_shared<Item>(*testing::TeeItem());
  item->Id = 2002;
  c->items = std::make_shared<ItemMap>();
  c->items->Insert(2002, item);
  return EncodeCatalogue(*c);
}

class CatalogueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. Leftovers under the same name are removed before the folder is made.
    folder_ = fs::path(::testing::TempDir()) /
              ("catalogue_store_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fetcher_ = std::make_shared<FakeCatalogueFetcher>();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // An empty argument means the test's own folder. The callback for the loading text captures the
  // fixture, so the controller must not outlive it.
  CatalogueController MakeController(fs::path folder = {}) {
    CatalogueControllerOptions options;
    options.cache_folder = folder.empty() ? folder_ : folder;
    options.fetcher = fetcher_;
    options.build_cdn_url = [](std::string_view path) {
      return "http://cdn.test/" + std::string(path);
    };
    options.set_loading_text = [this](std::string_view text) { loading_.emplace_back(text); };
    return CatalogueController(std::move(options));
  }

  // Runs GetCatalogue to its end, one frame at a time; returns the number of frames.
  int Run(CatalogueController& controller, const std::string& path) {
    // Only the results of the callbacks start afresh with each run; loading_, log_ and the
    // fetcher's requests go on collecting through the whole test.
    successes_ = 0;
    failures_.clear();
    // Start already runs the routine up to its first wait, so a run that never has to wait ends
    // here and reports 0 frames.
    engine::RoutineHandle handle = scheduler_.Start(controller.GetCatalogue(
        path, [this] { ++successes_; },
        [this](const std::string& error) { failures_.push_back(error); }));
    int frames = 0;
    // The limit keeps a routine that never finishes from hanging the test; the check after the
    // loop then reports it.
    while (handle.is_running() && frames < 100) {
      // Success must be the routine's last step: as long as it is still running, the callback may
      // not have been called.
      EXPECT_EQ(successes_, 0);
      // The clock moves on before the scheduler resumes, so the routine sees the new frame's time.
      clock_.BeginFrame(1.0f / 32);
      scheduler_.ResumeFrame();
      ++frames;
    }
    EXPECT_FALSE(handle.is_running());
    return frames;
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted to be comparable with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::shared_ptr<FakeCatalogueFetcher> fetcher_;
  std::vector<std::string> loading_;
  engine::FrameClock clock_;
  // Built from clock_, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  engine::RoutineScheduler scheduler_{clock_};
  int successes_ = 0;
  std::vector<std::string> failures_;
  engine::LogCapture log_;
};

TEST_F(CatalogueStoreTest, MissDownloadsCachesDecompressedAndPrunesOldCatalogues) {
  // The old catalogues cover both endings, .mp and .mp.gz, and both must go. The text file shows
  // that pruning leaves other files alone.
  WriteFile(folder_ / "1500000000.mp", Bytes{1});
  WriteFile(folder_ / "1400000000.mp.gz", Bytes{2});
  WriteFile(folder_ / "notes.txt", Bytes{3});
  Bytes body = testing::WorkedExampleBody();
  fetcher_->SetAnswer(kUrl, {engine::GzipCompress(body), {}, 3});
  CatalogueController controller = MakeController();

  int frames = Run(controller, kPath);

  EXPECT_GE(frames, 2);  // waited for the download
  EXPECT_EQ(successes_, 1);
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(fetcher_->requests(), std::vector<std::string>{kUrl});
  ASSERT_TRUE(controller.Catalogue());
  EXPECT_EQ(controller.GetItem(1001)->Name, "Tee");
  EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"1650175412.mp", "notes.txt"}));
  // The server sends gzip but the cache holds the unpacked bytes, which is why the file's name has
  // lost its .gz.
  EXPECT_EQ(ReadFile(folder_ / "1650175412.mp"), body);
  EXPECT_EQ(loading_, (std::vector<std::string>{"Loading Catalogue", "Reading Catalogue"}));
  EXPECT_TRUE(log_.Contains(std::string("serverCataloguePath path: ") + kPath));
  EXPECT_TRUE(log_.Contains(std::string("downloading from : ") + kUrl));
}

TEST_F(CatalogueStoreTest, HitReadsTheCacheWithoutTheNetworkEvenWhenTheServerChanged) {
  WriteFile(folder_ / "1650175412.mp", testing::WorkedExampleBody());
  // The server offers item 2002 and the cache holds 1001, so the first id in the catalogue tells
  // which of the two was read.
  fetcher_->SetBody(kUrl, engine::GzipCompress(OtherBody()));
  // The second round uses a new controller, so its catalogue can only come from the file, which
  // the first read must have left in place.
  for (int run = 0; run < 2; ++run) {
    CatalogueController controller = MakeController();
    Run(controller, kPath);
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(controller.Catalogue()->items->entry(0).first, 1001);
  }
  EXPECT_TRUE(fetcher_->requests().empty());
  EXPECT_TRUE(log_.Contains("Reading already cached catalogue from: " +
                            (folder_ / "1650175412.mp").string()));
}

TEST_F(CatalogueStoreTest, CorruptCacheIsDeletedAndDownloadedOnce) {
  Bytes truncated = testing::WorkedExampleBody();
  // Cutting the body short leaves a file that exists but cannot be decoded, so finding the file is
  // not enough to count as a hit.
  truncated.resize(60);
  WriteFile(folder_ / "1650175412.mp", truncated);
  fetcher_->SetBody(kUrl, engine::GzipCompress(OtherBody()));
  CatalogueController controller = MakeController();
  Run(controller, kPath);
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(fetcher_->requests().size(), 1u);
  EXPECT_EQ(controller.Catalogue()->items->entry(0).first, 2002);
  // The download has taken the broken file's place, so a later run would find a good cache.
  EXPECT_EQ(ReadFile(folder_ / "1650175412.mp"), OtherBody());
}

TEST_F(CatalogueStoreTest, CorruptCacheAndBadDownloadFailOnceAndCacheNothing) {
  // The cache and the download hold the same unusable bytes, so both attempts fail. The run must
  // still report one failure, not one for each attempt, and must not ask the server again.
  WriteFile(folder_ / "1650175412.mp", Bytes{0x92, 0x01});
  fetcher_->SetBody(kUrl, engine::GzipCompress(Bytes{0x92, 0x01}));
  CatalogueController controller = MakeController();
  auto previous = testing::WorkedExampleCatalogue();
  controller.SetCatalogue(previous);
  Run(controller, kPath);
  EXPECT_EQ(successes_, 0);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(fetcher_->requests().size(), 1u);
  // Compared as pointers: the controller still holds the very object it had before the run.
  EXPECT_EQ(controller.Catalogue(), previous);
  EXPECT_EQ(controller.last_error(), failures_[0]);
  // The broken cache file is deleted and the broken download is never written, so the folder ends
  // up empty.
  EXPECT_TRUE(FilesInFolder().empty());
}

// One way for a download to go wrong. The text in logged is looked for twice, in the message given
// to the failure callback and in the error log.
struct FailureCase {
  const char* name;
  FakeCatalogueFetcher::Answer answer;
  const char* logged;
};

TEST_F(CatalogueStoreTest, FailedDownloadsReportFailureAndChangeNothing) {
  // The cases follow the stages of a download: the request itself fails, the body is not gzip, the
  // unpacked body holds no catalogue, or it cannot be decoded. An empty body without a transport
  // error counts as bad gzip, not as a failed request.
  const FailureCase cases[] = {
      {"404", {{}, "HTTP/1.1 404 Not Found", 2}, "error downloading: HTTP/1.1 404 Not Found"},
      {"connection error", {{}, "Couldn't connect to server", 1}, "error downloading: "},
      {"not gzip", {Bytes(30, 'x'), {}, 1}, "not a gzip stream"},
      {"empty body", {{}, {}, 1}, "not a gzip stream"},
      {"nil body", {engine::GzipCompress(Bytes{0xc0}), {}, 1}, "holds no catalogue"},
      {"empty root map", {engine::GzipCompress(Bytes{0x80}), {}, 1}, "holds no catalogue"},
      {"does not decode", {engine::GzipCompress(Bytes{0x84, 0xa5}), {}, 1}, "does not decode"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An older catalogue is put there for each case. It must survive, which shows that pruning
    // waits until a new catalogue has been accepted.
    WriteFile(folder_ / "1400000000.mp", Bytes{1});
    fetcher_->SetAnswer(kUrl, c.answer);
    CatalogueController controller = MakeController();
    auto previous = testing::WorkedExampleCatalogue();
    controller.SetCatalogue(previous);
    Run(controller, kPath);
    EXPECT_EQ(successes_, 0);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(failures_[0].find(c.logged), std::string::npos) << failures_[0];
    EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, c.logged));
    EXPECT_EQ(controller.Catalogue(), previous);
    // Nothing saved, nothing pruned.
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"1400000000.mp"});
  }
}

TEST_F(CatalogueStoreTest, CacheFolderThatCannotBeMadeFailsTheRun) {
  WriteFile(folder_ / "blocker", Bytes{1});
  fetcher_->SetBody(kUrl, engine::GzipCompress(testing::WorkedExampleBody()));
  // The parent of this folder is a regular file, so creating the folder has to fail whatever the
  // user's permissions are.
  CatalogueController controller = MakeController(folder_ / "blocker" / "Cache");
  Run(controller, kPath);
  EXPECT_EQ(successes_, 0);
  EXPECT_EQ(failures_.size(), 1u);
  // The download itself is good here, yet the catalogue is not taken over when it cannot be
  // cached.
  EXPECT_EQ(controller.Catalogue(), nullptr);
}

TEST_F(CatalogueStoreTest, CacheNamesArePlainFileNamesOnly) {
  // The name is what follows the last slash, without the final .gz. Folders and a host in front of
  // it play no part, as the third path shows.
  const std::pair<const char*, const char*> accepted[] = {
      {"qlm/msgpack/1650175412.mp.gz", "1650175412.mp"},
      {"catalogue.mp.gz", "catalogue.mp"},
      {"http://cdn.example/x/a_b-1.mp.gz", "a_b-1.mp"},
  };
  for (const auto& [path, name] : accepted) {
    std::string error;
    EXPECT_EQ(CatalogueController::CacheNameOf(path, &error), std::optional<std::string>(name))
        << path << ": " << error;
  }
  // Some of these have no name left, such as "qlm/.gz". Others would leave the cache folder or
  // hide in it: taking .gz off "...gz" leaves "..", and so would cutting three characters off
  // "..xgz". The rest contain a space, a backslash, a percent sign or a letter outside ASCII.
  const char* refused[] = {"",           "gz",          "qlm/",          "qlm/.gz",
                           "qlm/...gz",  "qlm/..xgz",   "qlm/.abc",      "qlm/a b.mp.gz",
                           "a/..\\x.gz", "a/%2e%2e.gz", "a/\xc3\xa9.gz", "qlm/x/"};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(CatalogueController::CacheNameOf(path, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(CatalogueStoreTest, UnsafePathIsRefusedBeforeAnyRequest) {
  // A good answer waits at this address, so the run can only fail because the path was refused.
  fetcher_->SetBody("http://cdn.test/qlm/..xgz",
                    engine::GzipCompress(testing::WorkedExampleBody()));
  CatalogueController controller = MakeController();
  int frames = Run(controller, "qlm/..xgz");
  // Zero frames means that the routine ended inside Start, without ever waiting for a download.
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(successes_, 0);
  EXPECT_EQ(failures_.size(), 1u);
  EXPECT_TRUE(fetcher_->requests().empty());
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "plain file"));
  EXPECT_TRUE(FilesInFolder().empty());
}

// ---- queries ----

std::shared_ptr<Item> MakeItem(int32_t id, int32_t category, int32_t status = 1) {
  auto item = std::make_shared<Item>();
  item->Id = id;
  item->Name = "item " + std::to_string(id);
  item->Category = category;
  item->Status = status;
  return item;
}

std::shared_ptr<Mall> MakeMall(const char* id, Mall::MallType type, bool closed) {
  auto mall = std::make_shared<Mall>();
  mall->Id = id;
  mall->Type = type;
  mall->Closed = closed;
  return mall;
}

std::shared_ptr<Collection> MakeCollection(int32_t id, Collection::CollectionType type) {
  auto c = std::make_shared<Collection>();
  c->Id = id;
  c->Type = type;
  return c;
}

// The catalogue is uneven on purpose. Category 504 lists id 77, which has no item; item 9 has
// category 701, which has no index entry; and 901 is indexed but empty. Each gap separates queries
// that read the index from queries that read the items.
class CatalogueQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = std::make_shared<Catalogue>();
    c->items = std::make_shared<ItemMap>();
    for (auto item : {MakeItem(3, 504), MakeItem(5, 505), MakeItem(8, 504, 2), MakeItem(9, 701)}) {
      c->items->Insert(item->Id, item);
    }
    c->categories = std::make_shared<CategoryMap>();
    // The order 8, 3 differs from the items' order 3, 8, so a result shows whether it follows the
    // index or the catalogue.
    c->categories->Insert(504, std::make_shared<CategoryIds>(CategoryIds{8, 3, 77}));
    c->categories->Insert(505, std::make_shared<CategoryIds>(CategoryIds{5}));
    c->categories->Insert(901, std::make_shared<CategoryIds>());
    c->malls =
        std::make_shared<MallList>(MallList{MakeMall("1", Mall::MallType::Store, false),
                                            MakeMall("2", Mall::MallType::PremiumStore, false),
                                            MakeMall("3", Mall::MallType::PremiumStore, true),
                                            MakeMall("4", Mall::MallType::VipStore, false),
                                            MakeMall("5", Mall::MallType::VipStore, true),
                                            MakeMall("6", Mall::MallType::PremiumStore, false),
                                            MakeMall("Mall", Mall::MallType::CheapStore, false)});
    c->collections = std::make_shared<CollectionMap>();
    for (auto col : {MakeCollection(20, Collection::CollectionType::Vip),
                     MakeCollection(10, Collection::CollectionType::Regular),
                     MakeCollection(30, Collection::CollectionType::Vip),
                     MakeCollection(40, Collection::CollectionType::Premium)}) {
      c->collections->Insert(col->Id, col);
    }
    controller_.SetCatalogue(c);
  }

  // Gives the keys in the map's own order of iteration, which the tests rely on to check ordering;
  // nothing is sorted here.
  static std::vector<int32_t> Keys(const ItemMap& map) {
    std::vector<int32_t> keys;
    for (const auto& [k, v] : map) keys.push_back(k);
    return keys;
  }
  template <class T>
  static std::vector<int32_t> Ids(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<int32_t> ids;
    for (const auto& x : list) ids.push_back(x->Id);
    return ids;
  }

  // Default options are enough, without a fetcher or a cache folder, because the queries need only
  // what SetCatalogue provides.
  CatalogueController controller_{CatalogueControllerOptions{}};
  engine::LogCapture log_;
};

TEST_F(CatalogueQueryTest, MissingItemGivesANewPlaceholderEachTime) {
  auto a = controller_.GetItem(42);
  auto b = controller_.GetItem(42);
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kWarning, "Item not in the catalogue: 42"));
  EXPECT_EQ(a->Id, 42);
  EXPECT_EQ(a->Name, "Unknown");
  EXPECT_EQ(a->Category, 0);
  // Two different objects, so a change made to one placeholder cannot show up in another.
  EXPECT_NE(a, b);
  // Asking for an unknown id must not add it to the catalogue.
  EXPECT_FALSE(controller_.GetAllItems()->Contains(42));
  EXPECT_TRUE(controller_.GetAssets(42)->empty());
  // A stored item is handed out itself.
  EXPECT_EQ(controller_.GetItem(3), *controller_.GetAllItems()->Find(3));
  EXPECT_EQ(controller_.GetAssets(3), controller_.GetItem(3)->Assets());
}

TEST_F(CatalogueQueryTest, ItemsByIdsKeepCatalogueOrderOrGivenOrder) {
  const int32_t ids[] = {5, 3, 99, 5};
  // The map follows the catalogue and holds each item once: 5, 3, 99, 5 becomes 3, 5. The list
  // follows the request and keeps repeats: 5, 3, 5. Both drop 99 and make no placeholder for it.
  EXPECT_EQ(Keys(controller_.GetItems(ids)), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(Ids(controller_.GetItemsEnumerable(ids)), (std::vector<int32_t>{5, 3, 5}));
  EXPECT_EQ(controller_.GetItemsEnumerable(ids)[0], controller_.GetItem(5));
}

TEST_F(CatalogueQueryTest, CategoryQueries) {
  auto stored = controller_.GetCategoryItemIds(504);
  EXPECT_EQ(stored, *controller_.Catalogue()->categories->Find(504));  // the stored array
  EXPECT_EQ(controller_.GetIdsByCategory(504), (std::vector<int32_t>{8, 3, 77}));
  // Id 77 is in the index but has no item, so it disappears here while the plain id list above
  // keeps it.
  EXPECT_EQ(Keys(controller_.GetItemsByCategory(504)), (std::vector<int32_t>{3, 8}));
  EXPECT_TRUE(controller_.GetItemsByCategory(901).empty());
  const int32_t categories[] = {505, 504, 505};
  // Categories are taken in the order given: 505 adds 5, then 504 adds 3 and 8 in catalogue order,
  // and the second 505 adds nothing new.
  EXPECT_EQ(Keys(controller_.GetItemsByCategories(categories)), (std::vector<int32_t>{5, 3, 8}));
  // The id version only joins the index lists: 5, then 8, 3, 77, then 5 again. Repeats stay, and
  // so does the id without an item.
  EXPECT_EQ(controller_.getItemIdsByCategories(categories), (std::vector<int32_t>{5, 8, 3, 77, 5}));
  // Status exactly 1, by the item's own category (9 is under no index entry).
  const int32_t good[] = {504, 701};
  // Item 8 is in category 504 but has status 2, so it is left out. A category without an index
  // entry is no error here, unlike in the queries that use the index.
  EXPECT_EQ(controller_.GetGoodItemIdsByCategories(good), (std::vector<int32_t>{3, 9}));
}

TEST_F(CatalogueQueryTest, ItemListByCategoryIsComputedWhileWalked) {
  CategoryItemRange range = controller_.GetItemListByCategory(504);
  // Item 77 is added after the range was made and still turns up in the walk, so the items are
  // looked up during the walk and not when the range is created.
  controller_.SetItem(MakeItem(77, 504));
  std::vector<int32_t> walked;
  for (const auto& item : range) walked.push_back(item->Id);
  EXPECT_EQ(walked, (std::vector<int32_t>{8, 3, 77}));
}

TEST_F(CatalogueQueryTest, MissingCategoryOrCollectionIsNotFound) {
  // One known and one unknown category: a single missing one makes the whole call throw instead of
  // giving a partial result.
  const int32_t missing[] = {504, 1234};
  EXPECT_THROW(controller_.GetIdsByCategory(1234), CatalogueNotFoundError);
  EXPECT_THROW(controller_.GetCategoryItemIds(1234), CatalogueNotFoundError);
  EXPECT_THROW(controller_.GetItemsByCategory(1234), CatalogueNotFoundError);
  // The range is lazy about items but not about the category: an unknown one throws at the call,
  // before any walk.
  EXPECT_THROW(controller_.GetItemListByCategory(1234), CatalogueNotFoundError);
  EXPECT_THROW(controller_.GetItemsByCategories(missing), CatalogueNotFoundError);
  EXPECT_THROW(controller_.getItemIdsByCategories(missing), CatalogueNotFoundError);
  EXPECT_THROW(controller_.GetCollection(11), CatalogueNotFoundError);
  EXPECT_THROW(controller_.UnlockCollection(11), CatalogueNotFoundError);
}

TEST_F(CatalogueQueryTest, SetItemReplacesInPlaceOrAppends) {
  auto replacement = MakeItem(5, 999);
  controller_.SetItem(replacement);
  controller_.SetItem(MakeItem(1, 504));
  // Item 5 keeps its second place although it is a new object, and item 1 goes to the end, so the
  // order is that of insertion and not of the ids.
  EXPECT_EQ(Keys(*controller_.GetAllItems()), (std::vector<int32_t>{3, 5, 8, 9, 1}));
  EXPECT_EQ(controller_.GetItem(5), replacement);
}

TEST_F(CatalogueQueryTest, MallQueries) {
  auto names = [](const std::vector<std::shared_ptr<Mall>>& malls) {
    std::vector<std::string> ids;
    for (const auto& m : malls) ids.push_back(*m->Id);
    return ids;
  };
  // Regular malls are the open ones of type PremiumStore: 3 is closed, and the Store and
  // CheapStore types do not count.
  EXPECT_EQ(names(controller_.GetRegularMalls()), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(names(controller_.GetVipMalls()), (std::vector<std::string>{"4"}));
  EXPECT_EQ(controller_.GetMallById("Mall"), controller_.Catalogue()->malls->back());
  // Ids are compared with regard to case, and an unknown mall gives null where a missing category
  // or collection throws.
  EXPECT_EQ(controller_.GetMallById("mall"), nullptr);
  EXPECT_EQ(controller_.GetMallById("3"), controller_.Catalogue()->malls->at(2));  // closed too
}

TEST_F(CatalogueQueryTest, CollectionQueries) {
  EXPECT_EQ(Ids(controller_.GetVipCollections()), (std::vector<int32_t>{20, 30}));
  EXPECT_EQ(Ids(controller_.GetPremiumCollections()), (std::vector<int32_t>{40}));
  EXPECT_EQ(Ids(controller_.GetRegularCollections()), (std::vector<int32_t>{10}));
  auto stored = controller_.GetCollection(30);
  EXPECT_FALSE(stored->ForceUnlock);
  controller_.UnlockCollection(30);
  // The object fetched before the call shows the change, so UnlockCollection sets the flag on the
  // stored collection and not on a copy.
  EXPECT_TRUE(stored->ForceUnlock);
  EXPECT_EQ(controller_.GetVipCollections()[1], stored);
}

// Here SetCatalogue is never called. Lists come back empty and single lookups give a placeholder
// or null, but an unknown category or collection still throws, as it does with a catalogue.
TEST(CatalogueQueryWithoutCatalogueTest, BehavesAsAnEmptyCatalogue) {
  engine::LogCapture log;
  CatalogueController controller{CatalogueControllerOptions{}};
  EXPECT_EQ(controller.GetItem(1)->Name, "Unknown");
  EXPECT_TRUE(controller.GetVipMalls().empty());
  EXPECT_TRUE(controller.GetRegularCollections().empty());
  EXPECT_EQ(controller.GetMallById("1"), nullptr);
  EXPECT_THROW(controller.GetIdsByCategory(504), CatalogueNotFoundError);
  EXPECT_THROW(controller.GetCollection(1), CatalogueNotFoundError);
  // An item can be stored even with no catalogue set beforehand, and it is found afterwards.
  controller.SetItem(MakeItem(4, 504));
  EXPECT_EQ(controller.GetItem(4)->Id, 4);
}

}  // namespace
}  // namespace game::model

/*
 * Checks what the storage classes leave on disk: which folders they choose, the permissions, the
 * file contents and how they recover from damage. A restart is imitated by opening a second store
 * on the same path, so the second one knows only what the first one wrote. Damage is planted by
 * writing raw bytes past the stores, and LogCapture shows whether it was reported. Tests that
 * touch the disk work in a TempFolder of their own, which is removed afterwards.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/io/app_folders.h"
#include "engine/io/credential_store.h"
#include "engine/io/file_util.h"
#include "engine/io/preference_store.h"
#include "gtest/gtest.h"
#include "tests/engine/io/temp_folder.h"

namespace engine {
namespace {

using testing::TempFolder;

// The mask drops the file type bits from st_mode, leaving the nine permission bits to compare with
// values such as 0600.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// A file that cannot be read yields a marker text, so the comparison fails with a readable
// message.
std::string Slurp(const std::filesystem::path& path) {
  return ReadFileToString(path).value_or("<unreadable>");
}

// Writes straight to the target without the atomic writer, which lets tests plant partial or
// damaged contents. The stream is a temporary that closes at the end of the statement, so the
// bytes are there for the next reader.
void WriteRaw(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts names containing ".tmp.", the mark by which these tests recognise the temporary files of
// an atomic write.
size_t TempFilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) ++count;
  }
  return count;
}

// ---------------------------------------------------------------- app folders

TEST(AppFoldersTest, ResolvesFromDataDirOrXdg) {
  struct Case {
    const char* name;
    std::string data_dir;
    std::map<std::string, std::string> env;
    std::string data, cache, temporary;
  };
  // A given data dir takes everything below itself and ignores the environment. Otherwise the app
  // name, "q" here, is appended to each XDG folder or to its default below HOME, and the temporary
  // folder goes inside the cache. A relative or empty XDG value counts as not set.
  const Case cases[] = {
      {"data dir wins",
       "/d",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}},
       "/d/data",
       "/d/cache",
       "/d/tmp"},
      {"xdg folders",
       "",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/xd"}, {"XDG_CACHE_HOME", "/xc"}},
       "/xd/q",
       "/xc/q",
       "/xc/q/tmp"},
      {"home defaults",
       "",
       {{"HOME", "/h"}},
       "/h/.local/share/q",
       "/h/.cache/q",
       "/h/.cache/q/tmp"},
      {"relative xdg ignored",
       "",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", ""}},
       "/h/.local/share/q",
       "/h/.cache/q",
       "/h/.cache/q/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment is passed in as a lookup function, so the cases leave the variables of the
    // test process alone. An unset name gives nullptr, as getenv does; the returned pointers stay
    // valid because the map belongs to cases.
    AppFolders folders = AppFolders::Resolve(c.data_dir, "q", [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(folders.data, c.data);
    EXPECT_EQ(folders.cache, c.cache);
    EXPECT_EQ(folders.temporary_cache, c.temporary);
  }
}

TEST(AppFoldersTest, CreatesOwnerOnlyFoldersAndNarrowsExistingOnes) {
  TempFolder temp;
  // Only run/data exists beforehand, and with mode 0755. One Create() therefore has to narrow an
  // existing folder and make the missing ones.
  std::filesystem::create_directories(temp / "run/data");
  ::chmod((temp / "run/data").c_str(), 0755);
  AppFolders folders = AppFolders::Resolve((temp / "run").string());
  std::string error;
  ASSERT_TRUE(folders.Create(&error)) << error;
  for (const auto& folder : {folders.data, folders.cache, folders.temporary_cache}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
  }
}

TEST(AppFoldersTest, ReportsAFolderThatCannotBeMade) {
  TempFolder temp;
  // A regular file stands where the base folder should be, so nothing can be created below it.
  WriteRaw(temp / "file", "x");
  AppFolders folders = AppFolders::Resolve((temp / "file").string());
  std::string error;
  EXPECT_FALSE(folders.Create(&error));
  EXPECT_FALSE(error.empty());
}

// ---------------------------------------------------------------- atomic writes

TEST(AtomicFileWriterTest, ReplacesContentsOwnerOnlyAndLeavesNoTemporaryFile) {
  TempFolder temp;
  auto path = temp / "f.json";
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  // The length 9 is given because a bare literal would end at the NUL: three letters, the NUL and
  // five more letters. The second write also shows that an existing file is replaced and not
  // appended to.
  ASSERT_TRUE(WriteFileAtomic(path, std::string("new\0bytes", 9)));
  EXPECT_EQ(Slurp(path), std::string("new\0bytes", 9));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(TempFilesIn(temp.path()), 0u);
}

TEST(AtomicFileWriterTest, AnInterruptedWriteLeavesTheOldFileIntact) {
  TempFolder temp;
  auto path = temp / "f.json";
  ASSERT_TRUE(WriteFileAtomic(path, "old contents"));
  {
    // The inner scope makes the writer's destructor run before the checks below. Without a Commit
    // it has to remove its temporary file, which the final count of 0 confirms.
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Append("half of the new cont"));
    EXPECT_EQ(Slurp(path), "old contents");  // nothing visible before the rename
    // Dropped before Commit, as when the process stops mid-write.
  }
  EXPECT_EQ(Slurp(path), "old contents");
  EXPECT_EQ(TempFilesIn(temp.path()), 0u);
}

TEST(AtomicFileWriterTest, AFailedWriteIsReportedNotThrown) {
  TempFolder temp;
  std::string error;
  // The parent folder does not exist and the writer does not create it; the message has to name
  // the path.
  EXPECT_FALSE(WriteFileAtomic(temp / "missing/folder/f", "x", &error));
  EXPECT_NE(error.find("missing/folder"), std::string::npos) << error;
}

// ---------------------------------------------------------------- preferences

class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return temp_ / "prefs.json"; }
  TempFolder temp_;
  LogCapture log_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirTypes) {
  {
    // The scope destroys this store before the next one opens, and its last change shows that
    // destruction does not save.
    PreferenceStore prefs(path());
    prefs.SetString("text", "quote \" back\\slash é \n line");
    prefs.SetString("nul", std::string("a\0b", 3));
    prefs.SetString("empty", "");
    prefs.SetInt("min", std::numeric_limits<int32_t>::min());
    prefs.SetInt("max", std::numeric_limits<int32_t>::max());
    // One third has no exact decimal or binary form, so the exact comparison after reloading
    // requires that the file keeps enough digits to restore the same float.
    prefs.SetFloat("third", 1.0f / 3.0f);
    prefs.SetFloat("whole", 3.0f);
    prefs.SetString("replaced", "first");
    // The last write decides the type as well as the value, so reading this key as a text later
    // gives the default.
    prefs.SetInt("replaced", 7);
    prefs.SetString("gone", "x");
    prefs.DeleteKey("gone");
    ASSERT_TRUE(prefs.Save());
    prefs.SetString("unsaved", "lost");  // never saved
  }
  PreferenceStore prefs(path());
  EXPECT_EQ(prefs.GetString("text"), "quote \" back\\slash é \n line");
  EXPECT_EQ(prefs.GetString("nul"), std::string("a\0b", 3));
  EXPECT_TRUE(prefs.HasKey("empty"));
  // An empty text is a stored value, so the default is not used; only an absent key or another
  // type brings it in.
  EXPECT_EQ(prefs.GetString("empty", "dflt"), "");
  EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(prefs.GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(prefs.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(prefs.GetFloat("whole"), 3.0f);
  // 3.0f has to be saved in a form that still reads as a float, not as a bare 3 that would come
  // back as an int.
  EXPECT_EQ(prefs.GetInt("whole", -1), -1) << "a float is not an int";
  EXPECT_EQ(prefs.GetInt("replaced"), 7);
  EXPECT_EQ(prefs.GetString("replaced", "dflt"), "dflt") << "an int is not a text";
  EXPECT_FALSE(prefs.HasKey("gone"));
  EXPECT_FALSE(prefs.HasKey("unsaved"));
  EXPECT_EQ(prefs.GetString("absent", "dflt"), "dflt");
  // The first store opened with no file on disk, so this also shows that a missing file is normal
  // and not an error.
  EXPECT_EQ(log_.Count(LogLevel::kError), 0u);
}

TEST_F(PreferenceStoreTest, DeleteAllReachesTheFileWithTheNextSave) {
  {
    PreferenceStore prefs(path());
    prefs.SetInt("a", 1);
    prefs.SetString("b", "2");
    ASSERT_TRUE(prefs.Save());
    // Changes memory only. The file still holds both keys until a Save(), as the fresh store after
    // this scope shows.
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("a"));
  }
  EXPECT_TRUE(PreferenceStore(path()).HasKey("a")) << "not saved yet";
  {
    PreferenceStore prefs(path());
    prefs.DeleteAll();
    ASSERT_TRUE(prefs.Save());
  }
  EXPECT_FALSE(PreferenceStore(path()).HasKey("a"));
}

TEST_F(PreferenceStoreTest, ADamagedFileIsReportedAndReadAsEmpty) {
  // Each of these has to be handled as one damaged file, the empty one included. The last has
  // 300000 open brackets, which a parser recursing once per level without a limit could not
  // survive.
  const std::pair<const char*, std::string> cases[] = {
      {"not json", "{\"a\": 1,"},
      {"empty file", ""},
      {"array", "[1, 2]"},
      {"binary", std::string("\x00\xff\x10{", 4)},
      {"deeply nested", "{\"b\": " + std::string(300000, '[')},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // The log capture is shared by all cases, so it is emptied to keep an earlier message from
    // satisfying this case.
    log_.Clear();
    WriteRaw(path(), bytes);
    PreferenceStore prefs(path());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(log_.Contains(LogLevel::kError, "damaged"));
    // Damage must not block later use: the next save replaces the bad file with a good one.
    prefs.SetInt("a", 5);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PreferenceStore(path()).GetInt("a"), 5);
  }
}

TEST_F(PreferenceStoreTest, AValueOfAnUnknownKindCostsOnlyThatKey) {
  // The array is a kind the store does not hold, and 99999999999 is above the int32 maximum of
  // 2147483647. Both keys are dropped while their neighbours load.
  WriteRaw(path(), R"({"good": "yes", "odd": [1], "big": 99999999999, "n": 4})");
  PreferenceStore prefs(path());
  EXPECT_EQ(prefs.GetString("good"), "yes");
  EXPECT_EQ(prefs.GetInt("n"), 4);
  EXPECT_FALSE(prefs.HasKey("odd"));
  EXPECT_FALSE(prefs.HasKey("big"));
  EXPECT_TRUE(log_.Contains(LogLevel::kError, "\"odd\""));
}

TEST_F(PreferenceStoreTest, AnInterruptedSaveLeavesThePreviousValues) {
  {
    PreferenceStore prefs(path());
    prefs.SetString("k", "before");
    ASSERT_TRUE(prefs.Save());
  }
  // A save that stopped before its rename leaves a partial temporary file behind.
  WriteRaw(temp_ / "prefs.json.tmp.AbC123", "{\"k\": \"aft");
  PreferenceStore prefs(path());
  EXPECT_EQ(prefs.GetString("k"), "before");
  EXPECT_EQ(log_.Count(LogLevel::kError), 0u);
}

TEST_F(PreferenceStoreTest, AFailedSaveIsReportedAndKeepsTheValuesInMemory) {
  // The folder does not exist, so the save fails. dirty() has to stay true afterwards, because the
  // change is still not on disk.
  PreferenceStore prefs(temp_ / "no/such/folder/prefs.json");
  prefs.SetString("k", "v");
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.GetString("k"), "v");
  EXPECT_TRUE(log_.Contains(LogLevel::kError, "preferences could not be saved"));
}

// ---------------------------------------------------------------- credentials

class CredentialStoreTest : public ::testing::Test {
 public:
  // Each call builds a new store from the files in the folder. These members are public because
  // the damage functions below reach them through a CredentialStoreTest reference, which protected
  // access would not allow from the derived test classes.
  CredentialStore Open() { return CredentialStore::InFolder(temp_.path()); }
  std::filesystem::path store_path() const { return temp_ / "credentials.bin"; }
  std::filesystem::path key_path() const { return temp_ / "credentials.key"; }

  // Unlike the preferences there is no separate save: each SetString() writes the files itself, so
  // the values are on disk once the local store is gone.
  void StoreSecrets() {
    CredentialStore store = Open();
    ASSERT_TRUE(store.SetString("ql_user_password", "hunter2-PASSWORD"));
    ASSERT_TRUE(store.SetString("ql_access_token", "tok-SECRET-123"));
  }

  TempFolder temp_;
  LogCapture log_;
};

TEST_F(CredentialStoreTest, RoundTripAcrossARestartWithNothingInTheClear) {
  StoreSecrets();
  {
    CredentialStore store = Open();
    EXPECT_EQ(store.GetString("ql_user_password"), "hunter2-PASSWORD");
    EXPECT_EQ(store.GetString("ql_access_token"), "tok-SECRET-123");
    EXPECT_FALSE(store.HasKey("other"));
    EXPECT_EQ(store.GetString("other"), "");
    EXPECT_TRUE(store.last_error().empty());
    // The deletion also reaches the disk by itself, which the store opened next confirms.
    ASSERT_TRUE(store.DeleteKey("ql_access_token"));
  }
  CredentialStore store = Open();
  EXPECT_EQ(store.GetString("ql_user_password"), "hunter2-PASSWORD");
  EXPECT_FALSE(store.HasKey("ql_access_token"));

  std::string bytes = Slurp(store_path());
  // The list includes a key name, as names have to be unreadable in the file just like the values.
  for (const char* clear : {"hunter2", "PASSWORD", "ql_user_password", "tok-SECRET"}) {
    EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
  }
  EXPECT_EQ(ModeOf(key_path()), 0600u);
  EXPECT_EQ(ModeOf(store_path()), 0600u);
  EXPECT_EQ(Slurp(key_path()).size(), 32u);
  EXPECT_EQ(log_.Count(LogLevel::kError), 0u);
}

TEST_F(CredentialStoreTest, ADamagedOrForeignFileIsReportedAndReadAsEmpty) {
  struct Case {
    const char* name;
    std::function<void(CredentialStoreTest&)> damage;
  };
  // Each case spoils one of the two files. Damaged contents must be refused as a whole, not
  // returned altered: a single flipped bit is enough. The key of 32 letters has the right size but
  // the wrong bytes, while "short" already fails on its size.
  const Case cases[] = {
      {"flipped byte in the secret",
       [](CredentialStoreTest& t) {
         std::string bytes = Slurp(t.store_path());
         bytes[bytes.size() - 3] ^= 0x01;
         WriteRaw(t.store_path(), bytes);
       }},
      {"flipped nonce",
       [](CredentialStoreTest& t) {
         std::string bytes = Slurp(t.store_path());
         bytes[8] ^= 0x40;
         WriteRaw(t.store_path(), bytes);
       }},
      {"truncated", [](CredentialStoreTest& t) { WriteRaw(t.store_path(), "QLCS\x01short"); }},
      {"clear text", [](CredentialStoreTest& t) { WriteRaw(t.store_path(), "{\"a\":\"b\"}"); }},
      {"another key", [](CredentialStoreTest& t) { WriteRaw(t.key_path(), std::string(32, 'k')); }},
      {"key file damaged", [](CredentialStoreTest& t) { WriteRaw(t.key_path(), "short"); }},
      {"key file missing", [](CredentialStoreTest& t) { std::filesystem::remove(t.key_path()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go before each case, so StoreSecrets() starts with a new key and does not meet
    // the damage of the case before. Removing a file that is not there does no harm on the first
    // round.
    std::filesystem::remove(store_path());
    std::filesystem::remove(key_path());
    StoreSecrets();
    c.damage(*this);
    // Clearing after the damage leaves only what opening the damaged store logs.
    log_.Clear();
    CredentialStore store = Open();
    EXPECT_FALSE(store.HasKey("ql_user_password"));
    EXPECT_EQ(store.GetString("ql_user_password"), "");
    EXPECT_FALSE(store.last_error().empty());
    EXPECT_TRUE(log_.Contains(LogLevel::kError, "credential store"));
    // The messages may say that the store is unreadable but must not contain any of the stored
    // password.
    for (const LogEntry& entry : log_.entries()) {
      EXPECT_EQ(entry.message.find("hunter2"), std::string::npos) << entry.message;
    }
    // The store works again after the next change.
    ASSERT_TRUE(store.SetString("ql_user_password", "fresh"));
    // Opening again proves that the new value was written under a key that can be read back, even
    // when the key file was the damaged part.
    EXPECT_EQ(Open().GetString("ql_user_password"), "fresh");
  }
}

TEST_F(CredentialStoreTest, AKeyFileReadableByOthersIsNarrowed) {
  StoreSecrets();
  ::chmod(key_path().c_str(), 0644);
  CredentialStore store = Open();
  // Wide permissions do not make the key invalid: the secrets still open, the mode is narrowed to
  // 0600 on opening, and a warning is logged.
  EXPECT_EQ(store.GetString("ql_access_token"), "tok-SECRET-123");
  EXPECT_EQ(ModeOf(key_path()), 0600u);
  EXPECT_TRUE(log_.Contains(LogLevel::kWarning, "restricting"));
}

}  // namespace
}  // namespace engine

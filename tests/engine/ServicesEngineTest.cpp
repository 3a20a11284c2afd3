/*
 * Checks the services around the engine: stored preferences, text resources and the data folder,
 * application events, input and the repeating timer. Preferences answer from memory and reach
 * their SQLite file later, so the tests open a second store on the same file to see what is really
 * on the disk. Several services keep state for the whole process, and the tests that use plain
 * TEST set it up and put it back themselves.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "EngineFixture.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/RepeatingTimer.h"
#include "engine/Resources.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;

namespace {

// Gives an empty folder: whatever an earlier run left at the same path is removed first. The
// caller deletes it when done.
std::filesystem::path TempDir(const std::string& name) {
  auto dir =
      std::filesystem::temp_directory_path() /
      ("zumi-engine-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(&name)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Creates the missing parent folders and writes the bytes unchanged. The temporary stream closes
// at the end of its statement, so the file is complete on return.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(PrefsTest, AbsentKeysReadZeroAndEmptyAndWritesOverwrite) {
  // SQLite's name for a database that lives in memory and leaves no file behind.
  PrefsStore store(":memory:");
  EXPECT_EQ(store.GetInt("BestScore"), 0);
  EXPECT_EQ(store.GetString("GUID"), "");
  EXPECT_FALSE(store.HasKey("GUID"));
  store.SetInt("BestScore", 10);
  store.SetInt("BestScore", 42);
  store.SetString("Language", "ru_RU");
  // Quotes, a semicolon, SQL words and non-ASCII letters have to come back unchanged, as data and
  // not as part of a statement.
  store.SetString("Name", "Анна \"O'Neil\"; DROP TABLE prefs");
  EXPECT_EQ(store.GetInt("BestScore"), 42);
  EXPECT_EQ(store.GetString("Language"), "ru_RU");
  EXPECT_EQ(store.GetString("Name"), "Анна \"O'Neil\"; DROP TABLE prefs");
  // One value per key: the other kind reads as absent.
  EXPECT_EQ(store.GetString("BestScore"), "");
  // Writing the other kind replaces the value, so the integer 42 is gone and reads as 0.
  store.SetString("BestScore", "x");
  EXPECT_EQ(store.GetInt("BestScore"), 0);
  store.DeleteKey("Language");
  EXPECT_FALSE(store.HasKey("Language"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("Name"));
}

TEST(PrefsTest, ValuesSurviveReopeningTheFile) {
  const auto dir = TempDir("prefs");
  const std::string path = (dir / "prefs.db").string();
  {
    // The block closes this store before the file is opened again, so its writes are on the disk
    // by then.
    PrefsStore store(path);
    store.SetString("GUID", "0f8fad5b-d9cb-469f-a165-70867728950e");
    store.SetInt("allScore", 1234);
  }
  {
    ASSERT_TRUE(Prefs::OpenFile(path));
    EXPECT_EQ(Prefs::GetString("GUID"), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(Prefs::GetInt("allScore"), 1234);
    Prefs::SetInt("allScore", 1500);
    EXPECT_EQ(Prefs::GetInt("allScore"), 1500);  // from memory at once
    // Save() returns once the write is on the disk: a second store reading the file sees it.
    ASSERT_TRUE(Prefs::Save());
    PrefsStore other(path);
    EXPECT_EQ(other.GetInt("allScore"), 1500);
  }
  // Prefs is shared by the process: this lets go of the file before its folder is deleted, and the
  // old values do not carry over.
  Prefs::OpenInMemory();
  EXPECT_EQ(Prefs::GetInt("allScore"), 0);
  std::filesystem::remove_all(dir);
}

TEST(PrefsTest, WritesNeverWaitForTheDiskAndNoneIsLostOnClose) {
  const auto dir = TempDir("prefs-behind");
  const std::string path = (dir / "prefs.db").string();
  { PrefsStore create(path); }
  // Another process holds the file locked: a write that went to the disk
  // first would wait for the lock (and fail after the busy timeout).
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
  // Keeps other connections from writing until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    PrefsStore store(path);
    // A hundred writes to one key while the file is locked; they must succeed at once, and the
    // last value, 99, is the one that counts.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(store.SetInt("BestScore", i));
    EXPECT_TRUE(store.SetString("GUID", "0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(store.SetInt("Sound", 1));
    // Set and then deleted, so the two changes must reach the file in that order or the key would
    // come back on reopening.
    EXPECT_TRUE(store.DeleteKey("Sound"));
    // Read while the lock is still held, so the answer has to come from memory.
    EXPECT_EQ(store.GetInt("BestScore"), 99);
    EXPECT_FALSE(store.HasKey("Sound"));
    // Releases the lock before the store closes; otherwise the final commit would have to wait for
    // it.
    ASSERT_EQ(sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(locker);
    store.SetInt("allScore", 7);
  }  // closing the store commits what is left
  PrefsStore reopened(path);
  EXPECT_EQ(reopened.GetInt("BestScore"), 99);
  EXPECT_EQ(reopened.GetString("GUID"), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(reopened.GetInt("allScore"), 7);
  EXPECT_FALSE(reopened.HasKey("Sound"));
  // DeleteAll, then a new value: the file ends as memory does.
  reopened.DeleteAll();
  // The deletion must be applied before this write, or the new value would be wiped along with the
  // old ones.
  reopened.SetInt("FirstDeath", 2);
  ASSERT_TRUE(reopened.Flush());
  PrefsStore third(path);
  EXPECT_FALSE(third.HasKey("GUID"));
  EXPECT_EQ(third.GetInt("FirstDeath"), 2);
  std::filesystem::remove_all(dir);
}

TEST(PrefsTest, GoingToTheBackgroundPutsEveryWriteOnTheDisk) {
  const auto dir = TempDir("prefs-pause");
  const std::string path = (dir / "prefs.db").string();
  ASSERT_TRUE(Prefs::OpenFile(path));
  Prefs::SetInt("FirstDeath", 3);
  // No Save is called here; the pause notice itself has to bring the write to the disk before it
  // returns.
  Application::NotifyPause(true);
  PrefsStore other(path);  // what a relaunch after the phone ended the game would read
  EXPECT_EQ(other.GetInt("FirstDeath"), 3);
  // Takes the pause back, since the state outlives this test and a repeated notice without a
  // change does nothing.
  Application::NotifyPause(false);
  Prefs::OpenInMemory();
  std::filesystem::remove_all(dir);
}

TEST(PrefsTest, UnopenableFileIsLoggedAndTheCurrentStoreKept) {
  // This test does not use the engine fixture, so it clears the log itself; an older message could
  // otherwise satisfy the check.
  Log::Clear();
  Prefs::OpenInMemory();
  Prefs::SetInt("Sound", 1);
  // SQLite does not create missing folders, so opening fails and the store in memory stays in use.
  EXPECT_FALSE(Prefs::OpenFile("/nonexistent-dir/deeper/prefs.db"));
  EXPECT_TRUE(Log::Contains("cannot open"));
  EXPECT_EQ(Prefs::GetInt("Sound"), 1);
}

TEST(ResourcesTest, TextResourcesAndDataFolder) {
  EXPECT_TRUE(Resources::LoadText("Questions/Questions_v2 ENG").has_value());  // the built-in set
  EXPECT_TRUE(DataFolder::ReadAll("Language/en_EN.json").has_value());

  const auto dir = TempDir("resources");
  Write(dir / "Resources" / "Notes" / "hello.txt", "hi");
  Write(dir / "Resources" / "Data.json", "[1]");
  Write(dir / "Data" / "Language" / "xx_XX.json", "{\"a\":1}");
  // Placed beside the two root folders, exactly where a "../" from either would lead.
  Write(dir / "secret.txt", "nope");
  Resources::SetRoot((dir / "Resources").string());
  DataFolder::SetRoot((dir / "Data").string());

  // Resource names carry no extension: this finds hello.txt and the next line Data.json. The data
  // folder takes full file names.
  EXPECT_EQ(Resources::LoadText("Notes/hello"), "hi");
  EXPECT_EQ(Resources::LoadText("Data"), "[1]");
  EXPECT_EQ(Resources::LoadText("Missing/thing"), std::nullopt);
  EXPECT_EQ(DataFolder::ReadAll("Language/xx_XX.json"), "{\"a\":1}");
  EXPECT_EQ(DataFolder::ReadAll("Language/none.json"), std::nullopt);
  // A path from stored data cannot reach outside the folder.
  EXPECT_EQ(DataFolder::ReadAll("../secret.txt"), std::nullopt);
  // Goes into an existing folder before climbing out, so looking at just the start of the path
  // would not catch it.
  EXPECT_EQ(DataFolder::ReadAll("Language/../../secret.txt"), std::nullopt);
  EXPECT_EQ(DataFolder::ReadAll((dir / "secret.txt").string()), std::nullopt);
  EXPECT_EQ(Resources::LoadText("../secret"), std::nullopt);
  EXPECT_FALSE(DataFolder::Exists("../secret.txt"));

  // The roots are shared by the process and would otherwise still point into the folder deleted
  // below.
  Resources::Reset();
  DataFolder::Reset();
  std::filesystem::remove_all(dir);
}

TEST_F(EngineTest, OpenUrlQuitAndPause) {
  std::vector<std::string> handed;
  Application::SetUrlOpener([&](const std::string& url) { handed.push_back(url); });
  Application::OpenURL("https://example.org/policy");
  EXPECT_EQ(Application::openedUrls(), (std::vector<std::string>{"https://example.org/policy"}));
  EXPECT_EQ(handed, Application::openedUrls());
  // The opener refers to a local vector, so it must be removed before the test ends.
  Application::SetUrlOpener(nullptr);

  int quits = 0;
  Application::quitRequested() += [&] { ++quits; };
  Application::Quit();
  EXPECT_TRUE(Application::isQuitRequested());
  EXPECT_EQ(quits, 1);

  GameObject::Create("a").AddComponent<Recorder>(journal, "a");
  GameObject& off = GameObject::Create("off");
  off.AddComponent<Recorder>(journal, "off");
  // Switched off before the pause, so neither Pause nor Resume may reach it.
  off.SetActive(false);
  journal.clear();
  Application::NotifyPause(true);
  Application::NotifyPause(true);  // no change, no second call
  Application::NotifyPause(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Pause", "a:Resume"}));
}

TEST_F(EngineTest, InputEdgesLastOneFrame) {
  class KeyWatcher : public Component {
   public:
    // downs counts the frames that saw the press edge, held the frames that saw the key down.
    int downs = 0, held = 0;
    float mouseX = 0;
    void Update(float) override {
      downs += Input::GetKeyDown(Key::P) ? 1 : 0;
      held += Input::GetKey(Key::P) ? 1 : 0;
      mouseX += Input::GetAxis("Mouse X");
    }
  };
  auto& watcher = GameObject::Create("w").AddComponent<KeyWatcher>();
  Input::FeedKey(Key::P, true);
  // All three frames see the key held, but the edge belongs to the first, hence 1 and 3 below.
  Frames(3);
  Input::FeedKey(Key::P, false);
  Frames(1);
  EXPECT_EQ(watcher.downs, 1);
  EXPECT_EQ(watcher.held, 3);
  // The edges of the last frame stay readable after it, until the next tick.
  EXPECT_TRUE(Input::GetKeyUp(Key::P));

  Input::FeedKey(Key::K, true);  // a tap quicker than a frame still shows
  Input::FeedKey(Key::K, false);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::K));
  Frames(1);
  EXPECT_FALSE(Input::GetKey(Key::K));

  Input::FeedMouseButton(1, true);
  // Motion is scaled by a tenth and y is flipped: 30 gives 3.0 on X, 10 gives -1.0 on Y.
  Input::FeedMouseMotion(30, 10);
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -1.0f, 1e-6);
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  // The motion was added in one frame alone; a value left over in the next would have made it 6.
  EXPECT_NEAR(watcher.mouseX, 3.0f, 1e-6);
}

TEST(RepeatingTimerTest, FiresRepeatedlyOnItsOwnThreadUntilStopped) {
  std::mutex mutex;
  std::condition_variable changed;
  int ticks = 0;
  std::thread::id where;
  // Runs on the timer's thread, so ticks and where are touched under the mutex. They are declared
  // before the timer and so destroyed after it, when its thread has been joined.
  RepeatingTimer timer(std::chrono::milliseconds(2), [&] {
    std::lock_guard lock(mutex);
    ++ticks;
    where = std::this_thread::get_id();
    changed.notify_all();
  });
  EXPECT_FALSE(timer.isRunning());
  timer.Start();
  {
    std::unique_lock lock(mutex);
    // Ten seconds is just the limit for a slow machine; the wait ends as soon as the third tick is
    // reported.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ticks >= 3; }));
    EXPECT_NE(where, std::this_thread::get_id());
  }
  // Called with the mutex free: the callback needs it to finish, and Stop waits for the callback's
  // thread, so holding it here could deadlock.
  timer.Stop();
  int afterStop = 0;
  {
    std::lock_guard lock(mutex);
    afterStop = ticks;
  }
  EXPECT_FALSE(timer.isRunning());
  timer.Stop();  // twice is fine
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(ticks, afterStop);  // Stop joined: nothing runs after it returned
  }
  timer.Start();  // and it can start again
  {
    std::unique_lock lock(mutex);
    // Compares with the count at the stop, so ticks from the first run cannot satisfy it.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ticks > afterStop; }));
  }
}  // destruction stops and joins

// SPDX-License-Identifier: MIT

// The state kept while a state file is unchanged: read once, read again after every
// change, by a save of its own or by another writer, also within one step of the file
// system's clock and at the same size.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/tests/files.h"
#include "virtual/printer_state.h"
#include "virtual/state_cache.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A state file with `power` as its stored power value: the texts of 0 and 1 have the
// same size.
std::string StateText(int power) {
  return R"({"settings": {"power": )" + std::to_string(power) + "}}\n";
}

TEST(CachedStateFile, ReadsTheFileOnlyWhenItChanged) {
  TempDir dir;
  const fs::path path = dir.path() / "printer.json";
  WriteFile(path, StateText(1));
  // Taken as settled at once, so that only the stamp decides.
  CachedStateFile cache(path, milliseconds(0));

  ASSERT_TRUE(cache.Load().state);
  const StateResult again = cache.Load();
  ASSERT_TRUE(again.state);
  EXPECT_EQ(again.state->settings.power, 1);
  EXPECT_EQ(cache.reads(), 1u);

  // Another writer replaces the file (a new inode): seen at once.
  ASSERT_EQ(SaveStateFile(path, PrinterState{}), "");
  EXPECT_EQ(cache.Load().state->settings.power, 0);
  EXPECT_EQ(cache.reads(), 2u);

  // A save of its own: the next load reads what it wrote, then the cache holds again.
  const StateResult saved = cache.Update([](PrinterState& state) {
    state.settings.length = 4;
    return true;
  });
  ASSERT_TRUE(saved.state) << saved.error;
  EXPECT_EQ(cache.Load().state->settings.length, 4);
  EXPECT_EQ(cache.Load().state->settings.length, 4);
  EXPECT_EQ(cache.reads(), 3u);

  // A file that cannot be used is an error at every load, never the state kept.
  WriteFile(path, "{");
  EXPECT_FALSE(cache.Load().state);
  EXPECT_FALSE(cache.Load().state);
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_FALSE(cache.Load().state);
}

// Rewrites faster than the file system's clock steps, in place (same inode) and at the
// same size, can leave the stamp as it was (kernels that stamp in ticks, FAT; kernels
// with fine-grained stamps for files just looked at show another one); a file that
// recent is read at every load.
TEST(CachedStateFile, SeesRewritesWithinOneStepOfTheClock) {
  TempDir dir;
  const fs::path path = dir.path() / "printer.json";
  CachedStateFile cache(path);
  for (int round = 0; round < 20; ++round) {
    const int power = round % 2;
    WriteFile(path, StateText(power));  // truncates and writes the same file
    const StateResult result = cache.Load();
    ASSERT_TRUE(result.state) << result.error;
    EXPECT_EQ(result.state->settings.power, power) << "round " << round;
  }
  EXPECT_EQ(cache.reads(), 20u);
}

// A file whose times lie far enough back is read once, whatever its times are.
TEST(CachedStateFile, KeepsAFileWhoseTimesHaveSettled) {
  TempDir dir;
  const fs::path path = dir.path() / "printer.json";
  WriteFile(path, StateText(1));
  CachedStateFile cache(path, milliseconds(50));
  ASSERT_TRUE(cache.Load().state);
  // Times moved back keep the file recent: its change time says when that was done.
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  EXPECT_TRUE(cache.Load().state);
  EXPECT_EQ(cache.reads(), 2u);
  std::this_thread::sleep_for(milliseconds(60));
  EXPECT_TRUE(cache.Load().state);
  EXPECT_TRUE(cache.Load().state);
  EXPECT_EQ(cache.Load().state->settings.power, 1);
  EXPECT_EQ(cache.reads(), 3u);
}

}  // namespace
}  // namespace lx4170

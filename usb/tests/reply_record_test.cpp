// SPDX-License-Identifier: MIT

// The record of what printers still owe, kept between processes.

#include "usb/reply_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// Exercises ReplyRecord on real files: a debt is stored, loaded back, and the folder or file is
// then swapped for something the record must refuse. Every test gets a root named after the
// process and the test, so parallel runs don't meet. folder_ is left unmade under it, so that
// Store has to create it with its own permissions.
class ReplyRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("lx4170-record-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    folder_ = root_ / "lx4170-settings";
  }
  void TearDown() override { fs::remove_all(root_); }

  // The one record file there is.
  fs::path RecordFile() const {
    // Directory order is unspecified, so this names the right file only while a single port has
    // been stored; loading for another port creates none.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      return entry.path();
    }
    return {};
  }

  fs::path root_;
  fs::path folder_;
  const RecordedDevice printer_{"1-2.3", "000000000001", 0x0105};
};

TEST_F(ReplyRecordTest, AnotherDeviceAtThePortOwesNothing) {
  const ReplyRecord record(folder_);
  EXPECT_EQ(record.Load(printer_), ReplyDebt{}) << "nothing recorded yet";
  ASSERT_TRUE(record.Store(printer_, {.owed = 32, .unsure = true}));
  EXPECT_EQ(record.Load(printer_), (ReplyDebt{.owed = 32, .unsure = true}));
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);

  struct Case {
    const char* what;
    RecordedDevice device;
  };
  // Each device differs from printer_ in one field. Address and serial are compared with the text
  // in the same file, while another port hashes to another file name, which does not exist.
  for (const Case& c : {Case{"re-plugged: a new bus address", {"1-2.3", "000000000001", 0x0106}},
                        Case{"another printer", {"1-2.3", "000000000002", 0x0105}},
                        Case{"another port", {"1-2.4", "000000000001", 0x0105}}}) {
    EXPECT_EQ(record.Load(c.device), ReplyDebt{}) << c.what;
  }

  ASSERT_TRUE(record.Store(printer_, {}));
  EXPECT_EQ(record.Load(printer_), ReplyDebt{});
  EXPECT_EQ(fs::file_size(RecordFile()), 0u);
}

// Nothing another user could have put there is read or written: no link, no folder
// others may enter, no file with a second name.
TEST_F(ReplyRecordTest, ALinkOrAnOpenFolderIsNeverUsed) {
  const ReplyRecord record(folder_);
  ASSERT_TRUE(record.Store(printer_, {.owed = 32}));
  const fs::path file = RecordFile();
  const fs::path elsewhere = root_ / "elsewhere";
  { std::ofstream(elsewhere) << "untouched"; }

  fs::remove(file);
  fs::create_symlink(elsewhere, file);
  EXPECT_FALSE(record.Store(printer_, {.owed = 32}));
  EXPECT_EQ(record.Load(printer_), std::nullopt);
  fs::remove(file);

  // O_NOFOLLOW does not stop a hard link; the link count, 2 here instead of 1, does.
  fs::create_hard_link(elsewhere, file);
  EXPECT_FALSE(record.Store(printer_, {.owed = 32}));
  EXPECT_EQ(record.Load(printer_), std::nullopt);
  fs::remove(file);
  EXPECT_EQ(fs::file_size(elsewhere), 9u);

  ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
  EXPECT_FALSE(record.Store(printer_, {.owed = 32}));
  EXPECT_EQ(record.Load(printer_), std::nullopt);
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);

  fs::remove_all(folder_);
  // mkdir gives EEXIST for the link, which Store tolerates; the refusal comes from opening the
  // folder with O_NOFOLLOW.
  fs::create_directory_symlink(root_, folder_);
  EXPECT_FALSE(record.Store(printer_, {.owed = 32}));
}

TEST_F(ReplyRecordTest, WithoutAFolderNothingIsKept) {
  const ReplyRecord record(std::nullopt);
  EXPECT_FALSE(record.Store(printer_, {.owed = 32}));
  EXPECT_EQ(record.Load(printer_), std::nullopt);
}

}  // namespace
}  // namespace lx4170

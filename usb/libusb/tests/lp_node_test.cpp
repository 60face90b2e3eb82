// SPDX-License-Identifier: MIT

#include "usb/libusb/lp_node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/fd.h"

namespace lx4170::libusb_backend {
namespace {

// A FIFO stands in for usblp's node, which only the kernel's driver makes (the system tier
// has the real one): what its other end writes is what the printer sent.
class LpNodeDrain : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("lx4170-lp-node-test-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    int error = 0;
    ASSERT_EQ(node_.Open(path_, error), 0) << error;
    printer_ = Fd(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(printer_.valid());
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void PrinterSends(std::size_t count) {
    const std::string bytes(count, 'x');
    ASSERT_EQ(::write(printer_.get(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  std::filesystem::path path_;
  LpNode node_;
  Fd printer_{-1};
};

// The first wait of a drain is shortened by the time the node has been listening, down to
// nothing; bytes that came meanwhile must still be taken, after a read as after a drain.
TEST_F(LpNodeDrain, BytesThatCameDuringThePauseAreTakenWhenTheWaitIsUsedUp) {
  constexpr unsigned kTimeoutMs = 3;
  PrinterSends(32);
  std::array<std::uint8_t, 32> reply{};
  std::uint32_t received = 0;
  ASSERT_EQ(node_.Read(reply, kTimeoutMs, received), 0);
  ASSERT_EQ(received, 32u);

  PrinterSends(7);
  std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTimeoutMs));
  std::uint32_t discarded = 0;
  EXPECT_EQ(node_.Drain(kTimeoutMs, 64, discarded), 0);
  EXPECT_EQ(discarded, 7u);

  PrinterSends(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTimeoutMs));
  EXPECT_EQ(node_.Drain(kTimeoutMs, 64, discarded), 0);
  EXPECT_EQ(discarded, 5u);
  EXPECT_EQ(node_.Drain(kTimeoutMs, 64, discarded), 0);
  EXPECT_EQ(discarded, 0u);
}

}  // namespace
}  // namespace lx4170::libusb_backend

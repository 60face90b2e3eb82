// SPDX-License-Identifier: MIT

// The transport over the libusb backend, end to end against the emulated bus: the
// search past a keypad and a printer of another make, the alternate-setting walk,
// usblp's node where usblp is bound and usbfs where not, the opening commands, the
// command and its reply.

#include <libusb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/emulated_bus.h"
#include "usb/libusb/tests/libusb_transport.h"
#include "usb/tests/setting_commands.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using test_commands::Expand;
using test_commands::kSettingCommands;

using emulated::EmulatedBus;
using emulated::kKeypad;
using emulated::kOtherMaker;
using emulated::kPrinter;
using Bytes = std::vector<std::uint8_t>;

EmulatedBus& Bus() {
  return EmulatedBus::Get();
}

class TransportOverLibusb : public ::testing::Test, protected LibusbTransport {
 protected:
  void SetUp() override { ASSERT_EQ(Bus().Problem(), ""); }

  void Connect(const PrinterState& state) {
    Bus().Reset(state);
    cusb_.SetDeviceInf("Varnesk", "LX-4170QDW", "");
  }
};

struct PathCase {
  const char* name;
  bool usblp;  // bound: the exchanges go through its node; otherwise through usbfs
};

class TransportPaths : public TransportOverLibusb,
                       public ::testing::WithParamInterface<PathCase> {};

// Both paths put the same bytes on the wire and read the same values; usblp bound stays
// bound with its node, and without it each exchange claims and releases the interface
// at the bidirectional setting.
TEST_P(TransportPaths, ReadAllFiveSettingsWithTheSameBytes) {
  PrinterState state;
  state.settings = {.power = 1, .command_mode = 3, .length = -2, .full_cut = 7, .half_cut = -14};
  Connect(state);
  if (!GetParam().usblp) {
    Bus().Unbind(kPrinter);
  }

  struct Case {
    Bytes command;
    std::uint8_t value;
  };
  const Case cases[] = {
      {Expand(kSettingCommands[0].get), 0x01}, {Expand(kSettingCommands[1].get), 0x03},
      {Expand(kSettingCommands[2].get), 0xFE}, {Expand(kSettingCommands[3].get), 0x07},
      {Expand(kSettingCommands[4].get), 0xF2},
  };
  Bytes out;
  Bytes in;
  for (const Case& c : cases) {
    std::array<std::uint8_t, 32> reply{};
    ASSERT_EQ(cusb_.GetSettings(c.command, reply), kUsbSuccess) << cusb_.GetLastOSError();
    EXPECT_EQ(reply[30], c.value);
    out.insert(out.end(), {0x1B, 0x40, 0x1B, 0x69, 0x61, 0x01});
    out.insert(out.end(), c.command.begin(), c.command.end());
    in.insert(in.end(), reply.begin(), reply.end());
  }
  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_EQ(emulated::WireStream(record.wire, "out"), out);
  EXPECT_EQ(emulated::WireStream(record.wire, "in"), in);
  EXPECT_EQ(record.unclaimedUse, 0);
  EXPECT_FALSE(record.claimed);
  EXPECT_EQ(record.alternate, GetParam().usblp ? 1 : 0);
  if (GetParam().usblp) {
    // usbfs served the identity's control requests only: no claim, no bulk transfer.
    for (const char* name : {"DISCONNECT_CLAIM", "CLAIMINTERFACE", "SETINTERFACE"}) {
      EXPECT_EQ(std::count(record.ioctls.begin(), record.ioctls.end(), name), 0) << name;
    }
    EXPECT_TRUE(record.transferSettings.empty());
    EXPECT_EQ(record.driver, "usblp");
  } else {
    EXPECT_EQ(record.transferSettings,
              std::vector<std::uint8_t>(record.transferSettings.size(), std::uint8_t{1}));
    EXPECT_EQ(std::count(record.ioctls.begin(), record.ioctls.end(), "CLAIMINTERFACE") +
                  std::count(record.ioctls.begin(), record.ioctls.end(), "DISCONNECT_CLAIM"),
              5);
    EXPECT_EQ(std::count(record.ioctls.begin(), record.ioctls.end(), "RELEASEINTERFACE"), 5);
  }
  EXPECT_TRUE(Bus().Record(kOtherMaker).wire.empty());
  EXPECT_TRUE(Bus().Record(kKeypad).ioctls.empty()) << "a keypad is never opened";
}

INSTANTIATE_TEST_SUITE_P(, TransportPaths,
                         ::testing::Values(PathCase{.name = "ThroughUsblpsNode", .usblp = true},
                                           PathCase{.name = "ThroughUsbfs", .usblp = false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TransportOverLibusb, PrinterThatNeverAnswersFailsWithCode3AfterItsBudget) {
  PrinterState state;
  state.faults.reply = ReplyFault::kNone;
  Connect(state);
  Bus().Unbind(kPrinter);  // each read cycle is a bulk transfer that libusb times out

  std::array<std::uint8_t, 32> reply{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(cusb_.GetSettings(Bytes{0x55, 0x0B, 0x04, 0x0D}, reply), kUsbReadFailed);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(cusb_.GetLastOSError(), 0u);
  // The drain after the open, then 41 read cycles, each ended by libusb's time-out and
  // followed by a pause.
  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_EQ(record.discards, 1 + 41);
  EXPECT_EQ(record.inLengths.size(), 1 + 41u);
  EXPECT_EQ(std::count(pauses_.pauses.begin(), pauses_.pauses.end(), 100), 41);
  EXPECT_GE(elapsed, std::chrono::milliseconds(41 * (kReadTimeoutMs - 5)));
  EXPECT_FALSE(record.claimed);
}

// A printer that refuses SOFT_RESET keeps the reply its read gave up on and sends it 3 s
// into the next exchange, ahead of the next reply: that read drops it and shows its own.
TEST_F(TransportOverLibusb, APrinterThatKeepsALateReplyHasItDroppedByTheNextRead) {
  PrinterState state;
  state.settings = {.power = 1, .command_mode = 3};
  state.faults.reply = ReplyFault::kLate;
  state.faults.reply_once = true;
  state.faults.late_ms = 41 * kReadTimeoutMs + 3000;  // pauses cost nothing here
  state.faults.soft_reset = SoftResetFault::kRefuse;
  Connect(state);
  Bus().Unbind(kPrinter);  // SOFT_RESET as a control request the emulation sees

  std::array<std::uint8_t, 32> reply{};
  ASSERT_EQ(cusb_.GetSettings(Bytes{0x1B, 0x69, 0x55, 0x70, 0x01}, reply), kUsbReadFailed);
  reply.fill(0);
  ASSERT_EQ(cusb_.GetSettings(Bytes{0x1B, 0x69, 0x55, 0x61, 0x01}, reply), kUsbSuccess);
  EXPECT_EQ(reply[30], 3) << "the power reply was taken for the command mode";

  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  const auto softReset = std::count_if(
      record.controls.begin(), record.controls.end(), [](const emulated::Setup& setup) {
        return setup.bmRequestType == 0x21 && setup.bRequest == 2 && setup.wValue == 0 &&
               setup.wIndex == 0 && setup.wLength == 0;
      });
  EXPECT_EQ(softReset, 1);
  EXPECT_EQ(std::count(record.wire.begin(), record.wire.end(), "reset refused"), 1);
}

enum class Blocker { kNoAccess, kClaimed, kNoAccessToLpNode, kPrinting };

struct BlockedCase {
  const char* name;
  Blocker blocker;
  HostStatus status;
  const char* traced;  // a line of the trace, or ""
};

class BlockedPrinterTransport : public TransportOverLibusb,
                                public ::testing::WithParamInterface<BlockedCase> {};

// The printer is found by its identity, and the open says why it cannot be used,
// instead of "no printer". A program printing through usblp's node keeps its job:
// usblp is not detached.
TEST_P(BlockedPrinterTransport, OpenFailsWithCode2AndTheReason) {
  const BlockedCase& c = GetParam();
  Connect({});
  Bus().SetBusy(kPrinter, c.blocker == Blocker::kClaimed);
  std::optional<emulated::ScopedNoAccess> noAccess;
  std::optional<emulated::ScopedLpHolder> printing;
  if (c.blocker == Blocker::kNoAccess) {
    // With usblp bound its node, still open to this user, would be the way in.
    Bus().Unbind(kPrinter);
    noAccess.emplace(kPrinter);
  } else if (c.blocker == Blocker::kNoAccessToLpNode) {
    noAccess.emplace(kPrinter, emulated::Node::kLp);
  } else if (c.blocker == Blocker::kPrinting) {
    printing.emplace(kPrinter);
  }
  RecordingTraceSink trace;
  const ScopedTraceSink traceScope(trace);
  std::array<std::uint8_t, 32> reply{};
  EXPECT_EQ(cusb_.GetSettings(Bytes{0x55, 0x0B, 0x04, 0x0D}, reply), kUsbOpenFailed);
  EXPECT_EQ(cusb_.GetLastError(), kUsbOpenFailed);
  EXPECT_EQ(cusb_.GetLastOSError(), static_cast<std::uint32_t>(c.status));
  EXPECT_NE(trace.text.find(c.traced), std::string::npos) << trace.text;
  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_TRUE(record.wire.empty());
  EXPECT_TRUE(Bus().Record(kOtherMaker).wire.empty());
  EXPECT_FALSE(record.jobCut);
  if (c.blocker == Blocker::kNoAccessToLpNode || c.blocker == Blocker::kPrinting) {
    EXPECT_EQ(std::count(record.ioctls.begin(), record.ioctls.end(), "DISCONNECT_CLAIM"), 0);
    EXPECT_EQ(record.driver, "usblp");
  }
  EXPECT_EQ(Bus().Problem(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , BlockedPrinterTransport,
    ::testing::Values(
        BlockedCase{.name = "AccessDenied",
                    .blocker = Blocker::kNoAccess,
                    .status = LIBUSB_ERROR_ACCESS,
                    .traced = ""},
        BlockedCase{.name = "HeldByAnotherProgram",
                    .blocker = Blocker::kClaimed,
                    .status = LIBUSB_ERROR_BUSY,
                    .traced = ""},
        BlockedCase{.name = "LpNodeAccessDenied",
                    .blocker = Blocker::kNoAccessToLpNode,
                    .status = LIBUSB_ERROR_ACCESS,
                    .traced = "open_pipes usblp node /dev/usb/lp0: Permission denied\n"},
        BlockedCase{.name = "PrintingThroughTheLpNode",
                    .blocker = Blocker::kPrinting,
                    .status = LIBUSB_ERROR_BUSY,
                    .traced = "open_pipes usblp node /dev/usb/lp0: Device or resource busy\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lx4170

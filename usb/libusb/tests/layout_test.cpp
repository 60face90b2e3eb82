// SPDX-License-Identifier: MIT

// The transport over the libusb backend against printers with the alternate-setting
// layouts of real printers, on an emulated bus that resets an interface to setting 0 on
// release and driver unbind and claims an interface implicitly when a request reaches
// it unclaimed, as Linux does.

#include <libusb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/libusb/libusb_handles.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/emulated_bus.h"
#include "usb/libusb/tests/libusb_transport.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using emulated::BusKind;
using emulated::Device;
using emulated::EmulatedBus;
using emulated::kLayout1;
using emulated::kLayout12;
using emulated::kLayout2;
using emulated::kLayout21;
using Bytes = std::vector<std::uint8_t>;

// The reply to this command is 32 bytes long and carries the full_cut setting in byte 30, which is
// where the tests look for the value they stored in the printer's state.
const Bytes kGetFullCut{0x55, 0x0B, 0x04, 0x0E};
const Bytes kTestPrint{0x54, 0x0D, 0x0E, 0x0E, 0x00};

// The bus outlives a single test, so state left by one test would leak into the next. The fixtures
// here and the Search test therefore reset it before they use it.
EmulatedBus& Bus() {
  return EmulatedBus::Get(BusKind::kLayouts);
}

// One row of the table below. The field driver decides whether usblp is unbound before the
// exchange. The field bidirectional decides which command is sent, and together with driver it
// decides how the setting is verified.
struct LayoutCase {
  const char* name;
  Device device;
  bool driver;               // usblp bound at the start
  std::uint8_t transferred;  // the setting every bulk transfer used
  bool bidirectional;        // the setting has a bulk IN pipe
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class Layouts : public ::testing::TestWithParam<LayoutCase>, protected LibusbTransport {
 protected:
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so a bus that reports a
  // problem stops here and does not lead to a series of misleading failures. The value 7 for
  // full_cut is what the reply must bring back.
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "");
    PrinterState state;
    state.settings.full_cut = 7;
    Bus().Reset(state);
  }
};

// Runs one exchange through the whole transport and then judges it by what the emulated device
// recorded: which setting carried the transfers, whether the interface was used unclaimed, how
// often the command went out, and in what state the interface was left.
TEST_P(Layouts, TransfersRunOnTheChosenSettingAndNothingReachesAnUnclaimedInterface) {
  const LayoutCase& c = GetParam();
  // The unbinding has to come before the exchange, because it decides what the open finds. It also
  // puts the interface back at setting 0, so on kLayout12 the transport must select setting 1
  // itself.
  if (!c.driver) {
    Bus().Unbind(c.device);
  }
  // The layout printers are searched for under the same maker and model, so the serial number is
  // what singles out the device of this case.
  const std::string serial = Bus().IdentityOf(c.device).serial;
  cusb_.SetDeviceInf("Varnesk", "LX-4170QDW", serial);

  if (c.bidirectional) {
    std::array<std::uint8_t, 32> reply{};
    ASSERT_EQ(cusb_.GetSettings(kGetFullCut, reply), kUsbSuccess) << cusb_.GetLastOSError();
    // Byte 30 holds the 7 stored by SetUp, which shows that the reply is the printer's answer and
    // not the zeros the buffer started with.
    EXPECT_EQ(reply[30], 7);
  } else {
    // Still accepted: a test print needs no reply.
    ASSERT_EQ(cusb_.TestPrint(kTestPrint), kUsbSuccess) << cusb_.GetLastOSError();
  }

  const emulated::DeviceRecord record = Bus().Record(c.device);
  // usblp bound at a bidirectional setting: its node carries the exchange, which is no
  // bulk transfer of this process.
  if (c.driver && c.bidirectional) {
    // No transfer of this process exists to read the setting from, so the interface's current
    // setting is compared instead. It must still be the one usblp selected.
    EXPECT_TRUE(record.transferSettings.empty());
    EXPECT_EQ(record.alternate, c.transferred);
  } else {
    // The parentheses matter: they build a vector of that many equal elements, so three recorded
    // transfers on setting 1 are compared with {1, 1, 1}. Braces would build a vector of two
    // elements.
    const Bytes expected(record.transferSettings.size(), c.transferred);
    // Needed beside the comparison that follows, because with no transfers recorded both sides
    // would be empty and would compare equal.
    EXPECT_FALSE(record.transferSettings.empty());
    EXPECT_EQ(Bytes(record.transferSettings.begin(), record.transferSettings.end()), expected);
  }
  EXPECT_EQ(record.unclaimedUse, 0);
  const Bytes& last = c.bidirectional ? kGetFullCut : kTestPrint;
  // The command must go out exactly once. A count of 0 means that it was lost, and a count of 2
  // means that a retry repeated it, which for a test print would be a second print.
  EXPECT_EQ(emulated::Occurrences(emulated::WireStream(record.wire, "out"), last), 1);
  // The interface is back with its driver, or free.
  EXPECT_FALSE(record.claimed);
  // A close that did not bind usblp again would leave "usbfs" or no driver here, and the system's
  // own printing would have lost the printer.
  EXPECT_EQ(record.driver, c.driver ? "usblp" : "");
  // The other three layouts share the bus and differ from the target in their serial number, so a
  // byte in one of their logs means that the wrong printer was picked.
  for (const Device other : {kLayout12, kLayout2, kLayout21, kLayout1}) {
    if (other != c.device) {
      EXPECT_TRUE(Bus().Record(other).wire.empty()) << "layout device " << other;
    }
  }
}

// kLayout12 and kLayout21 hold the same two kinds of setting in opposite order and expect 1 and 0,
// so a transport that went by the setting's number and not by its pipes would fail one of them. In
// the rows with usblp and a way back, transferred is the setting at which the driver must stand.
// The lambda turns the row's name into the test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, Layouts,
                         ::testing::Values(LayoutCase{.name = "Uni_Bi_Usblp",
                                                      .device = kLayout12,
                                                      .driver = true,
                                                      .transferred = 1,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Uni_Bi_NoDriver",
                                                      .device = kLayout12,
                                                      .driver = false,
                                                      .transferred = 1,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Bi_Usblp",
                                                      .device = kLayout2,
                                                      .driver = true,
                                                      .transferred = 0,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Bi_NoDriver",
                                                      .device = kLayout2,
                                                      .driver = false,
                                                      .transferred = 0,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Bi_Uni_Usblp",
                                                      .device = kLayout21,
                                                      .driver = true,
                                                      .transferred = 0,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Bi_Uni_NoDriver",
                                                      .device = kLayout21,
                                                      .driver = false,
                                                      .transferred = 0,
                                                      .bidirectional = true},
                                           LayoutCase{.name = "Uni_Usblp",
                                                      .device = kLayout1,
                                                      .driver = true,
                                                      .transferred = 0,
                                                      .bidirectional = false},
                                           LayoutCase{.name = "Uni_NoDriver",
                                                      .device = kLayout1,
                                                      .driver = false,
                                                      .transferred = 0,
                                                      .bidirectional = false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A search claims, detaches and selects nothing on a printer whose identity is not the
// target's, whatever its layout: it sees only descriptor, string and device ID requests,
// and its driver stays bound.
TEST(Search, LeavesEveryPrinterButTheTargetAlone) {
  ASSERT_EQ(Bus().Problem(), "");
  Bus().Reset();
  // The hook and the sink are declared before the scopes that install them. Locals are destroyed
  // in reverse order, so both are still alive when their scopes end.
  RecordingPauseHook pauses;
  const ScopedPauseHook pauseScope(pauses);
  NullTraceSink trace;
  const ScopedTraceSink traceScope(trace);
  LibusbHost host;
  CUsb cusb(host);
  std::array<std::uint8_t, 32> reply{};
  // Checks one device's record against what a search may do. It takes a fresh record on each call,
  // and since the bus is not reset between the two searches below, the second round covers the
  // requests of both.
  const auto untouched = [](Device device) {
    const emulated::DeviceRecord record = Bus().Record(device);
    for (const char* call : {"DISCONNECT_CLAIM", "CLAIMINTERFACE", "RELEASEINTERFACE",
                             "SETINTERFACE", "DISCONNECT", "CONNECT"}) {
      EXPECT_EQ(std::count(record.ioctls.begin(), record.ioctls.end(), call), 0)
          << "device " << device << " " << call;
    }
    // Two requests are allowed: 0x80 with 6 is GET_DESCRIPTOR to the device, which also reads
    // strings, and 0xA1 with 0 is the printer class's GET_DEVICE_ID. Other requests to an
    // interface could claim it implicitly.
    for (const emulated::Setup& setup : record.controls) {
      EXPECT_TRUE((setup.bmRequestType == 0x80 && setup.bRequest == 6) ||
                  (setup.bmRequestType == 0xA1 && setup.bRequest == 0))
          << "device " << device << " request " << int{setup.bRequest};
    }
    EXPECT_EQ(record.unclaimedUse, 0) << "device " << device;
    EXPECT_EQ(record.driver, "usblp") << "device " << device;
    EXPECT_FALSE(record.jobCut) << "device " << device;
  };

  // No printer has the serial number: every one is looked at, none is the target.
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "none");
  EXPECT_EQ(cusb.GetSettings(kGetFullCut, reply), kUsbNoPrinter);
  for (const Device device : {kLayout12, kLayout2, kLayout21, kLayout1, emulated::kOtherMaker2,
                              emulated::kOtherMaker12}) {
    untouched(device);
  }
  EXPECT_EQ(Bus().Record(emulated::kOtherMaker12).alternate, 1) << "where usblp put it";

  // Beside the target, opened and read.
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "1");
  // A test print is used because this target, kLayout1, has no bulk IN pipe on which a reply to
  // kGetFullCut could come.
  EXPECT_EQ(cusb.TestPrint(kTestPrint), kUsbSuccess) << cusb.GetLastOSError();
  // Shows that the second search did reach its target. Without this the checks on the neighbours
  // would also pass for a search that sent nothing.
  EXPECT_FALSE(Bus().Record(kLayout1).wire.empty());
  for (const Device device : {emulated::kOtherMaker2, emulated::kOtherMaker12}) {
    untouched(device);
  }
}

// The emulation itself: what the kernel does with a request to an unclaimed interface.
class UnclaimedRequest : public ::testing::Test {
 protected:
  // libusb_init writes to a plain pointer, so raw_ receives the context and context_ then takes
  // ownership. The handles are locals of the test bodies and are gone before the fixture destroys
  // the context, the order libusb requires.
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "");
    Bus().Reset();
    ASSERT_EQ(libusb_init(&raw_), 0);
    context_.reset(raw_);
  }

  // A handle of the layout device, opened with plain libusb.
  libusb_backend::HandlePtr Open(Device device) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_.get(), &list);
    // Takes over the list so that it is freed on every way out. An opened handle keeps its own
    // reference to its device and stays usable after that. If the count is negative the loop does
    // not run and the failure below is reported.
    const libusb_backend::DeviceList owned(list);
    for (ssize_t i = 0; i < count; ++i) {
      libusb_device_handle* handle = nullptr;
      // The address is compared first, so the other devices on the bus are not opened and their
      // records stay as they were.
      if (libusb_get_device_address(list[i]) == Bus().AddressOf(device) &&
          libusb_open(list[i], &handle) == 0) {
        return libusb_backend::HandlePtr(handle);
      }
    }
    // ADD_FAILURE does not leave the function, so a null handle is returned and the callers must
    // assert it before use.
    ADD_FAILURE() << "no layout device " << device;
    return nullptr;
  }

  libusb_context* raw_ = nullptr;
  libusb_backend::ContextPtr context_;
};

// After the unbinding the interface is free, and GET_INTERFACE makes the kernel claim it for usbfs
// on behalf of this handle. The later claim with detach then finds usbfs as the bound driver and
// is refused, although the same handle caused it.
TEST_F(UnclaimedRequest, ClaimsTheFreeInterfaceSoThatTheClaimWithDetachFailsBusy) {
  Bus().Unbind(kLayout12);
  const auto handle = Open(kLayout12);
  ASSERT_TRUE(handle);
  // The 9 is a setting the device does not have, so reading 0 afterwards proves that the transfer
  // wrote the byte.
  std::uint8_t setting = 9;
  ASSERT_EQ(libusb_control_transfer(handle.get(), 0x81, LIBUSB_REQUEST_GET_INTERFACE, 0, 0,
                                    &setting, 1, 1000),
            1);
  EXPECT_EQ(setting, 0);
  EXPECT_EQ(Bus().Record(kLayout12).unclaimedUse, 1);
  EXPECT_EQ(Bus().Record(kLayout12).driver, "usbfs");
  libusb_set_auto_detach_kernel_driver(handle.get(), 1);
  EXPECT_EQ(libusb_claim_interface(handle.get(), 0), LIBUSB_ERROR_BUSY);
}

// The same request as in the previous test, but with usblp bound: the implicit claim cannot
// succeed, so the transfer fails and usblp keeps the interface.
TEST_F(UnclaimedRequest, FailsWhileUsblpHoldsTheInterfaceButGetDeviceIdGoesThrough) {
  const auto handle = Open(kLayout12);
  ASSERT_TRUE(handle);
  EXPECT_EQ(Bus().Record(kLayout12).alternate, 1) << "usblp selected the bidirectional setting";
  std::uint8_t setting = 9;
  EXPECT_EQ(libusb_control_transfer(handle.get(), 0x81, LIBUSB_REQUEST_GET_INTERFACE, 0, 0,
                                    &setting, 1, 1000),
            LIBUSB_ERROR_IO);
  std::array<std::uint8_t, 256> id{};
  // In GET_DEVICE_ID the high byte of wIndex is the interface and the low byte the setting, so
  // 0x0001 names interface 0, setting 1. The answer starts with a two-byte length, so more than 2
  // bytes means that some ID text came too.
  EXPECT_GT(libusb_control_transfer(handle.get(), 0xA1, 0, 0, 0x0001, id.data(), id.size(), 1000),
            2);
  // The count stands at 1 for GET_INTERFACE alone. The ID request did not add to it, because the
  // kernel lets it pass without a claim.
  EXPECT_EQ(Bus().Record(kLayout12).unclaimedUse, 1);
  EXPECT_EQ(Bus().Record(kLayout12).driver, "usblp");
}

TEST_F(UnclaimedRequest, ReleaseAndUnbindPutTheInterfaceAtSettingZero) {
  const auto handle = Open(kLayout12);
  ASSERT_TRUE(handle);
  // With this set, the claim detaches usblp and the release binds it again. Without it the claim
  // would fail while usblp holds the interface.
  libusb_set_auto_detach_kernel_driver(handle.get(), 1);
  ASSERT_EQ(libusb_claim_interface(handle.get(), 0), 0);
  EXPECT_EQ(Bus().Record(kLayout12).alternate, 0) << "detaching usblp";
  ASSERT_EQ(libusb_set_interface_alt_setting(handle.get(), 0, 1), 0);
  ASSERT_EQ(libusb_release_interface(handle.get(), 0), 0);
  // Released (setting 0), then usblp bound again, which selects setting 1.
  const std::vector<std::string> ioctls = Bus().Record(kLayout12).ioctls;
  EXPECT_EQ(ioctls.back(), "CONNECT");
  EXPECT_EQ(Bus().Record(kLayout12).alternate, 1);

  // The same steps without a driver. Automatic detaching is still on, but there is nothing to bind
  // again after the release, so the reset to setting 0 stays visible.
  Bus().Unbind(kLayout12);
  ASSERT_EQ(libusb_claim_interface(handle.get(), 0), 0);
  ASSERT_EQ(libusb_set_interface_alt_setting(handle.get(), 0, 1), 0);
  ASSERT_EQ(libusb_release_interface(handle.get(), 0), 0);
  EXPECT_EQ(Bus().Record(kLayout12).alternate, 0) << "no driver to bind again";
}

}  // namespace
}  // namespace lx4170

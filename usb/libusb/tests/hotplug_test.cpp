// SPDX-License-Identifier: MIT

// The hotplug monitor on the real libusb, with devices plugged in and out of a umockdev
// test bed: umockdev's uevents reach libusb's udev monitor as udevd's do. The binary
// runs under umockdev-wrapper.

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/trace.h"
#include "usb/libusb/context.h"
#include "usb/libusb/hotplug_monitor.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/usbfs_bus.h"
#include "usb/model.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using namespace std::chrono_literals;

namespace desc = usb_descriptor;

struct DeviceSpec {
  std::string sysname;  // also the port path
  std::uint8_t address;
  std::uint8_t interfaceClass;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  bool configured = true;  // false: announced before the kernel chose its configuration
};

using usb_descriptor::kPrinterClass;
constexpr std::uint8_t kHidClass = 3;

// The emulated bus, made before libusb's context so that libusb sees only its devices.
class Bed {
 public:
  static Bed& Get() {
    static Bed bed;
    return bed;
  }

  bool mocked() const { return bus_.Problem().empty(); }

  // Adds the device: one interface of its class with a bulk OUT pipe, no kernel driver;
  // its strings at indices 1, 2 and 3, or none. With `announce` the kernel's "add"
  // uevent follows.
  std::size_t Plug(const DeviceSpec& spec, bool announce = true) {
    const bool strings = spec.manufacturer || spec.product || spec.serial;
    desc::DeviceFields device;
    device.vendor = 0x1209;
    device.product = 0x0001;
    device.manufacturer = strings ? desc::kManufacturerIndex : 0;
    device.productName = strings ? desc::kProductIndex : 0;
    device.serial = strings ? desc::kSerialIndex : 0;
    const desc::Setting setting{0, 0, spec.interfaceClass, 1, 2, {{0x01, kTransferBulk, 512, 0}}};
    emulated::DeviceSpec emulated;
    emulated.sysname = spec.sysname;
    emulated.address = spec.address;
    emulated.speed = "480";
    emulated.descriptors = emulated::Descriptors(device, {}, std::span(&setting, 1));
    emulated.identity = {spec.manufacturer.value_or(""), spec.product.value_or(""),
                         spec.serial.value_or("")};
    emulated.configured = spec.configured;
    const std::size_t added = bus_.Add(std::move(emulated));
    bus_.Plug(added, announce);
    return added;
  }

  // The kernel's "remove" uevent, then the device is gone from sysfs.
  void Unplug(std::size_t device) { bus_.Unplug(device); }

 private:
  Bed() = default;

  emulated::UsbfsBus bus_;
};

// On the bus for the whole run, before the first monitor starts.
const DeviceSpec kResidentPrinter{"1-1", 2, kPrinterClass, "Varnesk", "LX-4170QDW", "A0000001"};
const DeviceSpec kResidentKeypad{"1-2", 3, kHidClass, "Tessel Works", "Keypad 12", std::nullopt};
const DeviceSpec kResidentOtherMake{"1-3", 4, kPrinterClass, "Quillon", "QP-20", "Q0000077"};
const DeviceSpec kResidentUnnamed{"1-4",        5,           kPrinterClass, std::nullopt,
                                  std::nullopt, std::nullopt};

HotplugPrinter Printer(const DeviceSpec& spec, HotplugMatch match = HotplugMatch::kModel) {
  return {1, spec.address, spec.sysname, spec.serial, match};
}

HotplugEvent Arrived(const HotplugPrinter& printer) {
  return {HotplugChange::kArrived, printer};
}
HotplugEvent Left(const HotplugPrinter& printer) {
  return {HotplugChange::kLeft, printer};
}

struct Recorder : HotplugListener {
  void OnHotplug(const HotplugEvent& event) override {
    events.push_back(event);
    if (during) {
      during(event);
    }
  }
  std::vector<HotplugEvent> events;
  std::function<void(const HotplugEvent&)> during;
};

// Watches the monitor's descriptors, as an event loop would, until an event is noted.
bool WaitForEvent(LibusbHotplugMonitor& monitor, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!monitor.HasPending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) {
      return false;
    }
    std::vector<pollfd> fds;
    for (const PollFd& fd : monitor.PollFds()) {
      fds.push_back({fd.fd, fd.events, 0});
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) > 0) {
      EXPECT_EQ(monitor.HandleEvents(), 0);
    }
  }
  return true;
}

class Hotplug : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Bed& bed = Bed::Get();
    if (bed.mocked()) {
      for (const DeviceSpec* spec :
           {&kResidentPrinter, &kResidentKeypad, &kResidentOtherMake, &kResidentUnnamed}) {
        bed.Plug(*spec, false);
      }
    }
  }

  void SetUp() override {
    ASSERT_TRUE(Bed::Get().mocked())
        << "not in a umockdev environment: run this binary under umockdev-wrapper (ctest "
           "does); without it libusb would watch the real USB devices";
  }

  // A started monitor that has handed out the printers already on the bus.
  std::unique_ptr<LibusbHotplugMonitor> Started(Recorder& recorder) {
    auto monitor = std::make_unique<LibusbHotplugMonitor>(recorder);
    EXPECT_EQ(monitor->Start(), 0);
    monitor->Dispatch();
    recorder.events.clear();
    return monitor;
  }

  // Addresses are never used twice in this run, as a bus hands them out.
  static std::uint8_t NextAddress() {
    static std::uint8_t next = 20;
    return next++;
  }
};

TEST_F(Hotplug, PrintersAlreadyOnUsbArriveAtTheFirstDispatch) {
  Recorder recorder;
  LibusbHotplugMonitor monitor(recorder);
  EXPECT_FALSE(monitor.started());
  ASSERT_EQ(monitor.Start(), 0);
  EXPECT_TRUE(monitor.started());
  EXPECT_EQ(monitor.Start(), 0) << "a second start changes nothing";
  EXPECT_TRUE(recorder.events.empty()) << "the callbacks only note the events";
  EXPECT_TRUE(monitor.HasPending());
  monitor.Dispatch();
  EXPECT_FALSE(monitor.HasPending());
  std::sort(
      recorder.events.begin(), recorder.events.end(),
      [](const HotplugEvent& a, const HotplugEvent& b) { return a.printer.port < b.printer.port; });
  // Neither the keypad nor the printer of another make.
  EXPECT_EQ(recorder.events,
            (std::vector{Arrived(Printer(kResidentPrinter)),
                         Arrived(Printer(kResidentUnnamed, HotplugMatch::kUnnamed))}));
}

TEST_F(Hotplug, PlugAndUnplugWakeTheDescriptorsAndAreHandedOutByDispatch) {
  Recorder recorder;
  const auto monitor = Started(recorder);
  Bed& bed = Bed::Get();
  // The devices that do not count go first: had they been reported, they would come
  // before the printer.
  const DeviceSpec keypad{"1-5", NextAddress(), kHidClass, "Tessel Works", "Keypad 12", "K1"};
  const DeviceSpec other{"1-6", NextAddress(), kPrinterClass, "Quillon", "QP-20", "Q0000078"};
  const DeviceSpec printer{"1-7",     NextAddress(), kPrinterClass,
                           "Varnesk", "LX-4170QDW",  "B0000002"};
  const std::size_t keypadDevice = bed.Plug(keypad);
  const std::size_t otherDevice = bed.Plug(other);
  const std::size_t printerDevice = bed.Plug(printer);

  ASSERT_TRUE(WaitForEvent(*monitor)) << "no arrival within 10 s";
  EXPECT_TRUE(recorder.events.empty()) << "nothing before Dispatch";
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(printer))});

  recorder.events.clear();
  bed.Unplug(keypadDevice);
  bed.Unplug(otherDevice);
  bed.Unplug(printerDevice);
  ASSERT_TRUE(WaitForEvent(*monitor)) << "no leaving within 10 s";
  monitor->Dispatch();
  // Told with the serial number read at arrival: sysfs no longer has it.
  EXPECT_EQ(recorder.events, std::vector{Left(Printer(printer))});
}

// The kernel announces a device before it has chosen its configuration; udevd may pass
// that event on before the configuration is set. A printer is a printer all the same.
TEST_F(Hotplug, APrinterAnnouncedBeforeItsConfigurationIsChosenArrives) {
  Recorder recorder;
  const auto monitor = Started(recorder);
  Bed& bed = Bed::Get();
  DeviceSpec keypad{"1-8", NextAddress(), kHidClass, "Tessel Works", "Keypad 12", "K2"};
  keypad.configured = false;
  DeviceSpec printer{"1-9", NextAddress(), kPrinterClass, "Varnesk", "LX-4170QDW", "B0000003"};
  printer.configured = false;
  const std::size_t keypadDevice = bed.Plug(keypad);
  const std::size_t printerDevice = bed.Plug(printer);
  ASSERT_TRUE(WaitForEvent(*monitor)) << "no arrival within 10 s";
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(printer))});
  recorder.events.clear();
  bed.Unplug(keypadDevice);
  bed.Unplug(printerDevice);
  ASSERT_TRUE(WaitForEvent(*monitor)) << "no leaving within 10 s";
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Left(Printer(printer))});
}

TEST_F(Hotplug, EventsNotedWhileTheListenerRunsWaitForTheNextDispatch) {
  Recorder recorder;
  const auto monitor = Started(recorder);
  Bed& bed = Bed::Get();
  const DeviceSpec first{"1-8", NextAddress(), kPrinterClass, "Varnesk", "LX-4170QDW", "C0000003"};
  const DeviceSpec second{"1-9",     NextAddress(), kPrinterClass,
                          "Varnesk", "LX-4170QDW",  std::nullopt};
  std::size_t secondDevice = 0;
  bool pumped = false;
  // An exchange run by the listener handles libusb's events while it waits; the second
  // printer is noted there.
  recorder.during = [&](const HotplugEvent& event) {
    if (event.printer.address == first.address) {
      secondDevice = bed.Plug(second);
      pumped = WaitForEvent(*monitor);
    }
  };
  const std::size_t firstDevice = bed.Plug(first);
  ASSERT_TRUE(WaitForEvent(*monitor));
  monitor->Dispatch();
  ASSERT_TRUE(pumped);
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(first))});
  EXPECT_TRUE(monitor->HasPending());
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, (std::vector{Arrived(Printer(first)), Arrived(Printer(second))}));

  recorder.during = nullptr;
  recorder.events.clear();
  bed.Unplug(firstDevice);
  bed.Unplug(secondDevice);
  while (recorder.events.size() < 2 && WaitForEvent(*monitor)) {
    monitor->Dispatch();
  }
  EXPECT_EQ(recorder.events, (std::vector{Left(Printer(first)), Left(Printer(second))}));
}

TEST_F(Hotplug, AMonitorThatIsGoneHearsNothing) {
  Recorder gone;
  std::optional<LibusbHotplugMonitor> old(std::in_place, gone);
  ASSERT_EQ(old->Start(), 0);
  old.reset();

  Recorder recorder;
  const auto monitor = Started(recorder);
  const DeviceSpec printer{"1-10",    NextAddress(), kPrinterClass,
                           "Varnesk", "LX-4170QDW",  "D0000004"};
  const std::size_t device = Bed::Get().Plug(printer);
  ASSERT_TRUE(WaitForEvent(*monitor));
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(printer))});
  EXPECT_TRUE(gone.events.empty());
  Bed::Get().Unplug(device);
  ASSERT_TRUE(WaitForEvent(*monitor));
  monitor->Dispatch();
}

TEST_F(Hotplug, PollFdWatcherFollowsTheDescriptorsOfDeviceHandles) {
  struct Watcher : PollFdWatcher {
    void PollFdAdded(PollFd pollfd) override { added.push_back(pollfd); }
    void PollFdRemoved(int fd) override { removed.push_back(fd); }
    std::vector<PollFd> added;
    std::vector<int> removed;
  };
  Recorder recorder;
  const auto monitor = Started(recorder);
  const std::vector<PollFd> before = monitor->PollFds();
  ASSERT_FALSE(before.empty());
  for (const PollFd& fd : before) {
    EXPECT_NE(fd.events & POLLIN, 0) << "fd " << fd.fd;
  }
  EXPECT_EQ(monitor->NextTimeout(), std::nullopt) << "Linux wakes a descriptor for time-outs";

  Watcher watcher;
  monitor->SetPollFdWatcher(&watcher);
  HostStatus status = 0;
  libusb_context* context = libusb_backend::ProcessContext(status);
  ASSERT_NE(context, nullptr);
  libusb_device_handle* handle =
      libusb_open_device_with_vid_pid(context, 0x1209, 0x0001);  // the first of the bed
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(watcher.added.size(), 1u);
  const PollFd device = watcher.added[0];
  EXPECT_NE(device.events & POLLOUT, 0);
  std::vector<PollFd> during = monitor->PollFds();
  EXPECT_NE(std::find(during.begin(), during.end(), device), during.end());
  libusb_close(handle);
  EXPECT_EQ(watcher.removed, std::vector{device.fd});
  EXPECT_EQ(monitor->PollFds(), before);

  monitor->SetPollFdWatcher(nullptr);
  handle = libusb_open_device_with_vid_pid(context, 0x1209, 0x0001);
  ASSERT_NE(handle, nullptr);
  libusb_close(handle);
  EXPECT_EQ(watcher.added.size(), 1u) << "no watcher, nobody told";
}

// Whether libusb lists a device at `port` within 10 s, or none there (`listed` false).
bool ListedWithin10s(const std::string& port, bool listed) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const std::vector<UsbDeviceInfo> devices = ListPrinterDevices().devices;
    const bool there = std::any_of(devices.begin(), devices.end(),
                                   [&](const UsbDeviceInfo& d) { return d.portPath == port; });
    if (there == listed) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
}

// The kernel's strings are read once for each device: a printer plugged in where another
// make's was, at the same address, is judged by its own, not passed over for the other's.
TEST_F(Hotplug, APrinterPluggedInWhereAnotherWasIsJudgedByItsOwnKernelStrings) {
  const std::uint8_t address = NextAddress();
  const DeviceSpec other{"1-11", address, kPrinterClass, "Quillon", "QP-20", "Q0000079"};
  const DeviceSpec ours{"1-11", address, kPrinterClass, "Varnesk", "LX-4170QDW", "E0000005"};
  LibusbHost host;
  CUsb usb(host);
  usb.SetLocation("1-11");
  RecordingTraceSink trace;
  const ScopedTraceSink traceScope(trace);
  const auto found = [&usb] {
    return usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt).printers.size();
  };
  const char* passedOver = "GetKernelStrings: the kernel's strings do not match, passed over";

  std::size_t device = Bed::Get().Plug(other);
  ASSERT_TRUE(ListedWithin10s(other.sysname, true));
  EXPECT_EQ(found(), 0u);
  EXPECT_NE(trace.text.find(passedOver), std::string::npos) << trace.text;
  Bed::Get().Unplug(device);
  ASSERT_TRUE(ListedWithin10s(other.sysname, false));

  trace.text.clear();
  device = Bed::Get().Plug(ours);
  ASSERT_TRUE(ListedWithin10s(ours.sysname, true));
  EXPECT_EQ(found(), 1u);
  EXPECT_EQ(trace.text.find(passedOver), std::string::npos) << trace.text;
  Bed::Get().Unplug(device);
  ASSERT_TRUE(ListedWithin10s(ours.sysname, false));
}

}  // namespace
}  // namespace lx4170

// The hotplug monitor on the real libusb, with devices plugged in and out of a umockdev
// test bed: umockdev's uevents reach libusb's udev monitor as udevd's do. The binary
// runs under umockdev-wrapper.

#include <gtest/gtest.h>
#include <poll.h>
#include <umockdev.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/format.h"
#include "usb/libusb/context.h"
#include "usb/libusb/hotplug_monitor.h"

namespace lx4170 {
namespace {

using namespace std::chrono_literals;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

// Descriptors as sysfs shows them: device descriptor (string indices 1, 2, 3, or none),
// then one configuration with one interface of `interfaceClass` and a bulk OUT pipe.
std::vector<std::uint8_t> Descriptors(std::uint8_t interfaceClass, bool strings) {
  const std::uint8_t m = strings ? 1 : 0;
  const std::uint8_t p = strings ? 2 : 0;
  const std::uint8_t s = strings ? 3 : 0;
  return {18,   1,    0x00, 0x02, 0,  0,    0, 64,   0x09, 0x12, 0x01,
          0x00, 0x00, 0x01, m,    p,  s,    1, 9,    2,    25,   0,
          1,    1,    0,    0xC0, 50, 9,    4, 0,    0,    1,    interfaceClass,
          1,    2,    0,    7,    5,  0x01, 2, 0x00, 0x02, 0};
}

struct DeviceSpec {
  std::string sysname;  // also the port path
  std::uint8_t address;
  std::uint8_t interfaceClass;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
};

constexpr std::uint8_t kPrinterClass = 7;
constexpr std::uint8_t kHidClass = 3;

// The test bed, made before libusb's context so that libusb sees only its devices.
class Bed {
 public:
  static Bed& Get() {
    static Bed bed;
    return bed;
  }

  bool mocked() const { return mocked_; }

  // Adds the device; with `announce` the kernel's "add" uevent follows.
  std::string Plug(const DeviceSpec& spec, bool announce = true) {
    const std::string busnum = "1";
    const std::string devnum = std::to_string(spec.address);
    const std::string dev = "189:" + std::to_string(spec.address - 1);
    const std::string node = Format("/dev/bus/usb/001/%03u", spec.address);
    std::vector<const gchar*> attributes{
        "busnum", busnum.c_str(), "devnum",    devnum.c_str(),        "speed",
        "480",    "dev",          dev.c_str(), "bConfigurationValue", "1"};
    const std::pair<const char*, const std::optional<std::string>*> strings[] = {
        {"manufacturer", &spec.manufacturer}, {"product", &spec.product}, {"serial", &spec.serial}};
    for (const auto& [name, value] : strings) {
      if (*value) {
        attributes.push_back(name);
        attributes.push_back((*value)->c_str());
      }
    }
    attributes.push_back(nullptr);
    const std::vector<const gchar*> properties{"DEVNAME", node.c_str(), "DEVTYPE", "usb_device",
                                               nullptr};
    GText path(umockdev_testbed_add_devicev(testbed_.get(), "usb", spec.sysname.c_str(), nullptr,
                                            const_cast<gchar**>(attributes.data()),
                                            const_cast<gchar**>(properties.data())));
    std::vector<std::uint8_t> descriptors =
        Descriptors(spec.interfaceClass, spec.manufacturer || spec.product || spec.serial);
    umockdev_testbed_set_attribute_binary(testbed_.get(), path.get(), "descriptors",
                                          descriptors.data(),
                                          static_cast<gssize>(descriptors.size()));
    // libusb opens the node only to talk to the device; a plain file stands for it.
    const std::string file = root_ + node;
    const GText directory(g_path_get_dirname(file.c_str()));
    g_mkdir_with_parents(directory.get(), 0755);
    g_file_set_contents(file.c_str(), "", 0, nullptr);
    if (announce) {
      umockdev_testbed_uevent(testbed_.get(), path.get(), "add");
    }
    return path.get();
  }

  // The kernel's "remove" uevent, then the device is gone from sysfs.
  void Unplug(const std::string& path) {
    umockdev_testbed_uevent(testbed_.get(), path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_.get(), path.c_str());
  }

 private:
  Bed() : testbed_(umockdev_testbed_new()), mocked_(umockdev_in_mock_environment()) {
    const GText root(umockdev_testbed_get_root_dir(testbed_.get()));
    root_ = root.get();
  }

  std::unique_ptr<UMockdevTestbed, GObjectUnref> testbed_;
  bool mocked_;
  std::string root_;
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
  const std::string keypadPath = bed.Plug(keypad);
  const std::string otherPath = bed.Plug(other);
  const std::string printerPath = bed.Plug(printer);

  ASSERT_TRUE(WaitForEvent(*monitor)) << "no arrival within 10 s";
  EXPECT_TRUE(recorder.events.empty()) << "nothing before Dispatch";
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(printer))});

  recorder.events.clear();
  bed.Unplug(keypadPath);
  bed.Unplug(otherPath);
  bed.Unplug(printerPath);
  ASSERT_TRUE(WaitForEvent(*monitor)) << "no leaving within 10 s";
  monitor->Dispatch();
  // Told with the serial number read at arrival: sysfs no longer has it.
  EXPECT_EQ(recorder.events, std::vector{Left(Printer(printer))});
}

TEST_F(Hotplug, EventsNotedWhileTheListenerRunsWaitForTheNextDispatch) {
  Recorder recorder;
  const auto monitor = Started(recorder);
  Bed& bed = Bed::Get();
  const DeviceSpec first{"1-8", NextAddress(), kPrinterClass, "Varnesk", "LX-4170QDW", "C0000003"};
  const DeviceSpec second{"1-9",     NextAddress(), kPrinterClass,
                          "Varnesk", "LX-4170QDW",  std::nullopt};
  std::string secondPath;
  bool pumped = false;
  // An exchange run by the listener handles libusb's events while it waits; the second
  // printer is noted there.
  recorder.during = [&](const HotplugEvent& event) {
    if (event.printer.address == first.address) {
      secondPath = bed.Plug(second);
      pumped = WaitForEvent(*monitor);
    }
  };
  const std::string firstPath = bed.Plug(first);
  ASSERT_TRUE(WaitForEvent(*monitor));
  monitor->Dispatch();
  ASSERT_TRUE(pumped);
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(first))});
  EXPECT_TRUE(monitor->HasPending());
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, (std::vector{Arrived(Printer(first)), Arrived(Printer(second))}));

  recorder.during = nullptr;
  recorder.events.clear();
  bed.Unplug(firstPath);
  bed.Unplug(secondPath);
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
  const std::string path = Bed::Get().Plug(printer);
  ASSERT_TRUE(WaitForEvent(*monitor));
  monitor->Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Arrived(Printer(printer))});
  EXPECT_TRUE(gone.events.empty());
  Bed::Get().Unplug(path);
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

}  // namespace
}  // namespace lx4170

// SPDX-License-Identifier: MIT

// The window's libusb hotplug source on the Qt event loop, with the real libusb and
// printers plugged in and out of a umockdev test bed (its uevents reach libusb as
// udevd's do): the descriptors libusb watches wake the source through socket
// notifiers, and Dispatch() hands the events over. Runs under umockdev-wrapper.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <umockdev.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hotplug_sources.h"

namespace lx4170 {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

// A USB bus of printers of the model, each with one printer-class interface.
class Bus {
 public:
  Bus() : testbed_(umockdev_testbed_new()) {}

  // Sysfs attributes and descriptors of the printer at `address`, port "1-`address`";
  // with `announce`, the kernel's "add" uevent.
  std::string Plug(int address, const std::string& serial, bool announce = true) {
    const std::string devnum = std::to_string(address);
    const std::string dev = "189:" + std::to_string(address - 1);
    const std::string port = "1-" + devnum;
    const std::string node = "/dev/bus/usb/001/" + std::string(3 - devnum.size(), '0') + devnum;
    const gchar* attributes[] = {
        "busnum",       "1",       "devnum",    devnum.c_str(),        "speed",
        "480",          "dev",     dev.c_str(), "bConfigurationValue", "1",
        "manufacturer", "Varnesk", "product",   "LX-4170QDW",          "serial",
        serial.c_str(), nullptr};
    const gchar* properties[] = {"DEVNAME", node.c_str(), "DEVTYPE", "usb_device", nullptr};
    GText path(umockdev_testbed_add_devicev(testbed_.get(), "usb", port.c_str(), nullptr,
                                            const_cast<gchar**>(attributes),
                                            const_cast<gchar**>(properties)));
    // Device descriptor with strings 1 to 3, one configuration, one printer interface
    // with a bulk OUT pipe.
    std::uint8_t descriptors[] = {18,   1,    0x00, 0x02, 0,  0,    0, 64,   0x7A, 0x3F, 0x70,
                                  0x41, 0x00, 0x01, 1,    2,  3,    1, 9,    2,    25,   0,
                                  1,    1,    0,    0xC0, 50, 9,    4, 0,    0,    1,    7,
                                  1,    2,    0,    7,    5,  0x01, 2, 0x00, 0x02, 0};
    umockdev_testbed_set_attribute_binary(testbed_.get(), path.get(), "descriptors", descriptors,
                                          sizeof descriptors);
    const GText root(umockdev_testbed_get_root_dir(testbed_.get()));
    const std::string file = std::string(root.get()) + node;
    const GText folder(g_path_get_dirname(file.c_str()));
    g_mkdir_with_parents(folder.get(), 0755);
    g_file_set_contents(file.c_str(), "", 0, nullptr);
    if (announce) {
      umockdev_testbed_uevent(testbed_.get(), path.get(), "add");
    }
    return path.get();
  }

  void Unplug(const std::string& path) {
    umockdev_testbed_uevent(testbed_.get(), path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_.get(), path.c_str());
  }

 private:
  std::unique_ptr<UMockdevTestbed, GObjectUnref> testbed_;
};

struct Recorder : HotplugListener {
  void OnHotplug(const HotplugEvent& event) override { events.push_back(event); }
  std::vector<HotplugEvent> events;
};

HotplugEvent Event(HotplugChange change, int address, const std::string& serial) {
  return {change,
          {1, static_cast<std::uint8_t>(address), "1-" + std::to_string(address), serial,
           HotplugMatch::kModel}};
}

TEST(LibusbHotplugSourceTest, PlugAndUnplugWakeTheSourceOnTheEventLoop) {
  Bus bus;
  ASSERT_TRUE(umockdev_in_mock_environment())
      << "run this binary under umockdev-wrapper (ctest does); without it libusb would "
         "watch the real USB devices";
  bus.Plug(2, "A0000001", false);  // on the bus before the start

  Recorder recorder;
  int wakes = 0;
  LibusbHotplugSource source;
  ASSERT_TRUE(source.Start(recorder, [&wakes] { ++wakes; })) << source.problem();
  EXPECT_FALSE(source.WatchedFds().empty());
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kArrived, 2, "A0000001")});

  recorder.events.clear();
  const std::string path = bus.Plug(3, "B0000002");
  ASSERT_TRUE(QTest::qWaitFor([&wakes] { return wakes > 0; }, 10000));
  EXPECT_TRUE(recorder.events.empty()) << "only Dispatch hands events over";
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kArrived, 3, "B0000002")});

  recorder.events.clear();
  wakes = 0;
  bus.Unplug(path);
  ASSERT_TRUE(QTest::qWaitFor([&wakes] { return wakes > 0; }, 10000));
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kLeft, 3, "B0000002")});
}

}  // namespace
}  // namespace lx4170

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT

#include "usb/libusb/tests/usbfs_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
// After sys/ioctl.h, which defines the request macros it uses.
#include <linux/usbdevice_fs.h>

#include <umockdev.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>

#include "platform/fd.h"
#include "platform/format.h"
#include "usb/descriptors.h"

namespace lx4170::emulated {
namespace {

namespace desc = usb_descriptor;

// Deleters that let std::unique_ptr own GLib objects, memory and errors. unique_ptr calls a
// deleter only for a non-null pointer, so the GLib functions here are not handed a null.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Follows the client's pointer stored at offset in data and gives a local copy of the length bytes
// it points to; umockdev writes changes back when the ioctl is completed. The error argument is
// null, so a failure shows only as an empty result.
GRef<UMockdevIoctlData> Resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length) {
  return GRef<UMockdevIoctlData>(umockdev_ioctl_data_resolve(data, offset, length, nullptr));
}

// What the emulation needs to know of one alternate setting: the class and protocol decide which
// setting usblp would select, the endpoints decide which transfers SubmitUrb accepts.
struct SettingInfo {
  std::uint8_t interfaceClass = 0;
  std::uint8_t protocol = 0;
  // The direction bit 0x80 is part of the address, so IN and OUT endpoints of one number are two
  // entries, and a urb's endpoint can be looked up as it is.
  std::set<std::uint8_t> endpoints;  // addresses
};

// The alternate settings of interface 0.
std::map<std::uint8_t, SettingInfo> Settings(const std::vector<std::uint8_t>& d) {
  std::map<std::uint8_t, SettingInfo> settings;
  // Empty while the walk is before the first interface or inside an interface other than 0, so
  // that endpoints found there are not credited to interface 0.
  std::optional<std::uint8_t> current;
  // Every descriptor starts with its own length and then its type, so the length is the step: an
  // 18-byte device descriptor and a 9-byte configuration descriptor put the next one at 27. A
  // length below 2 ends the walk; a length of 0 would otherwise loop forever.
  for (std::size_t at = 0; at + 1 < d.size() && d[at] >= 2; at += d[at]) {
    if (d[at + 1] == desc::kInterface && at + 7 < d.size()) {
      // In an interface descriptor byte 2 is the interface number, 3 the alternate setting, 5 the
      // class and 7 the protocol, hence the check above that byte 7 is still inside the data.
      current = d[at + 2] == 0 ? std::optional<std::uint8_t>(d[at + 3]) : std::nullopt;
      if (current) {
        settings[*current].interfaceClass = d[at + 5];
        settings[*current].protocol = d[at + 7];
      }
    } else if (d[at + 1] == desc::kEndpoint && current) {
      settings[*current].endpoints.insert(d[at + 2]);
    }
  }
  return settings;
}

// The setting usblp's probe selects: the first bidirectional one, else the first
// unidirectional one.
std::uint8_t UsblpSetting(const std::map<std::uint8_t, SettingInfo>& settings) {
  // The protocol is the outer loop, so a bidirectional setting wins over a unidirectional one with
  // a lower number: with setting 0 unidirectional and setting 1 bidirectional the result is 1.
  // Among equals the map's order gives the lowest.
  for (const std::uint8_t protocol :
       {desc::kProtocolBidirectional, desc::kProtocolUnidirectional}) {
    for (const auto& [alternate, info] : settings) {
      if (info.interfaceClass == desc::kPrinterClass && info.protocol == protocol) {
        return alternate;
      }
    }
  }
  return 0;
}

// The name under which a request is recorded, or null. HandleIoctl treats a null in two ways: the
// two reap requests are served without an entry, anything else is recorded as unknown and refused
// with ENOTTY.
const char* IoctlName(unsigned long request) {
  switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
      return "GET_CAPABILITIES";
    case USBDEVFS_GETDRIVER:
      return "GETDRIVER";
    case USBDEVFS_DISCONNECT_CLAIM:
      return "DISCONNECT_CLAIM";
    case USBDEVFS_CLAIMINTERFACE:
      return "CLAIMINTERFACE";
    case USBDEVFS_RELEASEINTERFACE:
      return "RELEASEINTERFACE";
    case USBDEVFS_SETINTERFACE:
      return "SETINTERFACE";
    case USBDEVFS_SUBMITURB:
      return "SUBMITURB";
    case USBDEVFS_DISCARDURB:
      return "DISCARDURB";
    // A wrapper request: HandleIoctl replaces this name by CONNECT or DISCONNECT once it has read
    // the code inside.
    case USBDEVFS_IOCTL:
      return "IOCTL";
    case USBDEVFS_CLEAR_HALT:
      return "CLEAR_HALT";
    case USBDEVFS_RESETEP:
      return "RESETEP";
    case USBDEVFS_RESET:
      return "RESET";
    default:
      return nullptr;
  }
}

}  // namespace

// The emulated kernel side. An ioctl on a device node reaches OnIoctl and then HandleIoctl, which
// changes the DeviceState and moves urbs to and from the VirtualPrinter. A program that uses
// usblp's node instead reaches the same printer through a pseudo-terminal, served by the lpServer
// thread. Driver binding decides which of the two ways is open.
struct UsbfsBus::Impl {
  // A transfer from its submission until the client reaps it. Control and OUT transfers are done
  // when submitted; an IN transfer becomes done when ReapUrb finds a reply for it or DiscardUrb
  // cancels it.
  struct Urb {
    GRef<UMockdevIoctlData> urb;     // the client's usbdevfs_urb
    GRef<UMockdevIoctlData> buffer;  // its data
    bool done = false;
  };

  // One device and its state as the kernel would keep it. Its address is given to the ioctl signal
  // and used by the node server while the lock is not held, so it must not move once added.
  struct DeviceState {
    Impl* bus = nullptr;
    DeviceSpec spec;
    bool plugged = false;
    std::string node;
    std::string syspath;
    std::string interfacePath;  // sysfs path of interface 0 in the test bed
    std::map<std::uint8_t, SettingInfo> settings;
    GRef<UMockdevIoctlBase> handler;
    // Empty while the interface is free, "usbfs" while a program has claimed it, otherwise the
    // bound kernel driver. "usbfs" with claimed false means that another program holds the
    // interface (SetBusy).
    std::string driver;
    // Unbind clears this, and until the next Reset neither CONNECT nor BindDriver then brings the
    // driver back.
    bool driverLoaded = true;  // the device's kernel driver binds when it may
    bool claimed = false;      // by libusb, through usbfs
    std::uint8_t alternate = 0;
    // Declared before the printer, which is given its address: members are destroyed in reverse
    // order, so the printer goes first when the device does.
    std::unique_ptr<RecordingWireLog> wire;
    std::unique_ptr<VirtualPrinter> printer;
    std::deque<Urb> urbs;  // submitted, not yet reaped
    DeviceRecord record;
    // usblp's node: the test bed's /dev/usb/lpN links to the slave of a pseudo-terminal
    // of this process while usblp is bound. A terminal in exclusive mode refuses every
    // further open with EBUSY, as usblp refuses a second opener; the holder's open sets it.
    std::string lpName;  // "lp0", ...
    // Made at the first Plug of a usblp device and kept over unplugging and unbinding, so ptySlave
    // stays the same terminal for every later binding.
    Fd ptyMaster{-1};
    std::string ptySlave;  // the real node, /dev/pts/N
    Fd holder{-1};         // another program's open of the node
    bool lpPresent = false;
  };

  // Empty until a step of the set-up fails. Once it is set, UsbfsBus::Plug refuses to plug
  // anything.
  std::string problem;
  GRef<UMockdevTestbed> testbed;
  // The test bed's directory in the real file system. Paths made here with mkdir, symlink or
  // unlink need it in front; the umockdev_testbed calls take the same paths without it.
  std::string root;
  // Guards the device states against the node server and the ioctl handler. Plug, Unplug,
  // HandleIoctl and ServeLpNodes lock it themselves and must be called without it, as it is not
  // recursive; the other members that change a device expect the caller to hold it.
  mutable std::mutex mutex;
  // Held by pointer so that growth of the vector leaves each DeviceState where it is. Devices are
  // only ever added, so an index from Add stays valid.
  std::vector<std::unique_ptr<DeviceState>> devices;
  // usblp's side of the nodes: moves what a program writes to a node to the printer's
  // bulk OUT pipe and the printer's replies to the node, while a program has it open.
  std::thread lpServer;
  // Ends the loop of ServeLpNodes. The destructor sets it and joins the thread before the Impl
  // goes: destroying a thread that is still joinable terminates the process.
  std::atomic<bool> stopping{false};

  void ServeLpNodes();

  bool Plug(DeviceState& device, bool announce);
  void Unplug(DeviceState& device);
  // The interface's current setting, also in sysfs (bAlternateSetting).
  void SetAlternate(DeviceState& device, std::uint8_t setting);
  // A kernel driver's unbind: the kernel selects setting 0 (usb_unbind_interface).
  void UnbindDriver(DeviceState& device);
  // The kernel driver bound again (usblp's probe selects its setting).
  void BindDriver(DeviceState& device);
  // usbfs's check of a request that names interface 0 or one of its endpoints: an
  // interface this process has not claimed is claimed for it, which a driver bound
  // to it refuses. False when refused.
  static bool UseInterface(DeviceState& device);
  // Whether a control request names interface 0 (or one of its endpoints) in a way
  // that usbfs checks: not a vendor request, and not GET_DEVICE_ID of a printer-class
  // setting, which usbfs always lets through.
  static bool ChecksInterface(const DeviceState& device, const Setup& setup);
  void Reset(DeviceState& device, const PrinterState& state);
  // usblp's node and its sysfs entry appear when usblp binds and go when it unbinds.
  void AddLpNode(DeviceState& device);
  void RemoveLpNode(DeviceState& device);
  void Hold(DeviceState& device, bool hold);
  gboolean HandleIoctl(DeviceState& device, UMockdevIoctlClient* client);
  void SubmitUrb(DeviceState& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  void ReapUrb(DeviceState& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  void DiscardUrb(DeviceState& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  std::optional<std::vector<std::uint8_t>> Control(DeviceState& device, const Setup& setup);
  // usbfs claims an interface on first use; a bound kernel driver makes that fail.
  static bool ClaimForUse(DeviceState& device);

  // The C callback of the "handle-ioctl" signal. The data pointer is the DeviceState that Plug
  // connected, and its bus member leads back to the Impl.
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* device = static_cast<DeviceState*>(data);
    return device->bus->HandleIoctl(*device, client);
  }
};

// Builds the device from the outside in: ioctl handler, sysfs device, interface 0, device node,
// pseudo-terminal. Only then does Reset bind the driver, because binding writes to the interface's
// attribute and links the terminal. Returns false with the problem set at the first step that
// fails. Takes the lock itself.
bool UsbfsBus::Impl::Plug(DeviceState& device, bool announce) {
  const DeviceSpec& spec = device.spec;
  device.handler.reset(umockdev_ioctl_base_new());
  g_signal_connect(device.handler.get(), "handle-ioctl", G_CALLBACK(OnIoctl), &device);
  GError* raw_error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed.get(), device.node.c_str(), device.handler.get(),
                                     &raw_error)) {
    const GErrorPtr error(raw_error);
    problem = "cannot attach the ioctl handler to " + device.node + ": " + error->message;
    return false;
  }

  const std::string busnum = std::to_string(kBus);
  const std::string devnum = std::to_string(spec.address);
  // The kernel's major:minor pair. Addresses count from 1 and minors from 0, so address 5 becomes
  // 189:4.
  const std::string dev = "189:" + std::to_string(spec.address - 1);
  // Names and values alternate. The list borrows its pointers, so the strings above must live
  // until the device has been added.
  std::vector<const gchar*> attributes{"busnum",
                                       busnum.c_str(),
                                       "devnum",
                                       devnum.c_str(),
                                       "speed",
                                       spec.speed.c_str(),
                                       "bConfigurationValue",
                                       spec.configured ? "1" : "",
                                       "dev",
                                       dev.c_str()};
  // The kernel shows the strings the device descriptor names (iManufacturer, iProduct,
  // iSerialNumber at bytes 14 to 16).
  const std::tuple<const char*, const std::string*, std::size_t> strings[] = {
      {"manufacturer", &spec.identity.manufacturer, 14},
      {"product", &spec.identity.product, 15},
      {"serial", &spec.identity.serial, 16}};
  for (const auto& [name, value, index] : strings) {
    if (!value->empty() && spec.descriptors.size() > index && spec.descriptors[index] != 0) {
      attributes.push_back(name);
      attributes.push_back(value->c_str());
    }
  }
  // The null ends the list for umockdev and so has to follow the optional strings.
  attributes.push_back(nullptr);
  const std::vector<const gchar*> properties{"DEVNAME", device.node.c_str(), "DEVTYPE",
                                             "usb_device", nullptr};
  const GText syspath(umockdev_testbed_add_devicev(testbed.get(), "usb", spec.sysname.c_str(),
                                                   nullptr, const_cast<gchar**>(attributes.data()),
                                                   const_cast<gchar**>(properties.data())));
  if (!syspath) {
    problem = "cannot add the device " + spec.sysname;
    return false;
  }
  device.syspath = syspath.get();
  // Interface 0, where the kernel shows its current alternate setting.
  const std::string interfaceName = spec.sysname + ":1.0";
  // Two characters wide, the form that SetAlternate later writes with %2d.
  const std::vector<const gchar*> interfaceAttributes{"bInterfaceNumber", "00", "bAlternateSetting",
                                                      " 0", nullptr};
  const std::vector<const gchar*> interfaceProperties{"DEVTYPE", "usb_interface", nullptr};
  const GText interfacePath(
      umockdev_testbed_add_devicev(testbed.get(), "usb", interfaceName.c_str(), syspath.get(),
                                   const_cast<gchar**>(interfaceAttributes.data()),
                                   const_cast<gchar**>(interfaceProperties.data())));
  if (!interfacePath) {
    problem = "cannot add the interface " + interfaceName;
    return false;
  }
  device.interfacePath = interfacePath.get();
  // The attribute is binary: it holds NUL bytes.
  std::vector<std::uint8_t> descriptors = spec.descriptors;
  umockdev_testbed_set_attribute_binary(testbed.get(), syspath.get(), "descriptors",
                                        descriptors.data(),
                                        static_cast<gssize>(descriptors.size()));
  // The node that libusb opens; umockdev routes its ioctls to the handler.
  const std::string node = root + device.node;
  const GText directory(g_path_get_dirname(node.c_str()));
  if (g_mkdir_with_parents(directory.get(), 0755) != 0 ||
      !g_file_set_contents(node.c_str(), "", 0, nullptr)) {
    problem = "cannot make the device node " + node;
    return false;
  }
  {
    // The node server reads the pseudo-terminal's master under the lock.
    const std::lock_guard lock(mutex);
    // A device that is plugged in again still has its terminal, and a second one would leave
    // ptySlave and any open of it behind.
    if (spec.driver == "usblp" && !device.ptyMaster.valid()) {
      device.ptyMaster = Fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
      // The slave can be opened only after grantpt and unlockpt have both succeeded, so a failure
      // of either counts as having no terminal.
      const char* slave = device.ptyMaster.valid() && ::grantpt(device.ptyMaster.get()) == 0 &&
                                  ::unlockpt(device.ptyMaster.get()) == 0
                              ? ::ptsname(device.ptyMaster.get())
                              : nullptr;
      if (slave == nullptr) {
        problem = "cannot make a pseudo-terminal for usblp's node";
        return false;
      }
      // Copied at once, since ptsname returns a static buffer that its next call overwrites.
      device.ptySlave = slave;
      // Bytes pass unchanged, as through usblp.
      termios raw{};
      // With its default modes a terminal echoes, waits for line ends and rewrites bytes: a 0x0A
      // written by a program would reach the printer as 0x0D 0x0A.
      if (::tcgetattr(device.ptyMaster.get(), &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(device.ptyMaster.get(), TCSANOW, &raw);
      }
      // One thread serves the nodes of all devices. The first usblp device starts it, and it runs
      // until the bus is destroyed.
      if (!lpServer.joinable()) {
        lpServer = std::thread([this] { ServeLpNodes(); });
      }
    }
  }
  device.plugged = true;
  {
    const std::lock_guard lock(mutex);
    Reset(device, {});
  }
  // Sent last, so that whoever reacts to the event finds the sysfs entries, the node and the bound
  // driver in place. Without announce the device is simply there, with no hotplug event.
  if (announce) {
    umockdev_testbed_uevent(testbed.get(), device.syspath.c_str(), "add");
  }
  return true;
}

// Takes down what Plug built, after announcing the removal. The lock is taken twice and not held
// over the umockdev calls in between. The pseudo-terminal is kept for the next Plug.
void UsbfsBus::Impl::Unplug(DeviceState& device) {
  umockdev_testbed_uevent(testbed.get(), device.syspath.c_str(), "remove");
  // The interface first: removing the device leaves the interface's link in
  // /sys/bus/usb/devices behind.
  {
    const std::lock_guard lock(mutex);
    // The terminal outlives the unplugging, so a hold left on it would still refuse opens after
    // the device is plugged in again.
    Hold(device, false);
    RemoveLpNode(device);
  }
  umockdev_testbed_remove_device(testbed.get(), device.interfacePath.c_str());
  umockdev_testbed_remove_device(testbed.get(), device.syspath.c_str());
  umockdev_testbed_detach_ioctl(testbed.get(), device.node.c_str(), nullptr);
  const std::lock_guard lock(mutex);
  device.urbs.clear();
  device.handler.reset();
  device.plugged = false;
}

// Keeps the two views of the setting together: the field, which SubmitUrb and GET_INTERFACE use,
// and the sysfs attribute. Changing only one would let them disagree.
void UsbfsBus::Impl::SetAlternate(DeviceState& device, std::uint8_t setting) {
  device.alternate = setting;
  umockdev_testbed_set_attribute(testbed.get(), device.interfacePath.c_str(), "bAlternateSetting",
                                 Format("%2d\n", setting).c_str());
}

void UsbfsBus::Impl::UnbindDriver(DeviceState& device) {
  // RELEASEINTERFACE comes here as well, with "usbfs" as the driver; there is then no node to
  // remove and no print job to cut. Once set, jobCut stays set until the next Reset.
  if (device.driver == "usblp") {
    // The kernel ends the print job of a program that holds the node.
    device.record.jobCut = device.record.jobCut || device.holder.valid();
    RemoveLpNode(device);
  }
  device.driver.clear();
  SetAlternate(device, 0);
}

// The printer's replies reach the node only while a program has it open (a pseudo-
// terminal's master sees a hang-up while no one has its slave open), as usblp reads the IN
// pipe only then. Polls every few milliseconds, for replies that come late.
void UsbfsBus::Impl::ServeLpNodes() {
  constexpr int kPollMs = 2;
  std::array<std::uint8_t, 4096> buffer{};
  while (!stopping) {
    std::vector<pollfd> fds;
    // Runs parallel to fds: served[i] is the device of fds[i]. The pointers stay good after the
    // lock is dropped because devices are never taken off the list.
    std::vector<DeviceState*> served;
    {
      const std::lock_guard lock(mutex);
      for (const auto& device : devices) {
        if (device->ptyMaster.valid() && device->lpPresent) {
          fds.push_back({.fd = device->ptyMaster.get(), .events = POLLIN, .revents = 0});
          served.push_back(device.get());
        }
      }
    }
    if (fds.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      continue;
    }
    ::poll(fds.data(), fds.size(), kPollMs);
    const std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < fds.size(); ++i) {
      DeviceState& device = *served[i];
      // The lock was free during the poll, so the driver may have been unbound since. A hang-up
      // means that no program has the node open; the printer is then not read and keeps its reply.
      if (!device.lpPresent || (fds[i].revents & POLLHUP) != 0) {
        continue;
      }
      if ((fds[i].revents & POLLIN) != 0) {
        const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
        if (n > 0 && device.printer) {
          device.printer->Write(std::span(buffer.data(), static_cast<std::size_t>(n)));
        }
      }
      if (device.printer) {
        // A reply the terminal does not take is lost, as the test's read then shows.
        const std::vector<std::uint8_t> reply = device.printer->Read(buffer.size());
        if (!reply.empty()) {
          (void)!::write(fds[i].fd, reply.data(), reply.size());
        }
      }
    }
  }
}

void UsbfsBus::Impl::BindDriver(DeviceState& device) {
  if (!device.driverLoaded) {
    return;
  }
  // A spec without a driver leaves this empty, which makes the interface free for a claim through
  // usbfs.
  device.driver = device.spec.driver;
  SetAlternate(device, device.driver == "usblp" ? UsblpSetting(device.settings) : 0);
  if (device.driver == "usblp") {
    AddLpNode(device);
  }
}

// Makes what binding usblp makes: the usbmisc entry below the interface and the node, here a link
// to the terminal's slave. Does nothing if the node is already there, so binding twice, as Reset
// may do, is harmless. lpPresent is set only when every step has worked.
void UsbfsBus::Impl::AddLpNode(DeviceState& device) {
  if (device.lpPresent || !device.ptyMaster.valid()) {
    return;
  }
  const std::string usbmisc = root + device.interfacePath + "/usbmisc/" + device.lpName;
  const std::string node = root + "/dev/usb/" + device.lpName;
  const GText directory(g_path_get_dirname(node.c_str()));
  if (g_mkdir_with_parents(usbmisc.c_str(), 0755) != 0 ||
      g_mkdir_with_parents(directory.get(), 0755) != 0 ||
      ::symlink(device.ptySlave.c_str(), node.c_str()) != 0) {
    problem = "cannot make usblp's node " + node;
    return;
  }
  device.lpPresent = true;
}

// The inner directory has to go before usbmisc, since rmdir removes only empty ones. Clearing
// lpPresent also stops the server from serving a program that still has the terminal open.
void UsbfsBus::Impl::RemoveLpNode(DeviceState& device) {
  if (!device.lpPresent) {
    return;
  }
  const std::string usbmisc = root + device.interfacePath + "/usbmisc";
  ::unlink((root + "/dev/usb/" + device.lpName).c_str());
  ::rmdir((usbmisc + "/" + device.lpName).c_str());
  ::rmdir(usbmisc.c_str());
  device.lpPresent = false;
}

// The holder is another program: its calls go straight to the kernel, past umockdev's
// wrappers, which hide the real /dev from the test process.
void UsbfsBus::Impl::Hold(DeviceState& device, bool hold) {
  if (!hold) {
    // Exclusive mode belongs to the terminal, which the open master keeps alive, and not to this
    // descriptor. Closing without TIOCNXCL would leave later opens refused with EBUSY.
    if (device.holder.valid()) {
      ::syscall(SYS_ioctl, device.holder.get(), TIOCNXCL);
      device.holder.Close();
    }
    return;
  }
  // A second hold changes nothing, and without a bound usblp there is no node to hold.
  if (device.holder.valid() || !device.lpPresent) {
    return;
  }
  device.holder = Fd(static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, device.ptySlave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)));
  if (!device.holder.valid() || ::syscall(SYS_ioctl, device.holder.get(), TIOCEXCL) != 0) {
    problem = "cannot hold usblp's node " + device.ptySlave;
  }
}

bool UsbfsBus::Impl::UseInterface(DeviceState& device) {
  if (device.claimed) {
    return true;
  }
  // Counted before the claim is tried, so a use that a bound driver refuses is counted too. A
  // client that always claims first leaves the count at 0.
  ++device.record.unclaimedUse;
  return ClaimForUse(device);
}

bool UsbfsBus::Impl::ChecksInterface(const DeviceState& device, const Setup& setup) {
  constexpr std::uint8_t kTypeVendor = 0x40;
  constexpr std::uint8_t kRecipientInterface = 1;
  constexpr std::uint8_t kRecipientEndpoint = 2;
  if ((setup.bmRequestType & desc::kRequestTypeMask) == kTypeVendor) {
    return false;
  }
  // In GET_DEVICE_ID the high byte of wIndex is the interface and the low byte the alternate
  // setting: 0x0001 asks for interface 0, setting 1. The request goes unchecked only if that
  // setting exists and is of the printer class.
  if (setup.bmRequestType == desc::kClassInterfaceToHost && setup.bRequest == desc::kGetDeviceId &&
      setup.wIndex >> 8 == 0) {
    const auto setting = device.settings.find(static_cast<std::uint8_t>(setup.wIndex & 0xFF));
    if (setting != device.settings.end() && setting->second.interfaceClass == desc::kPrinterClass) {
      return false;
    }
  }
  // For the other requests the low byte is the interface number or the endpoint address. An
  // address such as 0x81 is looked for in all settings, not only in the current one.
  const std::uint8_t index = setup.wIndex & 0xFF;
  switch (setup.bmRequestType & desc::kRecipientMask) {
    case kRecipientInterface:
      return index == 0;
    case kRecipientEndpoint:
      return std::any_of(device.settings.begin(), device.settings.end(), [&](const auto& setting) {
        return setting.second.endpoints.contains(index);
      });
    default:
      return false;
  }
}

// Brings the device to its freshly plugged state: no holder, no claim, driver bound, nothing
// submitted, empty record. driverLoaded has to be true before BindDriver, which otherwise returns
// at once. The caller holds the lock.
void UsbfsBus::Impl::Reset(DeviceState& device, const PrinterState& state) {
  Hold(device, false);
  device.claimed = false;
  device.driverLoaded = true;
  BindDriver(device);
  device.urbs.clear();
  device.record = {};
  if (device.spec.printer) {
    // The identity always comes from the device's spec, whatever the given state says, so the
    // device ID agrees with the descriptors. The new wire log makes a record start at this reset.
    PrinterState own = state;
    own.identity = device.spec.identity;
    device.wire = std::make_unique<RecordingWireLog>();
    device.printer = std::make_unique<VirtualPrinter>(own, device.wire.get());
  }
}

// Claiming again is no error. Any driver in the way refuses the claim, including "usbfs" set by
// SetBusy for another program. On success claimed and driver change together.
bool UsbfsBus::Impl::ClaimForUse(DeviceState& device) {
  if (device.claimed) {
    return true;
  }
  if (!device.driver.empty()) {
    return false;
  }
  device.claimed = true;
  device.driver = "usbfs";
  return true;
}

// Answers one ioctl under the lock. Each path completes the client exactly once, with a result and
// an errno, and returns TRUE to say that the request was handled.
gboolean UsbfsBus::Impl::HandleIoctl(DeviceState& device, UMockdevIoctlClient* client) {
  const std::lock_guard lock(mutex);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  // The reap requests leave no entry: a client repeats them for as long as ReapUrb answers EAGAIN.
  if (const char* name = IoctlName(request)) {
    device.record.ioctls.emplace_back(name);
  } else if (request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY) {
    device.record.ioctls.push_back(Format("unknown %lX", request));
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
  }

  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      const auto caps = Resolve(arg, 0, sizeof(std::uint32_t));
      // Scatter-gather is not offered, in keeping with SubmitUrb, which resolves one flat buffer
      // for each urb.
      const std::uint32_t value = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                  USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                  USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
      std::memcpy(caps->data, &value, sizeof value);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_GETDRIVER: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_getdriver));
      auto* getdriver = reinterpret_cast<usbdevfs_getdriver*>(data->data);
      // ENODATA says that no driver is bound. A claimed interface reports "usbfs", as its claim is
      // entered as the driver.
      if (getdriver->interface != 0 || device.driver.empty()) {
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return TRUE;
      }
      std::snprintf(getdriver->driver, sizeof getdriver->driver, "%s", device.driver.c_str());
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_disconnect_claim));
      const auto* claim = reinterpret_cast<const usbdevfs_disconnect_claim*>(data->data);
      const bool except = (claim->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) != 0;
      if (claim->interface != 0) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return TRUE;
      }
      // libusb names "usbfs" as the driver to spare. With usblp bound the names differ, so usblp
      // is detached below and the claim succeeds; with "usbfs" in place, the interface is in use
      // and the answer is EBUSY.
      if (!device.driver.empty() && except && device.driver == claim->driver) {
        umockdev_ioctl_client_complete(client, -1, EBUSY);
        return TRUE;
      }
      if (!device.driver.empty()) {
        UnbindDriver(device);
      }
      // Cannot be refused here, as UnbindDriver has just emptied the driver, so the result is not
      // looked at.
      ClaimForUse(device);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_CLAIMINTERFACE: {
      // Unlike DISCONNECT_CLAIM this detaches nothing: with a kernel driver bound the answer is
      // EBUSY.
      const bool ok = ClaimForUse(device);
      umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EBUSY);
      return TRUE;
    }
    case USBDEVFS_RELEASEINTERFACE: {
      if (!device.claimed) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return TRUE;
      }
      // The kernel selects setting 0 when usbfs lets the interface go.
      device.claimed = false;
      // Also clears the "usbfs" entry, which frees the interface. The kernel's own driver does not
      // return by itself; that takes a CONNECT.
      UnbindDriver(device);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_IOCTL: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_ioctl));
      const auto* command = reinterpret_cast<const usbdevfs_ioctl*>(data->data);
      if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
        // Replaces the general "IOCTL" entry that was added for this same request above.
        device.record.ioctls.back() = "CONNECT";
        // The kernel binds its driver again to a free interface: 1 when it did.
        const bool bind = !device.claimed && device.driver.empty() && device.driverLoaded;
        if (bind) {
          BindDriver(device);
        }
        umockdev_ioctl_client_complete(client, bind ? 1 : 0, 0);
      } else if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
        device.record.ioctls.back() = "DISCONNECT";
        // Only a kernel driver can be detached this way; a claim through usbfs is left alone and
        // answered with ENODATA.
        const bool bound = !device.driver.empty() && device.driver != "usbfs";
        if (bound) {
          UnbindDriver(device);
        }
        umockdev_ioctl_client_complete(client, bound ? 0 : -1, bound ? 0 : ENODATA);
      } else {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
      }
      return TRUE;
    }
    case USBDEVFS_SETINTERFACE: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_setinterface));
      const auto* set = reinterpret_cast<const usbdevfs_setinterface*>(data->data);
      // Checked before UseInterface, so that a setting the device does not have neither claims the
      // interface nor counts as unclaimed use.
      if (set->interface != 0 ||
          !device.settings.contains(static_cast<std::uint8_t>(set->altsetting))) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
      } else if (!UseInterface(device)) {
        umockdev_ioctl_client_complete(client, -1, EBUSY);
      } else {
        SetAlternate(device, static_cast<std::uint8_t>(set->altsetting));
        umockdev_ioctl_client_complete(client, 0, 0);
      }
      return TRUE;
    }
    case USBDEVFS_SUBMITURB:
      SubmitUrb(device, client, arg);
      return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
      ReapUrb(device, client, arg);
      return TRUE;
    case USBDEVFS_DISCARDURB:
      DiscardUrb(device, client, arg);
      return TRUE;
    // Recorded and answered with success, with no other effect: even RESET leaves the claim, the
    // setting and the waiting urbs as they are.
    default:  // CLEAR_HALT, RESETEP, RESET
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
  }
}

// Accepts or refuses a transfer. Control and OUT transfers are carried out on the spot and an IN
// transfer only queued, but in each case the client learns the outcome when it reaps the urb. A
// refused one is completed with an errno and never queued.
void UsbfsBus::Impl::SubmitUrb(DeviceState& device, UMockdevIoctlClient* client,
                               UMockdevIoctlData* arg) {
  auto urb_data = Resolve(arg, 0, sizeof(usbdevfs_urb));
  auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
  // A negative length counts as 0; converted directly to size_t, -1 would become a huge size.
  const auto length = static_cast<std::size_t>(std::max(urb->buffer_length, 0));
  auto buffer = Resolve(urb_data.get(), offsetof(usbdevfs_urb, buffer), length);
  if (!buffer) {
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return;
  }
  // Moving the references does not move the data they own, so urb stays valid after this line.
  Urb entry{std::move(urb_data), std::move(buffer)};
  urb->status = 0;
  urb->actual_length = 0;

  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    // The buffer of a control transfer begins with the 8-byte setup packet; its data follow from
    // byte 8.
    if (length < 8) {
      umockdev_ioctl_client_complete(client, -1, EINVAL);
      return;
    }
    std::uint8_t* bytes = entry.buffer->data;
    // The 16-bit fields are little-endian: bytes 00 01 at positions 2 and 3 make a wValue of
    // 0x0100.
    const Setup setup{bytes[0], bytes[1], static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8),
                      static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8),
                      static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8)};
    // Recorded before the check below, so a request refused with EBUSY appears in the record too.
    device.record.controls.push_back(setup);
    if (ChecksInterface(device, setup) && !UseInterface(device)) {
      umockdev_ioctl_client_complete(client, -1, EBUSY);
      return;
    }
    if (const auto answer = Control(device, setup)) {
      // Never more than the client asked for or has room for: an 18-byte descriptor read with
      // wLength 8 into a 16-byte buffer gives min(18, 8, 8) = 8 bytes.
      const std::size_t n = std::min({answer->size(), std::size_t{setup.wLength}, length - 8});
      std::copy_n(answer->begin(), n, bytes + 8);
      urb->actual_length = static_cast<int>(n);
    } else {
      // The submission itself still succeeds. The stall is in the urb's status and is seen at the
      // reap.
      urb->status = -EPIPE;  // a stall
    }
    entry.done = true;
  } else {
    // Only the current setting counts: after a release has selected setting 0, an endpoint that
    // just setting 1 has is refused. This comes before UseInterface, so the refusal claims
    // nothing.
    const auto& endpoints = device.settings[device.alternate].endpoints;
    if (!endpoints.contains(urb->endpoint)) {
      umockdev_ioctl_client_complete(client, -1, ENOENT);  // not in the current setting
      return;
    }
    if (!UseInterface(device)) {
      umockdev_ioctl_client_complete(client, -1, EBUSY);
      return;
    }
    device.record.transferSettings.push_back(device.alternate);
    // A clear direction bit means OUT. The whole length is reported as sent at once, whether or
    // not the device has a printer to take it.
    if ((urb->endpoint & 0x80) == 0) {
      if (device.printer) {
        device.printer->Write(std::span(entry.buffer->data, length));
      }
      urb->actual_length = static_cast<int>(length);
      entry.done = true;
    } else {
      // Left undone on purpose: the reply may not be due yet, and ReapUrb asks the printer for it
      // each time.
      device.record.inLengths.push_back(static_cast<std::uint32_t>(length));
    }
  }
  device.urbs.push_back(std::move(entry));
  umockdev_ioctl_client_complete(client, 0, 0);
}

// First offers the printer's replies to the waiting IN transfers, then hands back one finished
// transfer, the earliest submitted. It does not wait: with nothing finished both reap requests get
// EAGAIN, and the client has to ask again.
void UsbfsBus::Impl::ReapUrb(DeviceState& device, UMockdevIoctlClient* client,
                             UMockdevIoctlData* arg) {
  for (Urb& entry : device.urbs) {
    auto* urb = reinterpret_cast<usbdevfs_urb*>(entry.urb->data);
    if (!entry.done && device.printer) {
      // Reading at most the urb's own length keeps the copy below inside its buffer. An empty
      // result means no reply yet, and the transfer goes on waiting.
      const auto reply = device.printer->Read(static_cast<std::size_t>(urb->buffer_length));
      if (!reply.empty()) {
        std::copy(reply.begin(), reply.end(), entry.buffer->data);
        urb->actual_length = static_cast<int>(reply.size());
        entry.done = true;
      }
    }
  }
  const auto done = std::find_if(device.urbs.begin(), device.urbs.end(),
                                 [](const Urb& entry) { return entry.done; });
  if (done == device.urbs.end()) {
    umockdev_ioctl_client_complete(client, -1, EAGAIN);
    return;
  }
  // The client gets back the address of its own usbdevfs_urb, which tells it which of its
  // transfers has ended.
  const auto pointer = Resolve(arg, 0, sizeof(void*));
  umockdev_ioctl_data_set_ptr(pointer.get(), 0, done->urb.get());
  device.urbs.erase(done);
  umockdev_ioctl_client_complete(client, 0, 0);
}

// Cancels a waiting transfer, which is how a libusb time-out ends one. The argument is the address
// of the client's urb itself, so it is compared with the address each entry was submitted from.
void UsbfsBus::Impl::DiscardUrb(DeviceState& device, UMockdevIoctlClient* client,
                                UMockdevIoctlData* arg) {
  gulong address = 0;
  std::memcpy(&address, arg->data, sizeof address);
  for (Urb& entry : device.urbs) {
    if (!entry.done && entry.urb->client_addr == address) {
      auto* urb = reinterpret_cast<usbdevfs_urb*>(entry.urb->data);
      // The status usbfs gives a cancelled urb. The entry stays queued, since the client still has
      // to reap it.
      urb->status = -ENOENT;
      urb->actual_length = 0;
      entry.done = true;
      ++device.record.discards;
      umockdev_ioctl_client_complete(client, 0, 0);
      return;
    }
  }
  umockdev_ioctl_client_complete(client, -1, EINVAL);  // already done
}

// The device's answer to a control request: bytes to send back, an empty vector for success
// without data, or nullopt for a stall. The answer may be longer than asked for; SubmitUrb cuts
// it.
std::optional<std::vector<std::uint8_t>> UsbfsBus::Impl::Control(DeviceState& device,
                                                                 const Setup& setup) {
  const DeviceSpec& spec = device.spec;
  if (setup.bmRequestType == desc::kDeviceToHost && setup.bRequest == desc::kGetDescriptor) {
    // wValue has the descriptor type in its high byte and the index in its low byte: 0x0302 asks
    // for string 2.
    const std::uint8_t type = setup.wValue >> 8;
    const std::uint8_t index = setup.wValue & 0xFF;
    const std::vector<std::uint8_t>& all = spec.descriptors;
    if (type == desc::kDevice) {
      // The spec holds the 18-byte device descriptor with the configuration right behind it, as
      // Descriptors lays them out, so it must be at least 18 bytes long.
      return std::vector<std::uint8_t>(all.begin(), all.begin() + 18);
    }
    if (type == desc::kConfiguration && index == 0) {
      return std::vector<std::uint8_t>(all.begin() + 18, all.end());
    }
    if (type == desc::kString) {
      // Index 0 is the list of languages. Taking it first also keeps a string index of 0 in the
      // device descriptor, which means no string, from matching below.
      if (index == 0) {
        return std::vector<std::uint8_t>(desc::kLanguages.begin(), desc::kLanguages.end());
      }
      // The indices the device descriptor gives its strings.
      const std::string* text = index == all[14]   ? &spec.identity.manufacturer
                                : index == all[15] ? &spec.identity.product
                                : index == all[16] ? &spec.identity.serial
                                                   : nullptr;
      if (text != nullptr && !text->empty()) {
        return desc::String(*text);
      }
    }
    return std::nullopt;
  }
  if (setup.bmRequestType == desc::kClassInterfaceToHost && setup.bRequest == desc::kGetDeviceId &&
      device.printer && setup.wIndex >> 8 == 0) {  // GET_DEVICE_ID of interface 0
    const std::string id = device.printer->DeviceId();
    // The two length bytes come first, high byte first, and count themselves: an ID of 300
    // characters gives 302, sent as 01 2E.
    const std::size_t size = id.size() + 2;
    std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(size >> 8),
                                     static_cast<std::uint8_t>(size & 0xFF)};
    answer.insert(answer.end(), id.begin(), id.end());
    return answer;
  }
  if (setup.bmRequestType == desc::kInterfaceToHost && setup.bRequest == desc::kGetInterface &&
      setup.wIndex == 0) {
    return std::vector<std::uint8_t>{device.alternate};  // GET_INTERFACE
  }
  // SOFT_RESET of interface 0: taken or stalled, as the printer's faults say.
  if (setup.bmRequestType == desc::kClassHostToInterface && setup.bRequest == desc::kSoftReset &&
      device.printer && setup.wValue == 0 && setup.wIndex == 0 && device.printer->SoftReset()) {
    return std::vector<std::uint8_t>{};
  }
  return std::nullopt;
}

// Joins the descriptors in the order of the sysfs "descriptors" file: the device's 18 bytes, then
// the configuration with its settings. Settings walks this layout and Control splits it at byte
// 18.
std::vector<std::uint8_t> Descriptors(const desc::DeviceFields& device,
                                      const desc::ConfigurationFields& configuration,
                                      std::span<const desc::Setting> settings) {
  const std::array<std::uint8_t, 18> head = desc::Device(device);
  std::vector<std::uint8_t> all(head.begin(), head.end());
  const std::vector<std::uint8_t> config = desc::Configuration(configuration, settings);
  all.insert(all.end(), config.begin(), config.end());
  return all;
}

// Gathers the bytes of one direction from the log's text lines. Lines that do not start with the
// direction and a space, such as "reset refused", are passed over.
std::vector<std::uint8_t> WireStream(const std::vector<std::string>& wire,
                                     std::string_view direction) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : wire) {
    if (!line.starts_with(direction) || line.size() == direction.size() ||
        line[direction.size()] != ' ') {
      continue;
    }
    // Each byte is two hex digits and a separator. In "out 1B 40", 9 characters long, the digits
    // start at 4 and 7; the next start, 10, is past the end.
    for (std::size_t at = direction.size() + 1; at + 2 <= line.size(); at += 3) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
    }
  }
  return bytes;
}

// Counts matches that do not overlap: AA AA is found once in AA AA AA. An empty pattern gives 0;
// searching for it would match at the same place forever.
long Occurrences(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> bytes) {
  long count = 0;
  for (auto at = stream.begin(); !bytes.empty();) {
    at = std::search(at, stream.end(), bytes.begin(), bytes.end());
    if (at == stream.end()) {
      break;
    }
    ++count;
    at += static_cast<std::ptrdiff_t>(bytes.size());
  }
  return count;
}

UsbfsBus::UsbfsBus() : impl_(std::make_unique<Impl>()) {
  impl_->testbed.reset(umockdev_testbed_new());
  // Only meaningful once a test bed exists.
  if (!umockdev_in_mock_environment()) {
    impl_->problem =
        "not running in a umockdev environment: run this program under umockdev-wrapper "
        "(ctest and bench/run do); without it libusb sees the real USB devices";
    return;
  }
  const GText root(umockdev_testbed_get_root_dir(impl_->testbed.get()));
  impl_->root = root.get();
}

// The server is stopped and joined first, while everything it uses still exists. The lock is not
// held for the join, because the server needs it to finish its round.
UsbfsBus::~UsbfsBus() {
  impl_->stopping = true;
  if (impl_->lpServer.joinable()) {
    impl_->lpServer.join();
  }
  if (!impl_->testbed) {
    return;
  }
  for (const auto& device : impl_->devices) {
    device->urbs.clear();
    if (device->plugged) {
      umockdev_testbed_detach_ioctl(impl_->testbed.get(), device->node.c_str(), nullptr);
    }
  }
}

const std::string& UsbfsBus::Problem() const {
  return impl_->problem;
}

// The index returned is the handle that the other methods take. It also numbers the usblp node, so
// the first device added gets lp0 whatever its driver. The device does not appear on the bus
// before Plug.
std::size_t UsbfsBus::Add(DeviceSpec spec) {
  auto device = std::make_unique<Impl::DeviceState>();
  device->bus = impl_.get();
  device->node = Format("/dev/bus/usb/%03u/%03u", kBus, spec.address);
  device->lpName = Format("lp%zu", impl_->devices.size());
  // Has to come before the next line, which moves the spec and its descriptors away.
  device->settings = Settings(spec.descriptors);
  device->spec = std::move(spec);
  const std::lock_guard lock(impl_->mutex);  // the node server walks the list
  impl_->devices.push_back(std::move(device));
  return impl_->devices.size() - 1;
}

bool UsbfsBus::Plug(std::size_t device, bool announce) {
  if (!impl_->problem.empty()) {
    return false;
  }
  // Called without the lock, which Impl::Plug takes itself.
  return impl_->Plug(*impl_->devices[device], announce);
}

void UsbfsBus::Unplug(std::size_t device) {
  impl_->Unplug(*impl_->devices[device]);
}

bool UsbfsBus::Plugged(std::size_t device) const {
  return impl_->devices[device]->plugged;
}

const DeviceSpec& UsbfsBus::Spec(std::size_t device) const {
  return impl_->devices[device]->spec;
}

std::size_t UsbfsBus::Count() const {
  return impl_->devices.size();
}

void UsbfsBus::Reset(std::size_t device, const PrinterState& state) {
  const std::lock_guard lock(impl_->mutex);
  impl_->Reset(*impl_->devices[device], state);
}

// A snapshot that later traffic does not change. The driver, claim, setting and wire lines are
// filled in from the live state, as the stored record does not keep them up to date.
DeviceRecord UsbfsBus::Record(std::size_t device) const {
  const std::lock_guard lock(impl_->mutex);
  const Impl::DeviceState& state = *impl_->devices[device];
  DeviceRecord record = state.record;
  record.driver = state.driver;
  record.claimed = state.claimed;
  record.alternate = state.alternate;
  if (state.wire) {
    record.wire = state.wire->lines;
  }
  return record;
}

PrinterState UsbfsBus::PrinterStateOf(std::size_t device) const {
  const std::lock_guard lock(impl_->mutex);
  const Impl::DeviceState& state = *impl_->devices[device];
  return state.printer ? state.printer->state() : PrinterState{};
}

std::string UsbfsBus::DeviceIdOf(std::size_t device) const {
  const std::lock_guard lock(impl_->mutex);
  const Impl::DeviceState& state = *impl_->devices[device];
  return state.printer ? state.printer->DeviceId() : std::string();
}

// Changes the setting from outside the client: no claim is needed and no ioctl is recorded.
void UsbfsBus::SetAlternate(std::size_t device, std::uint8_t setting) {
  const std::lock_guard lock(impl_->mutex);
  impl_->SetAlternate(*impl_->devices[device], setting);
}

void UsbfsBus::Unbind(std::size_t device) {
  const std::lock_guard lock(impl_->mutex);
  Impl::DeviceState& state = *impl_->devices[device];
  // Cleared so that a CONNECT from the client does not bind the driver again; only Reset sets it
  // back.
  state.driverLoaded = false;
  impl_->UnbindDriver(state);
}

void UsbfsBus::SetBusy(std::size_t device, bool busy) {
  const std::lock_guard lock(impl_->mutex);
  Impl::DeviceState& state = *impl_->devices[device];
  // Another program's claim through usbfs, which detached usblp: its node is gone.
  if (busy) {
    impl_->RemoveLpNode(state);
    // claimed stays false, as the claim is not this process's. ClaimForUse is therefore refused,
    // and a DISCONNECT_CLAIM that spares "usbfs" gets EBUSY.
    state.driver = "usbfs";
  } else {
    impl_->BindDriver(state);
  }
}

// The node's place in the real file system, with the test bed's root in front.
std::string UsbfsBus::NodePath(std::size_t device) const {
  return impl_->root + impl_->devices[device]->node;
}

// The terminal behind the node rather than the link in the test bed; empty for a device that has
// never been given one.
std::string UsbfsBus::LpNodePath(std::size_t device) const {
  return impl_->devices[device]->ptySlave;
}

void UsbfsBus::HoldLpNode(std::size_t device, bool hold) {
  const std::lock_guard lock(impl_->mutex);
  impl_->Hold(*impl_->devices[device], hold);
}

}  // namespace lx4170::emulated

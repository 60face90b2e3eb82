// SPDX-License-Identifier: MIT

#pragma once

// What lx4170ctl doctor looks at on the system, each probe returning a plain value:
// the printers on USB and what stands in front of their interfaces, the device nodes,
// the udev rule, the processes holding a node, the print queues and the virtual
// printers' state files. The checks (doctor.h) judge what the probes return.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/host_choice.h"
#include "hosts/probes.h"
#include "usb/usb.h"

namespace lx4170 {

// An installed print queue: its name and its make and model.
struct PrintQueue {
  std::string name;
  std::string makeAndModel;
};

// A process that holds a file open.
struct Holder {
  pid_t pid = 0;
  std::string name;          // its command name (comm)
  bool cupsBackend = false;  // a backend of the print system, e.g. a print job on USB
};

// Owner, group and mode of a device node, as names and octal text.
struct NodeOwner {
  std::string owner;
  std::string group;
  std::string mode;
};

// What udev and logind did to a device node: whether udev tagged it "uaccess" (a rule
// asked for the seat's user to have it) and which users its access list names (logind
// puts the active seat's user there).
struct NodeAccess {
  bool tagsKnown = false;  // udev's record of the node could be read
  bool uaccess = false;
  std::vector<uid_t> users;  // the named users of its access list
};

// The name of the udev rule file the package installs.
inline constexpr const char* kUdevRuleName = "70-lx4170-settings.rules";

// Where the doctor looks. DefaultDoctorSystem gives the running system's.
struct DoctorSystem {
  // The printers in use: virtual ones (their state files) or the printers on USB.
  HostChoice host;
  // The directories udev reads rules from.
  std::vector<std::filesystem::path> ruleDirs;
  std::filesystem::path procDir = "/proc";
  std::filesystem::path sysUsbDevicesDir = kSysUsbDevicesDir;
  // udev's record of each device node, by "c<major>:<minor>".
  std::filesystem::path udevDataDir = "/run/udev/data";
  // The print system's queues, of every model.
  std::function<std::vector<PrintQueue>()> printQueues;
  // Why the print queues cannot be listed (the print system's library cannot be
  // loaded); empty when they can.
  std::function<std::string()> printSystemProblem;
};

DoctorSystem DefaultDoctorSystem();

class DoctorProbes {
 public:
  virtual ~DoctorProbes() = default;
  // The printer-class devices on USB.
  virtual UsbDeviceListing UsbPrinters() const = 0;
  // The printers of the model on USB as every exchange identifies them (CUsb::FindPrinters).
  virtual PrinterSearch ModelPrinters() const = 0;
  // Whether the device opens and who holds its printer interfaces.
  virtual DeviceProbe Device(const UsbDeviceInfo& device) const = 0;
  // Owner, group and mode of a node; none when it cannot be read.
  virtual std::optional<NodeOwner> Node(const std::filesystem::path& node) const = 0;
  // What udev and logind did to a node.
  virtual NodeAccess Access(const std::filesystem::path& node) const = 0;
  // The installed udev rule of the package, found in the rule directories.
  virtual std::optional<std::filesystem::path> InstalledRule() const = 0;
  // The processes other than this one that hold one of `paths` open.
  virtual std::vector<Holder> Holding(const std::vector<std::filesystem::path>& paths) const = 0;
  virtual std::vector<PrintQueue> PrintQueues() const = 0;
  // Why PrintQueues cannot tell (the print system's library cannot be loaded); empty
  // when it can.
  virtual std::string PrintSystemProblem() const { return {}; }
  // A virtual printer's state as the commands read it (a missing file is created
  // with the defaults).
  virtual StateResult VirtualState(const std::filesystem::path& stateFile) const = 0;
};

// The probes of the running system, looking where `system` says.
class SystemProbes final : public DoctorProbes {
 public:
  explicit SystemProbes(const DoctorSystem& system) : system_(system) {}
  UsbDeviceListing UsbPrinters() const override;
  PrinterSearch ModelPrinters() const override;
  DeviceProbe Device(const UsbDeviceInfo& device) const override;
  std::optional<NodeOwner> Node(const std::filesystem::path& node) const override;
  NodeAccess Access(const std::filesystem::path& node) const override;
  std::optional<std::filesystem::path> InstalledRule() const override;
  std::vector<Holder> Holding(const std::vector<std::filesystem::path>& paths) const override;
  std::vector<PrintQueue> PrintQueues() const override;
  std::string PrintSystemProblem() const override;
  StateResult VirtualState(const std::filesystem::path& stateFile) const override;

 private:
  const DoctorSystem& system_;
};

// The access of `node` as udev's record in `udevDataDir` and the node's access list
// tell.
NodeAccess ReadNodeAccess(const std::filesystem::path& node,
                          const std::filesystem::path& udevDataDir);

// The processes other than this one that hold one of `paths` open, found through the
// fd links under `procDir`. Only processes whose links this user may read are seen.
std::vector<Holder> ProcessesHolding(const std::vector<std::filesystem::path>& paths,
                                     const std::filesystem::path& procDir = "/proc");

}  // namespace lx4170

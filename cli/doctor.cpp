#include "cli/doctor.h"

#include <cups/cups.h>
#include <grp.h>
#include <libusb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/format.h"
#include "usb/libusb/libusb_handles.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/printer_state.h"

#ifndef LX4170_UDEV_RULES_DIR
#define LX4170_UDEV_RULES_DIR "/lib/udev/rules.d"
#endif
#ifndef LX4170_USB_VENDOR_ID
#define LX4170_USB_VENDOR_ID ""
#endif
#ifndef LX4170_USB_PRODUCT_ID
#define LX4170_USB_PRODUCT_ID ""
#endif

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManufacturer = "Varnesk";
constexpr std::string_view kProduct = "LX-4170QDW";
constexpr std::uint8_t kPrinterClass = 7;

// ---- Which device is the model ---------------------------------------------------

std::optional<std::uint16_t> HexId(std::string_view text) {
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// By the strings the device reports, as the transport matches it, or by the vendor and
// product numbers when the build knows them.
bool IsModelDevice(const UsbDeviceInfo& device) {
  if (device.manufacturer == kManufacturer && device.product == kProduct) {
    return true;
  }
  const auto vendor = HexId(LX4170_USB_VENDOR_ID);
  const auto product = HexId(LX4170_USB_PRODUCT_ID);
  return vendor && product && device.vendorId == *vendor && device.productId == *product;
}

// As the window's printer choice takes a queue: its make and model begins with the
// model name, letter case aside.
bool IsModelQueue(std::string_view makeAndModel) {
  const std::string model = std::string(kManufacturer) + " " + std::string(kProduct);
  return makeAndModel.size() >= model.size() &&
         std::equal(model.begin(), model.end(), makeAndModel.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The print system's queues with their make and model, as libcups gives them (the
// window reads the same attribute through Qt).
std::vector<PrintQueue> CupsQueues() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrintQueue> queues;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    PrintQueue queue;
    queue.name = dest.name;
    if (dest.instance != nullptr) {
      queue.name += std::string("/") + dest.instance;
    }
    const char* makeAndModel =
        cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
    queue.makeAndModel = makeAndModel != nullptr ? makeAndModel : "";
    queues.push_back(std::move(queue));
  }
  cupsFreeDests(count, dests);
  return queues;
}

// ---- libusb: kernel driver and claim ----------------------------------------------

using libusb_backend::ConfigPtr;
using libusb_backend::ContextPtr;
using libusb_backend::DeviceList;
using libusb_backend::HandlePtr;

// One printer-class interface of the device.
struct InterfaceProbe {
  int number = 0;
  // 1 a kernel driver is bound, 0 none (or usbfs, that is a program), < 0 not known.
  int driverActive = LIBUSB_ERROR_ACCESS;
  std::optional<std::string> driverName;
  std::vector<fs::path> lpNodes;   // the kernel driver's device nodes, /dev/usb/lpN
  std::optional<int> claimStatus;  // a claim tried while no kernel driver is bound
};

struct DeviceProbe {
  int openStatus = LIBUSB_ERROR_NOT_FOUND;
  std::vector<InterfaceProbe> interfaces;
};

// What sysfs tells of an interface without opening anything: its driver's name and
// the nodes the driver made.
void ReadSysfs(InterfaceProbe& probe, const fs::path& interfaceDir) {
  std::error_code error;
  const fs::path driver = fs::read_symlink(interfaceDir / "driver", error);
  if (!error) {
    probe.driverName = driver.filename().string();
  }
  for (const auto& entry : fs::directory_iterator(interfaceDir / "usbmisc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lp")) {
      probe.lpNodes.push_back(fs::path("/dev/usb") / name);
    }
  }
}

DeviceProbe ProbeDevice(const UsbDeviceInfo& info, const fs::path& sysUsbDevicesDir) {
  DeviceProbe probe;
  libusb_context* raw_context = nullptr;
  if (libusb_init(&raw_context) != 0) {
    return probe;
  }
  const ContextPtr context(raw_context);
  libusb_device** raw_list = nullptr;
  const ssize_t count = libusb_get_device_list(context.get(), &raw_list);
  if (count < 0) {
    return probe;
  }
  const DeviceList list(raw_list);
  libusb_device* device = nullptr;
  for (ssize_t i = 0; i < count; ++i) {
    if (libusb_get_bus_number(list.get()[i]) == info.bus &&
        libusb_get_device_address(list.get()[i]) == info.address) {
      device = list.get()[i];
    }
  }
  if (device == nullptr) {
    return probe;
  }
  libusb_config_descriptor* raw_config = nullptr;
  if (libusb_get_active_config_descriptor(device, &raw_config) != 0) {
    return probe;
  }
  const ConfigPtr config(raw_config);
  for (int i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface& interface = config->interface[i];
    for (int a = 0; a < interface.num_altsetting; ++a) {
      if (interface.altsetting[a].bInterfaceClass == kPrinterClass) {
        InterfaceProbe entry;
        entry.number = interface.altsetting[a].bInterfaceNumber;
        if (!info.portPath.empty()) {
          ReadSysfs(entry, sysUsbDevicesDir / Format("%s:%u.%d", info.portPath.c_str(),
                                                     config->bConfigurationValue, entry.number));
        }
        probe.interfaces.push_back(std::move(entry));
        break;
      }
    }
  }
  libusb_device_handle* raw_handle = nullptr;
  probe.openStatus = libusb_open(device, &raw_handle);
  if (probe.openStatus != 0) {
    return probe;
  }
  const HandlePtr handle(raw_handle);
  for (InterfaceProbe& entry : probe.interfaces) {
    entry.driverActive = libusb_kernel_driver_active(handle.get(), entry.number);
    if (entry.driverActive == 0) {
      // No kernel driver: a claim fails only while another program holds it.
      entry.claimStatus = libusb_claim_interface(handle.get(), entry.number);
      if (*entry.claimStatus == 0) {
        libusb_release_interface(handle.get(), entry.number);
      }
    }
  }
  return probe;
}

// ---- The device node -------------------------------------------------------------

std::string UserName(uid_t uid) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

std::string NodePath(const UsbDeviceInfo& device) {
  return Format("/dev/bus/usb/%03u/%03u", device.bus, device.address);
}

std::optional<fs::path> InstalledRule(const std::vector<fs::path>& dirs) {
  for (const fs::path& dir : dirs) {
    std::error_code error;
    if (fs::is_regular_file(dir / kUdevRuleName, error)) {
      return dir / kUdevRuleName;
    }
  }
  return std::nullopt;
}

std::string HolderList(const std::vector<Holder>& holders, const Texts& texts) {
  std::string text;
  for (const Holder& holder : holders) {
    text += (text.empty() ? "" : ", ");
    text += texts.Tr("DoctorProcess", {holder.name, std::to_string(holder.pid)});
  }
  return text;
}

// ---- The checks ------------------------------------------------------------------

class Doctor {
 public:
  Doctor(const DoctorSystem& system, const Texts& texts) : system_(system), texts_(texts) {}

  std::vector<Finding> Run() {
    if (system_.virtualFile) {
      CheckVirtual(*system_.virtualFile);
      Add(Verdict::kNote, Msg("DoctorUsbSkipped"));
    } else {
      Add(Verdict::kOk, Msg("DoctorNoVirtual"));
      CheckUsb();
    }
    CheckQueues();
    return std::move(findings_);
  }

 private:
  void Add(Verdict verdict, const Message& message) {
    findings_.push_back({verdict, texts_.Tr(message)});
  }

  void CheckVirtual(const std::string& file) {
    if (system_.virtualSource == VirtualSource::kOption) {
      Add(Verdict::kNote, Msg("DoctorVirtualByOption", {file}));
    } else {
      Add(Verdict::kNote, Msg("DoctorVirtualByVariable", {file}));
    }
    const StateResult loaded = LoadStateFile(file);
    if (!loaded.state) {
      Add(Verdict::kProblem, Msg("DoctorVirtualStateUnusable", {loaded.error}));
      return;
    }
    const PrinterState& state = *loaded.state;
    bool ready = true;
    const auto problem = [&](const Message& message) {
      Add(Verdict::kProblem, message);
      ready = false;
    };
    if (!state.faults.connected) {
      problem(Msg("DoctorVirtualNotConnected", {file}));
    }
    if (state.identity.manufacturer != kManufacturer || state.identity.product != kProduct) {
      problem(Msg("DoctorVirtualOtherModel",
                  {state.identity.manufacturer, state.identity.product, file}));
    }
    switch (state.faults.reply) {
      case ReplyFault::kNormal:
        break;
      case ReplyFault::kNone:
        problem(Msg("DoctorVirtualReplyNone", {file}));
        break;
      case ReplyFault::kShort:
        problem(Msg("DoctorVirtualReplyShort", {file}));
        break;
      case ReplyFault::kLate:
        Add(Verdict::kNote,
            Msg("DoctorVirtualReplyLate", {std::to_string(state.faults.late_ms), file}));
        break;
    }
    if (state.faults.ignore_set) {
      problem(Msg("DoctorVirtualIgnoresSet", {file}));
    }
    if (state.status.cover_open) {
      Add(Verdict::kNote, Msg("DoctorVirtualCoverOpen", {file}));
    }
    if (state.status.no_tape) {
      Add(Verdict::kNote, Msg("DoctorVirtualNoTape", {file}));
    }
    if (ready) {
      Add(Verdict::kOk, Msg("DoctorVirtualReady"));
    }
  }

  void CheckUsb() {
    const UsbDeviceListing listing = ListPrinterDevices();
    const std::optional<fs::path> rule = InstalledRule(system_.ruleDirs);
    if (listing.status != 0) {
      Add(Verdict::kProblem, Msg("DoctorUsbListFailed", {std::to_string(listing.status)}));
      CheckRule(rule, false);
      return;
    }
    std::vector<const UsbDeviceInfo*> printers;
    for (const UsbDeviceInfo& device : listing.devices) {
      if (IsModelDevice(device)) {
        printers.push_back(&device);
      }
    }
    if (printers.empty()) {
      Add(Verdict::kProblem, Msg("DoctorNoPrinter"));
      CheckRule(rule, false);
      return;
    }
    bool allOpen = true;
    for (const UsbDeviceInfo* device : printers) {
      allOpen &= CheckDevice(*device, rule);
    }
    CheckRule(rule, allOpen);
  }

  // Returns whether this user may open the device.
  bool CheckDevice(const UsbDeviceInfo& device, const std::optional<fs::path>& rule) {
    const std::string bus = Format("%03u", device.bus);
    const std::string address = Format("%03u", device.address);
    Add(Verdict::kOk, Msg("DoctorPrinterFound",
                          {bus, address, device.serial.value_or(texts_.Tr("CliListNoSerial"))}));
    const DeviceProbe probe = ProbeDevice(device, system_.sysUsbDevicesDir);
    const std::string node = NodePath(device);
    const int openStatus = probe.openStatus;
    if (openStatus == 0) {
      Add(Verdict::kOk, Msg("DoctorCanOpen", {node}));
    } else if (openStatus == LIBUSB_ERROR_ACCESS) {
      struct stat info {};
      std::string owner = "?";
      std::string group = "?";
      std::string mode = "?";
      if (::stat(node.c_str(), &info) == 0) {
        owner = UserName(info.st_uid);
        group = GroupName(info.st_gid);
        mode = Format("%04o", static_cast<unsigned>(info.st_mode & 07777));
      }
      const std::string fix = rule ? texts_.Tr("DoctorFixReload", {kUdevReloadCommand})
                                   : texts_.Tr("DoctorFixInstallRule", {kUdevReloadCommand});
      Add(Verdict::kProblem, Msg("DoctorNoAccess", {node, owner, group, mode, fix}));
    } else {
      Add(Verdict::kProblem, Msg("DoctorCannotOpen", {node, std::to_string(openStatus)}));
    }
    CheckInterfaces(probe, node);
    return openStatus == 0;
  }

  // A kernel driver bound to the interface is fine: the exchanges detach it and give
  // the interface back. What stands in the way is a program that holds the interface,
  // through usbfs or through the kernel driver's own node.
  void CheckInterfaces(const DeviceProbe& probe, const std::string& node) {
    for (const InterfaceProbe& interface : probe.interfaces) {
      const bool heldThroughUsbfs = interface.driverName == "usbfs";
      const bool bound = interface.driverActive == 1 ||
                         (interface.driverActive < 0 && interface.driverName && !heldThroughUsbfs);
      if (bound) {
        if (interface.driverName) {
          Add(Verdict::kOk, Msg("DoctorDriverBound", {*interface.driverName}));
        } else {
          Add(Verdict::kOk, Msg("DoctorDriverBoundUnnamed"));
        }
        const std::vector<Holder> printing = ProcessesHolding(interface.lpNodes, system_.procDir);
        if (printing.empty()) {
          Add(Verdict::kOk, Msg("DoctorNotHeld"));
        } else {
          Add(Verdict::kProblem, Msg("DoctorHeldThroughDriver", {HolderList(printing, texts_)}));
        }
      } else if (interface.driverActive == 0 || heldThroughUsbfs) {
        Add(Verdict::kOk, Msg("DoctorNoDriver"));
        if (heldThroughUsbfs || interface.claimStatus == LIBUSB_ERROR_BUSY) {
          ReportHeld(node);
        } else if (interface.claimStatus == 0) {
          Add(Verdict::kOk, Msg("DoctorNotHeld"));
        } else {
          Add(Verdict::kNote,
              Msg("DoctorClaimFailed", {std::to_string(interface.claimStatus.value_or(0))}));
        }
      } else {
        Add(Verdict::kNote, Msg("DoctorDriverUnchecked"));
        Add(Verdict::kNote, Msg("DoctorHeldUnchecked"));
      }
    }
  }

  void ReportHeld(const std::string& node) {
    const std::vector<Holder> holders = ProcessesHolding({fs::path(node)}, system_.procDir);
    const bool cups = std::any_of(holders.begin(), holders.end(),
                                  [](const Holder& holder) { return holder.cupsBackend; });
    if (cups) {
      Add(Verdict::kProblem, Msg("DoctorHeldByPrintJob", {HolderList(holders, texts_)}));
    } else if (!holders.empty()) {
      Add(Verdict::kProblem, Msg("DoctorHeldBy", {HolderList(holders, texts_)}));
    } else {
      Add(Verdict::kProblem, Msg("DoctorHeldByUnknown"));
    }
  }

  // A missing rule stands in the way unless this user may open every printer anyway
  // (root, or a member of the device's group).
  void CheckRule(const std::optional<fs::path>& rule, bool allOpen) {
    if (rule) {
      Add(Verdict::kOk, Msg("DoctorRuleInstalled", {rule->string()}));
    } else {
      Add(allOpen ? Verdict::kNote : Verdict::kProblem,
          Msg("DoctorRuleMissing", {kUdevRuleName, kUdevReloadCommand}));
    }
  }

  void CheckQueues() {
    std::vector<std::string> names;
    if (system_.printQueues) {
      for (const PrintQueue& queue : system_.printQueues()) {
        if (IsModelQueue(queue.makeAndModel)) {
          names.push_back(queue.name);
        }
      }
    }
    if (names.empty()) {
      Add(Verdict::kProblem,
          Msg("DoctorNoQueue", {std::string(kManufacturer) + " " + std::string(kProduct)}));
      return;
    }
    std::string list;
    for (const std::string& name : names) {
      list += (list.empty() ? "" : ", ") + name;
    }
    Add(Verdict::kOk, Msg("DoctorQueues", {list}));
  }

  const DoctorSystem& system_;
  const Texts& texts_;
  std::vector<Finding> findings_;
};

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

DoctorSystem DefaultDoctorSystem() {
  DoctorSystem system;
  // udev's own directories, in its order, and the one this build installs into.
  for (const char* dir : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
                          "/usr/lib/udev/rules.d", "/lib/udev/rules.d", LX4170_UDEV_RULES_DIR}) {
    if (std::find(system.ruleDirs.begin(), system.ruleDirs.end(), fs::path(dir)) ==
        system.ruleDirs.end()) {
      system.ruleDirs.emplace_back(dir);
    }
  }
  system.printQueues = CupsQueues;
  return system;
}

std::vector<Finding> RunDoctor(const DoctorSystem& system, const Texts& texts) {
  return Doctor(system, texts).Run();
}

bool HasProblem(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.verdict == Verdict::kProblem; });
}

std::vector<std::string> DoctorLines(const std::vector<Finding>& findings, const Texts& texts) {
  std::vector<std::string> lines;
  int problems = 0;
  for (const Finding& finding : findings) {
    switch (finding.verdict) {
      case Verdict::kOk:
        lines.push_back(texts.Tr("DoctorOk", {finding.text}));
        break;
      case Verdict::kNote:
        lines.push_back(texts.Tr("DoctorNote", {finding.text}));
        break;
      case Verdict::kProblem:
        lines.push_back(texts.Tr("DoctorProblem", {finding.text}));
        ++problems;
        break;
    }
  }
  lines.push_back(problems == 0 ? texts.Tr("DoctorAllClear")
                                : texts.Tr("DoctorProblemCount", {std::to_string(problems)}));
  return lines;
}

std::vector<Holder> ProcessesHolding(const std::vector<fs::path>& paths, const fs::path& procDir) {
  std::vector<Holder> holders;
  if (paths.empty()) {
    return holders;
  }
  std::set<std::string> wanted;
  for (const fs::path& path : paths) {
    wanted.insert(path.string());
  }
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (const auto& process : fs::directory_iterator(procDir, error)) {
    const std::string pid = process.path().filename().string();
    if (pid == self || pid.empty() ||
        !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    bool holds = false;
    std::error_code fdError;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
      std::error_code linkError;
      const fs::path target = fs::read_symlink(fd.path(), linkError);
      if (!linkError && wanted.contains(target.string())) {
        holds = true;
        break;
      }
    }
    if (!holds) {
      continue;
    }
    Holder holder;
    holder.pid = static_cast<pid_t>(std::stol(pid));
    holder.name = ReadSmallFile(process.path() / "comm");
    while (!holder.name.empty() && holder.name.back() == '\n') {
      holder.name.pop_back();
    }
    // The first word of the command line: the program, e.g. /usr/lib/cups/backend/usb.
    const std::string cmdline = ReadSmallFile(process.path() / "cmdline");
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    holder.cupsBackend = program.find("/cups/backend/") != std::string::npos;
    holders.push_back(std::move(holder));
  }
  std::sort(holders.begin(), holders.end(),
            [](const Holder& a, const Holder& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace lx4170

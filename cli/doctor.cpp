// SPDX-License-Identifier: MIT

#include "cli/doctor.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <unistd.h>

#include "platform/accounts.h"
#include "platform/format.h"
#include "usb/model.h"

#ifndef LX4170_USB_VENDOR_ID
#define LX4170_USB_VENDOR_ID ""
#endif
#ifndef LX4170_USB_PRODUCT_ID
#define LX4170_USB_PRODUCT_ID ""
#endif

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// Names of the checks in the JSON output.
constexpr const char* kCheckVirtual = "virtual-printer";
constexpr const char* kCheckUsb = "usb-printer";
constexpr const char* kCheckAccess = "device-access";
constexpr const char* kCheckDriver = "kernel-driver";
constexpr const char* kCheckHeld = "interface-free";
constexpr const char* kCheckRule = "udev-rule";
constexpr const char* kCheckQueue = "print-queue";

// Parses a bare hexadecimal number of at most 16 bits, and the whole text must be digits. "04b8"
// gives 1208; "0x04b8" stops at the x, "12345" is out of range for the type, and both give
// nullopt, as empty text does. A caller can thus tell "no number" from the number 0.
std::optional<std::uint16_t> HexId(std::string_view text) {
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Identified as every exchange identifies it (found at its location), or by the vendor
// and product numbers when the build knows them: a device this user may not open may
// tell nothing else.
bool IsModelDevice(const UsbDeviceInfo& device, const PrinterSearch& found) {
  // A device without a port path is kept out of this match, because an empty path would equal any
  // printer whose location is empty too. Such a device can still be recognised by its numbers
  // below.
  if (std::any_of(found.printers.begin(), found.printers.end(), [&device](const FoundPrinter& p) {
        return !device.portPath.empty() && p.location == device.portPath;
      })) {
    return true;
  }
  const auto vendor = HexId(LX4170_USB_VENDOR_ID);
  const auto product = HexId(LX4170_USB_PRODUCT_ID);
  // Both numbers must have parsed and both must match; a build that knows only one of them
  // identifies nothing this way.
  return vendor && product && device.vendorId == *vendor && device.productId == *product;
}

// usbfs names its nodes with three zero-padded digits, so bus 1, address 12 becomes
// /dev/bus/usb/001/012. The exact spelling matters: ReportHeld passes this string to a search that
// compares it with the link targets of open file descriptors.
std::string NodePath(const UsbDeviceInfo& device) {
  return Format("/dev/bus/usb/%03u/%03u", device.bus, device.address);
}

// Process names are arbitrary text chosen by other programs, so control characters are escaped
// before they reach the one-line finding.
std::string HolderList(const std::vector<Holder>& holders, const Texts& texts) {
  std::string text;
  for (const Holder& holder : holders) {
    text += (text.empty() ? "" : ", ");
    text += texts.Tr("DoctorProcess", {EscapeControls(holder.name), std::to_string(holder.pid)});
  }
  return text;
}

// One run of the checks. Each Check method appends to findings_ through Add, so the order of the
// calls is the order of the report. The object keeps references to the system, the probes and the
// texts, which must outlive it, and Run hands the findings out by move, so an object serves for
// one run.
class Doctor {
 public:
  Doctor(const DoctorSystem& system, const DoctorProbes& probes, const Texts& texts)
      : system_(system), probes_(probes), texts_(texts) {}

  std::vector<Finding> Run() {
    if (system_.host.isVirtual()) {
      PrinterSearch found;
      for (const fs::path& file : system_.host.stateFiles) {
        CheckVirtual(file.string());
        const StateResult loaded = probes_.VirtualState(file);
        // Only a virtual printer that loads and counts as connected joins the serial comparison.
        // One that is disconnected or unreadable has already been reported by CheckVirtual and
        // could not be confused with another.
        if (loaded.state && loaded.state->faults.connected) {
          FoundPrinter printer;
          printer.location = file.string();
          printer.serial = loaded.state->identity.serial;
          found.printers.push_back(std::move(printer));
        }
      }
      CheckSerials(found);
      Add(kCheckUsb, Verdict::kNote, Msg("DoctorUsbSkipped"));
    } else {
      Add(kCheckVirtual, Verdict::kOk, Msg("DoctorNoVirtual"));
      CheckUsb();
    }
    CheckQueues();
    // The move has to be written out: findings_ is a member, so a plain return would copy it.
    return std::move(findings_);
  }

 private:
  // Texts are translated here, at the time of adding, so a Finding holds finished strings. Without
  // a fix the field is an empty string, which is how a Finding says that nothing is to be done.
  void Add(const char* check, Verdict verdict, const Message& message,
           const std::optional<Message>& fix = std::nullopt) {
    findings_.push_back({verdict, texts_.Tr(message), check, fix ? texts_.Tr(*fix) : ""});
  }

  void CheckVirtual(const std::string& file) {
    // The fix depends on how the virtual printer was chosen: an option is left out of the command,
    // a variable has to be unset.
    if (system_.host.source == HostSource::kOption) {
      Add(kCheckVirtual, Verdict::kNote, Msg("DoctorVirtualByOption", {file}),
          Msg("DoctorFixLeaveOption"));
    } else {
      Add(kCheckVirtual, Verdict::kNote, Msg("DoctorVirtualByVariable", {file}),
          Msg("DoctorFixUnsetVariable"));
    }
    const StateResult loaded = probes_.VirtualState(file);
    if (!loaded.state) {
      Add(kCheckVirtual, Verdict::kProblem,
          Msg("DoctorVirtualStateUnusable", {EscapeControls(loaded.error)}),
          Msg("DoctorFixStateFile"));
      // Without a state there is nothing further to judge, and the ready verdict must not be
      // reached.
      return;
    }
    const PrinterState& state = *loaded.state;
    bool ready = true;
    // Problems go through this helper so that the ready verdict at the end is withheld. Notes call
    // Add directly and leave it standing: a printer that replies late and has its cover open gets
    // two notes and is still reported as ready.
    const auto problem = [&](const Message& message, const Message& fix) {
      Add(kCheckVirtual, Verdict::kProblem, message, fix);
      ready = false;
    };
    if (!state.faults.connected) {
      problem(Msg("DoctorVirtualNotConnected", {file}), Msg("DoctorFixConnected", {file}));
    }
    // These are the same two strings that SystemProbes::ModelPrinters searches by, compared
    // exactly.
    if (state.identity.manufacturer != model::kManufacturer ||
        state.identity.product != model::kProduct) {
      problem(Msg("DoctorVirtualOtherModel", {EscapeControls(state.identity.manufacturer),
                                              EscapeControls(state.identity.product), file}),
              Msg("DoctorFixIdentity", {file}));
    }
    switch (state.faults.reply) {
      case ReplyFault::kNormal:
        break;
      case ReplyFault::kNone:
        problem(Msg("DoctorVirtualReplyNone", {file}), Msg("DoctorFixReply", {file}));
        break;
      case ReplyFault::kShort:
        problem(Msg("DoctorVirtualReplyShort", {file}), Msg("DoctorFixReply", {file}));
        break;
      case ReplyFault::kLate:
        Add(kCheckVirtual, Verdict::kNote,
            Msg("DoctorVirtualReplyLate", {std::to_string(state.faults.late_ms), file}));
        break;
    }
    if (state.faults.ignore_set) {
      problem(Msg("DoctorVirtualIgnoresSet", {file}), Msg("DoctorFixIgnoreSet", {file}));
    }
    if (state.status.cover_open) {
      Add(kCheckVirtual, Verdict::kNote, Msg("DoctorVirtualCoverOpen", {file}));
    }
    if (state.status.no_tape) {
      Add(kCheckVirtual, Verdict::kNote, Msg("DoctorVirtualNoTape", {file}));
    }
    if (ready) {
      Add(kCheckVirtual, Verdict::kOk, Msg("DoctorVirtualReady"));
    }
  }

  // Looks up the rule before anything else, because both the advice for a refused device and the
  // final rule verdict need it. Every way out of this method reports on the rule, also when the
  // listing fails or no printer is found.
  void CheckUsb() {
    const UsbDeviceListing listing = probes_.UsbPrinters();
    const std::optional<fs::path> rule = probes_.InstalledRule();
    if (listing.status != 0) {
      Add(kCheckUsb, Verdict::kProblem,
          Msg("DoctorUsbListFailed", {std::to_string(listing.status)}));
      // No device was shown to open, so false is passed and a missing rule counts as a problem.
      CheckRule(rule, false);
      return;
    }
    const PrinterSearch found = probes_.ModelPrinters();
    std::vector<const UsbDeviceInfo*> printers;
    for (const UsbDeviceInfo& device : listing.devices) {
      if (IsModelDevice(device, found)) {
        // The pointers refer to elements of listing.devices, which stays unchanged until this
        // method returns.
        printers.push_back(&device);
      }
    }
    CheckSerials(found);
    if (printers.empty()) {
      Add(kCheckUsb, Verdict::kProblem, Msg("DoctorNoPrinter"), Msg("DoctorFixConnect"));
      CheckRule(rule, false);
      return;
    }
    bool allOpen = true;
    for (const UsbDeviceInfo* device : printers) {
      // The &= evaluates CheckDevice for each printer even after one was refused. A
      // short-circuiting && would drop the findings of the printers that follow.
      allOpen &= CheckDevice(*device, rule);
    }
    CheckRule(rule, allOpen);
  }

  // Printers that share a serial number are told apart only by their ports.
  void CheckSerials(const PrinterSearch& found) {
    // A vector rather than a map keeps the serials in the order they were found. With A at 1-2, B
    // at 1-3 and A at 1-4 it ends with the single entry A, "1-2, 1-4", and so gives one note.
    std::vector<std::pair<std::string, std::string>> shared;  // serial, ports
    for (const FoundPrinter& printer : found.printers) {
      if (!printer.serial || printer.serial->empty()) {
        continue;
      }
      // The count includes the printer itself, so 1 means the serial is unique and 2 is the least
      // that is shared.
      const auto twins = std::count_if(
          found.printers.begin(), found.printers.end(),
          [&printer](const FoundPrinter& other) { return other.serial == printer.serial; });
      if (twins < 2) {
        continue;
      }
      const std::string serial = EscapeControls(*printer.serial);
      const auto known = std::find_if(shared.begin(), shared.end(), [&serial](const auto& entry) {
        return entry.first == serial;
      });
      if (known == shared.end()) {
        shared.emplace_back(serial, EscapeControls(printer.location));
      } else {
        known->second += ", " + EscapeControls(printer.location);
      }
    }
    for (const auto& [serial, ports] : shared) {
      Add(kCheckUsb, Verdict::kNote, Msg("DoctorSharedSerial", {serial, ports}));
    }
  }

  // Returns whether this user may open the device.
  bool CheckDevice(const UsbDeviceInfo& device, const std::optional<fs::path>& rule) {
    const std::string bus = Format("%03u", device.bus);
    const std::string address = Format("%03u", device.address);
    const std::string serial =
        device.serial ? EscapeControls(*device.serial) : texts_.Tr("CliListNoSerial");
    Add(kCheckUsb, Verdict::kOk, Msg("DoctorPrinterFound", {bus, address, serial}));
    const DeviceProbe probe = probes_.Device(device);
    const std::string node = NodePath(device);
    const HostStatus openStatus = probe.openStatus;
    if (openStatus == 0) {
      Add(kCheckAccess, Verdict::kOk, Msg("DoctorCanOpen", {node}));
    } else if (openStatus == host_error::kAccess) {
      // If the node cannot be examined, question marks stand in for owner, group and mode, and
      // AccessFix recognises the one for the group.
      const NodeOwner owner = probes_.Node(node).value_or(NodeOwner{"?", "?", "?"});
      // The fix is used twice: translated into the message itself, and as the finding's own fix
      // field.
      const Message fix = AccessFix(node, owner, rule);
      Add(kCheckAccess, Verdict::kProblem,
          Msg("DoctorNoAccess", {node, owner.owner, owner.group, owner.mode, texts_.Tr(fix)}), fix);
    } else {
      Add(kCheckAccess, Verdict::kProblem,
          Msg("DoctorCannotOpen", {node, std::to_string(openStatus)}), Msg("DoctorFixReplug"));
    }
    // The interfaces are judged whatever the open gave, since what the probe learned about a
    // driver is worth reporting to a user who was refused.
    CheckInterfaces(probe, node);
    return openStatus == 0;
  }

  // Why this user may not open a node, and the fix that works: without the rule, install
  // it; with the rule not applied to the node, apply it; with the rule applied, the node
  // is the seat user's, and this user is not that user: the group, the seat, or root.
  Message AccessFix(const std::string& node, const NodeOwner& owner,
                    const std::optional<fs::path>& rule) const {
    if (!rule) {
      return Msg("DoctorFixInstallRule", {kUdevReloadCommand});
    }
    const NodeAccess access = probes_.Access(node);
    // tagsKnown is false when udev's record for the node could not be read. That is treated like a
    // missing uaccess tag: the rule file exists but has not visibly been applied.
    if (!access.tagsKnown || !access.uaccess) {
      return Msg("DoctorFixReload", {kUdevReloadCommand});
    }
    // The advice needs a group name to put in, so lp is used when the node's own group is unknown.
    const std::string group = owner.group == "?" ? "lp" : owner.group;
    const std::string me = EscapeControls(UserName(geteuid()));
    if (std::find(access.users.begin(), access.users.end(), geteuid()) != access.users.end()) {
      return Msg("DoctorFixReload", {kUdevReloadCommand});  // given, yet refused: apply it again
    }
    if (access.users.empty()) {
      return Msg("DoctorFixNoSeatUser", {group, me});
    }
    std::string users;
    for (const uid_t uid : access.users) {
      users += (users.empty() ? "" : ", ") + EscapeControls(UserName(uid));
    }
    return Msg("DoctorFixNotSeatUser", {users, group, me});
  }

  // A kernel driver bound to the interface is fine: the exchanges go through usblp's
  // node. What stands in the way is a program that holds the interface, through usbfs
  // or through the kernel driver's own node.
  void CheckInterfaces(const DeviceProbe& probe, const std::string& node) {
    for (const InterfaceProbe& interface : probe.interfaces) {
      const bool heldThroughUsbfs = interface.driverName == "usbfs";
      // driverActive has three outcomes: 1 is bound, 0 is not bound, negative is unknown. When
      // unknown, the driver's name decides: -1 with "usblp" counts as bound, -1 with "usbfs" means
      // a program holds the interface, and -1 without a name ends in the two unchecked notes
      // below.
      const bool bound = interface.driverActive == 1 ||
                         (interface.driverActive < 0 && interface.driverName && !heldThroughUsbfs);
      if (bound) {
        if (interface.driverName) {
          Add(kCheckDriver, Verdict::kOk,
              Msg("DoctorDriverBound", {EscapeControls(*interface.driverName)}));
        } else {
          Add(kCheckDriver, Verdict::kOk, Msg("DoctorDriverBoundUnnamed"));
        }
        const std::vector<Holder> printing = probes_.Holding(interface.lpNodes);
        if (printing.empty()) {
          Add(kCheckHeld, Verdict::kOk, Msg("DoctorNotHeld"));
        } else {
          Add(kCheckHeld, Verdict::kProblem,
              Msg("DoctorHeldThroughDriver", {HolderList(printing, texts_)}),
              Msg("DoctorFixWaitForDriver"));
        }
      } else if (interface.driverActive == 0 || heldThroughUsbfs) {
        Add(kCheckDriver, Verdict::kOk, Msg("DoctorNoDriver"));
        // The name usbfs already proves that a program has claimed the interface, so it is
        // reported as held whatever the claim attempt returned.
        if (heldThroughUsbfs || interface.claimStatus == host_error::kBusy) {
          ReportHeld(node);
        } else if (interface.claimStatus == 0) {
          Add(kCheckHeld, Verdict::kOk, Msg("DoctorNotHeld"));
        } else {
          Add(kCheckHeld, Verdict::kNote,
              Msg("DoctorClaimFailed", {std::to_string(interface.claimStatus.value_or(0))}));
        }
      } else {
        Add(kCheckDriver, Verdict::kNote, Msg("DoctorDriverUnchecked"));
        Add(kCheckHeld, Verdict::kNote, Msg("DoctorHeldUnchecked"));
      }
    }
  }

  // Called once the interface is known to be held; this only finds out by whom. One CUPS backend
  // among the holders is enough to advise waiting for the job, though the message lists every
  // holder found.
  void ReportHeld(const std::string& node) {
    const std::vector<Holder> holders = probes_.Holding({fs::path(node)});
    const bool cups = std::any_of(holders.begin(), holders.end(),
                                  [](const Holder& holder) { return holder.cupsBackend; });
    if (cups) {
      Add(kCheckHeld, Verdict::kProblem, Msg("DoctorHeldByPrintJob", {HolderList(holders, texts_)}),
          Msg("DoctorFixWaitForJob"));
    } else if (!holders.empty()) {
      Add(kCheckHeld, Verdict::kProblem, Msg("DoctorHeldBy", {HolderList(holders, texts_)}),
          Msg("DoctorFixEndProgram"));
    } else {
      // The search skips processes whose descriptors it cannot read, such as those of other users,
      // so an empty list does not contradict the hold. It stays a problem, only without a name.
      Add(kCheckHeld, Verdict::kProblem, Msg("DoctorHeldByUnknown"), Msg("DoctorFixWaitForJob"));
    }
  }

  // A missing rule stands in the way unless this user may open every printer anyway
  // (root, or a member of the device's group).
  void CheckRule(const std::optional<fs::path>& rule, bool allOpen) {
    if (rule) {
      Add(kCheckRule, Verdict::kOk, Msg("DoctorRuleInstalled", {rule->string()}));
    } else {
      Add(kCheckRule, allOpen ? Verdict::kNote : Verdict::kProblem,
          Msg("DoctorRuleMissing", {kUdevRuleName, kUdevReloadCommand}),
          Msg("DoctorFixRuleMissing", {kUdevReloadCommand}));
    }
  }

  // Gives notes or an ok, never a problem, so the state of the print queues cannot make HasProblem
  // true.
  void CheckQueues() {
    // Asked first, because an unusable print library also yields an empty queue list, which would
    // otherwise be reported as a missing queue with the wrong advice.
    if (const std::string problem = probes_.PrintSystemProblem(); !problem.empty()) {
      Add(kCheckQueue, Verdict::kNote, Msg("DoctorNoPrintSystem", {EscapeControls(problem)}),
          Msg("DoctorFixInstallPrintSystem"));
      return;
    }
    std::vector<std::string> names;
    for (const PrintQueue& queue : probes_.PrintQueues()) {
      if (model::IsModelQueue(queue.makeAndModel)) {
        names.push_back(EscapeControls(queue.name));
      }
    }
    // Only the window's printer name comes from a queue, and the command line can give it.
    if (names.empty()) {
      Add(kCheckQueue, Verdict::kNote, Msg("DoctorNoQueue", {model::ModelName()}),
          Msg("DoctorFixAddQueue", {model::ModelName()}));
      return;
    }
    std::string list;
    for (const std::string& name : names) {
      list += (list.empty() ? "" : ", ") + name;
    }
    Add(kCheckQueue, Verdict::kOk, Msg("DoctorQueues", {list}));
  }

  const DoctorSystem& system_;
  const DoctorProbes& probes_;
  const Texts& texts_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> RunDoctor(const DoctorSystem& system, const DoctorProbes& probes,
                               const Texts& texts) {
  // The temporary lives until the end of this statement, and the findings own their strings, so
  // nothing returned refers back to it.
  return Doctor(system, probes, texts).Run();
}

std::vector<Finding> RunDoctor(const DoctorSystem& system, const Texts& texts) {
  const SystemProbes probes(system);
  return RunDoctor(system, probes, texts);
}

// Notes do not count, and an empty list gives false.
bool HasProblem(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.verdict == Verdict::kProblem; });
}

// Gives one line for each finding plus a summary: an ok, a note and a problem make four lines, the
// last with the count 1. The check and fix fields are not printed here, so a finding's text has to
// be understandable without them.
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

}  // namespace lx4170

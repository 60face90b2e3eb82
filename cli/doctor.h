#pragma once

// lx4170ctl doctor: what stands between this user and the printer, one verdict a line,
// each with its fix.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/texts.h"

namespace lx4170 {

enum class Verdict { kOk, kNote, kProblem };

struct Finding {
  Verdict verdict;
  std::string text;  // localized, one line
};

// The commands for reloading the udev rules and replaying the USB devices' events.
inline constexpr const char* kUdevReloadCommand =
    "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=usb";

// An installed print queue: its name and its make and model.
struct PrintQueue {
  std::string name;
  std::string makeAndModel;
};

// Where the virtual printer in use was named.
enum class VirtualSource { kOption, kVariable };

// What the doctor looks at. DefaultDoctorSystem gives the running system's.
struct DoctorSystem {
  // The virtual printer's state file, when one is in use.
  std::optional<std::string> virtualFile;
  VirtualSource virtualSource = VirtualSource::kOption;
  // The directories udev reads rules from.
  std::vector<std::filesystem::path> ruleDirs;
  std::filesystem::path procDir = "/proc";
  std::filesystem::path sysUsbDevicesDir = "/sys/bus/usb/devices";
  // The print system's queues, of every model.
  std::function<std::vector<PrintQueue>()> printQueues;
};

DoctorSystem DefaultDoctorSystem();

// The name of the udev rule file the package installs.
inline constexpr const char* kUdevRuleName = "70-lx4170-settings.rules";

// Runs every check. Opening the printer's device to see whether this user may do so,
// and claiming its interface for a moment to see whether another program holds it,
// changes nothing: the interface is released at once, and no kernel driver is detached.
std::vector<Finding> RunDoctor(const DoctorSystem& system, const Texts& texts);

// The lines as lx4170ctl prints them: each finding behind its verdict, then a summary.
std::vector<std::string> DoctorLines(const std::vector<Finding>& findings, const Texts& texts);

// Whether any finding is a problem.
bool HasProblem(const std::vector<Finding>& findings);

// A process that holds a file open.
struct Holder {
  pid_t pid = 0;
  std::string name;          // its command name (comm)
  bool cupsBackend = false;  // a backend of the print system, e.g. a print job on USB
};

// The processes other than this one that hold one of `paths` open, found through the
// fd links under `procDir`. Only processes whose links this user may read are seen.
std::vector<Holder> ProcessesHolding(const std::vector<std::filesystem::path>& paths,
                                     const std::filesystem::path& procDir = "/proc");

}  // namespace lx4170

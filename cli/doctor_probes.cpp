// SPDX-License-Identifier: MIT

#include "cli/doctor_probes.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/accounts.h"
#include "platform/format.h"
#include "usb/model.h"

#ifndef LX4170_UDEV_RULES_DIR
#define LX4170_UDEV_RULES_DIR "/lib/udev/rules.d"
#endif

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// libcups, loaded by its stable soname only when the doctor looks at the print queues:
// linked in, it and what it pulls in (gnutls, krb5, avahi, ...) would be mapped by every
// command. The header gives the types; the library gives the three functions used.
// Once loaded it stays loaded: it keeps per-thread state whose destructors are its own
// code, and what it allocated stays reachable.
class Libcups {
 public:
  static constexpr const char* kSoname = "libcups.so.2";

  Libcups() : handle_(dlopen(kSoname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      const char* error = dlerror();
      problem_ = error != nullptr ? error : kSoname;
      return;
    }
    get_dests_ = Symbol<decltype(&cupsGetDests2)>("cupsGetDests2");
    get_option_ = Symbol<decltype(&cupsGetOption)>("cupsGetOption");
    free_dests_ = Symbol<decltype(&cupsFreeDests)>("cupsFreeDests");
  }

  // Empty when the library and its functions are there; otherwise dlopen's or dlsym's
  // reason.
  const std::string& problem() const { return problem_; }

  // The print system's queues with their make and model (the window reads the same
  // attribute through Qt).
  std::vector<PrintQueue> Queues() const {
    std::vector<PrintQueue> queues;
    if (!problem_.empty()) {
      return queues;
    }
    cups_dest_t* dests = nullptr;
    const int count = get_dests_(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
      const cups_dest_t& dest = dests[i];
      PrintQueue queue;
      queue.name = dest.name;
      if (dest.instance != nullptr) {
        queue.name += std::string("/") + dest.instance;
      }
      const char* makeAndModel =
          get_option_("printer-make-and-model", dest.num_options, dest.options);
      queue.makeAndModel = makeAndModel != nullptr ? makeAndModel : "";
      queues.push_back(std::move(queue));
    }
    free_dests_(count, dests);
    return queues;
  }

 private:
  template <typename Function>
  Function Symbol(const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr && problem_.empty()) {
      problem_ = std::string(kSoname) + ": " + name + " is missing";
    }
    return reinterpret_cast<Function>(symbol);
  }

  void* handle_;
  std::string problem_;
  decltype(&cupsGetDests2) get_dests_ = nullptr;
  decltype(&cupsGetOption) get_option_ = nullptr;
  decltype(&cupsFreeDests) free_dests_ = nullptr;
};

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process's one load of libcups.
const Libcups& LoadedLibcups() {
  static const Libcups libcups;
  return libcups;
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
  system.printQueues = [] { return LoadedLibcups().Queues(); };
  system.printSystemProblem = [] { return LoadedLibcups().problem(); };
  return system;
}

UsbDeviceListing SystemProbes::UsbPrinters() const {
  return PrinterDevices(HostChoice{});
}

PrinterSearch SystemProbes::ModelPrinters() const {
  const std::unique_ptr<UsbHost> host = MakeHost(HostChoice{});
  CUsb usb(*host);
  return usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
}

DeviceProbe SystemProbes::Device(const UsbDeviceInfo& device) const {
  return ProbeDevice(device, system_.sysUsbDevicesDir);
}

std::optional<NodeOwner> SystemProbes::Node(const fs::path& node) const {
  struct stat info {};
  if (::stat(node.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return NodeOwner{UserName(info.st_uid), GroupName(info.st_gid),
                   Format("%04o", static_cast<unsigned>(info.st_mode & 07777))};
}

NodeAccess SystemProbes::Access(const fs::path& node) const {
  return ReadNodeAccess(node, system_.udevDataDir);
}

NodeAccess ReadNodeAccess(const fs::path& node, const fs::path& udevDataDir) {
  NodeAccess access;
  struct stat info {};
  if (::stat(node.c_str(), &info) != 0) {
    return access;
  }
  // udev's record: one "G:TAG" line for each tag the rules gave the device.
  const fs::path record = udevDataDir / Format("c%u:%u", major(info.st_rdev), minor(info.st_rdev));
  std::ifstream in(record);
  if (in) {
    access.tagsKnown = true;
    for (std::string line; std::getline(in, line);) {
      access.uaccess |= line == "G:uaccess";
    }
  }
  // The access list as the kernel stores it: a header, then entries of tag, permissions
  // and id, little-endian.
  std::array<unsigned char, 1024> acl{};
  const ssize_t size = ::getxattr(node.c_str(), "system.posix_acl_access", acl.data(), acl.size());
  constexpr std::size_t kHeader = sizeof(posix_acl_xattr_header);
  constexpr std::size_t kEntry = sizeof(posix_acl_xattr_entry);
  if (size < static_cast<ssize_t>(kHeader)) {
    return access;
  }
  const auto le = [&acl](std::size_t at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) {
      value = value << 8 | acl[at + i];
    }
    return value;
  };
  if (le(0, 4) != POSIX_ACL_XATTR_VERSION) {
    return access;
  }
  for (std::size_t at = kHeader; at + kEntry <= static_cast<std::size_t>(size); at += kEntry) {
    if (le(at, 2) == ACL_USER) {
      access.users.push_back(static_cast<uid_t>(le(at + 4, 4)));
    }
  }
  return access;
}

std::optional<fs::path> SystemProbes::InstalledRule() const {
  for (const fs::path& dir : system_.ruleDirs) {
    std::error_code error;
    if (fs::is_regular_file(dir / kUdevRuleName, error)) {
      return dir / kUdevRuleName;
    }
  }
  return std::nullopt;
}

std::vector<Holder> SystemProbes::Holding(const std::vector<fs::path>& paths) const {
  return ProcessesHolding(paths, system_.procDir);
}

std::vector<PrintQueue> SystemProbes::PrintQueues() const {
  return system_.printQueues ? system_.printQueues() : std::vector<PrintQueue>{};
}

std::string SystemProbes::PrintSystemProblem() const {
  return system_.printSystemProblem ? system_.printSystemProblem() : std::string();
}

StateResult SystemProbes::VirtualState(const fs::path& stateFile) const {
  return LoadVirtualState(stateFile);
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

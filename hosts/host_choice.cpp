// SPDX-License-Identifier: MIT

#include "hosts/host_choice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/format.h"
#include "usb/libusb/device_probe.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"
#include "virtual/virtual_host.h"

namespace lx4170 {

namespace {

// The state files without those that name a file named before: the same resolved path,
// or the same device and inode (a hard link, a bind mount). Each is one printer.
std::vector<std::filesystem::path> EachFileOnce(std::vector<std::filesystem::path> files) {
  std::vector<std::filesystem::path> once;
  std::set<std::string> resolved;
  std::set<std::pair<dev_t, ino_t>> nodes;
  for (std::filesystem::path& file : files) {
    // The resolved path is compared, but the file is kept under the name it was given; of several
    // names for one file, the first stays.
    const std::string path = StateFile(file).resolved().string();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Both tests are needed: a file that does not exist yet has no inode and is matched by path
    // alone, while a hard link has a path of its own and is matched only by device and inode.
    if (resolved.contains(path) || (exists && nodes.contains({st.st_dev, st.st_ino}))) {
      continue;
    }
    resolved.insert(path);
    if (exists) {
      nodes.emplace(st.st_dev, st.st_ino);
    }
    once.push_back(std::move(file));
  }
  return once;
}

}  // namespace

HostChoice ChooseHost(std::span<const std::string> options, std::string_view variable) {
  HostChoice choice;
  // Options win outright: with even one given, the variable is not looked at.
  if (!options.empty()) {
    choice.source = HostSource::kOption;
    choice.stateFiles = EachFileOnce({options.begin(), options.end()});
    return choice;
  }
  // Each round cuts one part off the front. "a::b" gives "a", an empty part that is skipped, then
  // "b"; with no colon left, substr takes the whole rest and the emptied view ends the loop.
  while (!variable.empty()) {
    const std::size_t colon = variable.find(':');
    const std::string_view part = variable.substr(0, colon);
    if (!part.empty()) {
      choice.stateFiles.emplace_back(part);
    }
    variable = colon == std::string_view::npos ? std::string_view() : variable.substr(colon + 1);
  }
  // A variable that is empty or only colons names no file, so the source stays kUsb.
  if (!choice.stateFiles.empty()) {
    choice.source = HostSource::kVariable;
    choice.stateFiles = EachFileOnce(std::move(choice.stateFiles));
  }
  return choice;
}

HostChoice ChooseHost(std::span<const std::string> options) {
  const char* variable = std::getenv(kVirtualPrinterVariable);
  // A string_view must not be built from a null pointer, so an unset variable is turned into an
  // empty one.
  return ChooseHost(options, variable == nullptr ? std::string_view() : variable);
}

std::optional<VirtualLine> VirtualPrinterLine(const HostChoice& choice) {
  if (choice.source != HostSource::kVariable) {
    return std::nullopt;
  }
  // The files were already reduced to one name each, so the same file named twice in the variable
  // gets the text for one printer.
  VirtualLine line{choice.stateFiles.size() == 1 ? kVirtualInUseKey : kVirtualsInUseKey, {}};
  for (const std::filesystem::path& file : choice.stateFiles) {
    line.files += (line.files.empty() ? "" : ", ") + EscapeControls(file.string());
  }
  return line;
}

std::unique_ptr<UsbHost> MakeHost(const HostChoice& choice, std::string* stateError) {
  if (!choice.isVirtual()) {
    // Cleared so that a caller reusing its string does not take an earlier text for a present
    // error.
    if (stateError != nullptr) {
      stateError->clear();
    }
    return std::make_unique<LibusbHost>();
  }
  auto host = std::make_unique<VirtualHost>(choice.stateFiles);
  if (stateError != nullptr) {
    *stateError = host->state_error();
  }
  return host;
}

HostChoice OnePrinter(HostChoice choice, const std::filesystem::path& stateFile) {
  // Only the list is replaced; the source stays, so a choice that was not virtual does not become
  // so here.
  choice.stateFiles = {stateFile};
  return choice;
}

std::string SearchLocation(const HostChoice& choice, const std::string& location) {
  return choice.isVirtual() ? StateFile(location).resolved().string() : location;
}

std::optional<std::string> StateFilesProblem(const HostChoice& choice) {
  // Loading creates missing files, and the loop ends at the first failure, so the files after a
  // bad one are neither checked nor created. With no state files there is nothing to report.
  for (const std::filesystem::path& file : choice.stateFiles) {
    const StateResult state = LoadStateFile(file);
    if (!state.state) {
      return state.error;
    }
  }
  return std::nullopt;
}

UsbDeviceListing PrinterDevices(const HostChoice& choice) {
  return choice.isVirtual() ? UsbDeviceListing{} : ListPrinterDevices();
}

bool DeviceHeld(const UsbDeviceInfo& device,
                const std::function<bool(const std::vector<std::filesystem::path>&)>& nodesHeld) {
  const DeviceProbe probe = ProbePrinterDevice(device, kSysUsbDevicesDir);
  // One held interface is enough. The order matters for cost: nodesHeld is asked only when neither
  // the usbfs driver name nor a busy claim has settled the matter.
  return std::any_of(probe.interfaces.begin(), probe.interfaces.end(),
                     [&nodesHeld](const InterfaceProbe& interface) {
                       return interface.driverName == "usbfs" ||
                              interface.claimStatus == host_error::kBusy ||
                              nodesHeld(interface.lpNodes);
                     });
}

std::string HostStoreError(const UsbHost& host) {
  // Passing no location asks about the host as a whole; the overload of HostProblem below narrows
  // the question to one printer.
  return host.Problems(std::nullopt).store;
}

std::string HostWireLogError(const UsbHost& host) {
  return host.Problems(std::nullopt).wireLog;
}

std::string HostProblem(const UsbHost& host) {
  return host.Problems(std::nullopt).Foremost();
}

std::string HostProblem(const UsbHost& host, std::string_view location) {
  return host.Problems(location).Foremost();
}

}  // namespace lx4170

// SPDX-License-Identifier: MIT

#pragma once

// Which backend of the USB host layer a program talks to: the virtual printers named
// on its command line or in the environment, or the printers on USB (libusb).

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "usb/host.h"

namespace lx4170 {

// The environment variable that names virtual printers: one state file, or several
// separated by ':'.
inline constexpr const char* kVirtualPrinterVariable = "LX4170_VIRTUAL_PRINTER";

enum class HostSource {
  kUsb,       // the printers on USB
  kOption,    // virtual printers named by --virtual
  kVariable,  // virtual printers named by LX4170_VIRTUAL_PRINTER
};

struct HostChoice {
  HostSource source = HostSource::kUsb;
  // The virtual printers' state files, one printer each, in bus order.
  std::vector<std::filesystem::path> stateFiles;
  bool isVirtual() const { return source != HostSource::kUsb; }
};

// The files of `options` (each taken whole) when there are any; otherwise the files of
// `variable` split at ':' (empty parts left out); otherwise the printers on USB.
HostChoice ChooseHost(std::span<const std::string> options, std::string_view variable);
// The same with the variable read from the environment.
HostChoice ChooseHost(std::span<const std::string> options = {});

// The line that says which virtual printers the environment chose: the strings-table
// key of its text (one printer or several) and the state files for its %1, joined by
// ", " with control characters escaped. None when the command line chose them, since
// its user knows, or when the printers on USB are in use.
inline constexpr std::string_view kVirtualInUseKey = "CliVirtualInUse";
inline constexpr std::string_view kVirtualsInUseKey = "CliVirtualsInUse";
struct VirtualLine {
  std::string_view key;
  std::string files;
};
std::optional<VirtualLine> VirtualPrinterLine(const HostChoice& choice);

// The host layer of `choice`. For virtual printers `stateError` (when given) receives
// what is wrong with a state file, or an empty text.
std::unique_ptr<UsbHost> MakeHost(const HostChoice& choice, std::string* stateError = nullptr);

// What makes `host` unusable at the moment: a virtual printer's state file that could not
// be read or written, in words; empty when nothing does (and for printers on USB).
std::string HostProblem(const UsbHost& host);

}  // namespace lx4170

// SPDX-License-Identifier: MIT

#pragma once

// Which backend of the USB host layer a program talks to: the virtual printers named
// on its command line or in the environment, or the printers on USB (libusb).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "usb/host.h"
#include "usb/libusb/libusb_host.h"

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
// `variable` split at ':' (empty parts left out); otherwise the printers on USB. A file
// named again (by another path to it) is left out: each file is one printer.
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

// The same choice with the one virtual printer of `stateFile`, whose bus holds that
// printer alone.
HostChoice OnePrinter(HostChoice choice, const std::filesystem::path& stateFile);

// A location as the search compares it: a virtual printer's location is its resolved
// state file, however it is named; a USB port path is itself.
std::string SearchLocation(const HostChoice& choice, const std::string& location);

// What is wrong with the first of the virtual printers' state files that cannot be read
// (a missing one is created with the defaults), in words; none when each reads.
std::optional<std::string> StateFilesProblem(const HostChoice& choice);

// The printer-class devices on USB (ListPrinterDevices); none for virtual printers.
UsbDeviceListing PrinterDevices(const HostChoice& choice);

// Whether another program holds one of the device's printer interfaces: through usbfs,
// probed with a claim for a moment where no kernel driver is bound, or through the kernel
// driver's nodes (/dev/usb/lpN), which `nodesHeld` tells.
bool DeviceHeld(const UsbDeviceInfo& device,
                const std::function<bool(const std::vector<std::filesystem::path>&)>& nodesHeld);

// Why the last change a virtual printer took could not be stored, and why its wire log
// was not written; empty when they were (and for printers on USB).
std::string HostStoreError(const UsbHost& host);
std::string HostWireLogError(const UsbHost& host);

// What makes `host` unusable at the moment: a virtual printer's state file that could not
// be read or written, in words; empty when nothing does (and for printers on USB).
std::string HostProblem(const UsbHost& host);
// The same for the one printer at `location` (a virtual printer's is its resolved state
// file).
std::string HostProblem(const UsbHost& host, std::string_view location);

}  // namespace lx4170

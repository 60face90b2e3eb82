// SPDX-License-Identifier: MIT

#include "cli/printers.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "cli/doctor_probes.h"
#include "platform/format.h"
#include "usb/model.h"

namespace lx4170::ctl {
namespace {

// A USB port path as numbers, "1-2.10" as {1, 2, 10}, so that ports sort as the bus
// tree has them.
std::vector<unsigned long> PortNumbers(std::string_view port) {
  std::vector<unsigned long> numbers;
  // The bound includes size() so that the last number is taken too. For "1-2.10", `at` goes 0, 2,
  // 4 and then 7, past the size of 6. An empty path gives {0}.
  for (std::size_t at = 0; at <= port.size();) {
    const std::size_t end = std::min(port.find_first_of("-.", at), port.size());
    // strtoul needs a NUL-terminated string, hence the copy; a part without digits counts as 0.
    numbers.push_back(std::strtoul(std::string(port.substr(at, end - at)).c_str(), nullptr, 10));
    at = end + 1;
  }
  return numbers;
}

}  // namespace

// Joins two sources by port path: the search tells what a printer is, the device listing where it
// sits and whether it opens. A failed search sets `status` but what it found is still returned, so
// callers must look at both.
std::vector<Listed> ModelPrinters(const Context& context, bool access, HostStatus& status,
                                  std::vector<std::string>* unidentified) {
  const std::unique_ptr<UsbHost> host = MakeHost(context.host);
  CUsb usb(*host);
  PrinterSearch search = usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  status = search.status;
  if (unidentified != nullptr) {
    *unidentified = search.unidentified;
  }
  std::vector<Listed> printers;
  const UsbDeviceListing listing = PrinterDevices(context.host);
  // A virtual printer's location is its resolved state file.
  std::vector<std::string> resolved;
  for (const std::filesystem::path& file : context.host.stateFiles) {
    resolved.push_back(SearchLocation(context.host, file.string()));
  }
  for (FoundPrinter& found : search.printers) {
    // The values follow the order of Listed's fields. Access starts as "ok" and the open status as
    // 0, which is what a virtual printer, or one the listing does not have, keeps. The location is
    // copied, not moved, because it is compared again below.
    Listed printer{0, 0,  found.location,           std::nullopt,  "ok",
                   0, "", std::move(found.product), found.release, std::move(found.deviceId)};
    // An empty serial number is none: it matches every printer.
    if (found.serial && !found.serial->empty()) {
      printer.serial = std::move(found.serial);
    }
    if (context.host.isVirtual()) {
      // A virtual printer has no bus address, so its address is the position of its state file
      // counted from 1. `resolved` runs parallel to stateFiles, which gives back the path as it
      // was entered. If two files resolve to one location, the later one wins.
      for (std::size_t i = 0; i < resolved.size(); ++i) {
        if (resolved[i] == found.location) {
          printer.address = static_cast<unsigned>(i + 1);
          printer.file = context.host.stateFiles[i].string();
        }
      }
      printers.push_back(std::move(printer));
      continue;
    }
    const auto device = std::find_if(
        listing.devices.begin(), listing.devices.end(),
        [&found](const UsbDeviceInfo& info) { return info.portPath == found.location; });
    if (device != listing.devices.end()) {
      printer.bus = device->bus;
      printer.address = device->address;
      printer.openStatus = device->openStatus;
      // The order matters: a device that does not open is reported as such and not checked for
      // holders. "busy" thus means that it opens but another process has it, and with `access`
      // false the walk through the processes is not made at all.
      if (device->openStatus == host_error::kAccess) {
        printer.access = "no permission";
      } else if (device->openStatus != 0) {
        printer.access = "cannot open";
      } else if (access && DeviceHeld(*device, [](const std::vector<std::filesystem::path>& nodes) {
                   return !ProcessesHolding(nodes).empty();
                 })) {
        printer.access = "busy";
      }
    }
    printers.push_back(std::move(printer));
  }
  if (!context.host.isVirtual()) {
    // Compared as numbers, 1-2 comes before 1-10; as text it would come after. Virtual printers
    // keep the order of the search.
    std::stable_sort(printers.begin(), printers.end(), [](const Listed& a, const Listed& b) {
      return PortNumbers(a.location) < PortNumbers(b.location);
    });
  }
  return printers;
}

std::string PortOf(const Listed& printer) {
  // The file as entered for a virtual printer, not its resolved location. The result is raw;
  // PortText is the form for the terminal.
  return printer.file.empty() ? printer.location : printer.file;
}

std::string PortText(const Listed& printer) {
  return EscapeControls(PortOf(printer));
}

// The count includes the printer itself, so `printers` must be the list it came from and more than
// 1 means another one shares its number. A printer without a number counts as ambiguous even when
// alone.
bool SerialAmbiguous(const Listed& printer, const std::vector<Listed>& printers) {
  return !printer.serial ||
         std::count_if(printers.begin(), printers.end(), [&printer](const Listed& other) {
           return other.serial == printer.serial;
         }) > 1;
}

std::vector<std::pair<std::string, std::string>> SharedSerials(
    const std::vector<Listed>& printers) {
  std::vector<std::pair<std::string, std::string>> shared;
  for (const Listed& printer : printers) {
    // SerialAmbiguous is also true for a missing number, but there is nothing shared to report
    // then.
    if (!printer.serial || !SerialAmbiguous(printer, printers)) {
      continue;
    }
    const std::string serial = EscapeControls(*printer.serial);
    // Groups by the escaped number, in order of first appearance: A, B, A at ports 1-1, 1-2, 1-3
    // gives one entry, A with "1-1, 1-3".
    const auto known = std::find_if(shared.begin(), shared.end(),
                                    [&serial](const auto& entry) { return entry.first == serial; });
    if (known == shared.end()) {
      shared.emplace_back(serial, PortText(printer));
    } else {
      known->second += ", " + PortText(printer);
    }
  }
  return shared;
}

std::string SerialText(const std::optional<std::string>& serial, const Texts& texts) {
  return serial ? EscapeControls(*serial) : texts.Tr("CliListNoSerial");
}

// The result points into `printers`, which must outlive it unchanged. `port` is compared with the
// location, while `portShown` appears only in messages. With no printers and no filter there is no
// refusal and the choice is empty.
Chosen ChoosePrinters(const std::vector<Listed>& printers, const std::optional<std::string>& port,
                      const std::string& portShown, const std::optional<std::string>& serial,
                      bool all, const Texts& texts) {
  std::vector<std::string> serials;
  std::vector<std::string> ports;
  bool ambiguous = false;
  for (const Listed& printer : printers) {
    serials.push_back(SerialText(printer.serial, texts));
    ports.push_back(PortText(printer));
    // One ambiguous printer is enough for the message below to list ports instead of serial
    // numbers for them all.
    ambiguous |= SerialAmbiguous(printer, printers);
  }
  const std::string connected = serials.empty() ? texts.Tr("CliListNoSerial") : Join(serials);
  const std::string connectedPorts = ports.empty() ? texts.Tr("CliListNoSerial") : Join(ports);
  Chosen chosen;
  for (const Listed& printer : printers) {
    // A filter that was not given lets everything through; a printer without a serial number does
    // not equal a given one.
    if ((!port || printer.location == *port) && (!serial || printer.serial == *serial)) {
      chosen.printers.push_back(&printer);
    }
  }
  if (port && chosen.printers.empty()) {
    chosen.refusal = serial
                         ? Msg("CliNoPrinterAtPortWithSerial",
                               {EscapeControls(portShown), EscapeControls(*serial), connectedPorts})
                         : Msg("CliNoPrinterAtPort", {EscapeControls(portShown), connectedPorts});
  } else if (serial && chosen.printers.empty()) {
    chosen.refusal = Msg("CliUnknownSerial", {EscapeControls(*serial), connected});
  } else if (serial && !port && chosen.printers.size() > 1) {
    // `all` does not lift this refusal. The matches stay in chosen.printers, so the refusal has to
    // be looked at before they are used.
    std::vector<std::string> same;
    for (const Listed* printer : chosen.printers) {
      same.push_back(PortText(*printer));
    }
    chosen.refusal = Msg("CliSerialNotUnique",
                         {std::to_string(same.size()), EscapeControls(*serial), Join(same)});
    // Naming a port would settle this, so it counts as a usage error, unlike a printer that was
    // not found.
    chosen.usage = true;
  } else if (!all && !port && !serial && printers.size() > 1) {
    chosen.refusal =
        ambiguous
            ? Msg("CliSeveralPrintersByPort", {std::to_string(printers.size()), connectedPorts})
            : Msg("CliSeveralPrinters", {std::to_string(printers.size()), connected});
    chosen.usage = true;
  }
  return chosen;
}

PrinterRun RunOnPrinter(const Context& context, const Command& command, const Request& request,
                        const Target& target, bool progress) {
  // A state file narrows the host to that one printer. The host is declared before the session,
  // which uses it, and is asked for its errors after the run.
  const std::unique_ptr<UsbHost> host =
      MakeHost(target.stateFile ? OnePrinter(context.host, *target.stateFile) : context.host);
  // Progress needs a terminal on standard error and would mix with a trace written there.
  Session session(*host, context.strings, context.texts,
                  progress && !TraceWanted(context.args.verbose) && isatty(STDERR_FILENO) == 1,
                  target.serial, target.location);
  Outcome outcome = command.run(session, request);
  session.ClearProgress();
  PrinterRun run;
  const std::string prefix = context.args.all ? target.label + ": " : "";
  // With --json the lines are dropped, as the object carries the result; the error lines below are
  // still collected.
  if (!context.args.json) {
    for (const std::string& line : outcome.lines) {
      run.out.push_back(prefix + line);
    }
  }
  for (const std::string& line : AlertLines(session.alerts(), &context.strings)) {
    run.err.push_back(prefix + line);
  }
  // A virtual printer that could not store a change fails like a printer with an I/O
  // error; this says why.
  if (const std::string error = HostStoreError(*host); !error.empty()) {
    // Added before the errors are turned into lines and JSON, so it reaches both and makes the run
    // fail.
    outcome.errors.push_back({"CliVirtualStateUnusable",
                              context.texts.Tr("CliVirtualStateUnusable", {error}), std::nullopt});
  }
  if (const std::string error = HostWireLogError(*host); !error.empty()) {
    outcome.errors.push_back(
        {"CliWireLogNotWritten", context.texts.Tr("CliWireLogNotWritten", {error}), std::nullopt});
  }
  for (const ToolError& error : outcome.errors) {
    run.err.push_back(prefix + error.message);
  }
  Json errors = Json::array();
  for (const RaisedAlert& alert : session.alerts()) {
    // An alert keeps its own code, while the tool's errors have none and get 0.
    errors.push_back(ErrorJson(alert.key, alert.code, alert.title, alert.setting));
  }
  for (const ToolError& error : outcome.errors) {
    errors.push_back(ErrorJson(error.key, 0, error.message, error.setting));
  }
  // A command that reports success still fails if an alert was raised or an error was added above,
  // such as a wire log that could not be written.
  run.failed = outcome.failed || !session.alerts().empty() || !outcome.errors.empty();
  // Replaces any "errors" the command may have set itself.
  outcome.object["errors"] = std::move(errors);
  run.object = std::move(outcome.object);
  return run;
}

}  // namespace lx4170::ctl

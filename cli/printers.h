// SPDX-License-Identifier: MIT

#pragma once

// The printers of the model that a command can reach, the choice among them, and the
// command run on each of them at the same time.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/request.h"
#include "cli/texts.h"
#include "platform/trace.h"
#include "usb/host.h"

namespace lx4170::ctl {

// A printer of the model on the bus in use.
struct Listed {
  unsigned bus = 0;
  unsigned address = 0;
  std::string location;  // where the search finds it (its USB port path, or state file)
  std::optional<std::string> serial;
  std::string access;  // "ok", "no permission", "busy", or "cannot open"
  HostStatus openStatus = 0;
  std::string file;  // a virtual printer's state file, as given
  std::optional<std::string> product;
  std::optional<std::uint16_t> release;  // bcdDevice
  std::optional<std::string> deviceId;
};

// The printers of the model as every exchange identifies them: the virtual printers that
// are connected (bus 0, numbered from 1 in the order of their files), or the printers on
// USB in the order of their ports. `access` probes each USB printer's interfaces (a
// claim for a moment), as list shows it.
std::vector<Listed> ModelPrinters(const Context& context, bool access, HostStatus& status);

// A printer's location as the user names it: a virtual printer by its state file as
// given; PortText is that for messages.
std::string PortOf(const Listed& printer);
std::string PortText(const Listed& printer);

// Whether another connected printer has the same serial number, or the printer has none:
// then only its location tells it apart.
bool SerialAmbiguous(const Listed& printer, const std::vector<Listed>& printers);

// The ports of printers that share a serial number, one entry per serial: "1-2, 1-3".
std::vector<std::pair<std::string, std::string>> SharedSerials(const std::vector<Listed>& printers);

// The serial number for messages, or the text that says there is none.
std::string SerialText(const std::optional<std::string>& serial, const Texts& texts);

// Which of the connected printers a command goes to, or why it goes to none.
struct Chosen {
  std::vector<const Listed*> printers;  // empty: whatever the search finds first
  std::optional<Message> refusal;
  bool usage = false;  // the refusal is the command line's fault (exit 2)
};

// `port` is a location as the search compares it; `portShown` as the user wrote it.
Chosen ChoosePrinters(const std::vector<Listed>& printers, const std::optional<std::string>& port,
                      const std::string& portShown, const std::optional<std::string>& serial,
                      bool all, const Texts& texts);

// The printer an exchange goes to: the serial number the identity compare wants and the
// location the search is restricted to; none of either, the first printer of the model.
struct Target {
  std::optional<std::string> serial;
  std::optional<std::string> location;
  std::string label;  // how --all names it in front of its lines
  // A virtual printer's state file: the bus of its exchanges holds that printer alone,
  // which is all the location lets them reach.
  std::optional<std::filesystem::path> stateFile;
};

// What the command did on one printer: its object, and the lines it has for standard
// output and standard error, behind the target's label with --all.
struct PrinterRun {
  Json object;
  std::vector<std::string> out;
  std::vector<std::string> err;
  bool failed = false;
};

// The command on one printer, through a host of its own, so that the printers of --all
// can each run at the same time as the others.
PrinterRun RunOnPrinter(const Context& context, const Command& command, const Request& request,
                        const Target& target, bool progress);

// The trace of printers that run at the same time: each thread's fragments wait until
// its line ends, and each line goes out whole, behind the label of the thread's printer.
class ParallelTraceSink final : public TraceSink {
 public:
  // The label of the printer this thread runs for, from now on.
  static void Label(std::string label) { Thread().label = std::move(label) + ": "; }

  // Ends this thread's line left open, if any.
  void Flush() {
    if (!Thread().pending.empty()) {
      Write("\n");
    }
  }

  void Write(std::string_view text) override {
    Lines& lines = Thread();
    lines.pending.append(text);
    for (std::size_t end = lines.pending.find('\n'); end != std::string::npos;
         end = lines.pending.find('\n')) {
      const std::lock_guard lock(mutex_);
      std::fprintf(stderr, "%s%.*s\n", lines.label.c_str(), static_cast<int>(end),
                   lines.pending.data());
      lines.pending.erase(0, end + 1);
    }
  }

 private:
  struct Lines {
    std::string label;
    std::string pending;
  };
  static Lines& Thread() {
    thread_local Lines lines;
    return lines;
  }
  std::mutex mutex_;
};

// Runs `run` for 0 to count - 1, at most kMaxParallelRuns at a time; each printer is a
// device of its own, so one that is slow or silent holds up no other.
inline constexpr std::size_t kMaxParallelRuns = 64;

template <typename Run>
void RunInParallel(std::size_t count, Run run) {
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      run(i);
    }
  };
  std::vector<std::jthread> workers;
  for (std::size_t i = 1; i < std::min(count, kMaxParallelRuns); ++i) {
    workers.emplace_back(worker);
  }
  worker();
}

}  // namespace lx4170::ctl

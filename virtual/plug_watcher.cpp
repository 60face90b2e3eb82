// SPDX-License-Identifier: MIT

#include "virtual/plug_watcher.h"

#include <system_error>
#include <utility>

#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

// An empty string counts as a value the device did not give, so matching and the reported serial
// see it as absent.
std::optional<std::string> Present(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

VirtualPlugWatcher::VirtualPlugWatcher(std::filesystem::path stateFile)
    : state_file_(std::move(stateFile)) {}

void VirtualPlugWatcher::Check(HotplugListener& listener) {
  // A missing file is a printer with the defaults it will be created with.
  PrinterState state = StateFileDefaults(StateFile(state_file_).resolved());
  std::error_code ec;
  // The link itself is tested, not its target: a dangling link still goes to LoadStateFile instead
  // of passing for a missing file.
  if (std::filesystem::symlink_status(state_file_, ec).type() !=
      std::filesystem::file_type::not_found) {
    StateResult result = LoadStateFile(state_file_);
    if (!result.state) {
      // Returning before present_ changes means a failed load reports no departure; the next good
      // load is compared with the last known printer.
      problem_ = std::move(result.error);
      return;
    }
    state = std::move(*result.state);
  }
  problem_.clear();

  std::optional<HotplugPrinter> now;
  const VirtualIdentity& identity = state.identity;
  const std::optional<HotplugMatch> match =
      MatchModel(Present(identity.manufacturer), Present(identity.product));
  if (state.faults.connected && match) {
    now = HotplugPrinter{0, 0, state_file_.string(), Present(identity.serial), *match};
  }
  if (now == present_) {
    return;
  }
  // present_ is updated before the listener runs. If only the serial changes from A to B, A leaves
  // first, then B arrives.
  std::optional<HotplugPrinter> before = std::exchange(present_, now);
  if (before) {
    listener.OnHotplug({HotplugChange::kLeft, std::move(*before)});
  }
  if (now) {
    listener.OnHotplug({HotplugChange::kArrived, std::move(*now)});
  }
}

}  // namespace lx4170

// SPDX-License-Identifier: MIT

#pragma once

// The service aimed at one printer, and the commands that run on it: get, set, reset,
// test-print, status and apply.

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/names.h"
#include "cli/output.h"
#include "cli/request.h"
#include "cli/text_ports.h"
#include "cli/texts.h"
#include "resources/strings.h"
#include "settings/usb_com.h"
#include "usb/host.h"
#include "usb/model.h"

namespace lx4170::ctl {

// An error the tool itself reports besides the service's alerts, e.g. a value read back
// that is not the one asked for.
struct ToolError {
  std::string key;
  std::string message;
  std::optional<std::string> setting;
};

// The service with text versions of the window's controls, aimed at one printer.
class Session {
 public:
  Session(UsbHost& host, const StringsTable& strings, const Texts& texts, bool progress,
          const std::optional<std::string>& serial, const std::optional<std::string>& location)
      : texts_(texts),
        lists_(MakeLists(texts)),
        progress_(stderr, progress),
        alerts_(progress_),
        com_(host, lists_[0], lists_[1], lists_[2], lists_[3], lists_[4], fields_[0], fields_[1],
             fields_[2], fields_[3], fields_[4], progress_, strings, alerts_) {
    alerts_.Watch(com_.transport());
    com_.SetDeviceInf(model::kManufacturer, model::kProduct, serial.value_or(""));
    com_.SetLocation(location);
  }

  CUsbCom& com() { return com_; }
  const Texts& texts() const { return texts_; }
  ChoiceListInMemory& list(SettingMode mode) { return lists_[SlotOf(mode)]; }
  // The alerts that follow concern `mode`'s setting (none for 0).
  void Concerning(SettingMode mode) {
    alerts_.Concerning(mode >= ModePower && mode <= ModeHalfcut
                           ? std::optional<std::string>(NameOf(mode))
                           : std::nullopt);
  }
  const std::vector<RaisedAlert>& alerts() const { return alerts_.alerts(); }
  bool AlertFor(SettingMode mode) const {
    const std::string name = NameOf(mode);
    return std::any_of(alerts().begin(), alerts().end(),
                       [&name](const RaisedAlert& alert) { return alert.setting == name; });
  }
  void ClearProgress() { progress_.Clear(); }

  // The text shown for a setting: its current-value field, or "Unknown" when the field
  // has no text (a command-mode value that has no entry).
  std::string Shown(SettingMode mode) const {
    const std::string& text = fields_[SlotOf(mode)].text();
    return text.empty() ? texts_.Tr(kUnknownKey) : text;
  }
  // The value read for a setting, or null when the read failed.
  Json ShownJson(SettingMode mode, UsbResult result) const {
    const std::string& text = fields_[SlotOf(mode)].text();
    return result == kUsbSuccess && !text.empty()
               ? Json(ProfileValueText(mode, text, texts_.Raster()))
               : Json(nullptr);
  }
  std::string Title(SettingMode mode, int index) const {
    return lists_[SlotOf(mode)].itemTitleAtIndex(index);
  }

 private:
  static std::array<ChoiceListInMemory, 5> MakeLists(const Texts& texts) {
    std::array<ChoiceListInMemory, 5> lists;
    for (const Name& entry : kSettings) {
      const std::size_t slot = SlotOf(entry.mode);
      lists[slot] =
          ChoiceListInMemory(ChoiceTitles(entry.mode, texts.Raster()), kDefaultSelection[slot]);
    }
    return lists;
  }

  const Texts& texts_;
  std::array<ChoiceListInMemory, 5> lists_;
  std::array<ValueFieldInMemory, 5> fields_;
  TerminalProgress progress_;
  RecordingAlertPresenter alerts_;
  CUsbCom com_;
};

// What a command did on one printer: its JSON object (without "errors"), its lines for
// standard output, the tool's own errors, and whether it failed.
struct Outcome {
  Json object = Json::object();
  std::vector<std::string> lines;
  std::vector<ToolError> errors;
  bool failed = false;
};

Outcome RunGet(Session& session, const Request& request);
Outcome RunSet(Session& session, const Request& request);
Outcome RunReset(Session& session, const Request& request);
Outcome RunTestPrint(Session& session, const Request& request);
Outcome RunStatus(Session& session, const Request& request);
// Reads the profile's settings, then writes those that differ, each with its read-back
// check, in the order of kSettings; with --check it writes nothing.
Outcome RunApply(Session& session, const Request& request);

}  // namespace lx4170::ctl

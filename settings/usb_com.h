// SPDX-License-Identifier: MIT

#pragma once

// The settings service: turns a setting into printer commands and the printer's replies
// into the values shown in its controls. It owns the transport object, runs every
// exchange with the printer through it and reports failures in modal alerts.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/command_set.h"
#include "settings/ports.h"
#include "usb/usb.h"

namespace lx4170 {

// Codes the service returns besides the transport's UsbResult codes (0 to 6).
// An Apply or a test print of length, full cut or half cut while its choice list has
// no entry selected: nothing is sent and "NoValueSelectedError" is raised.
inline constexpr UsbResult kNoValueSelected = 7;
// An operation asked for a mode that has no such command: nothing is sent, no alert.
inline constexpr UsbResult kNoSuchSetting = 8;

// Strings-table keys the service looks up besides the alert keys of its operations.
inline constexpr std::string_view kNoValueSelectedKey = "NoValueSelectedError";
inline constexpr std::string_view kUnknownKey = "Unknown";
inline constexpr std::string_view kOkButtonKey = "OKButton";

class CUsbCom {
 public:
  // The controls and the panel are not owned and must outlive the service.
  CUsbCom(UsbHost& host, ChoiceList& powerSettingsPopUp, ChoiceList& commandSettingsPopUp,
          ChoiceList& lengthSettingsPopUp, ChoiceList& fullcutSettingsPopUp,
          ChoiceList& halfcutSettingsPopUp, ValueField& powerCurrentValue,
          ValueField& commandCurrentValue, ValueField& lengthCurrentValue,
          ValueField& fullcutCurrentValue, ValueField& halfcutCurrentValue,
          ProgressReporter& progress_con, const StringsTable& strings, AlertPresenter& alerts);
  ~CUsbCom();
  CUsbCom(const CUsbCom&) = delete;
  CUsbCom& operator=(const CUsbCom&) = delete;

  // Replaces the target identity of the service and of its transport object; an absent
  // value stays absent, an empty one stays empty (both match any device).
  void SetDeviceInf(std::optional<std::string_view> manufacturer,
                    std::optional<std::string_view> product,
                    std::optional<std::string_view> serial);
  // Every later exchange goes only to the device at `location` (where the host layer
  // says a device is); none: to the first that matches the target identity.
  void SetLocation(std::optional<std::string_view> location);

  // One exchange: open, write `command`, read the 32-byte reply, close.
  UsbResult GetSettings(std::span<const std::uint8_t> command,
                        std::span<std::uint8_t, kPrinterReplySize> reply);
  // One exchange: open, write `command1`; with `command2` also write it and read the
  // reply into `reply`; close. 6: command 1 not written, 5: command 2 not written.
  UsbResult SetSettings(std::span<const std::uint8_t> command1,
                        std::optional<std::span<const std::uint8_t>> command2,
                        std::span<std::uint8_t> reply);

  // The window passes on its choice lists' change notifications; only logged.
  void comboBoxSelectionDidChange(const ChoiceList* sender = nullptr);
  // Sleeps until the tick counter has advanced by seconds × 60.
  void wait(std::uint32_t seconds);
  // Sleeps for `seconds`.
  void timeInterval(double seconds);

  // Reads setting `mode` (1 to 5) and shows it; a failure shows "Unknown" and, unless
  // `isStartup`, raises "GettingGetCommandError". A value read while replies were out of
  // step is read again until two reads agree; values shown before stray bytes were
  // found are read again too.
  UsbResult GetSetting(std::int8_t isStartup, SettingMode mode);
  // A new command of the user's begins: only the values it shows are read again for
  // stray bytes found later.
  void BeginCommand();
  // The result of the latest read of `mode` (it may have been read again after a later
  // read found stray bytes); kNoSuchSetting before its first read.
  UsbResult LastReadResult(SettingMode mode) const;
  void ShowSetting(std::int32_t result, std::int8_t isStartup, SettingMode mode,
                   std::int32_t value);
  // Writes setting `mode` (1 to 5) with read-back check, or runs a group reset (6, 7).
  UsbResult SetSetting(std::int8_t isStartup, SettingMode mode);
  // The printer's status reply through the transport's own transaction, confirmed like a
  // value when it was read while replies were out of step.
  UsbResult GetStatus(PrinterReply& reply);
  // Prints the test pattern of `mode` (3 to 5) with the entry selected in its list.
  UsbResult TestPrint(SettingMode mode);
  // Shows the modal alert for `key` with `code`.
  void mRunAlertPanel(std::string_view key, std::int32_t code);

  const std::optional<std::string>& targetManufacturer() const { return mTargetManufacturer; }
  const std::optional<std::string>& targetProduct() const { return mTargetProduct; }
  const std::optional<std::string>& targetSerial() const { return mTargetSerial; }
  // The transport object, e.g. for a status request of the command-line tool.
  CUsb& transport() { return *cusbLib; }
  const CUsb& transport() const { return *cusbLib; }

 private:
  ChoiceList* popUpFor(SettingMode mode) const;
  ValueField* currentValueFor(SettingMode mode) const;
  std::string localized(std::string_view key) const;
  std::int32_t lastOSError() const;
  UsbResult setOne(std::int8_t isStartup, SettingMode mode);
  UsbResult resetGroup(SettingMode mode);
  void logReply(std::int8_t value, std::span<const std::uint8_t> reply);
  // Reads `getCommand` again until a reply agrees with the one before it, with no stray
  // bytes between them; `reply` holds the suspect reply and gets the confirmed one.
  UsbResult confirmReply(std::span<const std::uint8_t> getCommand, PrinterReply& reply,
                         bool status = false);
  // Reads again each value shown before the latest stray bytes were found.
  void readAgainDisturbed(std::int8_t isStartup);

  std::optional<std::string> mTargetManufacturer;
  std::optional<std::string> mTargetProduct;
  std::optional<std::string> mTargetSerial;
  std::unique_ptr<CUsb> cusbLib;
  ChoiceList& powerSettingsPopUp;
  ChoiceList& commandSettingsPopUp;
  ChoiceList& lengthSettingsPopUp;
  ChoiceList& fullcutSettingsPopUp;
  ChoiceList& halfcutSettingsPopUp;
  ValueField& powerCurrentValue;
  ValueField& commandCurrentValue;
  ValueField& lengthCurrentValue;
  ValueField& fullcutCurrentValue;
  ValueField& halfcutCurrentValue;
  // The controls by slot (mode − 1), in the order of the settings table.
  const std::array<ChoiceList*, 5> popUps_{&powerSettingsPopUp, &commandSettingsPopUp,
                                           &lengthSettingsPopUp, &fullcutSettingsPopUp,
                                           &halfcutSettingsPopUp};
  const std::array<ValueField*, 5> currentValues_{&powerCurrentValue, &commandCurrentValue,
                                                  &lengthCurrentValue, &fullcutCurrentValue,
                                                  &halfcutCurrentValue};
  ProgressReporter& progress_con;
  const StringsTable& strings_;
  AlertPresenter& alerts_;
  // By slot (mode − 1): the transport's Strays() when the value was last shown,
  // none while it is not; and the result of the latest read.
  std::array<std::optional<std::uint64_t>, 5> shownAt_{};
  std::array<UsbResult, 5> lastRead_{kNoSuchSetting, kNoSuchSetting, kNoSuchSetting, kNoSuchSetting,
                                     kNoSuchSetting};
  bool readingAgain_ = false;
};

}  // namespace lx4170

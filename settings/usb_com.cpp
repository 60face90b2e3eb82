// SPDX-License-Identifier: MIT

#include "settings/usb_com.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/optional_text.h"
#include "platform/tick.h"
#include "settings/setting_table.h"

namespace lx4170 {
namespace {

// Reads of one value, the first included, before it is given up as undecided.
constexpr int kMaxConfirmReads = 4;
// How often values shown earlier are read again for stray bytes found after them.
constexpr int kMaxReadAgainRounds = 3;

// Failures of a write exchange in which the set command (or the open) failed.
bool IsSetCommandError(UsbResult result) {
  // Together with IsGetCommandError this picks which alert follows a SetSettings call. A code that
  // neither test matches is returned by the callers without an alert.
  return result == kUsbNoPrinter || result == kUsbOpenFailed || result == kUsbFirstWriteFailed;
}

// Failures in which the get command was not written or its reply did not arrive whole.
bool IsGetCommandError(UsbResult result) {
  // A failed command write in GetSettings comes back as kUsbWriteFailed and is not matched here,
  // so this test suits results of SetSettings only.
  return result == kUsbCommandWriteFailed || result == kUsbReadFailed;
}

// The alert keys of a setting; none for other modes.
std::optional<AlertKeys> KeysFor(SettingMode mode) {
  const SettingRow* row = FindSetting(mode);
  return row ? std::optional(row->alerts) : std::nullopt;
}

}  // namespace

// popUps_ and currentValues_ are filled by default member initialisers that take the addresses of
// the control references. Members are initialised in declaration order, so those references must
// stay declared ahead of the two arrays.
CUsbCom::CUsbCom(UsbHost& host, ChoiceList& powerPopUp, ChoiceList& commandPopUp,
                 ChoiceList& lengthPopUp, ChoiceList& fullcutPopUp, ChoiceList& halfcutPopUp,
                 ValueField& powerValue, ValueField& commandValue, ValueField& lengthValue,
                 ValueField& fullcutValue, ValueField& halfcutValue, ProgressReporter& progress,
                 const StringsTable& strings, AlertPresenter& alerts)
    : powerSettingsPopUp(powerPopUp),
      commandSettingsPopUp(commandPopUp),
      lengthSettingsPopUp(lengthPopUp),
      fullcutSettingsPopUp(fullcutPopUp),
      halfcutSettingsPopUp(halfcutPopUp),
      powerCurrentValue(powerValue),
      commandCurrentValue(commandValue),
      lengthCurrentValue(lengthValue),
      fullcutCurrentValue(fullcutValue),
      halfcutCurrentValue(halfcutValue),
      progress_con(progress),
      strings_(strings),
      alerts_(alerts) {
  Log("CUsbCom:initCUsbCom");
  // The other methods use cusbLib without testing it for null, so it has to exist from here until
  // the destructor.
  cusbLib = std::make_unique<CUsb>(host);
}

CUsbCom::~CUsbCom() {
  Log("CUsbCom:dealloc");
  cusbLib.reset();
}

void CUsbCom::SetLocation(std::optional<std::string_view> location) {
  cusbLib->SetLocation(location);
}

void CUsbCom::SetDeviceInf(std::optional<std::string_view> manufacturer,
                           std::optional<std::string_view> product,
                           std::optional<std::string_view> serial) {
  Log("CUsbCom:SetDeviceInf");
  // The service keeps its own strings because later exchanges pass views of them. The caller's
  // text need not outlive this call.
  mTargetManufacturer = Copy(manufacturer);
  mTargetProduct = Copy(product);
  mTargetSerial = Copy(serial);
  // The transport's own transactions (the status request before a test print) must
  // find the same printer as the service's exchanges.
  cusbLib->SetDeviceInf(View(mTargetManufacturer), View(mTargetProduct), View(mTargetSerial));
}

UsbResult CUsbCom::GetSettings(std::span<const std::uint8_t> command,
                               std::span<std::uint8_t, kPrinterReplySize> reply) {
  Log("CUsbCom:GetSettings");
  USBIOContext context;
  // The bar goes by the step alone, here 20, 50 and 80, and ignores the step's result. The final
  // 100 is set after the exchange, on failure as well as on success.
  const auto moveBar = [this](ExchangeStep step, UsbResult) {
    progress_con.setProgressBarValue(step == ExchangeStep::kOpened           ? 20
                                     : step == ExchangeStep::kCommandWritten ? 50
                                                                             : 80);
  };
  // A failed write of the command gives the write's own code.
  const UsbResult result = cusbLib->Exchange(
      context, View(mTargetManufacturer), View(mTargetProduct), View(mTargetSerial),
      {.first = std::nullopt, .command = command, .commandWriteFailed = kUsbWriteFailed}, reply,
      moveBar);
  if (result != kUsbSuccess) {
    // The OS error lives in the local context, so it is recorded in the transport before
    // returning. Callers fetch it through lastOSError() for their alerts; no alert is raised here.
    cusbLib->Record(result, context.osError);
    Logf("cusbLib->GetLastOSError() %d", lastOSError());
  }
  progress_con.setProgressBarValue(100);
  Logf("CUsbCom:GetSettings out(%d)", static_cast<int>(result));
  return result;
}

UsbResult CUsbCom::SetSettings(std::span<const std::uint8_t> command1,
                               std::optional<std::span<const std::uint8_t>> command2,
                               std::span<std::uint8_t> reply) {
  Log("CUsbCom:SetSettings");
  USBIOContext context;
  // A failed write moves the bar past the steps it leaves out.
  const auto moveBar = [this, readsReply = command2.has_value()](ExchangeStep step,
                                                                 UsbResult stepResult) {
    // Example with a get command: a failed first write shows 40, 60, 80 and then the closing 100,
    // while a failed second write shows 60, 80, 100. Without a get command a failed first write
    // goes from 40 straight to 100.
    const bool failed = stepResult != kUsbSuccess;
    switch (step) {
      case ExchangeStep::kOpened:
        progress_con.setProgressBarValue(20);
        break;
      case ExchangeStep::kFirstWritten:
        progress_con.setProgressBarValue(40);
        if (failed && readsReply) {
          progress_con.setProgressBarValue(60);
          progress_con.setProgressBarValue(80);
        }
        break;
      case ExchangeStep::kCommandWritten:
        progress_con.setProgressBarValue(60);
        if (failed) {
          progress_con.setProgressBarValue(80);
        }
        break;
      case ExchangeStep::kRead:
        progress_con.setProgressBarValue(80);
        break;
    }
  };
  const UsbResult result = cusbLib->Exchange(
      context, View(mTargetManufacturer), View(mTargetProduct), View(mTargetSerial),
      {.first = command1, .command = command2}, reply, moveBar);
  if (result != kUsbSuccess) {
    cusbLib->Record(result, context.osError);
    Logf("cusbLib->GetLastOSError() %d", lastOSError());
  }
  progress_con.setProgressBarValue(100);
  Logf("CUsbCom:SetSettings out(%d)", static_cast<int>(result));
  return result;
}

void CUsbCom::comboBoxSelectionDidChange(const ChoiceList* /*sender*/) {
  Log("CUsbCom:comboBoxSelectionDidChange");
}

void CUsbCom::wait(std::uint32_t seconds) {
  // Two seconds are 120 ticks. The count is widened before the multiplication because 100,000,000
  // seconds make 6,000,000,000 ticks, more than 32 bits hold.
  const std::uint64_t end = TicksAt(std::chrono::steady_clock::now()) + std::uint64_t{seconds} * 60;
  std::this_thread::sleep_until(TickStart(end));
}

void CUsbCom::timeInterval(double seconds) {
  // There is no event loop below the application layer, so there is nothing to run
  // while waiting: the thread just sleeps.
  if (std::isfinite(seconds) && seconds > 0) {
    // Zero, negative, infinite and NaN arguments return at once; the last two have no meaningful
    // conversion to a clock duration.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

UsbResult CUsbCom::GetSetting(std::int8_t isStartup, SettingMode mode) {
  Logf("CUsbCom:GetSetting(isStartup:%d)(mode:%d)", isStartup, static_cast<int>(mode));
  PrinterReply reply{};
  const std::optional<std::vector<std::uint8_t>> command = GetCommand(mode);
  // Returning here also protects the unchecked SettingSlot dereference below: a mode that has a
  // get command must have a slot too.
  if (!command) {
    Logf("GetSetting:no get command for mode %d", static_cast<int>(mode));
    return kNoSuchSetting;
  }
  UsbResult result = GetSettings(*command, reply.bytes);
  // Only a successful read is worth confirming. If confirmation fails, its result replaces the
  // success, so the doubtful value is shown as unknown.
  if (result == kUsbSuccess && cusbLib->ExchangeSuspect()) {
    result = confirmReply(*command, reply);
  }
  Logf("GetSetting:result %d", static_cast<int>(result));
  Logf("GetSetting:settings[30] %d", reply.Value());
  ShowSetting(static_cast<std::int32_t>(result), isStartup, mode, reply.Value());
  const std::size_t slot = *SettingSlot(mode);
  lastRead_[slot] = result;
  // The stray count is taken after any confirming reads, so only stray bytes found later mark this
  // value as outdated. A failed read stores none and is therefore not picked up by
  // readAgainDisturbed.
  shownAt_[slot] = result == kUsbSuccess ? std::optional(cusbLib->Strays()) : std::nullopt;
  // The alert comes before the re-reads below, whose own failures could replace the recorded OS
  // error.
  if (result != kUsbSuccess && isStartup == 0) {
    mRunAlertPanel("GettingGetCommandError", lastOSError());
  }
  // Re-reads may change lastRead_, even for this mode, but the value returned stays that of the
  // read made here. LastReadResult gives the later outcome.
  readAgainDisturbed(isStartup);
  return result;
}

void CUsbCom::BeginCommand() {
  // A slot without a count is skipped by readAgainDisturbed. lastRead_ is kept, so LastReadResult
  // still answers for earlier reads.
  shownAt_.fill(std::nullopt);
}

UsbResult CUsbCom::LastReadResult(SettingMode mode) const {
  const std::optional<std::size_t> slot = SettingSlot(mode);
  return slot ? lastRead_[*slot] : kNoSuchSetting;
}

UsbResult CUsbCom::confirmReply(std::span<const std::uint8_t> getCommand, PrinterReply& reply,
                                bool status) {
  // Counting starts at 1 because the caller has already made the first read, which leaves at most
  // three more. With replies A, B, B the second read disagrees with A, and the third agrees with
  // the second and ends the loop if its exchange was clean.
  for (int read = 1; read < kMaxConfirmReads; ++read) {
    Logf("GetSetting:reply suspect (settings[30] %d), read again", reply.Value());
    PrinterReply again{};
    const UsbResult result =
        status ? cusbLib->GetStatus(again.bytes) : GetSettings(getCommand, again.bytes);
    // A failed read ends the confirmation at once; the remaining attempts are for replies that
    // differ, not for transport errors.
    if (result != kUsbSuccess) {
      return result;
    }
    // All the reply's bytes are compared, not just the value byte, and equal replies still do not
    // count unless the exchange was clean.
    const bool agree = again.bytes == reply.bytes && cusbLib->ExchangeClean();
    // The newer reply is kept even on disagreement, so each read is compared with the one directly
    // before it. After an undecided end the caller's reply holds the last one read.
    reply = again;
    if (agree) {
      cusbLib->Confirmed();
      return kUsbSuccess;
    }
  }
  Log("GetSetting:no two replies agreed");
  // The reads themselves succeeded and left no OS error to report, so a code of the service's own
  // is recorded for the caller's alert.
  cusbLib->Record(kUsbReadFailed, Hex(kRepliesUndecided));
  return kUsbReadFailed;
}

void CUsbCom::readAgainDisturbed(std::int8_t isStartup) {
  // GetSetting calls this method and this method calls GetSetting. The flag makes the inner calls
  // return here, so the rounds below are run by the outermost call alone.
  if (readingAgain_) {
    return;
  }
  readingAgain_ = true;
  for (int round = 0; round < kMaxReadAgainRounds; ++round) {
    bool again = false;
    for (std::size_t slot = 0; slot < shownAt_.size(); ++slot) {
      // A value shown at count 2 is outdated once the count is 3. The inner GetSetting stores the
      // new count, or none on failure, so the slot is not read again unless more stray bytes turn
      // up.
      if (shownAt_[slot] && *shownAt_[slot] < cusbLib->Strays()) {
        const SettingMode mode = kSettingTable[slot].mode;
        Logf("GetSetting:stray bytes came after mode %d was read, read again",
             static_cast<int>(mode));
        GetSetting(isStartup, mode);
        again = true;
      }
    }
    // A re-read can itself find stray bytes and outdate a slot already passed in this round, hence
    // another round. A round without re-reads means the shown values are up to date; otherwise the
    // round limit ends the loop.
    if (!again) {
      break;
    }
  }
  readingAgain_ = false;
}

void CUsbCom::ShowSetting(std::int32_t result, std::int8_t /*isStartup*/, SettingMode mode,
                          std::int32_t value) {
  Logf("CUsbCom:ShowSetting(mode %d)(value %d)", static_cast<int>(mode), value);
  ChoiceList* list = popUpFor(mode);
  ValueField* field = currentValueFor(mode);
  if (list == nullptr || field == nullptr) {
    return;
  }
  if (result != 0) {
    // Only the field changes on failure. The list keeps its selection, which a later SetSetting
    // would use.
    field->setUnknown(localized(kUnknownKey));
    return;
  }
  const std::optional<std::string> text =
      DecodeValue(mode, static_cast<std::int8_t>(value), localized(kRasterKey));
  // A value that cannot be decoded leaves both the list and the field as they were.
  if (!text) {
    return;
  }
  const int index = list->indexOfItemWithTitle(*text);
  list->selectItemAtIndex(index);
  // A value without an entry leaves nothing selected; the field then shows what the
  // printer really holds rather than an empty title.
  field->setStringValue(index < 0 ? *text : list->titleOfSelectedItem());
}

UsbResult CUsbCom::SetSetting(std::int8_t isStartup, SettingMode mode) {
  Logf("CUsbCom:SetSetting(isStartup:%d)(mode:%d)", isStartup, static_cast<int>(mode));
  // Modes with members are group resets, all others single settings. The startup flag is not
  // handed on, since resetGroup handles its members with 1 in any case.
  if (!ResetMembers(mode).empty()) {
    return resetGroup(mode);
  }
  return setOne(isStartup, mode);
}

UsbResult CUsbCom::setOne(std::int8_t isStartup, SettingMode mode) {
  PrinterReply reply{};
  ChoiceList* list = popUpFor(mode);
  const std::optional<AlertKeys> keys = KeysFor(mode);
  if (list == nullptr || !keys) {
    Logf("SetSetting:no set command for mode %d", static_cast<int>(mode));
    return kNoSuchSetting;
  }
  const std::optional<std::int8_t> value =
      EncodeEntry(mode, isStartup != 0, list->indexOfSelectedItem(), list->titleOfSelectedItem(),
                  localized(kRasterKey));
  if (!value) {
    Logf("SetSetting:no entry selected (mode:%d), nothing sent", static_cast<int>(mode));
    mRunAlertPanel(kNoValueSelectedKey, 0);
    return kNoValueSelected;
  }
  // The dereferences rely on the command table: a mode with alert keys and an encoded value must
  // have both a set and a get command.
  const std::vector<std::uint8_t> setCommand = *SetCommand(mode, *value);
  const std::vector<std::uint8_t> getCommand = *GetCommand(mode);
  for (std::size_t i = 0; i < getCommand.size(); ++i) {
    Logf("mptrGetCommand[%d]:%X", static_cast<int>(i), getCommand[i]);
  }

  // Both commands travel in one exchange, so the reply is requested right after the write, before
  // the printer is closed.
  const UsbResult result =
      SetSettings(setCommand, std::span<const std::uint8_t>(getCommand), reply.bytes);
  // Logged before the result is examined; the reply starts zero-filled, so bytes that never
  // arrived do not show up as random memory.
  logReply(*value, reply.bytes);

  if (IsSetCommandError(result)) {
    mRunAlertPanel(keys->setError, lastOSError());
    return result;
  }
  if (IsGetCommandError(result)) {
    mRunAlertPanel(keys->getError, lastOSError());
    return result;
  }
  if (result != kUsbSuccess) {
    return result;
  }
  // A reply read while replies were out of step may answer another request: it is
  // compared only once confirmed.
  if (cusbLib->ExchangeSuspect()) {
    const UsbResult confirmed = confirmReply(getCommand, reply);
    if (confirmed != kUsbSuccess) {
      mRunAlertPanel(keys->getError, lastOSError());
      return confirmed;
    }
  }
  // The comparison covers the value alone. A mismatch raises its alert with code 0, as no OS call
  // failed, and the call carries on.
  if (reply.Value() != *value) {
    mRunAlertPanel(keys->mismatch, 0);
  }
  // A fresh read fills the controls with what the printer holds, also after a mismatch. Its result
  // does not affect the return value; LastReadResult has it.
  GetSetting(isStartup, mode);
  return kUsbSuccess;
}

UsbResult CUsbCom::resetGroup(SettingMode mode) {
  const std::span<const SettingMode> members = ResetMembers(mode);
  for (const SettingMode member : members) {
    // Members are written one by one with their own checks and alerts. The first failure stops the
    // reset, and members written before it keep their new values.
    const UsbResult result = SetSetting(1, member);
    if (result != kUsbSuccess) {
      return result;
    }
  }

  PrinterReply reply{};
  const UsbResult result = SetSettings({}, std::nullopt, {});
  // This exchange reads nothing, so the local zero-filled reply is logged. It must be full size
  // because logReply indexes the value byte.
  logReply(0, reply.bytes);
  if (IsSetCommandError(result) || IsGetCommandError(result)) {
    mRunAlertPanel("TransmitError", lastOSError());
    return result;
  }
  if (result != kUsbSuccess) {
    return result;
  }
  // The members are shown again after the closing exchange. Passing 1 keeps read failures free of
  // alerts, and they do not change the result.
  for (const SettingMode member : members) {
    GetSetting(1, member);
  }
  return kUsbSuccess;
}

UsbResult CUsbCom::TestPrint(SettingMode mode) {
  Log("CUsbCom:TestPrint");
  PrinterReply status{};
  ChoiceList* list = popUpFor(mode);
  // The command is built with a dummy value of 0 just to learn whether the mode has a test print.
  // The unchecked dereferences further down depend on this test.
  if (list == nullptr || !TestPrintCommand(mode, 0)) {
    Logf("TestPrint:no test print for mode %d", static_cast<int>(mode));
    return kNoSuchSetting;
  }
  const std::optional<std::int8_t> value = EncodeEntry(
      mode, false, list->indexOfSelectedItem(), list->titleOfSelectedItem(), localized(kRasterKey));
  if (!value) {
    Logf("TestPrint:no entry selected (mode:%d), nothing sent", static_cast<int>(mode));
    mRunAlertPanel(kNoValueSelectedKey, 0);
    return kNoValueSelected;
  }
  const TestPrintShape& shape = *FindSetting(mode)->testPrint;
  if (shape.logDecimal) {
    Logf("CUsbCom:TestPrint:%s:(%.1f)", std::string(shape.logName).c_str(),
         static_cast<double>(*value));
  } else {
    Logf("CUsbCom:TestPrint:%s:(%d)", std::string(shape.logName).c_str(), *value);
  }
  const std::vector<std::uint8_t> command = *TestPrintCommand(mode, *value);

  // The status is asked for before anything is printed, so an open cover or missing tape stops the
  // job before its command is sent.
  const UsbResult statusResult = GetStatus(status);
  for (std::size_t i = 0; i < status.bytes.size(); ++i) {
    Logf("status[%d]:%x", static_cast<int>(i), status.bytes[i]);
  }
  if (statusResult != kUsbSuccess) {
    mRunAlertPanel("TransmitError", lastOSError());
    return statusResult;
  }
  // The cover is tested first, so with the cover open and no tape only the cover alert appears.
  // Both cases return kUsbSuccess because the status exchange worked, although nothing was
  // printed.
  if (status.CoverOpen()) {
    mRunAlertPanel("CoverOpenError", lastOSError());
    return kUsbSuccess;
  }
  if (status.NoTape()) {
    mRunAlertPanel("NoTapeError", lastOSError());
    return kUsbSuccess;
  }
  const UsbResult result = SetSettings(command, std::nullopt, {});
  if (result != kUsbSuccess) {
    mRunAlertPanel(KeysFor(mode)->setError, lastOSError());
  }
  return result;
}

UsbResult CUsbCom::GetStatus(PrinterReply& reply) {
  const UsbResult result = cusbLib->GetStatus(reply.bytes);
  if (result != kUsbSuccess || !cusbLib->ExchangeSuspect()) {
    return result;
  }
  // With the last argument true, the repeated reads go through the transport's GetStatus, and the
  // request passed here is not sent by confirmReply.
  return confirmReply(kStatusRequest, reply, true);
}

void CUsbCom::mRunAlertPanel(std::string_view key, std::int32_t code) {
  // The code and a closing bracket are appended, so the localized text has to supply the opening
  // one: a text "Failed (" with code 5 becomes "Failed (5)".
  const std::string title = localized(key) + Format("%d)", code);
  alerts_.runAlert(key, code, title, localized(kOkButtonKey));
}

ChoiceList* CUsbCom::popUpFor(SettingMode mode) const {
  const std::optional<std::size_t> slot = SettingSlot(mode);
  return slot ? popUps_[*slot] : nullptr;
}

ValueField* CUsbCom::currentValueFor(SettingMode mode) const {
  const std::optional<std::size_t> slot = SettingSlot(mode);
  return slot ? currentValues_[*slot] : nullptr;
}

std::string CUsbCom::localized(std::string_view key) const {
  return strings_.localizedString(key);
}

std::int32_t CUsbCom::lastOSError() const {
  return static_cast<std::int32_t>(cusbLib->GetLastOSError());
}

void CUsbCom::logReply(std::int8_t value, std::span<const std::uint8_t> reply) {
  Logf("value(%d)", value);
  // The reply must reach at least to the value byte, so an empty span must not be passed. The byte
  // is logged as signed: 0xFE appears as -2 here and as FE in the dump below.
  Logf("CUsbCom:SetSetting[30](%d)", static_cast<std::int8_t>(reply[PrinterReply::kValueByte]));
  for (std::size_t i = 0; i < reply.size(); ++i) {
    Logf("settings[%d]:%X", static_cast<int>(i), reply[i]);
  }
}

}  // namespace lx4170

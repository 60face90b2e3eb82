// SPDX-License-Identifier: MIT

// The printers present: hotplug events, the search, the choice among several, their reads.

#include "app/main_controller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

#include "app/hotplug_source.h"
#include "app/main_controller_parts.h"
#include "platform/log.h"
#include "usb/model.h"

namespace lx4170 {

// Keeps the window in step with the printers that are present. A hotplug event only sets a flag;
// handleHotplug then runs the search through refreshPrinters, which hands the result to presence_
// and lets updateChoice carry the outcome to the transport and the list. The user's own choice
// enters through choosePrinter. Both ways set the fields to unknown when their values may belong
// to another printer, and a new read fills them.
bool Kriv_MainController::valuesShown() const {
  return std::any_of(settings_.begin(), settings_.end(), [](const Setting& setting) {
    return setting.valueField.shows() == QtValueField::Shows::kValue;
  });
}

void Kriv_MainController::showUnknown() {
  const std::string unknown = environment_.strings.localizedString(kUnknownKey);
  for (Setting& setting : settings_) {
    setting.valueField.setUnknown(unknown);
  }
}

// Several events that come before the flag is looked at cost one search, not one each.
void Kriv_MainController::OnHotplug(const HotplugEvent& event) {
  const HotplugPrinter& printer = event.printer;
  const bool arrived = event.change == HotplugChange::kArrived;
  Logf("Hotplug:%s %s serial %s", arrived ? "arrived" : "left", printer.port.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  // Whether it is a printer of the model, and which, the transport's search decides.
  printers_changed_ = true;
}

// With `baseline` set, the search records who is present but asks for no read.
void Kriv_MainController::refreshPrinters(bool baseline) {
  if (!cusbCom_con || terminated_) {
    return;
  }
  // A transport of its own, with no location set: every printer of the model.
  CUsb finder(environment_.host);
  PrinterSearch search = finder.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  if (search.status != kHostSuccess) {
    // What is present cannot be told: nothing changes but the status line.
    Logf("FindPrinters:status %d", search.status);
    noteResult(kUsbOpenFailed);
    return;
  }
  // Used only while no printer is chosen yet: the first one without a problem is taken, or the
  // first of all if each has one.
  const auto usable = [this](const std::string& location) { return problemOf(location).empty(); };
  // True means that the values shown are no longer the chosen printer's: it left, or one with
  // another serial number is at its port.
  if (presence_.Found(std::move(search.printers), valuesShown(), baseline, usable)) {
    showUnknown();
  }
  updateChoice();
  updateEnabled();
  if (presence_.away()) {
    setLink(PrinterLink::kLeft);
  } else {
    updateStatusLine();
  }
}

QString Kriv_MainController::choiceEntry(const FoundPrinter& printer) const {
  const QString serial =
      printer.serial ? ToQString(*printer.serial) : localized("PrinterChoiceNoSerial");
  if (environment_.virtualPrinter) {
    // The file's name, or its whole path where another printer's file has that name.
    const QString name = FileName(printer.location);
    // The printer counts itself, so only a second match makes the name ambiguous: /a/p.dat and
    // /b/p.dat are both shown with their whole path.
    const bool repeated = std::count_if(presence_.present().begin(), presence_.present().end(),
                                        [&name](const FoundPrinter& other) {
                                          return FileName(other.location) == name;
                                        }) > 1;
    // The two-argument form fills both places in one pass, so a "%1" inside a serial number or
    // path stays as it is.
    return localized("PrinterChoiceVirtual")
        .arg(serial, repeated ? ToQString(printer.location) : name);
  }
  return localized("PrinterChoiceUsb").arg(serial, ToQString(printer.location));
}

void Kriv_MainController::updateChoice() {
  if (cusbCom_con) {
    // Without hotplug, a single printer is not pinned: the location is cleared and kSerial matches
    // whichever printer is there. With two present, or with hotplug, the chosen one is pinned,
    // even while it is away.
    const FoundPrinter* pinned = presence_.pinned(status_.hotplug);
    cusbCom_con->SetLocation(pinned != nullptr ? std::optional<std::string_view>(pinned->location)
                                               : std::nullopt);
    cusbCom_con->SetDeviceInf(
        model::kManufacturer, model::kProduct,
        pinned != nullptr && pinned->serial ? std::string_view(*pinned->serial) : kSerial);
  }
  // Clearing and refilling the list changes its current index; blocked signals keep that from
  // passing for a choice by the user.
  const QSignalBlocker quiet(printer_choice_);
  printer_choice_->clear();
  printer_choice_->setPlaceholderText(localized("PrinterChoicePlaceholder"));
  int current = -1;
  for (const FoundPrinter& printer : presence_.present()) {
    printer_choice_->addItem(choiceEntry(printer));
    printer_choice_->setItemData(printer_choice_->count() - 1, ToQString(printer.location),
                                 Qt::ToolTipRole);
    if (presence_.IsChosenHere(printer)) {
      current = printer_choice_->count() - 1;
    }
  }
  // Set even when it is -1, since the first item added to an empty list becomes current by itself.
  // With -1 the placeholder shows, as when the chosen printer is away.
  printer_choice_->setCurrentIndex(current);
  if (presence_.choiceShown()) {
    // Set only once the choice shows: the policy builds the list's popup.
    printer_choice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  printer_choice_->setVisible(presence_.choiceShown());
}

// The index counts in the order of present(), which is the order updateChoice adds the items in.
void Kriv_MainController::choosePrinter(int index) {
  if (terminated_ || command_running_ || index < 0 ||
      static_cast<std::size_t>(index) >= presence_.present().size()) {
    return;
  }
  const FoundPrinter& printer = presence_.present()[static_cast<std::size_t>(index)];
  Logf("Action:printerChoice %s %s", printer.location.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  // Choosing the same printer again reads it only if no field shows a value.
  if (presence_.IsChosenHere(printer) && valuesShown()) {
    return;
  }
  presence_.Choose(static_cast<std::size_t>(index));
  // Points the transport at the new printer before the read below uses it.
  updateChoice();
  showUnknown();
  readAsStartUp(PrinterLink::kReading);
  endCommand();
}

// The flag turns away a nested call made while a read is running; the loop dispatches again after
// each read, so events that came meanwhile are still handled.
void Kriv_MainController::handleHotplug() {
  if (handling_hotplug_ || terminated_ || environment_.hotplug == nullptr) {
    return;
  }
  handling_hotplug_ = true;
  for (;;) {
    environment_.hotplug->Dispatch();
    if (printers_changed_) {
      printers_changed_ = false;
      refreshPrinters(false);
    }
    if (terminated_ || !presence_.TakeReadWanted()) {
      break;
    }
    Log("Hotplug:reading");
    readAsStartUp(PrinterLink::kArrived);
    if (close_requested_) {
      break;
    }
  }
  handling_hotplug_ = false;
  // A close requested during the read is carried out only here, after the loop has ended and the
  // flag is down.
  if (close_requested_) {
    close_requested_ = false;
    windowWillClose();
  }
}

}  // namespace lx4170

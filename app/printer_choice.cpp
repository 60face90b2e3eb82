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

bool Kriv_MainController::valuesShown() const {
  const QString unknown = localized(kUnknownKey);
  return std::any_of(settings_.begin(), settings_.end(), [&unknown](const Setting& setting) {
    const QString text = setting.currentValue->text();
    return !text.isEmpty() && text != unknown;
  });
}

void Kriv_MainController::showUnknown() {
  const std::string unknown = environment_.strings.localizedString(kUnknownKey);
  for (Setting& setting : settings_) {
    setting.valueField.setStringValue(unknown);
  }
}

void Kriv_MainController::OnHotplug(const HotplugEvent& event) {
  const HotplugPrinter& printer = event.printer;
  const bool arrived = event.change == HotplugChange::kArrived;
  Logf("Hotplug:%s %s serial %s", arrived ? "arrived" : "left", printer.port.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  // Whether it is a printer of the model, and which, the transport's search decides.
  printers_changed_ = true;
}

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
  for (FoundPrinter& printer : search.printers) {
    // An empty serial number is none: it matches every printer.
    if (printer.serial && printer.serial->empty()) {
      printer.serial.reset();
    }
  }
  present_ = std::move(search.printers);

  const FoundPrinter* here = nullptr;
  if (chosen_) {
    const auto at = std::find_if(present_.begin(), present_.end(), [this](const FoundPrinter& p) {
      return !p.location.empty() && p.location == chosen_->location;
    });
    if (at != present_.end()) {
      here = &*at;
    } else if (chosen_->serial &&
               std::count_if(present_.begin(), present_.end(), [this](const FoundPrinter& p) {
                 return p.serial == chosen_->serial;
               }) == 1) {
      // Plugged into another port: its serial number is its own.
      here = &*std::find_if(present_.begin(), present_.end(),
                            [this](const FoundPrinter& p) { return p.serial == chosen_->serial; });
    }
  }
  if (!chosen_) {
    if (!present_.empty()) {
      // The first that can be used, where one can.
      const auto usable =
          std::find_if(present_.begin(), present_.end(),
                       [this](const FoundPrinter& p) { return problemOf(p.location).empty(); });
      chosen_ = usable != present_.end() ? *usable : present_.front();
      chosen_away_ = false;
      read_wanted_ = !baseline && !valuesShown();
    }
  } else if (here != nullptr && here->serial != chosen_->serial) {
    // Another printer at the chosen one's port: what the fields showed is not its.
    chosen_ = *here;
    chosen_away_ = false;
    showUnknown();
    read_wanted_ = !baseline;
  } else if (here != nullptr) {
    chosen_ = *here;
    if (chosen_away_) {
      chosen_away_ = false;
      read_wanted_ = !baseline;
    }
  } else if (!chosen_away_) {
    // The chosen printer left: no other takes its place unless the user chooses it.
    chosen_away_ = true;
    read_wanted_ = false;
    showUnknown();
  }
  updateChoice();
  updateEnabled();
  if (chosen_away_) {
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
    const bool repeated =
        std::count_if(present_.begin(), present_.end(), [&name](const FoundPrinter& other) {
          return FileName(other.location) == name;
        }) > 1;
    return localized("PrinterChoiceVirtual")
        .arg(serial, repeated ? ToQString(printer.location) : name);
  }
  return localized("PrinterChoiceUsb").arg(serial, ToQString(printer.location));
}

bool Kriv_MainController::choiceShown() const {
  return present_.size() > 1 || (chosen_away_ && !present_.empty());
}

void Kriv_MainController::updateChoice() {
  if (cusbCom_con) {
    // Without hotplug a single printer is whichever of the model is found: its port may
    // change unnoticed.
    const bool pinned =
        chosen_ && !chosen_->location.empty() && (status_.hotplug || present_.size() > 1);
    cusbCom_con->SetLocation(pinned ? std::optional<std::string_view>(chosen_->location)
                                    : std::nullopt);
    cusbCom_con->SetDeviceInf(
        model::kManufacturer, model::kProduct,
        pinned && chosen_->serial ? std::string_view(*chosen_->serial) : kSerial);
  }
  const QSignalBlocker quiet(printer_choice_);
  printer_choice_->clear();
  printer_choice_->setPlaceholderText(localized("PrinterChoicePlaceholder"));
  int current = -1;
  for (const FoundPrinter& printer : present_) {
    printer_choice_->addItem(choiceEntry(printer));
    printer_choice_->setItemData(printer_choice_->count() - 1, ToQString(printer.location),
                                 Qt::ToolTipRole);
    if (chosen_ && !chosen_away_ && printer.location == chosen_->location) {
      current = printer_choice_->count() - 1;
    }
  }
  printer_choice_->setCurrentIndex(current);
  if (choiceShown()) {
    // Set only once the choice shows: the policy builds the list's popup.
    printer_choice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  printer_choice_->setVisible(choiceShown());
}

void Kriv_MainController::choosePrinter(int index) {
  if (terminated_ || command_running_ || index < 0 ||
      static_cast<std::size_t>(index) >= present_.size()) {
    return;
  }
  const FoundPrinter& printer = present_[static_cast<std::size_t>(index)];
  Logf("Action:printerChoice %s %s", printer.location.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  if (chosen_ && !chosen_away_ && printer.location == chosen_->location && valuesShown()) {
    return;
  }
  chosen_ = printer;
  chosen_away_ = false;
  updateChoice();
  showUnknown();
  readAsStartUp(PrinterLink::kReading);
  endCommand();
}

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
    if (!read_wanted_ || terminated_) {
      break;
    }
    read_wanted_ = false;
    Log("Hotplug:reading");
    readAsStartUp(PrinterLink::kArrived);
    if (close_requested_) {
      break;
    }
  }
  handling_hotplug_ = false;
  if (close_requested_) {
    close_requested_ = false;
    windowWillClose();
  }
}

}  // namespace lx4170

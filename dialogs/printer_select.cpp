// SPDX-License-Identifier: MIT

#include "dialogs/printer_select.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>

#include <functional>
#include <utility>

#include "dialogs/window_support.h"
#include "platform/log.h"
#include "ui_PrinterSelect.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

// Escape and the window's close control count as Cancel.
class SelectWindow final : public QDialog {
 public:
  // Set by the Kriv_PrinterSelect constructor to run its Cancel action; while it is empty, reject
  // behaves as in a plain QDialog.
  std::function<void()> onCancel;
  // True only while closePrinterSelect closes the window. Closing a visible QDialog calls reject,
  // which would otherwise take the close after OK for a Cancel.
  bool closing = false;

 protected:
  // Cancelling passes here twice: the first call runs onCancel, which leads to closePrinterSelect,
  // and the close there comes back with `closing` set and hides the dialog.
  void reject() override {
    if (closing || !onCancel) {
      QDialog::reject();
    } else {
      onCancel();
    }
  }
};

// Weak, so the slot finds a dialog that is in use without keeping it alive; it goes away with its
// last holder.
std::weak_ptr<Kriv_PrinterSelect>& Slot() {
  static std::weak_ptr<Kriv_PrinterSelect> printerSelect;
  return printerSelect;
}

// Formats a list for the log: two names give "(A, B)", an empty list gives "()".
std::string Description(const std::vector<std::string>& list) {
  std::string text = "(";
  for (std::size_t i = 0; i < list.size(); ++i) {
    text += (i == 0 ? "" : ", ") + list[i];
  }
  return text + ")";
}

}  // namespace

std::vector<InstalledPrinter> InstalledPrinters() {
  std::vector<InstalledPrinter> printers;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    printers.push_back({info.printerName().toStdString(), info.makeAndModel().toStdString()});
  }
  return printers;
}

// The arguments matter only when a dialog is made; one that is still held is returned with the
// strings and application it was built with.
std::shared_ptr<Kriv_PrinterSelect> Kriv_PrinterSelect::sharedKriv_PrinterSelect(
    const StringsTable& strings, Application& application) {
  Log("Kriv_PrinterSelect:sharedKriv_PrinterSelect");
  std::shared_ptr<Kriv_PrinterSelect> printerSelect = Slot().lock();
  if (!printerSelect) {
    printerSelect = std::make_shared<Kriv_PrinterSelect>(strings, application);
    Slot() = printerSelect;
  }
  return printerSelect;
}

// Keeps references to both arguments, so they must outlive the dialog. The handlers capture
// `this`, which works because the window that owns the controls is itself owned by this object.
Kriv_PrinterSelect::Kriv_PrinterSelect(const StringsTable& strings, Application& application)
    : strings_(strings), application_(application) {
  Log("Kriv_PrinterSelect:init");
  auto window = std::make_unique<SelectWindow>();
  // cancelButton is still null here, but the handler reads it through `this` when it runs, after
  // the controls are assigned.
  window->onCancel = [this] { printerSelectActions(cancelButton); };
  Ui::PrinterSelect ui;
  // The ui object is a local that only hands out pointers; the controls belong to the window and
  // outlive it.
  ui.setupUi(window.get());
  printerSelectWindow = window.get();
  text = ui.text;
  popup = ui.popup;
  okButton = ui.okButton;
  cancelButton = ui.cancelButton;
  // This signal comes from a choice by the user, not from the list being cleared and refilled in
  // setControlTitle.
  QObject::connect(popup, &QComboBox::activated, popup, [this] { printerSelectActions(popup); });
  QObject::connect(okButton, &QPushButton::clicked, okButton,
                   [this] { printerSelectActions(okButton); });
  QObject::connect(cancelButton, &QPushButton::clicked, cancelButton,
                   [this] { printerSelectActions(cancelButton); });
  window_ = std::move(window);
}

Kriv_PrinterSelect::~Kriv_PrinterSelect() {
  Log("Kriv_PrinterSelect:dealloc");
}

std::string Kriv_PrinterSelect::localized(std::string_view key) const {
  return strings_.localizedString(key);
}

// Names and types are parallel lists: the type at an index decides whether the name at the same
// index is kept.
std::vector<std::string> Kriv_PrinterSelect::getPrinterList() {
  std::vector<std::string> names;
  std::vector<std::string> types;
  for (InstalledPrinter& printer : InstalledPrinters()) {
    names.push_back(std::move(printer.name));
    types.push_back(std::move(printer.type));
  }
  Logf("printerNameList:%s", Description(names).c_str());
  Logf("printerTypeList:%s", Description(types).c_str());
  std::vector<std::string> result;
  for (std::size_t i = 0; i < types.size(); ++i) {
    Logf("type:%s", types[i].c_str());
    if (model::IsModelQueue(types[i])) {
      result.push_back(names[i]);
    }
  }
  return result;
}

int Kriv_PrinterSelect::setControlTitle() {
  printerSelectWindow->setWindowTitle(ToQString(localized("MainWindowTitle")));
  okButton->setText(ToQString(localized("OKButton")));
  cancelButton->setText(ToQString(localized("CancelButton")));
  text->setText(ToQString(localized("PrinterSelectionText")));
  popup->setAccessibleName(text->text());
  okButton->setAccessibleName(okButton->text());
  cancelButton->setAccessibleName(cancelButton->text());
  // Without this a second call would append the same printers again.
  popup->clear();
  const std::vector<std::string> names = getPrinterList();
  for (const std::string& name : names) {
    Logf("printerList:%s", name.c_str());
    popup->addItem(ToQString(name));
  }
  // Starts from no name, so an empty list cannot leave an earlier choice behind. When there is
  // just one printer the dialog is not shown, and the name stored here is the final one.
  select_printer_.reset();
  if (popup->currentIndex() >= 0) {
    select_printer_ = popup->currentText().toStdString();
  }
  Logf("Kriv_PrinterSelect:%s", select_printer_ ? select_printer_->c_str() : "(null)");
  return static_cast<int>(names.size());
}

void Kriv_PrinterSelect::openPrinterSelect() {
  Log("Kriv_PrinterSelect:openPrinterSelect");
  const int count = setControlTitle();
  if (count == 0) {
    // The second line tells how to go on without a print queue.
    RunModalAlert(nullptr, ToQString(localized("MainWindowTitle")),
                  ToQString(localized("Err_AppPrinterDirverNotInstalled")),
                  ToQString(localized("OKButton")), ToQString(localized("NoPrintQueueHelp")));
    // terminate returns to this method, so the return below is needed to keep the empty dialog
    // from being opened.
    application_.terminate();
    return;
  }
  if (count == 1) {
    return;
  }
  CenterOnScreen(*printerSelectWindow);
  popup->setFocus();
  // Blocks until closePrinterSelect hides the window; the remembered name is settled once this
  // returns.
  printerSelectWindow->exec();
}

// Senders are told apart by address. Choosing in the list is only logged; the name is stored on
// OK.
void Kriv_PrinterSelect::printerSelectActions(const QObject* sender) {
  Log("Kriv_PrinterSelect:printerSelectActions");
  if (sender == popup) {
    Logf("Kriv_PrinterSelect:popup[%s]", popup->currentText().toStdString().c_str());
  }
  if (sender == okButton) {
    Log("Kriv_PrinterSelect:okButton");
    // Read again from the list, because the user may have moved away from the entry
    // setControlTitle remembered.
    select_printer_.reset();
    if (popup->currentIndex() >= 0) {
      select_printer_ = popup->currentText().toStdString();
    }
    closePrinterSelect();
  }
  if (sender == cancelButton) {
    Log("Kriv_PrinterSelect:cancelButton");
    // Forgets the preselected name, so that selectPrinter reports none after Cancel. The window is
    // closed before terminate, which has to be the last step.
    select_printer_.reset();
    closePrinterSelect();
    application_.terminate();
  }
}

void Kriv_PrinterSelect::closePrinterSelect() {
  Log("Kriv_PrinterSelect:closePrinterSelect");
  // Valid because the constructor always makes a SelectWindow; the public pointer must not be set
  // to another kind of dialog.
  auto& window = static_cast<SelectWindow&>(*printerSelectWindow);
  window.closing = true;
  // Hiding the window also ends its modal run.
  window.close();
  // Makes Escape and the close control count as Cancel again if the dialog is opened once more.
  window.closing = false;
}

}  // namespace lx4170

// SPDX-License-Identifier: MIT

#pragma once

// The printer selection dialog of start-up: lists the installed printers of the
// supported model and lets the user pick one when there are several.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ports.h"

class QComboBox;
class QDialog;
class QLabel;
class QObject;
class QPushButton;

namespace lx4170 {

class Application;

// An installed print queue: its name and its type.
struct InstalledPrinter {
  std::string name;
  std::string type;
};

// The print system's queues, in its order (Qt Print Support: name and make-and-model).
std::vector<InstalledPrinter> InstalledPrinters();

class Kriv_PrinterSelect {
 public:
  // The dialog object; made (and its interface file "PrinterSelect" loaded) when no
  // caller holds it. The dialog lives while a caller keeps the returned reference.
  static std::shared_ptr<Kriv_PrinterSelect> sharedKriv_PrinterSelect(const StringsTable& strings,
                                                                      Application& application);

  Kriv_PrinterSelect(const StringsTable& strings, Application& application);  // init
  ~Kriv_PrinterSelect();                                                      // dealloc
  Kriv_PrinterSelect(const Kriv_PrinterSelect&) = delete;
  Kriv_PrinterSelect& operator=(const Kriv_PrinterSelect&) = delete;

  // Fills the dialog; with no printer of the model it says so and terminates the
  // application, with one it returns at once, with several it runs the dialog modally
  // until OK (or Cancel, which terminates the application).
  void openPrinterSelect();
  // Localizes the texts, fills the list, remembers the selected name; the list's size.
  int setControlTitle();
  // The names of the installed printers of the supported model.
  std::vector<std::string> getPrinterList();
  // The list, OK and Cancel; any other sender is only logged.
  void printerSelectActions(const QObject* sender);
  void closePrinterSelect();
  // The remembered printer name.
  const std::optional<std::string>& selectPrinter() const { return select_printer_; }

  // Controls of the interface file; they live as long as the dialog object.
  QDialog* printerSelectWindow = nullptr;
  QLabel* text = nullptr;
  QComboBox* popup = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

 private:
  std::string localized(std::string_view key) const;

  const StringsTable& strings_;
  Application& application_;
  std::unique_ptr<QDialog> window_;
  std::optional<std::string> select_printer_;
};

}  // namespace lx4170

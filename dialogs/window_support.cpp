// SPDX-License-Identifier: MIT

#include "dialogs/window_support.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace lx4170 {

// Places, repaints and alerts for the windows, each function acting on what it is given and
// keeping nothing between calls.
void CenterOnScreen(QWidget& window) {
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  // A window not yet shown may not have its final size, and centring needs that size.
  if (!window.isVisible()) {
    window.adjustSize();
  }
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

void DisplayNow(QWidget& widget) {
  // Unlike update(), which queues a paint event, repaint() paints before it returns.
  widget.repaint();
}

void RunModalAlert(QWidget* parent, const QString& windowTitle, const QString& title,
                   const QString& button, const QString& informativeText) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(windowTitle);
  // Markup in a text is shown as typed, not interpreted.
  box.setTextFormat(Qt::PlainText);
  box.setText(title);
  box.setInformativeText(informativeText);
  QPushButton* ok = box.addButton(button, QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace lx4170

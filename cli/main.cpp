// SPDX-License-Identifier: MIT

#include <QCoreApplication>

#include "cli/ctl.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return lx4170::RunLx4170ctl(argc, argv);
}

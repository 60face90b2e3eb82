// SPDX-License-Identifier: MIT

// The deferred standard icon: loaded only when first used, and then the same in every
// respect as the icon the wrapped style gives.

#include "app/deferred_icons.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lx4170 {
namespace {

QImage Painted(const QIcon& icon, qreal ratio) {
  QImage image(QSize(24, 20) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(2, 1, 20, 18), Qt::AlignCenter, QIcon::Active);
  painter.end();
  return image;
}

// Everything a widget or style asks of an icon, compared.
void ExpectSameIcon(const QIcon& icon, const QIcon& real) {
  EXPECT_EQ(icon.isNull(), real.isNull());
  EXPECT_EQ(icon.name(), real.name());
  EXPECT_EQ(icon.availableSizes(), real.availableSizes());
  for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(13, 21)}) {
    EXPECT_EQ(icon.actualSize(size), real.actualSize(size)) << size.width();
    for (const qreal ratio : {1.0, 2.0}) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        const QPixmap shown = icon.pixmap(size, ratio, mode);
        const QPixmap expected = real.pixmap(size, ratio, mode);
        EXPECT_EQ(shown.devicePixelRatio(), expected.devicePixelRatio());
        EXPECT_EQ(shown.toImage(), expected.toImage()) << size.width() << " at " << ratio;
      }
    }
  }
  for (const qreal ratio : {1.0, 2.0}) {
    EXPECT_EQ(Painted(icon, ratio), Painted(real, ratio)) << ratio;
  }
}

TEST(DeferredIconTest, LoadsOnceWhenFirstUsedAndThenIsTheRealIcon) {
  const QIcon real =
      QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  int loads = 0;
  QIcon icon = DeferredIcon([&] {
    ++loads;
    return real;
  });
  const QIcon copy = icon;
  EXPECT_EQ(loads, 0);
  ExpectSameIcon(icon, real);
  ExpectSameIcon(copy, real);
  EXPECT_EQ(loads, 1);

  // A copy changed on its own (the engine cloned) keeps the loaded icon and adds to it.
  QIcon changed = copy;
  QPixmap red(5, 5);
  red.fill(Qt::red);
  changed.addPixmap(red, QIcon::Selected);
  QIcon expected = real;
  expected.addPixmap(red, QIcon::Selected);
  EXPECT_EQ(changed.pixmap(QSize(5, 5), 1.0, QIcon::Selected).toImage(),
            expected.pixmap(QSize(5, 5), 1.0, QIcon::Selected).toImage());
  ExpectSameIcon(copy, real);
  EXPECT_EQ(loads, 1);
}

TEST(DeferredIconTest, MenuBarExtensionButtonShowsTheWrappedStylesIcon) {
  UseDeferredIcons();
  UseDeferredIcons();
  auto* style = dynamic_cast<DeferredIconsStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr);
  // Wrapped once, whatever the number of windows made.
  EXPECT_EQ(dynamic_cast<DeferredIconsStyle*>(style->baseStyle()), nullptr);
  const QStyle& base = *style->baseStyle();

  QMenuBar bar;
  auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(button, nullptr);
  ExpectSameIcon(button->icon(),
                 base.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar));
  // Other icons, and this one asked with a style option, are the wrapped style's own.
  QStyleOption option;
  option.initFrom(&bar);
  const struct {
    QStyle::StandardPixmap pixmap;
    const QStyleOption* option;
  } others[] = {{QStyle::SP_ToolBarHorizontalExtensionButton, &option},
                {QStyle::SP_TitleBarMenuButton, nullptr}};
  for (const auto& other : others) {
    ExpectSameIcon(style->standardIcon(other.pixmap, other.option, &bar),
                   base.standardIcon(other.pixmap, other.option, &bar));
  }
}

}  // namespace
}  // namespace lx4170

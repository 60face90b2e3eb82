// SPDX-License-Identifier: MIT

#pragma once

// Standard icons loaded when first used rather than when a widget asks for them.
//
// A menu bar makes its extension button (shown only when the bar is too narrow for its
// menus) as it is made, and the button asks the style for its standard icon then; the
// icon's image files make Qt look through every image-format plugin. With the
// application's style wrapped, that icon is loaded the first time it is drawn or
// measured.

#include <QIcon>
#include <QProxyStyle>

#include <functional>

namespace lx4170 {

// An icon that makes the real one with `load` the first time anything about it is asked.
QIcon DeferredIcon(std::function<QIcon()> load);

// The application's style, answering SP_ToolBarHorizontalExtensionButton (without a
// style option) with a deferred icon; everything else is the wrapped style's.
class DeferredIconsStyle final : public QProxyStyle {
 public:
  // Takes ownership of `base`.
  explicit DeferredIconsStyle(QStyle* base);
  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                     const QWidget* widget) const override;
};

// Wraps the application's style in a DeferredIconsStyle, once; needs a QApplication.
void UseDeferredIcons();

}  // namespace lx4170

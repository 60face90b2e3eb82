// SPDX-License-Identifier: MIT

#include "app/deferred_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace lx4170 {
namespace {

// An icon engine that keeps a loader function and calls it when the real icon is first needed;
// later answers come from the icon it made. DeferredIcon() wraps such an engine in a QIcon,
// DeferredIconsStyle hands one out for the extension button, and UseDeferredIcons() puts that
// style around the application's. Painting, measuring and even the null check go through icon(),
// so each can set off the load; key() and clone() do not.
class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<QIcon()> load) : load_(std::move(load)) {}

  // As Qt's pixmap icons paint: QIcon::paint would align the rect, aligned already, anew.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The pixmap is asked for at the device's own ratio: a 16 by 16 rect at ratio 2 can get 32 by
    // 32 pixels and stays sharp.
    const QPaintDevice* device = painter->device();
    const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, icon().pixmap(rect.size(), ratio, mode, state));
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The size counts device pixels here; the overload without a ratio would apply the
    // application's.
    return icon().pixmap(size, 1.0, mode, state);
  }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
    icon().addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
               QIcon::State state) override {
    icon().addFile(fileName, size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString iconName() override { return icon().name(); }
  bool isNull() override { return icon().isNull(); }
  QString key() const override { return QStringLiteral("lx4170-deferred"); }
  QIconEngine* clone() const override {
    // A copy made before the load runs the loader for itself; a later one shares the icon loaded.
    auto copy = std::make_unique<DeferredIconEngine>(load_);
    copy->icon_ = icon_;
    return copy.release();
  }

 private:
  QIcon& icon() {
    // Tests whether the loader has run, not whether its icon is null: a null icon is kept too and
    // not loaded again.
    if (!icon_) {
      icon_ = load_();
    }
    return *icon_;
  }

  std::function<QIcon()> load_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> load) {
  // QIcon owns its engine.
  return QIcon(std::make_unique<DeferredIconEngine>(std::move(load)).release());
}

DeferredIconsStyle::DeferredIconsStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconsStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                                       const QWidget* widget) const {
  // A style option need not outlive this call, so it cannot be kept for a later load.
  if (pixmap != SP_ToolBarHorizontalExtensionButton || option != nullptr) {
    return QProxyStyle::standardIcon(pixmap, option, widget);
  }
  // The icon may outlive the widget, and this style the icon.
  return DeferredIcon([style = QPointer<const DeferredIconsStyle>(this),
                       target = QPointer<const QWidget>(widget), pixmap] {
    // Asks the wrapped style: this style's own standardIcon() would only answer with another
    // deferred icon.
    const QStyle* base = style != nullptr ? style->baseStyle() : QApplication::style();
    return base->standardIcon(pixmap, nullptr, target.data());
  });
}

void UseDeferredIcons() {
  // A second call finds the wrapper in place, so wrappers do not nest.
  if (dynamic_cast<DeferredIconsStyle*>(QApplication::style()) == nullptr) {
    // The application owns its style, and the proxy the style it wraps.
    QApplication::setStyle(std::make_unique<DeferredIconsStyle>(QApplication::style()).release());
  }
}

}  // namespace lx4170

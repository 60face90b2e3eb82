#include "cli/text_ports.h"

#include <algorithm>
#include <cmath>

#include "settings/alert_help.h"

namespace lx4170 {

void TerminalProgress::setProgressBarValue(double value) {
  if (!enabled_) {
    return;
  }
  constexpr int kWidth = 30;
  const double clamped = std::clamp(value, 0.0, 100.0);
  const int filled = static_cast<int>(std::lround(clamped * kWidth / 100.0));
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), ' ');
  std::fprintf(out_, "\r[%s] %3d%%", bar.c_str(), static_cast<int>(std::lround(clamped)));
  std::fflush(out_);
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!shown_) {
    return;
  }
  // Carriage return, then erase to the end of the line.
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

void TextAlertPresenter::runAlert(std::string_view key, std::int32_t code, std::string_view title,
                                  std::string_view /*button*/) {
  progress_.Clear();
  const std::string line(title);
  std::fprintf(out_, "lx4170ctl: %s\n", line.c_str());
  if (strings_ != nullptr) {
    if (const auto explanation = AlertExplanationKey(key, code)) {
      const std::string text = strings_->localizedString(*explanation);
      if (!text.empty()) {
        std::fprintf(out_, "lx4170ctl: %s\n", text.c_str());
      }
    }
  }
  std::fflush(out_);
  alerts_.push_back({std::string(key), code, std::string(title)});
}

}  // namespace lx4170

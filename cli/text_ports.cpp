// SPDX-License-Identifier: MIT

#include "cli/text_ports.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cli/texts.h"
#include "settings/alert_help.h"
#include "settings/setting_table.h"

namespace lx4170 {

// Draws the progress bar, records alerts together with the setting they concern, and turns the
// records into report lines. runAlert clears the bar and stores the alert; AlertLines later groups
// what was stored. Both use SettingOfAlertKey, first to choose the setting and then to leave out a
// prefix the title does not need. Concerning and Watch must be called before the operations whose
// alerts they are to describe.
void TerminalProgress::setProgressBarValue(double value) {
  if (!enabled_) {
    return;
  }
  constexpr int kWidth = 30;
  // Keeps the filled part between 0 and 30. A value above 100 would make the count of blanks
  // negative, which the cast to an unsigned size would turn into a huge length. For 45 the product
  // is 13.5, rounded to 14 marks.
  const double clamped = std::clamp(value, 0.0, 100.0);
  const int filled = static_cast<int>(std::lround(clamped * kWidth / 100.0));
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), ' ');
  std::fprintf(out_, "\r[%s] %3d%%", bar.c_str(), static_cast<int>(std::lround(clamped)));
  std::fflush(out_);
  // Lets Clear write its escape sequence only after a bar was really drawn, so a disabled bar
  // leaves the output untouched.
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

std::optional<std::string> SettingOfAlertKey(std::string_view key) {
  for (const SettingRow& row : kSettingTable) {
    if (key == row.alerts.setError || key == row.alerts.getError || key == row.alerts.mismatch) {
      return std::string(row.name);
    }
  }
  return std::nullopt;
}

void RecordingAlertPresenter::runAlert(std::string_view key, std::int32_t code,
                                       std::string_view title, std::string_view /*button*/) {
  progress_.Clear();
  // A setting named by the key wins over the one given to Concerning, which is only the fallback.
  std::optional<std::string> setting = SettingOfAlertKey(key);
  if (!setting) {
    setting = setting_;
  }
  // Asked of the transport now, since the stored alert keeps only the result. A read that failed
  // with an operating-system error does not count as a missing answer.
  const bool noAnswer = transport_ != nullptr && code == 0 &&
                        transport_->GetLastError() == kUsbReadFailed &&
                        transport_->GetLastOSError() == 0;
  alerts_.push_back({std::string(key), code, std::string(title), std::move(setting), noAnswer});
}

std::vector<std::string> AlertLines(const std::vector<RaisedAlert>& alerts,
                                    const StringsTable* strings) {
  struct Group {
    // Points into the caller's alerts, not into groups, so it stays valid when groups grows.
    const RaisedAlert* first;
    std::vector<std::string> settings;
  };
  std::vector<Group> groups;
  for (const RaisedAlert& alert : alerts) {
    const auto same = std::find_if(groups.begin(), groups.end(), [&alert](const Group& group) {
      return group.first->key == alert.key && group.first->code == alert.code &&
             group.first->title == alert.title && group.first->noAnswer == alert.noAnswer;
    });
    // Refers to the stored group, not a copy, and must not be used past this pass: a later
    // emplace_back may move the elements.
    Group& group = same != groups.end() ? *same : groups.emplace_back(Group{&alert, {}});
    if (alert.setting && std::find(group.settings.begin(), group.settings.end(), *alert.setting) ==
                             group.settings.end()) {
      group.settings.push_back(*alert.setting);
    }
  }
  std::vector<std::string> lines;
  for (const Group& group : groups) {
    std::string names;
    // Here the settings are named even if the key already implies one, because the replacement
    // text does not mention any.
    if (group.first->noAnswer && strings != nullptr) {
      for (const std::string& setting : group.settings) {
        names += (names.empty() ? "" : ", ") + setting;
      }
      // Each read cycle counts 100 against the budget and lasts at least the 100 ms
      // bulk time-out.
      const std::string text =
          Texts(*strings).Tr("CliNoAnswer", {std::to_string(kReadBudget / 1000)});
      lines.push_back(names.empty() ? text : names + ": " + text);
      continue;
    }
    if (!SettingOfAlertKey(group.first->key)) {
      for (const std::string& setting : group.settings) {
        names += (names.empty() ? "" : ", ") + setting;
      }
    }
    lines.push_back(names.empty() ? group.first->title : names + ": " + group.first->title);
    if (strings != nullptr) {
      if (const auto explanation = AlertExplanationKey(group.first->key, group.first->code)) {
        const std::string text = strings->localizedString(*explanation);
        if (!text.empty()) {
          lines.push_back(text);
        }
      }
    }
  }
  return lines;
}

}  // namespace lx4170

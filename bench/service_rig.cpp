#include "bench/service_rig.h"

#include <algorithm>

namespace lx4170::bench {
namespace {

constexpr std::array<SettingMode, 5> kModes{ModePower, ModeCommand, ModeLength, ModeFullcut,
                                            ModeHalfcut};

ListInMemory ListFor(SettingMode mode) {
  return ListInMemory(ChoiceTitles(mode, "Raster"));
}

}  // namespace

std::string ListInMemory::itemTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfItems() ? titles_[static_cast<std::size_t>(index)]
                                               : std::string();
}

void ListInMemory::selectItemAtIndex(int index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
}

int ListInMemory::indexOfItemWithTitle(std::string_view title) const {
  const auto found = std::find(titles_.begin(), titles_.end(), title);
  return found == titles_.end() ? -1 : static_cast<int>(found - titles_.begin());
}

std::string BenchStrings::localizedString(std::string_view key) const {
  if (key == kRasterKey || key == kUnknownKey || key == kOkButtonKey) {
    return key == kOkButtonKey ? "OK" : std::string(key);
  }
  return std::string();
}

ServiceRig::ServiceRig(UsbHost& host)
    : lists_{ListFor(ModePower), ListFor(ModeCommand), ListFor(ModeLength), ListFor(ModeFullcut),
             ListFor(ModeHalfcut)},
      service_(host, lists_[0], lists_[1], lists_[2], lists_[3], lists_[4], fields_[0], fields_[1],
               fields_[2], fields_[3], fields_[4], progress_, strings_, alerts_) {
  service_.SetDeviceInf("Varnesk", "LX-4170QDW", "");
}

const std::string& ServiceRig::shown(SettingMode mode) const {
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i] == mode) {
      return fields_[i].text();
    }
  }
  static const std::string none;
  return none;
}

}  // namespace lx4170::bench

// SPDX-License-Identifier: MIT

#include "bench/service_rig.h"

#include <algorithm>

#include "usb/model.h"

namespace lx4170::bench {
namespace {

// Builds a settings service over a caller's host and lets the caller read back the text each
// setting's field shows. The constructor pairs one list and one field with each mode by position.
// The order here must match that pairing, because `shown` uses a mode's index in this array as its
// field index.
constexpr std::array<SettingMode, 5> kModes{ModePower, ModeCommand, ModeLength, ModeFullcut,
                                            ModeHalfcut};

ChoiceListInMemory ListFor(SettingMode mode) {
  return ChoiceListInMemory(ChoiceTitles(mode, "Raster"), 0);
}

}  // namespace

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
  service_.SetDeviceInf(model::kManufacturer, model::kProduct, "");
}

const std::string& ServiceRig::shown(SettingMode mode) const {
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i] == mode) {
      return fields_[i].text();
    }
  }
  // Static, so that the reference returned for a mode not in `kModes` outlives the call.
  static const std::string none;
  return none;
}

}  // namespace lx4170::bench

# SPDX-License-Identifier: MIT

# The files a complete install puts in place, relative to the root, for the prefix
# /usr: expected_files UDEV_RULES_DIR WINDOW(yes|no) LINTIAN_OVERRIDES(yes|no) UNIT_DIR
expected_files() {
  local rules_dir=${1#/} window=$2 overrides=$3 unit_dir=${4#/} size file
  echo usr/bin/lx4170ctl
  [[ $window == yes ]] && echo usr/bin/lx4170-settings
  echo "$rules_dir/70-lx4170-settings.rules"
  echo "$unit_dir/lx4170-apply@.service"
  echo usr/share/applications/com.varnesk.lx4170_settings.desktop
  echo usr/share/metainfo/com.varnesk.lx4170_settings.metainfo.xml
  echo usr/share/icons/hicolor/scalable/apps/lx4170-settings.svg
  for size in 16 22 24 32 48 64 128 256; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/lx4170-settings.png"
  done
  echo usr/share/man/man1/lx4170ctl.1.gz
  echo usr/share/man/man1/lx4170-settings.1.gz
  echo usr/share/bash-completion/completions/lx4170ctl
  echo usr/share/zsh/vendor-completions/_lx4170ctl
  echo usr/share/fish/vendor_completions.d/lx4170ctl.fish
  echo usr/share/doc/lx4170-settings/copyright
  echo usr/share/doc/lx4170-settings/changelog.gz
  echo usr/share/doc/lx4170-settings/state-file.md
  echo usr/share/doc/lx4170-settings/fleet.md
  echo usr/share/doc/lx4170-settings/examples/lx4170.fact
  echo usr/share/doc/lx4170-settings/examples/lx4170-textfile
  for file in apply common doctor get list reset set status test-print; do
    echo "usr/share/lx4170-settings/schema/$file.json"
  done
  [[ $overrides == yes ]] && echo usr/share/lintian/overrides/lx4170-settings
  return 0
}

# The files under ROOT, relative to it, sorted; dpkg's own database left out.
files_under() {
  (cd "$1" && find . -path ./var/lib/dpkg -prune -o \( -type f -o -type l \) -printf '%P\n' |
    LC_ALL=C sort)
}

# Checks the files of an install under ROOT; prints a line per fault, returns 1 on any.
check_installed_files() {  # ROOT UDEV_RULES_DIR WINDOW LINTIAN_OVERRIDES UNIT_DIR
  local root=$1 faults=0 file size width height
  local expected actual
  expected=$(expected_files "$2" "$3" "$4" "$5" | LC_ALL=C sort)
  actual=$(files_under "$root")
  if [[ $expected != "$actual" ]]; then
    echo "FAIL: the installed files differ from the expected ones (< expected, > installed):"
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' || true
    faults=1
  fi
  for file in usr/bin/lx4170ctl usr/bin/lx4170-settings; do
    [[ -e $root/$file ]] || continue
    if [[ ! -x $root/$file ]] || ! head -c 4 "$root/$file" | grep -q ELF; then
      echo "FAIL: $file is not an executable program"
      faults=1
    fi
  done
  # Each PNG is a PNG of its size: width and height from the IHDR chunk.
  for size in 16 22 24 32 48 64 128 256; do
    file=$root/usr/share/icons/hicolor/${size}x${size}/apps/lx4170-settings.png
    [[ -f $file ]] || continue
    width=$((16#$(od -An -tx1 -j16 -N4 "$file" | tr -d ' \n')))
    height=$((16#$(od -An -tx1 -j20 -N4 "$file" | tr -d ' \n')))
    if [[ $(head -c 8 "$file" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]] ||
      ((width != size || height != size)); then
      echo "FAIL: ${size}x${size} icon is not a ${size}x${size} PNG (${width}x${height})"
      faults=1
    fi
  done
  file=$root/usr/share/icons/hicolor/scalable/apps/lx4170-settings.svg
  if [[ -f $file ]] && ! grep -q '<svg' "$file"; then
    echo "FAIL: the scalable icon is not an SVG"
    faults=1
  fi
  # The rule as udev reads it: the model's device goes to the line that tags it uaccess;
  # no mode or group.
  file=$root/${2#/}/70-lx4170-settings.rules
  if [[ -f $file ]] && ! { grep -q '^ATTR{manufacturer}=="Varnesk", ATTR{product}=="LX-4170QDW", GOTO="lx4170_settings_model"$' "$file" &&
    grep -A1 -x 'LABEL="lx4170_settings_model"' "$file" | grep -q '^TAG+="uaccess"'; }; then
    echo "FAIL: the installed udev rule does not tag the model's device with uaccess"
    faults=1
  fi
  # The desktop entry starts the installed window by its name.
  file=$root/usr/share/applications/com.varnesk.lx4170_settings.desktop
  if [[ -f $file ]] && ! grep -qx 'Exec=lx4170-settings' "$file"; then
    echo "FAIL: the desktop entry does not start lx4170-settings"
    faults=1
  fi
  return $faults
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: cpack makes it from the build tree; lintian reports no error and
# no warning on it; its control data names its dependencies and maintainer scripts; its
# copyright and changelog are Debian's; dpkg installs it into an empty root (--root),
# and every file is where it belongs; lx4170ctl --version, the control data, the
# changelog, the metainfo's newest release and the man pages give one version; the
# postinst reloads udev where udev runs and does nothing where it does not.
#   deb_test.sh BUILD_DIR UDEV_RULES_DIR WINDOW(yes|no) LINTIAN_OVERRIDES(yes|no) UNIT_DIR
# Exit status: 0 passed, 1 failed, 77 a tool is missing.
set -euo pipefail
build=$1 rules_dir=$2 window=$3 overrides=$4 unit_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
licence=$here/../../LICENSE
source "$here/expected_files.sh"

cpack=$(dirname "$(command -v cmake)")/cpack
missing=()
[[ -x $cpack ]] || missing+=("cpack (cmake)")
for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog; do
  command -v $tool >/dev/null || missing+=("$tool (dpkg-dev)")
done
command -v lintian >/dev/null || missing+=("lintian")
if ((${#missing[@]} > 0)); then
  echo "SKIPPED: not installed: ${missing[*]}"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fail() {
  echo "FAIL: $*"
  faults=1
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
  exit 1
}
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { fail "cpack made no single .deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Lintian: no error, no warning (the information tags are shown, not counted).
if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian reports errors or warnings:"
fi
grep -v '^running with root privileges' "$work/lintian.log" || true

# Control data.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == lx4170-settings ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
# The package names in Depends, one a line.
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
wanted=(libc6 libstdc++6 libusb-1.0-0 libqt6core6 libqt6svg6 libcups2)
[[ $window == yes ]] && wanted+=(libqt6widgets6)
for dependency in "${wanted[@]}"; do
  grep -qxF "$dependency" <<<"$names" || fail "Depends lacks $dependency"
done
grep -q udev <<<"$(field Recommends)" || fail "Recommends lacks udev"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"

dpkg-deb --control "$deb" "$work/control"
for script in postinst postrm; do
  if [[ ! -x $work/control/$script ]]; then
    fail "no executable $script"
  elif ! sh -n "$work/control/$script"; then
    fail "$script is not valid sh"
  fi
done

# The listing of the archive holds the files, owned by root, and Debian's copyright
# and changelog.
listing=$(dpkg-deb --contents "$deb")
for file in copyright changelog.gz; do
  grep -q " \./usr/share/doc/lx4170-settings/$file\$" <<<"$listing" ||
    fail "the archive has no /usr/share/doc/lx4170-settings/$file"
done
if grep -v ' root/root ' <<<"$listing" >/dev/null; then
  fail "files not owned by root:"
  grep -v ' root/root ' <<<"$listing"
fi

# The copyright file is in the machine-readable format and holds the licence as
# LICENSE has it: the copyright line, and the text as the last paragraph's body.
check_copyright() {  # FILE
  local file=$1 holder text
  [[ -f $file ]] || return 0
  [[ $(head -n 1 "$file") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file is not in the machine-readable format"
  holder=$(sed -n 's/^Copyright (c) //p' "$licence")
  grep -qxF "Copyright: $holder" "$file" || fail "the copyright file does not name '$holder'"
  text=$(awk '/^License: Expat$/ { body = ""; next } { body = body $0 "\n" } END { printf "%s", body }' \
    "$file")
  # Each line of a field's body starts with a blank and is not empty; "." stands for an
  # empty line.
  if grep -vqE '^ (\.$|.*[^ ])' <<<"$text"; then
    fail "the copyright file's licence text has empty lines"
  fi
  text=$(sed -e 's/^ //' -e 's/^\.$//' <<<"$text")
  [[ $text == "$(sed -n '/^Permission is hereby granted/,$p' "$licence")" ]] ||
    fail "the copyright file's licence text differs from LICENSE"
}

# lx4170ctl --version, the control data, the changelog's newest entry, the metainfo's
# newest release and the man pages carry the same version; the changelog, the release
# and the man pages the same date.
check_one_version() {  # ROOT
  local root=$1 version ctl changelog release date page
  version=$(field Version)
  ctl=$("$root/usr/bin/lx4170ctl" --version)
  [[ $ctl == "lx4170ctl $version" ]] || fail "lx4170ctl --version says '$ctl', the package is $version"
  gzip -dc "$root/usr/share/doc/lx4170-settings/changelog.gz" >"$work/changelog"
  changelog=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
  [[ $changelog == "$version" ]] || fail "the changelog's newest entry is $changelog, the package is $version"
  release=$(grep -o '<release [^>]*>' "$root/usr/share/metainfo/com.varnesk.lx4170_settings.metainfo.xml" |
    head -n 1)
  [[ $release == *" version=\"$version\""* ]] ||
    fail "the metainfo's newest release is '$release', the package is $version"
  date=$(date --utc --date="$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
  [[ $release == *" date=\"$date\""* ]] ||
    fail "the metainfo's newest release is '$release', the changelog's date $date"
  for page in lx4170ctl lx4170-settings; do
    grep -qF "\"$date\" \"lx4170-settings $version\"" \
      <(gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep '^\.TH') ||
      fail "the man page $page(1) does not give version $version of $date"
  done
  echo "version: $version of $date"
}

# Installed into an empty root. The maintainer scripts run outside a chroot with
# DPKG_ROOT set (the root has no shell of its own), and must leave this machine alone.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
if dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null \
  --no-triggers -i "$deb" >"$work/dpkg.log" 2>&1; then
  grep -q '^Status: install ok installed$' <<<"$(dpkg --root="$root" -s lx4170-settings)" ||
    fail "dpkg does not see the package as installed"
  while IFS= read -r path; do
    [[ -e $root$path ]] || fail "dpkg lists $path, but it is not in the root"
  done < <(dpkg --root="$root" -L lx4170-settings)
  check_installed_files "$root" "$rules_dir" "$window" "$overrides" "$unit_dir" || faults=1
  check_copyright "$root/usr/share/doc/lx4170-settings/copyright"
  check_one_version "$root"
else
  cat "$work/dpkg.log"
  fail "dpkg --root could not install the package"
fi

# The postinst: with udev running (its control socket) it reloads and triggers, and a
# failing udevadm does not fail the install; without udev, or for another root, it
# leaves udevadm alone. Run in a private mount namespace with a scratch /run.
postinst_case() {  # NAME SOCKET(yes|no) UDEVADM_EXIT DPKG_ROOT EXPECTED_CALLS
  local name=$1 socket=$2 status=$3 dpkg_root=$4 expected=$5 calls
  rm -f "$work/calls"
  if ! DPKG_ROOT=$dpkg_root unshare --mount bash -c '
      set -e
      mount -t tmpfs lx4170-run /run
      mkdir -p /run/udev
      if [[ $1 == yes ]]; then
        python3 -c "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" \
          /run/udev/control
      fi
      mkdir -p "$2/bin"
      printf "#!/bin/sh\necho \"udevadm \$*\" >>%s\nexit %s\n" "$2/calls" "$3" >"$2/bin/udevadm"
      chmod +x "$2/bin/udevadm"
      PATH=$2/bin:$PATH sh "$2/control/postinst" configure' _ "$socket" "$work" "$status"; then
    fail "postinst ($name) failed"
  fi
  calls=$(cat "$work/calls" 2>/dev/null || true)
  [[ $calls == "$expected" ]] || fail "postinst ($name) ran: '${calls}', expected: '${expected}'"
}
if [[ $EUID -eq 0 ]] && unshare --mount true 2>/dev/null && command -v python3 >/dev/null; then
  reload=$'udevadm control --reload\nudevadm trigger --subsystem-match=usb'
  postinst_case "udev running" yes 0 "" "$reload"
  postinst_case "udevadm fails" yes 1 "" "$reload"
  postinst_case "no udev" no 0 "" ""
  postinst_case "another root" yes 0 /target ""
else
  echo "NOTE: the postinst was not run (needs root, unshare --mount and python3)"
fi

((faults == 0)) || exit 1
echo passed

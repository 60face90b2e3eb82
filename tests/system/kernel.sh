# SPDX-License-Identifier: MIT
# The uncompressed kernel (PVH entry, quicker to boot under TCG) out of a Debian
# bzImage; sourced by vm-prepare and the booted tier's image build. Uses die().

# The bzImage carries the compressed kernel at (setup_sects + 1) * 512 + payload_offset,
# payload_length bytes long, the last four of which give the uncompressed size.
extract_vmlinux() {  # VMLINUZ OUTPUT
  local setup_sects offset length magic
  setup_sects=$(od -An -tu1 -j $((0x1f1)) -N1 "$1" | tr -d ' ')
  read -r offset length < <(od -An -tu4 -j $((0x248)) -N8 "$1")
  offset=$(( (setup_sects + 1) * 512 + offset ))
  magic=$(od -An -tx1 -j "$offset" -N4 "$1" | tr -d ' ')
  local payload=(dd if="$1" iflag=skip_bytes,count_bytes skip="$offset" count=$((length - 4))
                 status=none)
  case "$magic" in
    fd377a58) "${payload[@]}" | xz -dc >"$2" ;;
    28b52ffd) command -v zstd >/dev/null || die "the kernel is zstd-compressed; install zstd"
              "${payload[@]}" | zstd -dcq >"$2" ;;
    1f8b*)    "${payload[@]}" | gzip -dc >"$2" ;;
    *) die "unknown compression of the kernel in $1 (magic $magic)" ;;
  esac
  [ "$(od -An -tx1 -N4 "$2" | tr -d ' ')" = 7f454c46 ] || die "no ELF kernel came out of $1"
}

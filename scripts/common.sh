# Shared by ./run, ./run-tests and the test scripts: install what is missing, configure
# and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
# apt's and dpkg's output: hundreds of lines a newcomer did not come for.
APT_LOG=${APT_LOG:-$ROOT/build/apt.log}

# Installs the Debian packages given that are not installed yet, saying so in one line;
# apt's and dpkg's output goes to APT_LOG, shown only when the install fails.
ensure_packages() {
  local missing=() p
  local -A seen=()
  for p in "$@"; do
    [ -z "${seen[$p]:-}" ] || continue
    seen[$p]=1
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local names
  names=$(printf '%s, ' "${missing[@]:0:4}")
  names=${names%, }
  [ ${#missing[@]} -le 4 ] || names+=", …"
  local plural=s
  [ ${#missing[@]} -ne 1 ] || plural=
  mkdir -p "$(dirname "$APT_LOG")"
  echo "installing ${#missing[@]} Debian package$plural ($names): log in ${APT_LOG#"$PWD/"}"
  local sudo=() start
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  touch "$APT_LOG"
  start=$(($(wc -l <"$APT_LOG") + 1))
  if ! {
    echo "== $(date -u '+%F %T') apt-get install ${missing[*]}"
    "${sudo[@]}" apt-get update &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  } >>"$APT_LOG" 2>&1; then
    tail -n +"$start" "$APT_LOG" >&2
    echo "installing ${missing[*]} failed: apt's output above, and in $APT_LOG" >&2
    return 1
  fi
}

# binutils-riscv64-linux-gnu: GNU as and ld, which relax the RISC-V image's calls.
# apt_mirror SUITE: the first mirror of SUITE's main component in apt's sources, in
# either format (one-line "deb URL SUITE main", or deb822 "URIs:" with "Suites: SUITE");
# a machine may have either file or neither.
apt_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$1" '$1 == "deb" && $3 == suite {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$1" 'BEGIN { RS = ""; FS = "\n" }
      { uri = ""; ok = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { split($i, w, " "); uri = w[2] }
          if ($i ~ /^Suites:/) { n = split($i, w, " "); for (j = 2; j <= n; j++) if (w[j] == suite) ok = 1 }
        }
        if (ok && uri != "") print uri }' "$file"
  done | sed -n 1p
}

BUILD_PACKAGES=(cmake ninja-build g++ clang lld binutils-riscv64-linux-gnu libgtest-dev libbenchmark-dev)
# What the firmware check runs: QEMU for x86-64, AArch64 and RISC-V (with OpenSBI), U-Boot, and the disk-image tools of its boot-manager scenario.
FIRMWARE_PACKAGES=(qemu-system-x86 qemu-system-arm qemu-system-misc opensbi u-boot-qemu fdisk mtools)
# What tests/package/run runs beside the build's compilers: pkg-config, the ELF readers,
# the Debian package build (packaging/build-debs) and lintian, and debootstrap for its
# fresh root.
PACKAGE_TEST_PACKAGES=(gcc pkg-config binutils dpkg-dev lintian build-essential debhelper dh-python python3
  debootstrap)
# What fuzz/run builds with: clang's libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

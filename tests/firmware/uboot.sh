# shellcheck shell=bash disable=SC2034
# U-Boot for QEMU, booted and typed at: sourced by the firmware check's scripts.
# One machine at a time, in CONSOLE, QEMU_PID and DEADLINE; UBOOT_ARCH (x86_64, the
# default, aarch64 or riscv64) picks the machine.
UBOOT_ARCH=${UBOOT_ARCH:-x86_64}

# uboot_load_address: where `load` puts an application in the machine's memory.
uboot_load_address() {
  case $UBOOT_ARCH in
  aarch64) echo 0x50000000 ;;
  riscv64) echo 0x84000000 ;;
  *) echo 0x2000000 ;;
  esac
}

# uboot_start CONSOLE LIMIT QEMU-OPTIONS...: boots U-Boot with no network; on x86-64
# with QEMU's debug-exit port (the virt machines of AArch64 and RISC-V have none: a
# guest ends them with the firmware's shutdown, status 0). RISC-V's U-Boot runs in
# supervisor mode on QEMU's OpenSBI. The console goes to CONSOLE, file descriptor 3
# types at it, and LIMIT seconds from now bound every wait.
uboot_start() {
  CONSOLE=$1
  DEADLINE=$((SECONDS + $2))
  shift 2
  rm -f "$CONSOLE.input"
  mkfifo "$CONSOLE.input"
  : >"$CONSOLE"
  if [ "$UBOOT_ARCH" = riscv64 ]; then
    qemu-system-riscv64 -machine virt -m 512 -bios default -kernel /usr/lib/u-boot/qemu-riscv64_smode/u-boot.bin \
      -nographic -nic none -no-reboot "$@" \
      <"$CONSOLE.input" >"$CONSOLE" 2>&1 &
  elif [ "$UBOOT_ARCH" = aarch64 ]; then
    qemu-system-aarch64 -machine virt -cpu cortex-a57 -m 512 -bios /usr/lib/u-boot/qemu_arm64/u-boot.bin \
      -nographic -nic none -no-reboot "$@" \
      <"$CONSOLE.input" >"$CONSOLE" 2>&1 &
  else
    qemu-system-x86_64 -bios /usr/lib/u-boot/qemu-x86_64/u-boot.rom -m 256 -nographic -nic none -no-reboot "$@" \
      -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
      <"$CONSOLE.input" >"$CONSOLE" 2>&1 &
  fi
  QEMU_PID=$!
  exec 3>"$CONSOLE.input"
}

# wait_for TEXT COUNT: until TEXT has appeared COUNT times on the console.
wait_for() {
  while [ "$(grep -aoF -- "$1" "$CONSOLE" | wc -l)" -lt "$2" ]; do
    kill -0 "$QEMU_PID" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$DEADLINE" ] || return 1
    sleep 0.05
  done
}

# type_after_prompt N LINE: types LINE once the Nth "=> " prompt is there.
type_after_prompt() {
  wait_for "=> " "$1" || return 1
  printf '%s\r' "$2" >&3
}

# uboot_prompt: until U-Boot's first prompt. Autoboot is stopped when U-Boot offers
# it; missed, it fails (no boot medium) and the prompt comes all the same.
# (qemu_arm64's autoboot runs distro boot and the boot manager, slower: it is stopped.)
uboot_prompt() {
  while ! grep -aqF -e "Hit any key" -e "=> " "$CONSOLE"; do
    kill -0 "$QEMU_PID" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$DEADLINE" ] || return 1
    sleep 0.05
  done
  grep -aqF "Hit any key" "$CONSOLE" && printf ' ' >&3
  return 0
}

# uboot_until_exit PROMPTS: until QEMU ends, for a guest that leaves QEMU itself; the
# PROMPTSth prompt means it returned to U-Boot instead. Prints what went wrong, if
# anything.
uboot_until_exit() {
  while kill -0 "$QEMU_PID" 2>/dev/null; do
    if [ "$SECONDS" -ge "$DEADLINE" ]; then
      echo "timeout"
      return
    elif [ "$(grep -aoF -- "=> " "$CONSOLE" | wc -l)" -ge "$1" ]; then
      echo "returned"
      return
    fi
    sleep 0.05
  done
}

# uboot_stop: ends QEMU if it still runs; its exit status goes to QEMU_STATUS.
uboot_stop() {
  exec 3>&-
  if [ -n "$QEMU_PID" ] && kill -0 "$QEMU_PID" 2>/dev/null; then
    kill "$QEMU_PID" 2>/dev/null || true
  fi
  QEMU_STATUS=0
  if [ -n "$QEMU_PID" ]; then
    wait "$QEMU_PID" || QEMU_STATUS=$?
  fi
  QEMU_PID=
}

# clean_console [FILE]: the console without carriage returns, backspaces and the
# terminal queries U-Boot sends.
clean_console() {
  tr -d '\r\b' <"${1:-$CONSOLE}" | sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b[78]//g'
}

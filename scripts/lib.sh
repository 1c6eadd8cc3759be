# shellcheck shell=bash
# What the scripts share: the Debian packages each job needs and their
# installation, and the start of zentrova-service. Sourced by the scripts
# of this folder (`. scripts/lib.sh` from the checkout's root); defines
# functions only.

# The Debian packages of one job, one a line. Each script asks only for the
# sets it uses, so a fresh machine fetches what that script needs.
packages_of() {
  case "$1" in
    # Build and run the two programs and the server (scripts/run,
    # scripts/build release): compiler, CMake, the libraries they link or
    # load, Qt 6 (with Qt Charts) for the dialog, the PCI ID database they read.
    programs)
      printf '%s\n' build-essential cmake ninja-build pkg-config \
        nlohmann-json3-dev libcli11-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev \
        nettle-dev libsqlite3-dev libpqxx-dev libudev-dev libblkid-dev libsystemd-dev libpci-dev \
        pci.ids qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev ;;
    # The test programs (GoogleTest), the PostgreSQL the store tests start,
    # the JSON Schema check.
    tests) printf '%s\n' libgtest-dev libgmock-dev postgresql python3 python3-jsonschema ;;
    # scripts/bench: Google Benchmark and GNU time for the peak memory.
    bench) printf '%s\n' libbenchmark-dev time ;;
    # scripts/bench-service: load generator, PostgreSQL, a free port, /metrics.
    service-bench) printf '%s\n' wrk postgresql python3 curl ;;
    # scripts/check-report-page: headless Chromium and the requests.
    page) printf '%s\n' chromium curl ;;
    # scripts/package-deb: debhelper and the man pages.
    packaging) printf '%s\n' debhelper fakeroot scdoc dpkg-dev ;;
    # scripts/test-packages: what checks the installed packages.
    package-checks)
      printf '%s\n' lintian desktop-file-utils appstream man-db bsdextrautils libxml2-utils \
        systemd curl ;;
    # scripts/test-vm: the emulator, the guest's tools and the peers (f3probe
    # for the counterfeit disks).
    vm) printf '%s\n' qemu-system-x86 busybox-static cpio smartmontools nvme-cli hdparm f3 ;;
    # The Windows build: MinGW-w64 (POSIX threads) and its libgcrypt, Wine,
    # the dialog's check (Xvfb, xdotool, ImageMagick), the installer (NSIS)
    # and the two databases it ships.
    windows)
      printf '%s\n' g++-mingw-w64-x86-64-posix mingw-w64-tools libgcrypt-mingw-w64-dev \
        libgpg-error-mingw-w64-dev wine64 xvfb xauth xdotool imagemagick nsis zip unzip pci.ids smartmontools ;;
    *)
      echo "packages_of: unknown package set '$1'" >&2
      return 2 ;;
  esac
}

# Installs those of the given Debian packages that are missing, and does
# nothing (not even `apt-get update`) when none is. Waits up to 10 minutes
# for another apt or dpkg to finish; never asks a question.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" = 0 ] || apt=(sudo "${apt[@]}")
  echo "installing ${missing[*]}" >&2
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# Installs what the named package sets (packages_of) need.
need_package_sets() {
  local packages=() set list
  for set in "$@"; do
    list=$(packages_of "$set") || return
    mapfile -t -O ${#packages[@]} packages <<<"$list"
  done
  need_packages "${packages[@]}"
}

# The zentrova-service to run: $ZENTROVA_SERVICE when it names one,
# else the release tree's, built now.
service_binary() {
  if [ -n "${ZENTROVA_SERVICE:-}" ]; then
    echo "$ZENTROVA_SERVICE"
    return
  fi
  scripts/build release zentrova-service >/dev/null || return
  echo "$PWD/build/release/src/app/service/zentrova-service"
}

# Waits until the zentrova-service with process PID, writing to LOG, says
# "listening on HOST:PORT" and prints PORT. Fails, showing LOG, when the
# process ends first or after 10 s.
service_port() {
  local log=$1 pid=$2
  for _ in $(seq 100); do
    if grep -q '^listening on' "$log" 2>/dev/null; then
      sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$log" | head -1
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "zentrova-service did not start: $(cat "$log" 2>/dev/null)" >&2
  return 1
}

# Shared by scripts/test, scripts/run and .ci/run: installs the Debian packages the
# build needs (only those missing) and configures and builds a tree.
# Source it; do not run it.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

QV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libfreeimage-dev libfreeimageplus-dev libjpeg-dev libexiv2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev fonts-dejavu-core
  parallel
)
# What scripts/package adds: dpkg-shlibdeps, the file command CPack uses with it, and the
# AppStream and .desktop validators.
# shellcheck disable=SC2034 # used by scripts/package
QV_PACKAGING_PACKAGES=(dpkg-dev file appstream desktop-file-utils)

# The X server, window manager and tools of scripts/screenshots and its smoke test.
QV_X11_PACKAGES=(xvfb openbox xdotool imagemagick x11-utils)

# qv_install_packages [PACKAGE...]: those given, or QV_PACKAGES.
qv_install_packages() {
  local missing=()
  local p
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${QV_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qv_build DIR [cmake options...]: configure (once) and build.
qv_build() {
  local dir=$1
  shift
  cmake -S "$QV_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

#!/usr/bin/env bash
# Installs the Debian packages the build needs (as root), or prints the apt-get line to run.
set -euo pipefail
packages=(cmake g++ clang pkg-config make libsdl2-dev libpng-dev libsndfile1-dev
          libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev xvfb xauth imagemagick
          desktop-file-utils libxml2-utils man-db groff-base shared-mime-info dpkg-dev x11-utils
          libvpx-dev libopus-dev libsoxr-dev libmatroska-dev libebml-dev libwebm-dev
          emscripten chromium openbox xdotool wmctrl lintian
          mingw-w64 libz-mingw-w64-dev googletest wine wine64 wine32:i386 pulseaudio pulseaudio-utils sox python3)
# Node.js and npm from Debian unless the machine has its own (a newer Node.js from elsewhere
# conflicts with Debian's npm).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# The Windows build cross-builds libpng and libsndfile from Debian's source packages.
sources=/etc/apt/sources.list.d/vexo-deb-src.sources
if [ "$(id -u)" -eq 0 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  for repo in "debian $VERSION_CODENAME $VERSION_CODENAME-updates" "debian-security $VERSION_CODENAME-security"; do
    set -- $repo
    printf 'Types: deb-src\nURIs: http://deb.debian.org/%s\nSuites: %s\nComponents: main\n' "$1" "${*:2}"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n'
  done >"$sources"
  apt-get update -qq
fi
# wine32 (the 32-bit Windows build under Wine) comes from the i386 architecture.
foreign=""
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --add-architecture i386
  else
    foreign="dpkg --add-architecture i386 && apt-get update && "
  fi
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:"
  echo "  ${foreign}apt-get install -y ${missing[*]}"
  exit 1
fi

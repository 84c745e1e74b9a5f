#!/usr/bin/env bash
# Installs the Debian packages that building and testing Inkforge need. Idempotent: when
# everything is present it changes nothing and does not touch the network.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config      # toolchain
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxinerama-dev libxcursor-dev libxfixes-dev libxrender-dev libxrandr-dev libfontconfig-dev  # GUI, linked statically
  libxcb1-dev libxau-dev libxdmcp-dev libfreetype-dev libpng-dev libbrotli-dev libexpat1-dev  # their static archives, for the viewer
  libasound2-dev                                     # sound of the about box
  libgumbo-dev                                       # HTML5 parser the page check is compared with (tests only)
  googletest libgtest-dev zlib1g-dev                 # tests; zlib is a test oracle only
  xvfb xauth xdotool x11-utils imagemagick           # GUI tests and screenshots
  zip unzip p7zip-full python3                       # archive oracles
  curl                                               # the fake browser fetches served pages
  file binutils                                      # build checks of the viewer
  debootstrap tesseract-ocr tesseract-ocr-eng        # the Inkfolio on an older Debian, its dialogs read back
  dpkg-dev desktop-file-utils shared-mime-info librsvg2-bin  # the .deb and its desktop files
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

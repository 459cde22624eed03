#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libqt6svg6
  qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
  # Qt's own texts (file dialogs, standard buttons) in the interface language
  qt6-translations-l10n
  # libraries
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libzip-dev libqrencode-dev libssl-dev
  libargon2-dev zlib1g-dev libjpeg-dev qpdf libqpdf-dev
  # the data server's PostgreSQL store (libpq) and the server the tests start a private cluster of
  libpq-dev postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # tools the tests use: an SMTP server, PDF and ZIP checks, a virtual display, the UI font, test certificates, a QR-code reader
  python3-aiosmtpd poppler-utils unzip zip xvfb xauth fonts-dejavu-core fonts-liberation2 fontconfig openssl zbar-tools
  # a rich-text reader that checks the written RTF files
  unrtf
  # spreadsheet readers that check the exported XLSX and ODS files
  python3-openpyxl libreoffice-calc-nogui
  # sets EXIF orientation on the photos of the thumbnail tests
  libimage-exiftool-perl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Debian package from the build tree into a scratch directory and checks what it
# installs: the three programs, the desktop entry and the icon, and that the unpacked programs run.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/quorvel-pro_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/quorvel-pro ./usr/bin/quorvel ./usr/bin/varadex-sim \
         ./usr/share/applications/quorvel-pro.desktop \
         ./usr/share/icons/hicolor/scalable/apps/quorvel-pro.svg \
         ./usr/lib/systemd/system/quorvel-serve.service ./usr/share/doc/quorvel-pro/SERVICE.md \
         ./usr/share/quorvel-pro/dashboard/index.html ./usr/share/quorvel-pro/dashboard/dashboard.js \
         ./usr/share/quorvel-pro/dashboard/vendor/mqtt.min.js ./usr/share/quorvel-pro/dashboard/vendor/mqtt.LICENSE.md \
         ./usr/share/quorvel-pro/mosquitto/quorvel-dashboard.conf ./usr/share/quorvel-pro/mosquitto/quorvel-dashboard.acl \
         ./usr/share/doc/quorvel-pro/examples/node-red-flow.json; do
  grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6serialport6 libcurl4 libmosquitto1; do
  grep -q "$d" <<<"$depends" || { echo "package does not depend on $d: $depends"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/quorvel-pro.desktop"
grep -qx 'Exec=quorvel-pro' "$desktop" && grep -qx 'Icon=quorvel-pro' "$desktop" || { echo "bad desktop entry"; exit 1; }
"$work/root/usr/bin/quorvel" --help >/dev/null
"$work/root/usr/bin/quorvel" serve --help | grep -q 'PREFIX/BOARD/set/values' || { echo "quorvel serve --help"; exit 1; }
unit="$work/root/usr/lib/systemd/system/quorvel-serve.service"
grep -qx 'ExecStart=/usr/bin/quorvel serve --folder /var/lib/quorvel' "$unit" && grep -qx 'User=quorvel' "$unit" \
  || { echo "bad service unit"; exit 1; }
dpkg-deb -e "$deb" "$work/control"
grep -q 'useradd --system' "$work/control/postinst" || { echo "postinst does not create the service user"; exit 1; }
if grep -v '^#' "$work/control/postinst" | grep -q 'systemctl enable'; then echo "the service must be installed disabled"; exit 1; fi
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/quorvel-pro" --help >/dev/null
echo "package ok: $(basename "$deb")"

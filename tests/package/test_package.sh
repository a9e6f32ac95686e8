#!/usr/bin/env bash
# The installable package: built by cpack from the build folder, its contents
# and dependencies read back, installed with dpkg -i, and the installed program
# started as an ordinary user under Xvfb: its window must open and its data
# folder appear in that user's data folder. The package is removed again.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
installed=false
cleanup() {
  if $installed; then dpkg -r reviv >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/reviv_*.deb)

fields=$(dpkg-deb -f "$deb" Package Version Depends)
echo "$fields"
grep -q '^Package: reviv$' <<<"$fields"
grep -q '^Version: 6.16' <<<"$fields"
for dep in libqt6widgets6 libqt6sql6-sqlite libqt6network6 qt6-translations-l10n fonts-wqy-microhei; do
  grep -q "$dep" <<<"$fields" || { echo "Depends lacks $dep"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/reviv ./usr/share/applications/reviv.desktop ./usr/share/icons/hicolor/256x256/apps/reviv.png; do
  grep -q " $f\$" <<<"$contents" || { echo "package lacks $f"; exit 1; }
done

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the package was built and read back, but is not installed here"
  exit 77
fi
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
installed=true
test -x /usr/bin/reviv

# An ordinary user with a home of its own; /usr/bin holds no data folder.
home="$work/home"
mkdir -p "$home"
chown nobody "$home"
chmod 755 "$work"
cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -u
reviv &
pid=$!
found=""
for _ in $(seq 1 150); do
  found=$(xdotool search --name 'reviv V6.16' 2>/dev/null | head -n1)
  [ -n "$found" ] && [ -s "$HOME/.local/share/reviv/db/db.dat" ] && break
  sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -n "$found" ] || { echo "the window did not open"; exit 1; }
echo "window $found"
RUN
chmod 755 "$work/run.sh"
runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  xvfb-run -n $((200 + RANDOM % 500)) -a -s "-screen 0 1280x1024x24" "$work/run.sh"
db="$home/.local/share/reviv/db"
test -s "$db/db.dat" || { echo "no store in $db"; exit 1; }
test -d "$db/map" || { echo "no map folder in $db"; exit 1; }
test ! -e /usr/bin/db || { echo "the installed program wrote beside itself"; exit 1; }
echo "installed program ran as nobody with its data in $db"

#!/usr/bin/env bash
# tools/setup.sh on made-up machines: which packages count as missing, in
# what order, and the exact line it prints for a user without root, with
# and without sudo. dpkg-query, id, sudo and apt-get are stand-ins on a
# PATH of their own, so nothing is installed and being root does not matter.
set -uo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME MODE UID SUDO(yes/no) "INSTALLED PACKAGES" EXPECTED_STATUS EXPECTED_OUTPUT EXPECTED_APT_CALLS
run() {
  local name=$1 mode=$2 uid=$3 sudo=$4 installed=$5 want_status=$6 want_out=$7 want_apt=$8
  local bin=$work/$name
  mkdir -p "$bin"
  cat >"$bin/dpkg-query" <<STUB
#!/bin/bash
for p in $installed; do [ "\$p" = "\${@: -1}" ] && { printf 'ii '; exit 0; }; done
exit 1
STUB
  printf '#!/bin/bash\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/bash\necho "$*" >>%q\n' "$bin/apt-calls" >"$bin/apt-get"
  [ "$sudo" = yes ] && printf '#!/bin/bash\nexit 99\n' >"$bin/sudo"
  chmod +x "$bin"/*
  local out status apt=""
  out=$(PATH=$bin /bin/bash "$setup" $mode 2>&1)
  status=$?
  [ -f "$bin/apt-calls" ] && apt=$(cat "$bin/apt-calls")
  if [ "$out" != "$want_out" ] || [ "$status" != "$want_status" ] || [ "$apt" != "$want_apt" ]; then
    echo "FAIL $name"
    echo "  status $status, wanted $want_status"
    echo "  printed:"; printf '%s\n' "$out" | sed 's/^/    |/'
    echo "  wanted:"; printf '%s\n' "$want_out" | sed 's/^/    |/'
    echo "  apt-get calls: '$apt', wanted '$want_apt'"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run build-no-sudo build 1000 no "" 1 \
"Missing packages. Run this as root, then try again:
  apt-get update && apt-get install -y --no-install-recommends g++ cmake ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc" ""

run test-with-sudo test 1000 yes "g++ cmake tmux" 1 \
"Missing packages. Run this, then try again:
  sudo apt-get update && sudo apt-get install -y --no-install-recommends ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc libgtest-dev libbenchmark-dev procps python3 less zip clang libclang-rt-dev dpkg-dev file lintian man-db git ansilove kitty xvfb x11-apps" ""

run package-adds-cpacks-tools package 1000 no "g++ cmake ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc tmux lintian" 1 \
"Missing packages. Run this as root, then try again:
  apt-get update && apt-get install -y --no-install-recommends dpkg-dev file" ""

run build-ignores-test-tools build 1000 yes "g++ cmake ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc" 0 "" ""

run root-installs-the-missing test 0 no \
"g++ cmake libncurses-dev libgtest-dev libbenchmark-dev tmux procps python3 less zip clang libclang-rt-dev dpkg-dev man-db" 0 "" \
"update -q
install -y -q --no-install-recommends ninja-build libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc file lintian git ansilove kitty xvfb x11-apps"

run default-is-test "" 1000 no "g++ cmake ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc" 1 \
"Missing packages. Run this as root, then try again:
  apt-get update && apt-get install -y --no-install-recommends libgtest-dev libbenchmark-dev tmux procps python3 less zip clang libclang-rt-dev dpkg-dev file lintian man-db git ansilove kitty xvfb x11-apps" ""

exit $((failures > 0))

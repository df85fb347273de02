#!/bin/sh
# The cleaner's cost over many DerivedData folders, measured on the whole
# program: CPU (user + system) of `strandle --scenario DESK --home HOME` on a
# desk that opens the cleaner at 1 s and runs 8 s, against its twin that
# never opens it. Each home holds N DerivedData folders whose info.plist
# names a project that does not exist; every run gets a fresh copy of it.
#
#   bench/cleaner_desk.sh make DIR N...             homes and desks in DIR
#   bench/cleaner_desk.sh measure ROUNDS STRANDLE...
#
# `measure` makes its own desks (N = 1000, 2000, 4000; CLEANER_SIZES to
# change), runs every STRANDLE in turn on each desk, open and closed
# alternating, ROUNDS times, and prints the median CPU of each, the panel's
# extra CPU (open minus closed), the ratio of the extra CPU at the largest N
# to that at the smallest, and open over closed at each N. Several programs
# (an old and a new build) alternate run by run, so a drift of the machine
# reaches both alike. The goals: extra(4000) / extra(1000) at most 4.8, and
# open / closed at 2000 at most 1.2.
set -eu

usage() {
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# make_home DIR N: DIR/home-N with N DerivedData folders of projects that are gone.
make_home() {
  home=$1/home-$2
  rm -rf "$home"
  root=$home/Library/Developer/Xcode/DerivedData
  mkdir -p "$root"
  i=0
  while [ "$i" -lt "$2" ]; do
    name=Project$i
    folder=$root/$name-$(printf '%08x' "$((i * 2654435761 % 4294967296))")
    mkdir "$folder"
    cat >"$folder/info.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>WorkspacePath</key>
	<string>$home/Projects/$name/$name.xcodeproj</string>
</dict>
</plist>
EOF
    i=$((i + 1))
  done
}

# make_desks DIR: DIR/open.json clicks the cleaner's tile at 1 s; DIR/closed.json never does.
make_desks() {
  tools='"defaults": {"com.tarnell.Morvane": {"tools": ["clipboard", "xcode", "settings"]}}'
  cat >"$1/open.json" <<EOF
{
  $tools,
  "timeline": [{"at": 1, "do": "click", "target": "Xcode DerivedData"}],
  "run": 8
}
EOF
  cat >"$1/closed.json" <<EOF
{
  $tools,
  "run": 8
}
EOF
}

# cpu STRANDLE DESK HOME WORK: the run's user + system seconds.
cpu() {
  rm -rf "$4/run-home" "$4/out"
  cp -a "$3" "$4/run-home"
  /usr/bin/time -f "%U %S" -o "$4/time" "$1" --scenario "$2" --home "$4/run-home" \
    --dump "$4/out/state.json" --log "$4/out/log.txt" >"$4/out.txt" 2>&1 || {
    echo "$1 failed on $2:" >&2
    cat "$4/out.txt" >&2
    exit 1
  }
  awk '{ printf "%.3f\n", $1 + $2 }' "$4/time"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
make)
  [ $# -ge 2 ] || usage
  dir=$1
  shift
  mkdir -p "$dir"
  for n in "$@"; do make_home "$dir" "$n"; done
  make_desks "$dir"
  ;;
measure)
  [ $# -ge 2 ] || usage
  rounds=$1
  shift
  sizes=${CLEANER_SIZES:-1000 2000 4000}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT INT TERM
  for n in $sizes; do make_home "$work" "$n"; done
  make_desks "$work"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  r=0
  while [ "$r" -lt "$rounds" ]; do
    for n in $sizes; do
      p=0
      for strandle in "$@"; do
        for desk in open closed; do
          cpu "$strandle" "$work/$desk.json" "$work/home-$n" "$work" >>"$work/cpu-$p-$desk-$n"
        done
        p=$((p + 1))
      done
    done
    r=$((r + 1))
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  p=0
  for strandle in "$@"; do
    echo "$strandle ($rounds rounds, medians, CPU seconds)"
    printf '  %6s %8s %8s %8s %10s\n' N open closed extra open/closed
    first="" last=""
    for n in $sizes; do
      open=$(median <"$work/cpu-$p-open-$n")
      closed=$(median <"$work/cpu-$p-closed-$n")
      extra=$(awk -v o="$open" -v c="$closed" 'BEGIN { printf "%.3f", o - c }')
      printf '  %6s %8s %8s %8s %10s\n' "$n" "$open" "$closed" "$extra" \
        "$(awk -v o="$open" -v c="$closed" 'BEGIN { printf "%.2f", o / c }')"
      [ -n "$first" ] || first=$extra
      last=$extra
    done
    awk -v f="$first" -v l="$last" 'BEGIN {
      if (f > 0) printf "  extra at the largest N / extra at the smallest: %.2f\n", l / f
      else print "  extra at the smallest N is not above zero" }'
    p=$((p + 1))
  done
  ;;
*) usage ;;
esac

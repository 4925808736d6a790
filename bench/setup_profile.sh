# The profile of a user who has finished the first start's set-up with its
# defaults, for every benchmark that starts the program or opens its
# windows (sourced by compare_common.sh).
#
# It is made by the program itself: its first start runs under a virtual
# display with a window manager, and the set-up wizard is answered as a user
# would, with Return on each of its four pages (language, layout, file
# types, shortcuts: each with what it offers), looking at the wizard until
# the next page has settled before the next key. The main window then asks
# for a photo folder, which is cancelled with Escape, and is closed with
# Alt+F4, so that the closing writes its settings as a first start writes
# them. The result is checked: the icon the shortcuts
# show, installed under $XDG_DATA_HOME/icons, the desktop entries naming it,
# and the layout the set-up wrote. With the defaults the file-types page
# offers no type on a new profile, so no file type is associated.
#
# The profile is a home folder laid out as the XDG defaults have it (.config,
# .local/share, .cache); the runtime folder is a fresh one for every use.

# The program file: PICROVA_PROGRAM, else app/picrova of the build of the
# benchmark program, built when missing.
setup_program() {
  local build
  if [ -n "${PICROVA_PROGRAM:-}" ]; then
    echo "$PICROVA_PROGRAM"
    return
  fi
  build=$(dirname "$(dirname "$PICROVA_BENCH")")
  if [ ! -x "$build/app/picrova" ] || [ -n "${PICROVA_SETUP_REBUILD:-}" ]; then
    cmake --build "$build" --target picrova >/dev/null ||
      { echo "setup_profile: the program did not build" >&2; return 1; }
  fi
  echo "$build/app/picrova"
}

# The environment of a profile's home folder: HOME, the XDG folders and a
# new private runtime folder beside it.
profile_environment() {
  local home=$1 runtime=$1.runtime
  rm -rf "$runtime"
  mkdir -m 700 "$runtime"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$runtime"
  # The benchmark program's own windows take the same home.
  export PICROVA_BENCH_HOME="$home"
}

# The checksum of what a window shows now, empty when it cannot be read.
window_checksum() {
  import -window "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Waits until window $1 shows something else than checksum $2 and has then
# stayed the same for half a second; fails after a minute.
wait_window_changed() {
  local window=$1 before=$2 now last="" same=0
  for _ in $(seq 1 600); do
    now=$(window_checksum "$window")
    if [ -n "$now" ] && [ "$now" != "$before" ]; then
      if [ "$now" = "$last" ]; then
        same=$((same + 1))
        [ "$same" -ge 5 ] && return 0
      else
        same=0
      fi
    fi
    last=$now
    sleep 0.1
  done
  return 1
}

window_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Presses key $2 in window $1 once it has settled, as a user who looks
# before pressing; prints the checksum of what the window showed then.
# With PICROVA_SETUP_SHOTS naming a folder, the screen is kept there first,
# one numbered picture a key.
press_in() {
  wait_window_changed "$1" "" || true
  if [ -n "${PICROVA_SETUP_SHOTS:-}" ]; then
    mkdir -p "$PICROVA_SETUP_SHOTS"
    import -window root "$PICROVA_SETUP_SHOTS/$(printf '%02d' "$(find "$PICROVA_SETUP_SHOTS" -name '*.png' | wc -l)")-$2.png"
  fi
  window_checksum "$1"
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$2"
}

# Until window $1 is no longer shown, for a minute at most.
wait_window_gone() {
  for _ in $(seq 1 600); do
    window_viewable "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Ends the first start of process $1 with message $2; fails.
abandon_first_start() {
  echo "setup_profile: $2" >&2
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 1
}

# Runs the program's first start in home folder $2 on the current display
# and goes through the set-up as described above.
run_first_start() {
  local program=$1 home=$2 log=$2/../first-start.log pid wizard browse main before page
  (profile_environment "$home"
   exec "$program" >"$log" 2>&1) &
  pid=$!
  wizard=$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1) || true
  [ -n "$wizard" ] || abandon_first_start "$pid" "no set-up window came (see $log)" || return 1
  for page in language layout file-types shortcuts; do
    before=$(press_in "$wizard" Return)
    [ "$page" = shortcuts ] && break
    wait_window_changed "$wizard" "$before" ||
      abandon_first_start "$pid" "the set-up did not leave its $page page" || return 1
  done
  wait_window_gone "$wizard" || abandon_first_start "$pid" "the set-up did not end" || return 1
  # A set-up's start then asks for the photo folder; the user has none to
  # give yet and cancels with Escape.
  browse=$(timeout 120 xdotool search --all --sync --onlyvisible --pid "$pid" \
    --name '^Browse for Folder$' 2>/dev/null | head -1) || true
  [ -n "$browse" ] ||
    abandon_first_start "$pid" "the folder question did not come after the set-up (see $log)" ||
    return 1
  press_in "$browse" Escape >/dev/null
  wait_window_gone "$browse" || abandon_first_start "$pid" "the folder question stayed" || return 1
  main=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx -e "$wizard" -e "$browse" |
    head -1) || true
  [ -n "$main" ] || abandon_first_start "$pid" "no main window after the set-up (see $log)" ||
    return 1
  # Closed as a user closes it, once its window has settled.
  press_in "$main" alt+F4 >/dev/null
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    abandon_first_start "$pid" "the program did not close after Alt+F4"
    return 1
  fi
  wait "$pid" || { echo "setup_profile: the first start ended with a failure (see $log)" >&2; return 1; }
}

# What the set-up must have left: the program's icon in the user's icon
# folders, the two shortcuts naming it, and the layout page's values.
check_setup_profile() {
  local home=$1 data=$1/.local/share entry
  if [ -z "$(find "$data/icons" -name 'picrova.*' 2>/dev/null | head -1)" ]; then
    echo "setup_profile: no program icon under $data/icons" >&2
    return 1
  fi
  for entry in "$home/Desktop" "$data/applications"; do
    if ! grep -lsx 'Icon=picrova' "$entry"/*.desktop >/dev/null; then
      echo "setup_profile: no desktop entry naming the icon in $entry" >&2
      return 1
    fi
  done
  if ! grep -rqs 'DisplayMode' "$home/.config/Orvane Group"; then
    echo "setup_profile: the set-up wrote no layout under $home/.config" >&2
    return 1
  fi
}

# Makes the profile once in folder $1 (kept for later calls); a display of
# its own with a window manager when there is none.
make_setup_profile() {
  local base=$1 program display xvfb="" wm="" status=0
  [ -e "$base/.complete" ] && return 0
  program=$(setup_program) || return 1
  rm -rf "$base"
  mkdir -p "$base/home"
  if [ -z "${DISPLAY:-}" ]; then
    # A free display: Xvfb writes the number it took.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$base/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 100); do
      display=$(cat "$base/display" 2>/dev/null)
      [ -n "$display" ] && break
      sleep 0.1
    done
    [ -n "$display" ] || { echo "setup_profile: Xvfb did not start" >&2; kill "$xvfb"; return 1; }
    (export DISPLAY=":$display"; exec openbox >/dev/null 2>&1) &
    wm=$!
  fi
  (
    [ -n "$xvfb" ] && export DISPLAY=":$display"
    # The window manager is there before the program's first window.
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    run_first_start "$program" "$base/home"
  ) || status=1
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ "$status" -eq 0 ] && check_setup_profile "$base/home" || return 1
  touch "$base/.complete"
}

# A fresh copy of the set-up profile (PICROVA_SETUP_PROFILE, which
# bench/run.sh makes once, else one in PICROVA_BENCH_WORK) named $1, beside
# it; its home folder is printed. With "without-icons" as $2, the icon
# folder the set-up filled is moved out of the way, as the comparison with
# and without the icons needs. The profile is made first when there is none.
setup_profile_copy() {
  local name=$1 variant=${2:-} base copy
  base=${PICROVA_SETUP_PROFILE:-${PICROVA_BENCH_WORK:?set PICROVA_BENCH_WORK or PICROVA_SETUP_PROFILE}/setup-profile}
  make_setup_profile "$base" >&2 || return 1
  copy="$(dirname "$base")/profiles/$name"
  rm -rf "$copy" "$copy.icons-away"
  mkdir -p "$(dirname "$copy")"
  cp -a "$base/home" "$copy"
  if [ "$variant" = without-icons ]; then
    mv "$copy/.local/share/icons" "$copy.icons-away"
  fi
  echo "$copy"
}

# Takes a fresh copy of the set-up profile as home (HOME, the XDG folders,
# PICROVA_BENCH_HOME); the arguments as for setup_profile_copy.
use_setup_profile() {
  local home
  home=$(setup_profile_copy "$@") || return 1
  profile_environment "$home"
}

# Runs a command in the profile of home folder $1 in the background, as
# `in_profile HOME COMMAND... &`: the background shell becomes the command,
# so that $! is the command's own process (never call it in the
# foreground, where it would replace the calling shell).
in_profile() {
  profile_environment "$1"
  shift
  exec "$@"
}

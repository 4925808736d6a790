# Shared set-up of the look scripts: a private profile, a private Xvfb
# display, `shot NAME` writing a screenshot of
# the whole screen into $shots, `start ARGS` running the program (./run.sh's,
# unless PICROVA_PROGRAM names another build of it) and `finish` ending both.
# The caller sets $shots and sources this from the project root.
work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-look-XXXXXX")
app=
xvfb=
wm=
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
mkdir -p "$shots" "$work/home/runtime"
chmod 700 "$work/home/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=xcb
# A sanitizer build is fine here; its strict string checks trip over the X
# libraries, not over us.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"

# Photos of 640x400 with a few shapes, told apart by their colours.
make_photos() {
  local folder=$1; shift
  mkdir -p "$folder"
  local colours=(red yellow purple orange white)
  local i=0
  for n in "$@"; do
    convert -size 640x400 xc:skyblue -fill red -draw "rectangle 20,20 260,140" \
      -fill darkgreen -draw "rectangle 400,250 620,380" \
      -fill "${colours[i % ${#colours[@]}]}" -draw "circle 320,200 320,$((240 + 15 * i))" \
      "$folder/$n.jpg"
    i=$((i + 1))
  done
}

# The server picks a display no other server holds and names it once it
# takes connections: a number drawn by chance could be another look's, whose
# screen would then be shot and sent the keys.
start_display() {
  local ready="$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$ready" >/dev/null 2>&1 &
  xvfb=$!
  local waited=0
  until grep -q '^[0-9][0-9]*$' "$ready" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$waited" -ge 300 ]; then
      echo "Xvfb did not start" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=:$(cat "$ready")
  # A window manager, so that stacking, focus and maximising behave as on a
  # desktop: message boxes in front, a window raised by a second start.
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
}
shot() { import -window root "$shots/$1.png"; }
# The program as a user without root's override of file modes (as root it
# would write a file its owner made read-only): a wrapper around $program,
# which later starts run through.
program_as_user() {
  wrapper="$work/as-user"
  printf '#!/bin/sh\nexec setpriv --bounding-set=-all --inh-caps=-all %q "$@"\n' \
    "$(realpath "$program")" >"$wrapper"
  chmod +x "$wrapper"
  PICROVA_PROGRAM=$wrapper
}
start() {
  if [ -n "${PICROVA_PROGRAM:-}" ]; then "$PICROVA_PROGRAM" "$@" >"$work/program.log" 2>&1 &
  else ./run.sh "$@" >"$work/program.log" 2>&1 & fi
  app=$!
}
# One run that answers the first start's set-up, so that the runs looked at
# are those of a user who has started the program before.
skip_first_start() {
  start "$@"
  sleep "${PICROVA_LOOK_START:-10}"
  for _ in 1 2 3 4 5; do xdotool key Return; sleep 1.5; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
  sleep 1
}
# The program started (with ARGS) and its "MP3 Music Explorer" tab shown.
start_music_explorer() {
  start "$@"
  sleep "${PICROVA_LOOK_START:-20}"
  xdotool mousemove 273 148 click 1   # the "MP3 Music Explorer" tab
  sleep 4
}
# In the music explorer: File > Browse... of folder $1, typed into the
# folder question.
browse_music_folder() {
  xdotool mousemove 107 93 click 1; sleep 2   # File
  xdotool mousemove 148 115 click 1; sleep 3  # Browse...
  xdotool key ctrl+a
  xdotool type --delay 50 "$1"
  xdotool key Return
  sleep 10
}
# In the music explorer: every row of the track list selected and one edit
# of all of them in the tag editor, the album "New Album" typed and saved;
# screenshots 2 to 4 of the steps.
# The music explorer of a first started window on folder $1, looked at as
# it was browsed ("1-browsed") and with its track list scrolled right (the
# shot named $2), then scrolled back.
show_music_folder() {
  start_display
  skip_first_start
  start_music_explorer
  browse_music_folder "$1"
  shot 1-browsed
  xdotool mousemove 1100 540 click 1; sleep 1   # the track list scrolled right
  shot "$2"
  xdotool mousemove 400 540 click 1; sleep 1   # and back
}

edit_album_of_all_rows() {
  xdotool mousemove 700 300 click 1; sleep 1   # a row of the track list
  xdotool key ctrl+a; sleep 1
  shot 2-all-selected
  xdotool key ctrl+e; sleep 4
  shot 3-edit-dialog
  xdotool mousemove 678 324 click 1; sleep 1   # Album
  xdotool type --delay 50 "New Album"
  shot 4-album-typed
  xdotool mousemove 614 631 click 1   # Save
  sleep 10
}
# The program's window closed by its keys, and the program waited for.
close_program() {
  xdotool key alt+F4
  for _ in $(seq 1 30); do
    # Gone, or ended and not yet reaped by this shell.
    case $(ps -o stat= -p "$app" 2>/dev/null || true) in
      "" | Z*) break ;;
    esac
    sleep 1
  done
  app=
}
# The launcher as it ships: copied with its title picture into a folder of
# its own ($medium), beside which its ini file goes. `start_launcher` starts
# it there, waits for its window and clicks its Start button: the window is
# 320 pixels wide, centred on the 1280x800 screen, its buttons along its
# bottom.
make_launcher_medium() {
  medium="$work/medium"
  mkdir -p "$medium"
  cp "${TOLLWICK_PROGRAM:-build/test/app/tollwick}" "$medium/tollwick"
  cp launcher/tollwick.jpg "$medium/"
}
start_launcher() {
  "$medium/tollwick" >>"$work/launcher.log" 2>&1 &
  app=$!
  sleep 6
  shot 1-window
  xdotool mousemove 532 566 click 1
  sleep 4
}

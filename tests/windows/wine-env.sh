# Sourced by the Windows test scripts: a Wine prefix of the build's own,
# set up once (its first start takes a while and runs in the background:
# wineserver -w waits for it to finish), quiet, in UTC.
WINDOWS_BUILD=${WINDOWS_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/windows}
export WINEPREFIX="$WINDOWS_BUILD/wine-prefix"
export WINEDEBUG=-all
# No .NET or HTML engine prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export TZ=UTC
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Setting up the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# Keeps one Wine server (and Wine's own services) running for a series of
# runs. The services are started here with no terminal or pipe of the
# caller's, since they outlive the program that starts them and a pipe they
# held would keep the caller (CTest, a command substitution) waiting.
start_wine_server() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Starts an X server of the caller's own (Xvfb, on a free display) for
# Wine's windows and the browser, and exports DISPLAY; XVFB_PID is its
# process, for the caller to end. Call it before start_wine_server, whose
# services take the display from the environment.
start_x_server() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
  [[ -s "$display_file" ]] || { echo "Xvfb did not start" >&2; rm -f "$display_file"; return 1; }
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
}

# Makes the program take the Windows program at $1 for Microsoft Edge: the
# default value of Edge's "App Paths" key, the user's.
register_as_edge() {
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /ve \
    /d "$(winepath -w "$1" 2>/dev/null)" /f >/dev/null 2>&1
}

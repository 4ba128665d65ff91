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

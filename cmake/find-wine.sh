# Finds the 64-bit Wine loader and the wineserver of the same Wine wherever the packaging
# put them; sourced (". find-wine.sh") by every script that runs the win64 build. Exports
# QUILLORA_WINE and QUILLORA_WINESERVER, or ends the sourcing script with a message.
# Values already set are kept: scripts/test finds Wine once for the whole run, and a user
# can choose a Wine that way. Shell builtins only. QUILLORA_WINE_ROOT, for the fixture
# test, is put before the fixed places searched.

quillora_is_program() {
  [ -n "$1" ] && [ -f "$1" ] && [ -x "$1" ]
}

# The wineserver beside the loader $1, else the first one on PATH.
quillora_wineserver_for() {
  for _quillora_server in "${1%/*}/wineserver64" "${1%/*}/wineserver" \
    "$(command -v wineserver64)" "$(command -v wineserver)"; do
    if quillora_is_program "$_quillora_server"; then
      echo "$_quillora_server"
      return 0
    fi
  done
  return 1
}

quillora_find_wine() {
  _quillora_root=${QUILLORA_WINE_ROOT:-}
  if [ -n "${QUILLORA_WINE:-}" ]; then
    if ! quillora_is_program "$QUILLORA_WINE"; then
      echo "Wine: QUILLORA_WINE=$QUILLORA_WINE is not a program" >&2
      return 1
    fi
    if [ -z "${QUILLORA_WINESERVER:-}" ]; then
      QUILLORA_WINESERVER=$(quillora_wineserver_for "$QUILLORA_WINE") || {
        echo "Wine: no wineserver beside QUILLORA_WINE=$QUILLORA_WINE; set QUILLORA_WINESERVER" >&2
        return 1
      }
    elif ! quillora_is_program "$QUILLORA_WINESERVER"; then
      echo "Wine: QUILLORA_WINESERVER=$QUILLORA_WINESERVER is not a program" >&2
      return 1
    fi
    export QUILLORA_WINE QUILLORA_WINESERVER
    return 0
  fi
  # Debian's wine64 package, multiarch and other distributions' layouts, WineHQ's packages
  # in /opt, then PATH; a plain "wine" only where it is the 64-bit loader of a newer Wine.
  for _quillora_loader in "$_quillora_root/usr/lib/wine/wine64" \
    "$_quillora_root/usr/lib/x86_64-linux-gnu/wine/wine64" "$_quillora_root/usr/lib64/wine/wine64" \
    "$_quillora_root/usr/bin/wine64" "$_quillora_root"/opt/wine-*/bin/wine64 "$(command -v wine64)" \
    "$_quillora_root"/opt/wine-*/bin/wine "$(command -v wine)"; do
    quillora_is_program "$_quillora_loader" || continue
    _quillora_server=$(quillora_wineserver_for "$_quillora_loader") || continue
    QUILLORA_WINE=$_quillora_loader
    QUILLORA_WINESERVER=$_quillora_server
    export QUILLORA_WINE QUILLORA_WINESERVER
    return 0
  done
  echo "Wine not found: no 64-bit loader (wine64) with a wineserver in /usr/lib/wine," >&2
  echo "/usr/lib/x86_64-linux-gnu/wine, /usr/lib64/wine, /usr/bin, /opt/wine-*/bin or PATH." >&2
  echo "Install Debian's wine64 package (scripts/setup does), or set QUILLORA_WINE to the" >&2
  echo "64-bit Wine loader (and QUILLORA_WINESERVER to its wineserver)." >&2
  return 1
}

quillora_find_wine || exit 1

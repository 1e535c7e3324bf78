# Sourced by the scripts that run the Windows programs under Wine.
#
# ensure_wine_prefix: makes the 32-bit Wine prefix at $WINEPREFIX unless it
# is there already, with unmanaged windows: without a window manager (Xvfb
# has none), Wine would wait for one on every window that hides.
ensure_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
}

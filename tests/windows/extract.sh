#!/usr/bin/env bash
# Unpacking under Wine: the browser opens in the user's folder on drive C:, lists Wine's drives
# with C:\ first, a new folder is made there through the new-folder window, and the starter
# package unpacks into it as it went in (the progress window of so small a package may come and
# go between two looks, so it is not looked for: bars.sh watches the large package's).
source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin
e2e_start_menu
profile=${WINEPREFIX:?}/drive_c/users/$(id -un)
[[ -d $profile ]] || e2e_fail "no Windows user folder at $profile"
name=wine-unpack-$$
dest=$profile/$name
E2E_STRAYS+=("$dest")

e2e_select_title 0
e2e_open_browser
shot=$(e2e_shot browser)
e2e_expect_picture "$shot" "$E2E_GFX/BROWSER.BMP" "$E2E_BROWSER_X" "$E2E_BROWSER_Y" 1 1 4 200 420 250 480 280 10 396 200 380 ||
    e2e_fail "BROWSER.BMP is not the browser's background"
e2e_make_folder "$name"
[[ -d $dest ]] || e2e_fail "the new-folder window did not make $dest"
e2e_browser_ok
e2e_wait_same_tree "$E2E_SOURCES/STARTER/Starter Kit" "$dest/Starter Kit" ||
    e2e_fail "the starter package did not unpack into $dest as it went in"
e2e_wait_window_gone "$(skin_px unzipformwidth)" "$(skin_px unzipformheight)" 10 || e2e_fail "the progress window stayed"
# Nothing half-written or hidden is left behind.
leftovers=$(find "$dest" -name '.tavimo-*')
[[ -z $leftovers ]] || e2e_fail "temporary files were left: $leftovers"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"
e2e_log "PASS"

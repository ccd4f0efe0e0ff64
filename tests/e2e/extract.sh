#!/usr/bin/env bash
# Unpacking: a ZIP package chosen from the list goes into a folder made with the new-folder
# window, and what comes out is byte for byte what went into the archive. A second package then
# goes into the same folder, which the browser remembers.
source "$(dirname "$0")/lib.sh"
e2e_begin
[[ -d $E2E_SOURCES/STARTER && -d $E2E_SOURCES/EXTRAS ]] || e2e_fail "no unpacked sources in '$E2E_SOURCES'"
e2e_start_menu

name="Unpacked $$"
# Should the browser not reach our folder, the new folder would land in one of these.
E2E_STRAYS+=("/$name" "/tmp/$name")
dest=$E2E_WORK/target/$name

e2e_select_title 0
e2e_open_browser
shot=$(e2e_shot browser)
e2e_expect_picture "$shot" "$E2E_GFX/BROWSER.BMP" "$E2E_BROWSER_X" "$E2E_BROWSER_Y" 1 1 4 200 420 250 480 280 10 396 200 380 ||
    e2e_fail "BROWSER.BMP is not the browser's background"
e2e_expect_picture "$shot" "$E2E_GFX/MAKEDIR1.BMP" $((E2E_BROWSER_X + $(skin_px browserdirbuttonleft))) \
    $((E2E_BROWSER_Y + $(skin_px browserdirbuttontop))) "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "MAKEDIR1.BMP is not at the new-folder button"

e2e_browse_to "$E2E_BROWSER_X" "$E2E_BROWSER_Y" "$E2E_WORK/target"
e2e_shot browsed >/dev/null
e2e_make_folder "$name"
e2e_wait_for 5 test -d "$dest" || e2e_fail "the new-folder window did not make $dest: $(ls -A "$E2E_WORK/target")"
e2e_shot folder-made >/dev/null
e2e_browser_ok
e2e_wait_same_tree "$E2E_SOURCES/STARTER/Starter Kit" "$dest/Starter Kit" ||
    e2e_fail "the starter package did not unpack into $dest as it went in"
e2e_wait_window_gone "$(skin_px unzipformwidth)" "$(skin_px unzipformheight)" 10 || e2e_fail "the progress window stayed"

# The second package: named in lower case in the catalogue, and its title has a comma.
xdotool mousemove $((E2E_MAIN_X + 332)) $((E2E_MAIN_Y + 200))
e2e_select_title 1
e2e_open_browser
e2e_shot browser-again >/dev/null
e2e_browser_ok
e2e_wait_same_tree "$E2E_SOURCES/EXTRAS/extras" "$dest/extras" ||
    e2e_fail "the extras package did not unpack into $dest as it went in"
e2e_wait_window_gone "$(skin_px unzipformwidth)" "$(skin_px unzipformheight)" 10 || e2e_fail "the progress window stayed"
e2e_shot done >/dev/null
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"

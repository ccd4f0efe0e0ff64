#!/usr/bin/env bash
# Cancel: the large package unpacks with its two bars moving while the main window stays inert;
# the progress window's cancel button stops it halfway, and the menu is usable again at once.
source "$(dirname "$0")/lib.sh"
e2e_begin
command -v unzip >/dev/null || e2e_skip "unzip is not installed"
# On one core the layer writes without helper threads, slowly enough that a cancel lands while
# the package is still unpacking; on many it can finish the package before a click arrives.
E2E_PROGRAM=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')" "${E2E_PROGRAM[@]}")
e2e_start_menu

uw=$(skin_px unzipformwidth)
uh=$(skin_px unzipformheight)
dest=$E2E_WORK/target
big_files=$(unzip -Z1 "$E2E_DISC/PACKAGES/BIGDATA.ZIP" 2>/dev/null | grep -c '\.bin$' || true)
((big_files > 1000)) || e2e_fail "the large package holds only $big_files data files"

e2e_select_title 2
e2e_open_browser
e2e_browse_to "$E2E_BROWSER_X" "$E2E_BROWSER_Y" "$dest"
e2e_browser_ok
found=$(e2e_wait_window "$uw" "$uh" 5) || e2e_fail "the progress window (${uw}x${uh}) did not open"
read -r _ ux uy <<<"$found"

# While it runs, the main window's buttons do not light up.
exit_x=$((E2E_MAIN_X + $(skin_px mainfrmexitbuttonleft)))
exit_y=$((E2E_MAIN_Y + $(skin_px mainfrmexitbuttontop)))
xdotool mousemove $((exit_x + 20)) $((exit_y + 18))

# Watch until the whole-package bar (the second) shows some fill but is not full yet.
bar2_x=$((ux + $(skin_px unzipprogress2left)))
bar2_y=$((uy + $(skin_px unzipprogress2top)))
read -r bar_width _ < <(identify -format '%w %h\n' "$E2E_GFX/PROGRESS1.BMP")
moving=
# The count of existing files comes first, and a slow build takes longer over it: a bound, not a
# number of looks.
deadline=$((SECONDS + 5 * E2E_WAIT_SCALE))
while ((SECONDS <= deadline)); do
    shot=$(e2e_shot progress)
    if fill=$(e2e_bar_fill "$shot" "$bar2_x" "$bar2_y" 2>/dev/null) && ((fill > 0 && fill < bar_width)); then
        moving=1
        break
    fi
    sleep 0.05
done
[[ -n $moving ]] || e2e_fail "the second bar never showed a part done (last: ${fill:-no bar} of $bar_width pixels)"

# Cancel, by its caption, at once: the package takes well under a second to unpack on a fast
# machine, so the look at the screenshot waits until after the click.
e2e_click $(($(skin_px unzipcanceltextleft) + 10)) $(($(skin_px unzipcanceltexttop) + 8)) "$ux" "$uy"
e2e_expect_picture "$shot" "$E2E_GFX/UNZIP.BMP" "$ux" "$uy" 1 1 4 60 550 20 10 180 200 170 ||
    e2e_fail "UNZIP.BMP is not the progress window's background"
e2e_expect_picture "$shot" "$E2E_GFX/EXIT1.BMP" "$exit_x" "$exit_y" "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "the exit button lit up during the unpacking"
e2e_wait_window_gone "$uw" "$uh" 3 || e2e_fail "the progress window did not close on cancel"
sleep 0.5
written=$(find "$dest" -name '*.bin' -type f | wc -l)
e2e_log "cancelled after $written of $big_files files"
((written < big_files)) || e2e_fail "the whole package was written: cancel came too late or did nothing"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

# The menu is live again: the exit button lights up, and a new selection shows its picture.
xdotool mousemove $((exit_x + 22)) $((exit_y + 18))
sleep 0.4
shot=$(e2e_shot after-cancel)
e2e_expect_picture "$shot" "$E2E_GFX/EXIT2.BMP" "$exit_x" "$exit_y" "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "the exit button does not light up after the cancel"
e2e_select_title 0
shot=$(e2e_shot selected-after-cancel)
e2e_expect_picture "$shot" "$E2E_DISC/MENUDATA/PICS/STARTER.BMP" \
    $((E2E_MAIN_X + $(skin_px mainfrmpictleft))) $((E2E_MAIN_Y + $(skin_px mainfrmpicttop))) 20 20 138 120 ||
    e2e_fail "a selection after the cancel does not show its picture"

e2e_log "PASS"

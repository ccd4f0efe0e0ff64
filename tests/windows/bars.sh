#!/usr/bin/env bash
# The large package under Wine: the browser opens in the user's folder on drive C:, a new folder is
# made there through the new-folder window, and while the package unpacks into it the progress
# window shows both bars in the skin's colours, the file bar filled and the whole-archive bar
# partly filled and growing from one look to a later one. What lands on disk is what unzip makes of
# the archive, the message names the folder by its Windows path and goes when the main window is
# clicked. Nothing is typed into the folder list.
source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin
command -v unzip >/dev/null || e2e_skip "unzip is not installed"
e2e_start_menu
user=$(id -un)
profile=${WINEPREFIX:?}/drive_c/users/$user
[[ -d $profile ]] || e2e_fail "no Windows user folder at $profile"
name=wine-bars-$$
dest=$profile/$name
E2E_STRAYS+=("$dest")
archive=$E2E_DISC/PACKAGES/BIGDATA.ZIP
files=$(unzip -Z1 "$archive" | grep -vc '/$')
((files > 1000)) || e2e_fail "the large package holds only $files files"
# The folder as the Windows program names it.
windows_target="C:\\users\\$user\\$name\\"
uw=$(skin_px unzipformwidth)
uh=$(skin_px unzipformheight)
read -r bar_width _ < <(identify -format '%w %h\n' "$E2E_GFX/PROGRESS1.BMP")

e2e_select_title 2
e2e_open_browser
e2e_make_folder "$name"
[[ -d $dest ]] || e2e_fail "the new-folder window did not make $dest"
e2e_browser_ok
found=$(e2e_wait_window "$uw" "$uh" 5) || e2e_fail "the progress window (${uw}x${uh}) did not open"
read -r _ ux uy <<<"$found"
bar1_x=$((ux + $(skin_px unzipprogress1left)))
bar1_y=$((uy + $(skin_px unzipprogress1top)))
bar2_x=$((ux + $(skin_px unzipprogress2left)))
bar2_y=$((uy + $(skin_px unzipprogress2top)))

# Looks until a screenshot shows the file bar filled and the whole-archive bar filled further than
# $1 pixels but not to its end; sets shot, file_fill and archive_fill. The count of existing files
# comes first and Wine is slow to start the run on a loaded machine: a bound, not a number of looks.
look_for_progress()
{
    local beyond=$1 tag=$2 deadline=$((SECONDS + 10 * E2E_WAIT_SCALE))
    while ((SECONDS <= deadline)) && e2e_has_window "$uw" "$uh"; do
        shot=$(e2e_shot "$tag")
        # A look taken as the window closes shows no bars at all.
        if file_fill=$(e2e_bar_fill "$shot" "$bar1_x" "$bar1_y" 2>"$E2E_WORK/bar.err") &&
            archive_fill=$(e2e_bar_fill "$shot" "$bar2_x" "$bar2_y" 2>>"$E2E_WORK/bar.err") &&
            ((file_fill > 0 && archive_fill > beyond && archive_fill < bar_width)); then
            return 0
        fi
        sleep 0.05
    done
    e2e_has_window "$uw" "$uh" && [[ -s $E2E_WORK/bar.err ]] && e2e_fail "$(tail -n 1 "$E2E_WORK/bar.err")"
    return 1
}
look_for_progress 0 progress ||
    e2e_fail "no look showed both bars filled while the package unpacked (last: file bar ${file_fill:-?}, whole archive ${archive_fill:-?} of $bar_width)"
e2e_log "first look: file bar $file_fill, whole archive $archive_fill of $bar_width pixels"
e2e_expect_picture "$shot" "$E2E_GFX/UNZIP.BMP" "$ux" "$uy" 1 1 4 60 550 20 10 180 200 170 ||
    e2e_fail "UNZIP.BMP is not the progress window's background"
first=$archive_fill
look_for_progress "$first" progress-later ||
    e2e_fail "the whole-archive bar did not grow past $first of $bar_width pixels while the package unpacked"
e2e_log "later look: file bar $file_fill, whole archive $archive_fill of $bar_width pixels"

e2e_wait_window_gone "$uw" "$uh" 60 || e2e_fail "the progress window stayed"
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
e2e_expect_message_shown "Unpacked $files files into $windows_target" message "the message after the run"
# A click on the main window (its picture, which does nothing of its own) takes the focus, and
# the message goes, as the system gives the focus to a window pressed.
e2e_click 20 20 $((E2E_MAIN_X + $(skin_px mainfrmpictleft))) $((E2E_MAIN_Y + $(skin_px mainfrmpicttop)))
e2e_wait_window_gone "$mw" "$mh" 5 || e2e_fail "a click on the main window did not put the message away"

# What lands on disk, against what unzip makes of the archive.
unzip -qq "$archive" -d "$E2E_WORK/want"
diff -r "$E2E_WORK/want" "$dest" >&2 || e2e_fail "the large package did not unpack into $dest as it went in"
leftovers=$(find "$dest" -name '.tavimo-*')
[[ -z $leftovers ]] || e2e_fail "temporary files were left: $leftovers"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"
e2e_log "PASS"

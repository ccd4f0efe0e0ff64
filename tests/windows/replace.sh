#!/usr/bin/env bash
# Unpacking on another drive and over files already there, under Wine: the browser's drive list
# holds Wine's drives, C: first and Z: (the root of the Linux file system) last; Z:, chosen from
# the keyboard, is where the new-folder window makes a folder of this run, the starter package
# unpacks there and the message names the folder by its Windows path. Unpacked again, the menu
# asks whether to replace the files that are there: Replace writes a file the user changed back as
# it went in; Keep existing files leaves a changed file alone and writes only the one the user
# deleted. Nothing is typed into the folder list: its type-ahead, late under a loaded Wine, could
# open a folder of another run beside ours in /tmp.
source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin
[[ -d $E2E_SOURCES/STARTER ]] || e2e_fail "no unpacked sources in '$E2E_SOURCES'"
e2e_start_menu
source=$E2E_SOURCES/STARTER/Starter\ Kit
name=tavimo-wine-$$
dest=/$name
E2E_STRAYS+=("$dest")
kit=$dest/Starter\ Kit
# The folder as the Windows program names it.
windows_target="Z:\\$name\\"
files=$(find "$source" -type f | wc -l)
uw=$(skin_px unzipformwidth)
uh=$(skin_px unzipformheight)
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)

# Unpacks the first title into the folder the browser shows (after $1, a step in the open
# browser), answering the question about existing files with the keys $2 when one is expected.
unpack()
{
    local in_browser=$1 answer=${2:-}
    e2e_select_title 0
    e2e_open_browser
    $in_browser
    e2e_browser_ok
    if [[ -n $answer ]]; then
        e2e_wait_for 5 question_shown || e2e_fail "no question about the files already in the folder"
        e2e_has_window "$uw" "$uh" && e2e_fail "the run started before the question was answered"
        e2e_shot "question-$answer" >/dev/null
        # The question opens on its default answer, Keep existing files; Replace is the one before it.
        case $answer in
        replace) xdotool key shift+Tab && sleep 0.2 && xdotool key space ;;
        keep) xdotool key Return ;;
        esac
        e2e_wait_for 5 question_gone || e2e_fail "the question stayed after its answer"
    fi
    e2e_wait_window_gone "$uw" "$uh" 10 || e2e_fail "the progress window stayed"
}
question_shown() { [[ -n $(xdotool search --onlyvisible --name '^Replace existing files\?$' 2>/dev/null) ]]; }
question_gone() { ! question_shown; }

# Reads the message that says where the files went: $1 files; named $2 in the shots.
expect_unpacked()
{
    local count=$1 tag=$2
    e2e_expect_message_shown "Unpacked $count $([[ $count == 1 ]] && echo file || echo files) into $windows_target" \
        "$tag" "the message after the $tag run"
    # Esc puts it away.
    xdotool key Escape
    e2e_wait_window_gone "$mw" "$mh" 5 || e2e_fail "the message stayed after the $tag run"
}

# The drive list has the browser's first focus: End picks its last drive, Z:, whose root the
# folder list then shows; the new folder is made there.
to_drive_z()
{
    xdotool key End
    sleep 0.4
    e2e_shot drive-z >/dev/null
    e2e_make_folder "$name"
    e2e_wait_for 5 test -d "$dest" || e2e_fail "the new-folder window did not make $dest on drive Z:"
}
unpack to_drive_z
e2e_wait_same_tree "$source" "$kit" || e2e_fail "the starter package did not unpack into $kit through drive Z:"
expect_unpacked "$files" first

echo "changed by the user" >"$kit/README.TXT"
# The browser remembers the folder.
unpack : replace
e2e_wait_same_tree "$source" "$kit" || e2e_fail "Replace did not write the package's files back"
expect_unpacked "$files" replaced

echo "changed by the user" >"$kit/README.TXT"
rm "$kit/docs/GUIDE.TXT"
unpack : keep
[[ $(cat "$kit/README.TXT") == "changed by the user" ]] || e2e_fail "Keep existing files replaced a file"
cmp -s "$source/docs/GUIDE.TXT" "$kit/docs/GUIDE.TXT" || e2e_fail "Keep existing files did not write the deleted file"
expect_unpacked 1 kept

leftovers=$(find "$kit" -name '.tavimo-*')
[[ -z $leftovers ]] || e2e_fail "temporary files were left: $leftovers"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"
e2e_log "PASS"

#!/usr/bin/env bash
# A program package: the action button starts it. The message window says what is being run,
# shortened in the middle to fit, and the disc's setup program leaves its note in the temporary
# folder.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

note=$TMPDIR/tavimo-setup-ran.txt
e2e_select_title 3
e2e_click_main_caption unpack
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
# Nothing else takes the focus here (the setup program opens no window), so the message window
# must show and stay until the check is done.
found=$(e2e_wait_window "$mw" "$mh" 5) || e2e_fail "the message window (${mw}x${mh}) did not show"
read -r _ mx my <<<"$found"
sleep 0.3
shot=$(e2e_shot message)
e2e_expect_picture "$shot" "$E2E_GFX/MESSAGES.BMP" "$mx" "$my" 1 1 3 10 180 5 3 55 356 60 ||
    e2e_fail "MESSAGES.BMP is not the message window's background"

# Its text as it should read: "Executing " and the program's path as the catalogue names it
# under the disc's folder, drawn by stock labels with the skin's font and colours, shortened in
# the middle to what the window shows. The full text drawn the same way, cut at both ends by the
# window, must look clearly different, or the comparison could not tell the two apart.
package=$(sed -n 4p "$E2E_DISC/MENUDATA/MENUDATA.INI" | cut -d, -f1)
printf 'Executing %s/%s\n' "$(cd "$E2E_DISC" && pwd -P)" "$package" >"$E2E_WORK/message.txt"
bold=0
[[ $(grep -i '^fontbold=' "$E2E_SKIN" | head -n 1 | tr -d '\r') == fontbold=true ]] && bold=1
top=$(skin_px messagetexttop)
shadow_top=$(( ($(skin_value messagetexttop) + 15) / 15 ))
draw_message() # MODE OUT FACE-LEFT FACE-WIDTH SHADOW-LEFT SHADOW-WIDTH
{
    local mode=$1
    shift
    "${TAVIMO_TEXTREF:?TAVIMO_TEXTREF must name the reference renderer}" "$mode" "$1" "$E2E_GFX/MESSAGES.BMP" \
        "$mw" "$mh" "$(skin_value font)" "$(skin_value fontsize)" "$bold" \
        "$(skin_value forecolor)" "$(skin_value backcolor)" "$E2E_WORK/message.txt" \
        "$2" "$top" "$3" 17 "$4" "$shadow_top" "$5" 17 || e2e_fail "the reference renderer failed"
}
# The design-time lefts and widths of the pair, -120/5655 and 15/5415 twips, widened by what the
# skin adds to the window's design width of 6780 twips.
extra=$(( mw > 452 ? mw - 452 : 0 ))
draw_message --label "$E2E_SHOTS/message-expected.png" -8 $((377 + extra)) 1 $((361 + extra))
draw_message --label-uncut "$E2E_SHOTS/message-uncut.png" -8 $((377 + extra)) 1 $((361 + extra))
band="${mw}x20+0+$((top - 1))"
convert "$shot" -crop "${mw}x${mh}+${mx}+${my}" +repage -crop "$band" +repage "$E2E_SHOTS/message-text.png"
for f in expected uncut; do
    convert "$E2E_SHOTS/message-$f.png" -crop "$band" +repage "$E2E_SHOTS/message-$f-band.png"
done
differing() { compare -metric AE -fuzz 25% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
right=$(differing "$E2E_SHOTS/message-text.png" "$E2E_SHOTS/message-expected-band.png")
wrong=$(differing "$E2E_SHOTS/message-uncut-band.png" "$E2E_SHOTS/message-expected-band.png")
e2e_log "message text against its reference: $right pixels differ; the uncut text against it: $wrong"
awk -v r="$right" -v n=$((mw * 20)) 'BEGIN { exit !(r + 0 <= n / 200) }' ||
    e2e_fail "the message differs from its reference in $right pixels (see message-text.png, message-expected.png)"
awk -v r="$right" -v w="$wrong" 'BEGIN { exit !(w + 0 > 5 * (r + 20)) }' ||
    e2e_fail "the reference cannot tell a shortened text from a cut one ($wrong pixels against $right)"

for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
[[ -s $note ]] || e2e_fail "the setup program left no note in $note"
grep -q 'SETUP.SH' "$note" || e2e_fail "the note does not name the setup program: $(cat "$note")"
e2e_log "note: $(tr '\n' ' ' <"$note")"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"

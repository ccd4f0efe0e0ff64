#!/usr/bin/env bash
# Hover buttons: the pointer over a button's normal image shows its highlighted bitmap in its
# place. With no title selected the info and action buttons stay dark (and put out the exit
# button's light); once a title is selected they light up too, one button at a time.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

place() { # button -> "x y" on the screen
    echo $((E2E_MAIN_X + $(skin_px "mainfrm${1}buttonleft"))) $((E2E_MAIN_Y + $(skin_px "mainfrm${1}buttontop")))
}
# Points at the button's icon, left of its caption.
hover() {
    local x y
    read -r x y < <(place "$1")
    xdotool mousemove $((x + 20)) $((y + 18))
}
# Prints a screenshot named $1 once button $2 shows its image $3 (1 normal, 2 lit): each move
# changes one button's look at least, and a busy machine shows it a little later.
shot_once() {
    local x y
    read -r x y < <(place "$2")
    e2e_wait_picture "$1" "$E2E_GFX/${2^^}$3.BMP" "$x" "$y" 2 "${E2E_BUTTON_PROBES[@]}" ||
        e2e_fail "the $2 button does not show ${2^^}$3.BMP in $1"
}
expect_button() { # shot button 1|2
    local x y
    read -r x y < <(place "$2")
    e2e_expect_picture "$1" "$E2E_GFX/${2^^}$3.BMP" "$x" "$y" "${E2E_BUTTON_PROBES[@]}" ||
        e2e_fail "the $2 button does not show ${2^^}$3.BMP in $(basename "$1")"
}

hover exit
shot=$(shot_once exit-lit exit 2)
expect_button "$shot" info 1
expect_button "$shot" unpack 1

# No title selected yet: the info button does not light up and the exit button goes dark.
hover info
shot_once info-without-selection exit 1 >/dev/null
# Time for a wrong light to show.
sleep 0.4
shot=$(e2e_shot info-without-selection)
expect_button "$shot" info 1
expect_button "$shot" exit 1

e2e_select_title 0
hover info
shot=$(shot_once info-lit info 2)
expect_button "$shot" exit 1
expect_button "$shot" unpack 1

# Straight onto the next button: only the new one is lit.
hover unpack
shot=$(shot_once unpack-lit unpack 2)
expect_button "$shot" info 1

# The window's own background puts every light out.
xdotool mousemove $((E2E_MAIN_X + 332)) $((E2E_MAIN_Y + 200))
shot=$(shot_once all-dark unpack 1)
expect_button "$shot" info 1
expect_button "$shot" exit 1

e2e_log "PASS"

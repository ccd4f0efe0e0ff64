#!/usr/bin/python3
"""The menu as a screen reader meets it: the accessibility tree and the events that Orca reads,
over the real AT-SPI bus, while the keys are pressed with xdotool as a user without a pointer
presses them.

Usage: reader.py MENU_PID DISC_FOLDER HOME_FOLDER
Every wait is for a condition and gives up after its bound times TAVIMO_E2E_WAIT_SCALE. Exits
0 when all holds, 1 with a reason when something does not.
"""

import os
import re
import subprocess
import sys
import threading
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The text call Orca makes is the one the library marks as old; it is the one asked about here.
warnings.filterwarnings("ignore", category=DeprecationWarning)

MENU_PID = int(sys.argv[1])
DISC = sys.argv[2]
HOME = sys.argv[3]
SCALE = float(os.environ.get("TAVIMO_E2E_WAIT_SCALE", "4"))

EVENT_KINDS = [
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:property-change:accessible-value",
    "object:text-changed",
]


class Failure(Exception):
    pass


def log(text):
    print("[reader] " + text, file=sys.stderr, flush=True)


def safe(call, default=""):
    try:
        return call()
    except GLib.Error:
        return default


class Event:
    """What a listener learns of one event, read at once, while its source still exists."""

    def __init__(self, raw):
        self.kind = raw.type
        self.detail1 = raw.detail1
        source = raw.source
        self.role = safe(source.get_role_name)
        self.name = safe(source.get_name)
        self.description = safe(source.get_description)
        self.data = raw.any_data if isinstance(raw.any_data, str) else ""
        self.value = None
        if self.kind.startswith("object:property-change:accessible-value"):
            value = safe(source.get_value_iface, None)
            self.value = safe(value.get_current_value, None) if value else None

    def __repr__(self):
        return f"{self.kind} {self.role} {self.name!r} {self.data!r} {self.value}"


events = []


def on_event(raw):
    if safe(raw.source.get_process_id, 0) == MENU_PID:
        events.append(Event(raw))


listener = Atspi.EventListener.new(on_event)
for kind in EVENT_KINDS:
    listener.register(kind)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition, bound):
    """Pumps the events until `condition()` returns something true; fails after `bound` s."""
    deadline = time.monotonic() + bound * SCALE
    while True:
        pump()
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"{what} (within {bound * SCALE:.0f} s)")
        time.sleep(0.02)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)


def focused_since(since, role, name=None):
    for e in events[since:]:
        if e.kind.startswith("focus") and e.role == role and (name is None or e.name == name):
            return e
    return None


def press(name, role, target=None, bound=10):
    """Presses a key and waits until the focus lands on the `role` named `target`: a key pressed
    before the window it is meant for has the focus would go elsewhere."""
    since = len(events)
    key(name)
    return wait_for(f"the focus on the {role} {target or ''} after {name}",
                    lambda: focused_since(since, role, target), bound)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and safe(app.get_process_id, 0) == MENU_PID:
            return app
    return None


def windows(app, role=None, name=None):
    found = []
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if not window:
            continue
        if (role is None or window.get_role_name() == role) and (name is None or window.get_name() == name):
            if window.get_state_set().contains(Atspi.StateType.SHOWING):
                found.append(window)
    return found


def tree(node, depth=0):
    """Every object below `node`, as (depth, role, name, description, object)."""
    items = []
    for i in range(safe(node.get_child_count, 0)):
        child = safe(lambda: node.get_child_at_index(i), None)
        if child is None:
            continue
        items.append((depth, child.get_role_name(), child.get_name(), safe(child.get_description), child))
        if child.get_role_name() != "list":  # the items of a list are checked where they matter
            items.extend(tree(child, depth + 1))
    return items


def settle(app):
    """Waits until the menu has sent every event of what came before: a call to it is answered
    after the events it sent earlier, and those are delivered first."""
    app.get_child_count()
    pump()


def spoken_focus(since):
    """The names the focus events from `since` on would make a reader speak, in order."""
    return [e.name for e in events[since:] if e.kind.startswith("focus") or
            (e.kind == "object:state-changed:focused" and e.detail1 == 1)]


def hidden_text(text):
    """Whether `text` is what only a hidden helper holds: a file name of the catalogue (the hidden
    lists) or the base folder (the hidden text box)."""
    return re.match(r"(?i)(menudata|packages|setup)\\", text) is not None or text == os.path.realpath(DISC) + "/"


def status_record(text):
    return text.count("|") >= 3


def check_no_hidden_news():
    for e in events:
        if hidden_text(e.name) or (e.kind.startswith("object:text-changed") and
                                   (hidden_text(e.data) or status_record(e.data))):
            raise Failure(f"a hidden helper control sent news: {e}")


def expect_alert(since, start, end, bound):
    """Waits for an alert that shows and takes the focus (what a reader reads out at once)."""
    def alert():
        shown = any(e.kind == "object:state-changed:showing" and e.detail1 == 1 and e.role == "alert"
                    for e in events[since:])
        return shown and focused_since(since, "alert")

    event = wait_for(f"an alert saying {start!r} with the focus", alert, bound)
    if not event.name.startswith(start) or not event.name.lower().endswith(end.lower()) or "\u2026" in event.name:
        raise Failure(f"the alert does not say the whole message: {event.name!r}")
    log(f"alert: {event.name!r}")
    return event


def word_at_end(text_object, length):
    """Asks a text box for the word at the end of its text; None when no answer came in 1 s."""
    answer = {}

    def ask():
        try:
            answer["range"] = Atspi.Text.get_text_at_offset(text_object, length, Atspi.TextBoundaryType.WORD_START)
        except GLib.Error as error:
            answer["error"] = error

    asker = threading.Thread(target=ask, daemon=True)
    asker.start()
    asker.join(1.0)
    if asker.is_alive():
        return None
    if "error" in answer:
        raise Failure(f"the text box answered with an error: {answer['error']}")
    return answer["range"]


def main_window_checks(app):
    main = wait_for("the main window as a frame named by the disc's title",
                    lambda: windows(app, "frame", "Tavimo Sample Disc"), 15)[0]
    objects = tree(main)
    lists = [o for o in objects if o[1] == "list"]
    if len(lists) != 1:
        raise Failure(f"the main window shows {len(lists)} lists to a screen reader, not the title list alone")
    for depth, role, name, description, _ in objects:
        if hidden_text(name) or hidden_text(description):
            raise Failure(f"a hidden helper control is in the tree: {role} {name!r}")
    labels = [o[2] for o in objects if o[1] == "label" and o[2]]
    doubled = {name for name in labels if labels.count(name) > 1}
    if doubled:
        raise Failure(f"captions in the tree twice (their shadows): {sorted(doubled)}")
    log(f"main window: {len(objects)} objects, labels {labels}")
    return main


def title_checks(app):
    for presses, title in ((1, "Starter Kit"), (2, "Big Data Pack (40 MB)")):
        since = len(events)
        key(*["Down"] * presses)
        wait_for(f"focus on the title {title!r}", lambda: title in spoken_focus(since), 5)
        settle(app)
        spoken = spoken_focus(since)
        if spoken[-1] != title:
            raise Failure(f"after Down the reader speaks {spoken[-1]!r}, not {title!r} (all: {spoken})")
        log(f"title spoken: {title!r}")


def browser_checks(app):
    since = len(events)
    press("Return", "combo box")
    browser = wait_for("the folder browser as a dialog named by its title",
                       lambda: windows(app, "dialog", "Where shall it go?"), 10)[0]
    objects = tree(browser)
    home = os.path.realpath(HOME)
    folders = [o[4] for o in objects if o[1] == "list" and o[2].endswith("folders")]
    if len(folders) != 1 or folders[0].get_description() != home:
        raise Failure(f"the folder list does not tell its path {home!r}: {[f.get_description() for f in folders]}")
    levels = [folders[0].get_child_at_index(i).get_description() for i in range(folders[0].get_child_count())]
    depth = home.count("/")
    if levels[: depth + 1] != [f"level {n + 1}" for n in range(depth + 1)]:
        raise Failure(f"the folders do not tell their level: {levels}")
    if not any(o[1] == "label" and o[2] == home + "/" for o in objects):
        raise Failure(f"the path line {home + '/'!r} is not in the tree: {[o[2] for o in objects if o[1] == 'label']}")
    log(f"browser: path {home!r}, levels {levels}")
    return since


def name_box_checks(app):
    press("Tab", "list", "Where shall it go?: folders")
    press("Tab", "push button", "New folder")
    press("Return", "text")
    key("K", "i", "t")

    def typed_box():
        boxes = [o[4] for w in windows(app, "dialog") for o in tree(w) if o[1] == "text"]
        return next((b for b in boxes if Atspi.Text.get_text(b, 0, -1) == "Kit"), None)

    text_object = wait_for("a text box that reads 'Kit' after typing it", typed_box, 5)
    answer = word_at_end(text_object, 3)
    if answer is None:
        raise Failure("the text box gave no answer within a second for the word at its end")
    log(f"word at the end: {answer.content!r} {answer.start_offset}-{answer.end_offset}")
    if answer.content != "Kit":
        raise Failure(f"the word at the end reads {answer.content!r}, not 'Kit'")
    press("Return", "push button", "New folder")  # makes the folder; the browser opens it


def unpack_checks(app):
    press("Tab", "push button", "OK")
    since = len(events)
    key("Return")
    target = os.path.join(os.path.realpath(HOME), "Kit")
    expect_alert(since, "Unpacked ", target + "/", 120)
    values = {}
    for e in events[since:]:
        if e.value is not None:
            values.setdefault(e.name, []).append(e.value)
    log("progress: " + ", ".join(f"{name!r} {len(v)} values up to {max(v)}" for name, v in values.items()))
    whole = next((v for name, v in values.items() if name.endswith("whole archive")), None)
    current = next((v for name, v in values.items() if name.endswith("current file")), None)
    if not whole or not current:
        raise Failure(f"the progress bars sent no values by their names: {list(values)}")
    rising = sorted(set(v for v in whole if v > 0))
    if len(rising) < 2 or whole != sorted(whole):
        raise Failure(f"the whole archive's progress did not rise: {whole[:40]}")
    since = len(events)
    press("Return", "list", "Tavimo Sample Disc: package titles")  # the message window closes with Enter
    if not any(e.kind == "object:state-changed:showing" and e.detail1 == 0 and e.role == "alert" for e in events[since:]):
        raise Failure("the message window did not go on Enter")


def setup_checks(app):
    press("Down", "list item", "Tavimo Setup")
    since = len(events)
    key("Return")
    expect_alert(since, "Executing " + os.path.realpath(DISC), "SETUP.SH", 10)


def run():
    app = wait_for("the menu on the accessibility bus", application, 15)
    main_window_checks(app)
    title_checks(app)
    browser_checks(app)
    name_box_checks(app)
    unpack_checks(app)
    setup_checks(app)
    settle(app)
    check_no_hidden_news()
    log(f"{len(events)} events, none from a hidden helper")


if __name__ == "__main__":
    try:
        run()
    except Failure as failure:
        log(f"FAIL: {failure}")
        for e in events[-30:]:
            log(f"  {e}")
        sys.exit(1)

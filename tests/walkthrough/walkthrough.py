"""Walks through the running quorvane program through its accessibility tree (AT-SPI), as a
screen-reader user would, saving a screenshot of every screen it passes.

Started by run-walkthrough.sh inside a private X server and D-Bus session. Starts an unlocked
gnome-keyring, the local backend and the program, and stops every one of them on the way out,
whatever happens. Every wait has a deadline, and so has the whole run.
"""

import argparse
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

import pyatspi
from gi.repository import Gio, GLib

STEP_TIMEOUT = 30.0  # seconds for one screen to appear
RUN_TIMEOUT = 360  # seconds for the whole walkthrough

# The smallest window the program allows, and a large screen's.
SMALLEST = (720, 560)
LARGE = (2560, 1440)

# The local backend's demo credentials (local-backend --help).
ANON_KEY = "local-anon-key"
EMAIL = "demo@quorvane.local"
PASSWORD = "local-demo-password"
GEMINI_KEY = "local-gemini-key"


STATEMENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checking-2026-11.csv")
KEY_SPACE, KEY_RETURN, KEY_DOWN, KEY_ESCAPE, KEY_PAGE_DOWN, KEY_TAB = 0x20, 0xff0d, 0xff54, 0xff1b, 0xff56, 0xff09


class WalkthroughError(Exception):
    pass


class Interrupted(WalkthroughError):
    pass


def walkthrough(ui):
    """The screens, in the order a new user meets them. `ui.expect(name, role)` waits for a node
    on screen, `ui.expect_screen(title)` waits for the screen a user hears by its title,
    `ui.press(name)` runs its accessibility Press action (which must do what a click does),
    `ui.type_into(name, text)` focuses a field and types on the keyboard, `ui.key` presses a key,
    `ui.screenshot(name)` saves <name>.png once the screen has settled. Roles are checked where a
    screen reader relies on them."""
    ui.expect_screen("Quorvane")
    ui.expect("Quorvane", "heading")
    ui.screenshot("01-welcome")
    ui.at_sizes("01-welcome", "Try now")
    ui.press("Try now")

    # The questions, one section at a time; each answer turns the page.
    ui.expect_screen("My first name is")  # the question pager, named by the question shown
    ui.expect("My first name is", "heading")
    ui.type_into("First name", "Alex")
    ui.screenshot("02-questions-name")
    ui.at_sizes("02-questions-name", "Continue")
    ui.turn("Continue", gone="First name", shown="Personal Account")
    ui.turn("Personal Account", gone="This is my", shown="Do you have a bank account?")
    ui.turn("Yes", gone="Do you have a bank account?", shown="Asset (e.g. bank)")
    ui.press("Asset (e.g. bank)")
    # Down the drop-down, hearing each entry in its name.
    ui.focus("Bank account type", "combo box")
    ui.key(KEY_DOWN)
    ui.expect("Bank account type: Insurance Account", "combo box")
    ui.key(KEY_DOWN)
    ui.expect("Bank account type: Investment Account", "combo box")
    ui.screenshot("03-questions-account")
    ui.turn("Continue", gone="Asset (e.g. bank)", shown="Account name")
    ui.expect_description("Progress", "Question 5 of 5")
    ui.expect_value("Progress", 5, 5)
    ui.type_into("Account name", "Everyday")
    ui.press("Upload Statement")
    ui.expect("Select a .csv file", "dialog")
    ui.screenshot("04-file-dialog")
    # The dialog's file list holds the statement alone; Enter on it opens it.
    ui.focus("", "list item")
    ui.key(KEY_RETURN)

    # The column editor: the reference numbers start left out (their header names them), the
    # rest is imported; what will be stored is said before "Import".
    ui.expect_screen("checking-2026-11.csv")
    ui.expect("checking-2026-11.csv", "heading")
    ui.expect_checked("Reference", False)
    ui.expect_checked("Description", True)
    ui.expect("To be stored: 13 rows, 5 columns")
    ui.screenshot("05-column-editor")
    ui.at_sizes("05-column-editor", "Import")
    ui.press("Import")

    ui.expect_screen("Rankings")
    ui.expect("Rankings", "heading")
    ui.expect("Everyday Checking")
    ui.screenshot("06-rankings")
    ui.at_sizes("06-rankings", "See all")
    ui.press("See all")
    ui.expect("Offers", "list")
    ui.expect_screen("Deposit Offers")
    ui.expect("Deposit Offers", "heading")
    ui.screenshot("07-all-offers")
    ui.at_sizes("07-all-offers", "Back")
    # Keyboard alone down the list: its end asks for the next page, as scrolling there does.
    ui.focus("Offers", "list")
    for _ in range(6):
        ui.key(KEY_PAGE_DOWN)
    ui.screenshot("07-all-offers-scrolled")
    ui.press("Back")

    ui.press("Insights", "page tab")
    ui.expect_screen("Insights")
    ui.expect_selected("Insights", True)
    ui.type_into("Message to the assistant", "How much did I spend on groceries?")
    ui.press("Send")
    ui.expect_prefix("Assistant: (Offline assistant)")
    # The local backend answers as the service does today: the model the assistant starts with is
    # retired, so the first reply comes from its replacement, with a note above it.
    ui.expect("The assistant now uses Gemini Pro Latest: the model it was set up with is no longer offered.")
    ui.expect("Send")  # the reply has ended
    ui.screenshot("08-insights")
    ui.at_sizes("08-insights", "Message to the assistant")

    ui.press("Settings", "page tab")
    ui.expect_screen("Settings")
    ui.expect("Alex")
    ui.expect("Investment Account")
    ui.screenshot("09-settings")
    ui.at_sizes("09-settings", "Theme", "combo box")
    if ui.background_is_dark():
        raise WalkthroughError("the settings screen is dark before the dark theme is chosen")
    # The theme from the open list: Space opens it, the entry's press chooses it.
    ui.focus("Theme", "combo box")
    ui.key(KEY_SPACE)
    ui.press("Dark", "list item")
    wait_for("the theme to show Dark", lambda: ui.shown_in("Theme") == "Dark")
    wait_for("a dark background", ui.background_is_dark, 5)
    ui.screenshot("10-settings-dark")
    ui.press("View")
    ui.expect_screen("Statement")
    ui.expect("Salary - Northwind Ltd")
    ui.screenshot("11-statement")
    ui.at_sizes("11-statement", "Back")
    ui.key(KEY_ESCAPE)  # back, as the arrow
    ui.expect_screen("Settings")

    # Everything is kept: the next start opens on the insights, in the dark theme, with the
    # profile, the statement and the conversation as they were.
    ui.restart()
    ui.expect_screen("Insights")
    # The kept exchange: the question and its reply, not only the greeting.
    ui.expect("You: How much did I spend on groceries?")
    ui.expect_prefix("Assistant: (Offline assistant)")
    ui.screenshot("12-insights-after-restart")
    ui.press("Settings", "page tab")
    ui.expect_screen("Settings")
    for shown in ("Alex", "Personal", "Asset", "Everyday", "Investment Account"):
        ui.expect(shown)
    if ui.shown_in("Theme") != "Dark" or not ui.background_is_dark():
        raise WalkthroughError("the theme shows %r after the restart, not Dark" % ui.shown_in("Theme"))
    ui.press("View")
    ui.expect("Salary - Northwind Ltd")
    if ui.find("TX-10024"):
        raise WalkthroughError("the column left out at import is in the stored statement")


# ---- processes ------------------------------------------------------------------------------


class Processes:
    """Child processes, each in its own process group, stopped in reverse order of starting."""

    def __init__(self, work):
        self.work = work
        self.running = []

    def start(self, name, args, env=None, stdin=None, cwd=None):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                                stdout=log, stderr=log, cwd=cwd,
                                start_new_session=True)
        if stdin is not None:
            proc.stdin.write(stdin)
            proc.stdin.close()
        self.running.append((name, proc, log))
        return proc

    def log(self, name):
        path = os.path.join(self.work, name + ".log")
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self, proc):
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
                proc.wait(timeout=5)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait(timeout=5)

    def stop_all(self):
        for name, proc, log in reversed(self.running):
            self.stop(proc)
            log.close()
        self.running = []


def wait_for(what, check, timeout=STEP_TIMEOUT, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise WalkthroughError("timed out waiting for " + what)
        time.sleep(interval)


def session_has(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, 2000, None)
    return reply.unpack()[0]


def start_backend(procs, build):
    proc = procs.start("backend", [os.path.join(build, "tools/local-backend/local-backend"), "--port", "0",
                                   "--request-log", os.path.join(procs.work, "requests.jsonl")])

    def address():
        if proc.poll() is not None:
            raise WalkthroughError("the local backend ended: " + procs.log("backend"))
        first = procs.log("backend").split("\n", 1)[0]
        return first[len("listening on "):] if first.startswith("listening on ") else None

    return wait_for("the local backend", address)


# ---- screenshots ----------------------------------------------------------------------------


def read_framebuffer(path):
    """The X server's screen (an XWD file Xvfb keeps up to date): width, height, bytes per line and
    the pixels (BGRX in memory)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32 or byte_order != 0:
        raise WalkthroughError("unexpected framebuffer format: %d bits, byte order %d" % (bits_per_pixel, byte_order))
    return width, height, bytes_per_line, data[header_size + ncolors * 12:]


def framebuffer_pixel(path, x, y):
    """(red, green, blue) of one pixel of the screen."""
    _, _, bytes_per_line, pixels = read_framebuffer(path)
    i = y * bytes_per_line + x * 4
    return pixels[i + 2], pixels[i + 1], pixels[i]


def focus_window_under_pointer():
    """Gives the top-level window under the pointer the input focus, as a window manager does
    for the window a person works in. With no window manager the keys would still reach the
    window under the pointer, but the program would not know itself focused, and its window
    shortcuts (the back keys) act only in the focused window."""
    REVERT_TO_PARENT, CURRENT_TIME = 2, 0
    with_window_under_pointer(lambda x11, display, window: x11.XSetInputFocus(
        display, window, REVERT_TO_PARENT, CURRENT_TIME))


def resize_window_under_pointer(width, height):
    """Resizes the top-level window under the pointer, keeping its top-left corner, as a person
    dragging its edge through a window manager would."""
    with_window_under_pointer(lambda x11, display, window: x11.XResizeWindow(display, window, width, height))


def with_window_under_pointer(act):
    """Runs act(x11, display, window) on the top-level window under the pointer."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise WalkthroughError("cannot open the X display %s" % os.environ.get("DISPLAY"))
    try:
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy, mask = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
        refs = [ctypes.byref(v) for v in (root, child, x, y, wx, wy, mask)]
        x11.XQueryPointer(display, x11.XDefaultRootWindow(display), *refs)
        if not child.value:
            raise WalkthroughError("no window under the pointer")
        act(x11, display, child.value)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def framebuffer_png(path, box=None):
    """The screen as PNG bytes, cropped to `box` (x, y, width, height) when given."""
    width, height, bytes_per_line, pixels = read_framebuffer(path)
    left, top = 0, 0
    if box:
        left, top = max(0, box[0]), max(0, box[1])
        width, height = min(width - left, box[2]), min(height - top, box[3])
    raw = bytearray()
    for y in range(top, top + height):
        start = y * bytes_per_line + left * 4
        row = pixels[start: start + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]  # BGRX in memory
        raw += b"\0" + rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


# ---- the accessibility tree -----------------------------------------------------------------


class Ui:
    def __init__(self, launch, procs, framebuffer, screenshots):
        self.launch = launch
        self.procs = procs
        self.proc, self.app = launch()
        self.framebuffer = framebuffer
        self.screenshots = screenshots
        self.saved = []

    def nodes(self, showing_only=True):
        """Every node of the program's tree that is on screen (or, without `showing_only`, also
        those scrolled out of view; with None, every node), depth first."""
        stack = [self.app]
        while stack:
            node = stack.pop()
            if node is None:
                continue  # a child that went away between counting and fetching
            try:
                # Names and descriptions are cached and this script does not listen for changes:
                # read them afresh.
                node.clear_cache()
                states = node.getState()
                if node is not self.app and showing_only is not None and not states.contains(
                        pyatspi.STATE_SHOWING if showing_only else pyatspi.STATE_VISIBLE):
                    continue
                yield node
                stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
            except GLib.Error:
                continue  # the node went away while we looked

    def find(self, name, role=None, prefix=False):
        """The first node on screen named `name` (or, with `prefix`, whose name starts with it)."""
        for node in self.nodes():
            try:
                named = node.name.startswith(name) if prefix else node.name == name
                if named and (role is None or node.getRoleName() == role):
                    return node
            except GLib.Error:
                continue
        return None

    def expect(self, name, role=None, timeout=STEP_TIMEOUT):
        return wait_for("%s%s" % (name, " (" + role + ")" if role else ""), lambda: self.find(name, role), timeout)

    def expect_screen(self, title, timeout=STEP_TIMEOUT):
        """Waits for the screen named `title`: a page or panel holding the screen's content. (The
        entries of the navigation bar are page tabs of the same names, with nothing inside.)"""
        def screen():
            for node in self.nodes():
                try:
                    if (node.name == title and node.getRoleName() in ("page tab", "panel")
                            and node.childCount > 0):
                        return node
                except GLib.Error:
                    continue
            return None
        return wait_for("the screen %s" % title, screen, timeout)

    def press(self, name, role=None):
        node = self.expect(name, role)
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if os.environ.get("WALKTHROUGH_DEBUG"):
            print("  actions of %s: %s" % (name, names), flush=True)
        for i, action_name in enumerate(names):
            if action_name.lower() in ("press", "click", "activate"):
                done = action.doAction(i)
                if os.environ.get("WALKTHROUGH_DEBUG"):
                    print("  %s -> %s" % (action_name, done), flush=True)
                return
        raise WalkthroughError("%s has no press action" % name)

    def turn(self, press, gone, shown):
        """Presses `press` and waits until the page has turned: `gone` off the screen, `shown` on."""
        self.press(press)
        wait_for("%s to leave the screen" % gone, lambda: self.find(gone) is None)
        self.expect(shown)

    def expect_description(self, name, description):
        node = self.expect(name)

        def described():
            node.clear_cache()  # see nodes()
            return node.description == description
        wait_for("%s described as %r" % (name, description), described, 5)

    def expect_value(self, name, current, maximum):
        """Waits until the node's value (as a screen reader reads a progress bar's) is `current` of
        `maximum`, counted from 0."""
        node = self.expect(name)

        def valued():
            value = node.queryValue()
            return (value.currentValue, value.minimumValue, value.maximumValue) == (current, 0, maximum)
        wait_for("%s at %s of %s" % (name, current, maximum), valued, 5)

    def expect_state(self, name, state, wanted, what):
        node = self.expect(name)
        wait_for("%s %s %s" % (name, "to be" if wanted else "not to be", what),
                 lambda: node.getState().contains(state) == wanted, 5)

    def expect_checked(self, name, checked):
        self.expect_state(name, pyatspi.STATE_CHECKED, checked, "checked")

    def expect_selected(self, name, selected):
        self.expect_state(name, pyatspi.STATE_SELECTED, selected, "selected")

    def restart(self):
        """Ends the program as a session ending would (SIGTERM) and starts it again."""
        self.procs.stop(self.proc)
        self.proc, self.app = self.launch()
        self.park_pointer()

    def park_pointer(self):
        """Rests the pointer in the window's empty top-right corner, so no screenshot shows a
        hover, and gives the window the keyboard focus there."""
        # The pointer moves asynchronously: after the window shrank, it may still rest outside
        # for a moment, so the move is asked for again until a window is under it.
        def parked():
            box = self.window_box()
            if not box:
                return False
            pyatspi.Registry.generateMouseEvent(box[0] + box[2] - 2, box[1] + 1, pyatspi.MOUSE_ABS)
            try:
                focus_window_under_pointer()
            except WalkthroughError:
                return False
            return True
        wait_for("the pointer resting in the window", parked)

    def resize(self, width, height):
        """Resizes the window and waits until the program has laid itself out at that size."""
        self.park_pointer()
        resize_window_under_pointer(width, height)
        wait_for("the window at %dx%d" % (width, height),
                 lambda: (self.window_box() or (0, 0, 0, 0))[2:] == (width, height), 10)
        self.park_pointer()

    def at_sizes(self, name, main_action, role=None):
        """Screenshots of the screen in the smallest window and on a large screen. In the smallest
        the screen's main action, when given, is reached as the keyboard reaches it (it takes the
        focus, and the screen scrolls it into view) and must then lie wholly inside the window."""
        width, height = self.window_box()[2:]
        self.resize(*SMALLEST)
        if main_action is not None:
            self.reach_inside(main_action, role)
        self.screenshot("%s-%dx%d" % (name, SMALLEST[0], SMALLEST[1]))
        self.resize(*LARGE)
        self.screenshot("%s-%dx%d" % (name, LARGE[0], LARGE[1]))
        self.resize(width, height)

    def reach_inside(self, main_action, role=None):
        """Gives `main_action` the focus and waits until it lies wholly inside the window."""

        def anywhere():
            for candidate in self.nodes(showing_only=False):
                try:
                    if candidate.name == main_action and (role is None or candidate.getRoleName() == role):
                        return candidate
                except GLib.Error:
                    continue
            return None
        # It may lie below the fold: focused as a screen reader moves there, or else reached by Tab.
        node = anywhere()
        if os.environ.get("WALKTHROUGH_DEBUG"):
            print("  %s visible before it has the focus: %s" % (main_action, node is not None), flush=True)
            if node is None:
                for candidate in self.nodes(showing_only=None):
                    if candidate.name == main_action:
                        print("    in the tree with states %s" % [str(s) for s in candidate.getState().getStates()],
                              flush=True)
        if node is not None:
            node.queryComponent().grabFocus()
            wait_for("focus on " + main_action, lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)
        else:
            node = self.tab_to(main_action)

        def inside():
            x, y, w, h = self.window_box()
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return (e.width > 0 and e.height > 0 and e.x >= x and e.y >= y
                    and e.x + e.width <= x + w and e.y + e.height <= y + h)
        wait_for("%s wholly inside the window" % main_action, inside, 5)

    def focused(self):
        """The control with the keyboard focus. The screens and panels that hold it (focus scopes)
        say they are focused too; the focus is the deepest focused node."""
        found = None
        for node in self.nodes():
            try:
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    found = node
            except GLib.Error:
                continue
        return found

    def tab_to(self, name, presses=40):
        """Presses Tab until the control named `name` has the focus, as a keyboard user does."""
        for _ in range(presses):
            self.key(KEY_TAB)
            time.sleep(0.2)
            node = self.focused()
            if node is not None and node.name == name:
                return node
        raise WalkthroughError("Tab did not reach %s in %d presses" % (name, presses))

    def focus(self, name, role=None):
        node = self.expect(name, role)
        node.queryComponent().grabFocus()
        wait_for("focus on " + name, lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)
        return node

    def shown_in(self, combo):
        """The entry a drop-down shows (its text child), or None."""
        if isinstance(combo, str):
            combo = self.expect(combo, "combo box")
        for i in range(combo.childCount):
            child = combo.getChildAtIndex(i)
            try:
                text = child.queryText().getText(0, -1)
            except NotImplementedError:
                text = child.name
            if text:
                return text
        return None

    def type_into(self, name, text):
        """Focuses the field and types `text` on the keyboard, as a person would."""
        node = self.focus(name)
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
        wait_for("%r in %s" % (text, name), lambda: text in node.queryText().getText(0, -1), 5)

    def key(self, keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)

    def screenshot(self, name):
        # Once two reads a moment apart agree, the screen has settled.
        previous = None
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            time.sleep(0.3)
            image = framebuffer_png(self.framebuffer, self.window_box())
            if image == previous:
                break
            previous = image
        path = os.path.join(self.screenshots, name + ".png")
        with open(path, "wb") as f:
            f.write(image)
        self.saved.append(path)
        print("  screenshot %s (%d KiB)" % (path, len(image) // 1024), flush=True)

    def background_is_dark(self):
        """Whether the window's bottom-right corner, background on the settings screen, is dark."""
        x, y, w, h = self.window_box()
        red, green, blue = framebuffer_pixel(self.framebuffer, x + w - 20, y + h - 20)
        return 0.2126 * red + 0.7152 * green + 0.0722 * blue < 64

    def window_box(self):
        """The program's window on the screen, or None for the whole screen."""
        for i in range(self.app.childCount):
            try:
                frame = self.app.getChildAtIndex(i)
                if frame.getRoleName() == "frame":
                    e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if e.width > 0 and e.height > 0:
                        return (e.x, e.y, e.width, e.height)
            except (GLib.Error, NotImplementedError):
                continue
        return None

    def expect_prefix(self, prefix, timeout=STEP_TIMEOUT):
        """Waits for a node whose name starts with `prefix` (a reply, a row) and returns it."""
        return wait_for(repr(prefix + "..."), lambda: self.find(prefix, prefix=True), timeout)

    def describe(self):
        lines = []
        for node in self.nodes():
            try:
                lines.append("  %s %r" % (node.getRoleName(), node.name))
            except GLib.Error:
                pass
        return "\n".join(lines)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--framebuffer", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    def out_of_time(signum, frame):
        raise WalkthroughError("the walkthrough took longer than %d s" % RUN_TIMEOUT)

    def stopped(signum, frame):
        raise Interrupted("stopped by signal %d" % signum)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGINT, stopped)
    signal.alarm(RUN_TIMEOUT)

    procs = Processes(args.work)
    ui = None
    launches = []
    try:
        procs.start("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                    stdin=b"walkthrough")
        wait_for("the keyring", lambda: session_has("org.freedesktop.secrets"))
        url = start_backend(procs, args.build)

        env = dict(os.environ)
        env.update({
            "QUORVANE_SUPABASE_URL": url, "QUORVANE_SUPABASE_ANON_KEY": ANON_KEY,
            "QUORVANE_EMAIL": EMAIL, "QUORVANE_PASSWORD": PASSWORD,
            "QUORVANE_GEMINI_API_KEY": GEMINI_KEY, "QUORVANE_GEMINI_BASE_URL": url,
            "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        # The statement a person downloaded from their bank; the file dialog opens in the folder the
        # program was started from.
        downloads = os.path.join(os.environ["HOME"], "Downloads")
        os.makedirs(downloads, exist_ok=True)
        shutil.copy(STATEMENT, downloads)
        def launch():
            """Starts the program (again) and returns its node in the accessibility tree."""
            name = "quorvane" if not launches else "quorvane-%d" % (len(launches) + 1)
            proc = procs.start(name, [os.path.join(args.build, "src/quorvane")], env=env, cwd=downloads)
            launches.append(name)

            def up():
                if proc.poll() is not None:
                    raise WalkthroughError("quorvane ended with %s:\n%s" % (proc.returncode, procs.log(name)))
                return find_app(proc.pid)

            return proc, wait_for("quorvane in the accessibility tree", up)

        ui = Ui(launch, procs, args.framebuffer, args.screenshots)
        ui.park_pointer()
        walkthrough(ui)
        print("walkthrough passed: %d screenshots in %s" % (len(ui.saved), args.screenshots))
        return 0
    except WalkthroughError as e:
        print("walkthrough FAILED: %s" % e, file=sys.stderr)
        if ui is not None and not isinstance(e, Interrupted):
            try:
                print("on screen:\n" + ui.describe(), file=sys.stderr)
                ui.screenshot("failure")
            except Exception as inner:  # the report must not hide the first error
                print("(could not describe the screen: %s)" % inner, file=sys.stderr)
        for name in launches + ["backend"]:
            try:
                print("---- %s log (end) ----\n%s" % (name, procs.log(name)[-3000:]), file=sys.stderr)
            except OSError:
                pass
        return 1
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # let the stopping finish
        procs.stop_all()


if __name__ == "__main__":
    sys.exit(main())

"""Drives one running app through its window: controls found by accessible name and role over
AT-SPI, pointer and keys synthesized with xdotool, pixels and screenshots read from the X server."""

import contextlib
import ctypes
import itertools
import ctypes.util
import os
import struct
import subprocess
import sys
import time
import zlib

import pyatspi
from gi.repository import Atspi


# Screenshots of one run are numbered across every start of the app.
_shot_numbers = itertools.count(1)


class StepFailed(AssertionError):
    """A step of the road did not come true in time; carries what was on screen."""


class Steps:
    """The steps of one walk through the app: each leaves a screenshot of the window when it is
    done and is counted as passed; a failed one leaves a screenshot too, with what was shown."""

    def __init__(self):
        self.window = None
        self.passed = []

    @contextlib.contextmanager
    def step(self, name):
        try:
            yield
        except Exception:
            if self.window is not None:
                with contextlib.suppress(Exception):
                    self.window.shot(f"{name}-FAILED")
                with contextlib.suppress(Exception):
                    print("shown texts:", self.window.texts(), file=sys.stderr)
                    print("shown buttons:", [c.name for c in self.window.all_shown(
                        lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)], file=sys.stderr)
            print(f"step failed: {name}", file=sys.stderr)
            raise
        if self.window is not None:
            self.window.shot(name)
        self.passed.append(name)
        print(f"ok {len(self.passed)} - {name}", flush=True)


def wait_for(what, probe, timeout=20.0, interval=0.1):
    """Polls probe until it returns something truthy; fails with what after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class Screen:
    """The X server the app draws on: whole-screen pictures and closing a window politely."""

    _ZPixmap = 2
    _AllPlanes = ctypes.c_ulong(0xFFFFFFFF)

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.POINTER(_XEvent)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open X display {display_name}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None

    def grab(self, x, y, width, height):
        """The pixels of a rectangle of the screen, as a Picture."""
        if not self.display:
            raise RuntimeError("the X connection is closed")
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height,
                                   self._AllPlanes, self._ZPixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        info = image.contents
        if info.bits_per_pixel != 32:
            raise RuntimeError(f"unexpected {info.bits_per_pixel} bits per pixel")
        raw = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        stride = info.bytes_per_line
        self.x11.XFree(ctypes.c_void_p(info.data))
        self.x11.XFree(image)
        return Picture(width, height, raw, stride)

    def close_window(self, window_id):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW)."""
        protocols = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        delete = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        event.xclient.data[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.display, window_id, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.display)


class Picture:
    """Pixels read from the screen (32-bit BGRX rows), with the few measures the road needs."""

    def __init__(self, width, height, raw, stride):
        self.width, self.height, self.raw, self.stride = width, height, raw, stride

    def pixel(self, x, y):
        offset = y * self.stride + x * 4
        b, g, r = self.raw[offset], self.raw[offset + 1], self.raw[offset + 2]
        return r, g, b

    def region_stats(self, x, y, width, height, step=2):
        """Mean colour and mean absolute deviation (texture) of a rectangle."""
        pixels = [self.pixel(px, py)
                  for py in range(max(0, y), min(self.height, y + height), step)
                  for px in range(max(0, x), min(self.width, x + width), step)]
        if not pixels:
            raise StepFailed(f"empty region {x},{y} {width}x{height}")
        mean = tuple(sum(p[c] for p in pixels) / len(pixels) for c in range(3))
        spread = sum(sum(abs(p[c] - mean[c]) for c in range(3)) for p in pixels) / len(pixels) / 3
        return mean, spread

    def save_png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            line = self.raw[y * self.stride:y * self.stride + self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows += rgb

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def colour_distance(a, b):
    return max(abs(a[c] - b[c]) for c in range(3))


class Control:
    """One accessible object found on screen, with its place in screen coordinates."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def name(self):
        return self.accessible.name or ""

    @property
    def role(self):
        return self.accessible.getRoleName()

    def extents(self):
        box = self.accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def centre(self):
        x, y, width, height = self.extents()
        return x + width // 2, y + height // 2

    def text(self):
        """What the control reads: its text contents where it has them (fields), else its name."""
        try:
            text = self.accessible.queryText()
            contents = text.getText(0, text.characterCount)
        except NotImplementedError:
            contents = ""
        return contents or self.name


class Window:
    """The app's window as a farmer reaches it: find what is shown, tap it, type, look at it."""

    def __init__(self, display_name, app_pid, out_dir, window_size=(390, 844)):
        self.display_name = display_name
        self.app_pid = app_pid
        self.out_dir = out_dir
        self.width, self.height = window_size
        self.screen = Screen(display_name)

    # --- the accessibility tree -------------------------------------------------------------

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.app_pid:
                    return app
            except Exception:  # an application leaving the bus while we look
                continue
        return None

    def _shown(self, accessible, within_window=True):
        try:
            states = accessible.getState()
            # Scrolled out of the window, an item counts as neither showing nor visible; only
            # its place tells it from a hidden one.
            if within_window and not (states.contains(pyatspi.STATE_SHOWING)
                                      and states.contains(pyatspi.STATE_VISIBLE)):
                return False
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except Exception:
            return False
        if box.width <= 0 or box.height <= 0:
            return False
        if not within_window:
            return True
        # Inside the window: items parked off screen (other tabs, closed sheets) do not count.
        cx, cy = box.x + box.width / 2, box.y + box.height / 2
        return 0 <= cx < self.width and 0 <= cy < self.height

    def all_shown(self, predicate, within_window=True):
        """Every accessible on screen for which predicate(accessible) holds, in tree order;
        with within_window False also those scrolled out of the window."""
        app = self.application()
        if app is None:
            return []
        # libatspi keeps what it learnt of each object, interfaces included, and an item first
        # seen hidden would never offer its place on screen: nothing is kept.
        app.set_cache_mask(Atspi.Cache.NONE)
        app.clear_cache()
        found = []

        def visit(node, depth):
            if depth > 60:
                return
            try:
                count = node.childCount
            except Exception:
                return
            for index in range(count):
                try:
                    child = node.getChildAtIndex(index)
                except Exception:
                    continue
                if child is None:
                    continue
                try:
                    if predicate(child) and self._shown(child, within_window):
                        found.append(Control(child))
                except Exception:
                    pass
                visit(child, depth + 1)

        visit(app, 0)
        return found

    @staticmethod
    def _matches(accessible, name, role, contains):
        if role is not None and accessible.getRole() != role:
            return False
        label = accessible.name or ""
        return name in label if contains else label == name

    def find(self, name, role=None, contains=False, timeout=20.0):
        """The one shown control with this accessible name (and role), once it is there."""
        def probe():
            hits = self.all_shown(lambda a: self._matches(a, name, role, contains))
            return hits[0] if hits else None

        kind = pyatspi.Role(role) if role is not None else "control"
        return wait_for(f'{kind} "{name}"', probe, timeout)

    def reveal(self, name, role=None, contains=False, timeout=20.0, bottom_margin=110):
        """Scrolls the page under the pointer until the control lies well inside the window
        (clear of the floating bar at the bottom) and returns it."""
        deadline = time.monotonic() + timeout
        while True:
            hits = self.all_shown(lambda a: self._matches(a, name, role, contains), within_window=False)
            on_screen = [c for c in hits if 0 <= c.centre()[0] < self.width]
            if on_screen:
                control = on_screen[0]
                _, y = control.centre()
                if 60 <= y < self.height - bottom_margin:
                    return self.settled(control)
                self.scroll(down=y >= self.height - bottom_margin)
            elif time.monotonic() > deadline:
                raise StepFailed(f'timed out after {timeout:.0f} s waiting for "{name}" to scroll into view')
            else:
                time.sleep(0.2)
            if time.monotonic() > deadline:
                raise StepFailed(f'"{name}" did not scroll into view in {timeout:.0f} s')

    def scroll(self, down=True, x=None, y=None):
        """Three wheel steps over the middle of the window (or over x, y)."""
        x = self.width // 2 if x is None else x
        y = self.height // 2 if y is None else y
        self._xdotool("mousemove", "--sync", str(x), str(y))
        self._xdotool("click", "--repeat", "3", "--delay", "40", "5" if down else "4")
        time.sleep(0.3)  # lets the flick come to rest before the next look; correctness never rests on it

    def settled(self, control, timeout=10.0):
        """Waits until the control stops moving (sheets slide, pages push) and returns it."""
        last = [None]

        def probe():
            now = control.extents()
            still = now == last[0]
            last[0] = now
            return still

        wait_for(f'"{control.name}" to stop moving', probe, timeout, interval=0.15)
        return control

    def texts(self):
        """Every text shown in the window (labels' names and text contents)."""
        return [c.text() for c in self.all_shown(lambda a: a.getRole() in (
            pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
            pyatspi.ROLE_HEADING, pyatspi.ROLE_PARAGRAPH))]

    def wait_text(self, what, predicate, timeout=20.0):
        """The first shown text for which predicate holds."""
        def probe():
            for text in self.texts():
                if predicate(text):
                    return text
            return None
        return wait_for(what, probe, timeout)

    def wait_gone(self, name, role=None, timeout=20.0):
        wait_for(f'"{name}" to leave the screen',
                 lambda: not self.all_shown(lambda a: self._matches(a, name, role, False)), timeout)

    # --- input --------------------------------------------------------------------------------

    def _xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.display_name)
        subprocess.run(["xdotool", *args], check=True, env=env, timeout=20)

    def tap(self, control):
        """A pointer tap at the centre of the control, once it has come to rest."""
        self.settled(control)
        x, y = control.centre()
        self._xdotool("mousemove", "--sync", str(x), str(y))
        self._xdotool("click", "1")
        return control

    def tap_named(self, name, role=None, timeout=20.0):
        return self.tap(self.find(name, role, timeout=timeout))

    def swipe_down(self, x, y_from, y_to, steps=12):
        """A finger's downward swipe: press, move in steps, release."""
        self._xdotool("mousemove", "--sync", str(x), str(y_from))
        self._xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self._xdotool("mousemove", "--sync", str(x), str(y_from + (y_to - y_from) * i // steps))
        self._xdotool("mouseup", "1")

    def type_text(self, text):
        self._xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self._xdotool("key", *keys)

    # --- pictures -----------------------------------------------------------------------------

    def picture(self):
        return self.screen.grab(0, 0, self.width, self.height)

    def shot(self, step):
        """Saves what the window shows now as NN-step.png in the output folder."""
        path = os.path.join(self.out_dir, f"{next(_shot_numbers):02d}-{step}.png")
        self.picture().save_png(path)
        return path

    def close(self, window_id):
        self.screen.close_window(window_id)


def _load_photo(path, width=480):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf

    pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_scale(path, width, -1, True)
    return (pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_n_channels(),
            pixbuf.get_rowstride(), pixbuf.get_pixels())


def _mean(photo, x0, y0, width, height):
    _, _, channels, stride, data = photo
    sums, count = [0, 0, 0], 0
    for y in range(y0, y0 + height, 2):
        for x in range(x0, x0 + width, 2):
            offset = y * stride + x * channels
            for c in range(3):
                sums[c] += data[offset + c]
            count += 1
    return tuple(v / count for v in sums)


def photo_colour(path, aspect=(4, 5)):
    """Mean colour of the photograph's centre cut to aspect (width : height), as the app keeps it."""
    photo = _load_photo(path)
    width, height = photo[0], photo[1]
    crop_w = min(width, height * aspect[0] // aspect[1])
    crop_h = min(height, width * aspect[1] // aspect[0])
    return _mean(photo, (width - crop_w) // 2, (height - crop_h) // 2, crop_w, crop_h)


def filled_photo_colour(path, area, region):
    """Mean colour of a region of area (width, height) filled edge to edge by the photograph,
    centred and cut as an aspect-filled picture is."""
    photo = _load_photo(path)
    scale = max(area[0] / photo[0], area[1] / photo[1])
    offset_x = (photo[0] * scale - area[0]) / 2
    offset_y = (photo[1] * scale - area[1]) / 2
    x, y, width, height = region
    return _mean(photo, int((x + offset_x) / scale), int((y + offset_y) / scale),
                 max(1, int(width / scale)), max(1, int(height / scale)))

#!/usr/bin/python3
"""The desktop part of the benchmarks: the built player and feh on the same
generated pictures under a private Xvfb (1920x1080, started and ended by its
process id here), one program at a time. What is on screen is read from the
root window (a small square at its centre, polled with XGetImage), never
taken from the program's own word; keys go in through XTest.

For each picture size it prints, per program: the time from exec to the first
picture on screen, from a key to the next picture on screen (median over the
changes of several runs), from Escape to the process's exit, and the peak
resident memory; each beside feh's figure and a bare libjpeg decode of the
same files (Pillow's, in this process) as ratios.

  scripts/bench-desktop.py PLAYER_DIR [RUNS]
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 1920, 1080
# One colour a picture, at its centre, so the watcher knows which is shown.
MARKS = [(230, 40, 40), (40, 220, 40), (40, 40, 230), (230, 220, 40)]
SIZES = [("12MP", 4000, 3000), ("1080p", 1920, 1080)]
TIMEOUT = 20.0


# ---- X11 through ctypes ------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


DESTROY = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))


class Screen:
    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def centre(self):
        """Mean colour of a 16 x 16 square at the screen's centre."""
        img = self.x11.XGetImage(self.dpy, self.root, WIDTH // 2 - 8, HEIGHT // 2 - 8, 16, 16, 0xFFFFFFFF, 2)
        if not img:
            return (0, 0, 0)
        im = img.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        sums = [0, 0, 0]
        for y in range(im.height):
            row = raw[y * im.bytes_per_line:(y + 1) * im.bytes_per_line]
            for x in range(im.width):
                b, g, r = row[4 * x], row[4 * x + 1], row[4 * x + 2]
                sums[0] += r
                sums[1] += g
                sums[2] += b
        n = im.width * im.height
        DESTROY(im.destroy_image)(img)
        return tuple(s // n for s in sums)

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)

    def park_pointer(self):
        """Pointer at the centre, keys to the window under it (as without a
        window manager; a program that took the focus may have left none)."""
        self.x11.XWarpPointer(self.dpy, 0, self.root, 0, 0, 0, 0, WIDTH // 2, HEIGHT // 2)
        self.x11.XSetInputFocus(self.dpy, 1, 1, 0)  # PointerRoot, RevertToPointerRoot, CurrentTime
        self.x11.XSync(self.dpy, 0)


def near(colour, mark, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, mark))


def wait_for(screen, mark, deadline):
    while time.perf_counter() < deadline:
        if near(screen.centre(), mark):
            return time.perf_counter()
        time.sleep(0.0005)
    return None


# ---- pictures ----------------------------------------------------------------------

def make_pictures(folder, width, height):
    paths = []
    for k, mark in enumerate(MARKS):
        im = Image.linear_gradient("L").resize((width, height))
        im = Image.merge("RGB", (im, im.rotate(90).resize((width, height)), im.transpose(Image.FLIP_LEFT_RIGHT)))
        draw = ImageDraw.Draw(im)
        side = height // 5
        draw.rectangle([width // 2 - side, height // 2 - side, width // 2 + side, height // 2 + side], fill=mark)
        path = os.path.join(folder, f"{k:02d}.jpg")
        im.save(path, quality=90)
        paths.append(path)
    return paths


def bare_decode(paths, rounds=3):
    times = []
    for _ in range(rounds):
        for p in paths:
            t = time.perf_counter()
            with Image.open(p) as im:
                im.load()
            times.append(time.perf_counter() - t)
    return statistics.median(times)


# ---- one program, one run -------------------------------------------------------------

def run(screen, command, env, changes):
    result = {"first": None, "changes": [], "exit": None, "rss": None}
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = wait_for(screen, MARKS[0], start + TIMEOUT)
        if shown is None:
            return result
        result["first"] = shown - start
        screen.park_pointer()
        for k in range(1, changes + 1):
            time.sleep(0.5)  # on screen a while, as in a show
            sent = time.perf_counter()
            screen.key("Right")
            shown = wait_for(screen, MARKS[k % len(MARKS)], sent + TIMEOUT)
            if shown is None:
                print(f"{command[0]}: picture {k} never came; the centre shows {screen.centre()}", file=sys.stderr)
                return result
            result["changes"].append(shown - sent)
        time.sleep(0.3)
        # The peak of the program's own memory (exec starts it afresh; the
        # figure wait4 gives would count this process's memory at the fork).
        result["rss"] = peak_rss(proc.pid)
        sent = time.perf_counter()
        screen.key("Escape")
        while time.perf_counter() < sent + TIMEOUT:
            pid, status = os.waitpid(proc.pid, os.WNOHANG)
            if pid == proc.pid:
                result["exit"] = time.perf_counter() - sent
                proc.returncode = status
                break
            time.sleep(0.0005)
        return result
    finally:
        if proc.returncode is None and proc.poll() is None:
            proc.kill()
            proc.wait()


def peak_rss(pid):
    """VmHWM of the process, in MiB."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def start_xvfb():
    n = 120
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            break
        time.sleep(0.05)
    return proc, f":{n}"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bin_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    for tool in ("Xvfb", "feh"):
        if not shutil.which(tool):
            print(f"desktop bench skipped: {tool} is not installed")
            return 0
    work = tempfile.mkdtemp(prefix="vorlix-desktop-bench-")
    xvfb, display = start_xvfb()
    try:
        screen = Screen(display)
        env = dict(os.environ, DISPLAY=display)
        env.pop("VORLIX_SCREEN", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.setdefault("XDG_RUNTIME_DIR", work)
        rows = []
        for label, w, h in SIZES:
            folder = os.path.join(work, label)
            os.makedirs(folder)
            paths = make_pictures(folder, w, h)
            show = os.path.join(work, f"show-{label}")
            subprocess.run([os.path.join(bin_dir, "vorlix-pack"), "-q", "-o", show, "--caption", "none",
                            "--no-auto-advance", "--no-transitions", "--no-loop", "--frame-mode", "--fit-enlarge",
                            "--no-sync", "--no-hint"] + paths, check=True)
            programs = [("vorlix", [show]), ("feh", ["feh", "-F", "-Z", "--hide-pointer"] + paths)]
            figures = {}
            for name, command in programs:
                results = [run(screen, command, env, len(MARKS) - 1) for _ in range(runs)]
                figures[name] = {
                    "first": median([r["first"] for r in results]),
                    "change": median([c for r in results for c in r["changes"]]),
                    "exit": median([r["exit"] for r in results]),
                    "rss": median([r["rss"] for r in results]),
                }
            decode = bare_decode(paths)
            rows.append((label, figures, decode))
        print(f"## desktop ({WIDTH}x{HEIGHT} Xvfb, {runs} runs, medians; decode = Pillow's libjpeg decode of the same files)")
        print(f"{'pictures':8} {'figure':14} {'vorlix':>10} {'feh':>10} {'vorlix/feh':>11} {'decode':>9} "
              f"{'vorlix/decode':>14} {'feh/decode':>11}")
        for label, figures, decode in rows:
            for key, unit, scale in (("first", "ms", 1e3), ("change", "ms", 1e3), ("exit", "ms", 1e3),
                                     ("rss", "MiB", 1.0)):
                ours, theirs = figures["vorlix"][key], figures["feh"][key]

                def text(v):
                    return f"{v * scale:8.1f}{unit:>2}" if v is not None else "      none"

                ratio = f"{ours / theirs:11.2f}" if ours and theirs else "          -"
                if key in ("first", "change"):
                    dec = f"{decode * 1e3:7.1f}ms"
                    ro = f"{ours / decode:14.2f}" if ours else "             -"
                    rt = f"{theirs / decode:11.2f}" if theirs else "          -"
                else:
                    dec, ro, rt = "        -", "             -", "          -"
                print(f"{label:8} {key + ' (' + unit + ')':14} {text(ours):>10} {text(theirs):>10} {ratio} {dec} {ro} {rt}")
        return 0
    finally:
        xvfb.send_signal(signal.SIGTERM)
        try:
            xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

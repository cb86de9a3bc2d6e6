#!/usr/bin/python3
"""The desktop part of the benchmarks: the built player, feh and nsxiv on the
same generated photo-like pictures (gradients under noise of several scales)
under a private Xvfb (1920x1080 unless --screen says otherwise, started and
ended by its process id here), one program at a time. What is on screen is
read from the root window, never taken from the program's own word; keys go
in through XTest.

A picture counts as on screen when the screen matches the program's own
settled frame of it: 48 full-width rows spread over the screen, each pixel
within a few levels. Each program's settled frames are taken first, in a run
of its own that waits until the screen has stopped changing, so a program
that draws a rough picture first and a smooth one later is timed to the
smooth one, and a fill of the background or a frame half drawn never counts.

For each picture size it prints, per program: the time from exec to the first
picture on screen, from a key to the next picture on screen (median over the
changes of several runs), from the quit key to the process's exit, and the
peak resident memory; each beside the best peer's figure and a bare libjpeg
decode of the same files (Pillow's, in this process) as ratios.

  scripts/bench-desktop.py PLAYER_DIR [RUNS] [--screen WxH]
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

from PIL import Image, ImageChops

WIDTH, HEIGHT = 1920, 1080
PICTURES = 4
SIZES = [("24MP", 6000, 4000), ("12MP", 4000, 3000), ("1080p", 1920, 1080)]
TIMEOUT = 20.0
# The rows compared, and how close a pixel must come to the settled frame.
ROWS = 48
TOLERANCE = 6
OFF_LIMIT = 0.002  # the share of samples allowed past it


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

    def rows(self):
        """ROWS full-width rows spread evenly over the screen, as one RGB image."""
        chunks = []
        for i in range(ROWS):
            y = (2 * i + 1) * HEIGHT // (2 * ROWS)
            img = self.x11.XGetImage(self.dpy, self.root, 0, y, WIDTH, 1, 0xFFFFFFFF, 2)
            if not img:
                return None
            im = img.contents
            chunks.append(ctypes.string_at(im.data, WIDTH * 4))
            DESTROY(im.destroy_image)(img)
        return Image.frombytes("RGB", (WIDTH, ROWS), b"".join(chunks), "raw", "BGRX")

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


def matches(rows, settled):
    """Whether the rows show the settled frame: nearly every sample within TOLERANCE."""
    if rows is None or settled is None:
        return False
    histogram = ImageChops.difference(rows, settled).histogram()
    off = sum(sum(histogram[band * 256 + TOLERANCE + 1:band * 256 + 256]) for band in range(3))
    return off <= OFF_LIMIT * WIDTH * ROWS * 3


def wait_for(screen, settled, deadline):
    while time.perf_counter() < deadline:
        if matches(screen.rows(), settled):
            return time.perf_counter()
        time.sleep(0.0005)
    return None


def settle(screen, deadline, quiet=1.0):
    """The screen once it has not changed for `quiet` seconds, or None."""
    last, since = screen.rows(), time.perf_counter()
    while time.perf_counter() < deadline:
        time.sleep(0.05)
        now = screen.rows()
        if now is None or last is None or not matches(now, last):
            last, since = now, time.perf_counter()
        elif time.perf_counter() - since >= quiet:
            return now
    return None


# ---- pictures ----------------------------------------------------------------------

def make_pictures(folder, width, height):
    """Photo-like pictures: a sky-like gradient, soft texture of two scales and
    fine grain, each picture its own."""
    paths = []
    for k in range(PICTURES):
        sky = Image.linear_gradient("L").rotate(35 * k + 10).resize((width, height))
        large = Image.effect_noise((max(width // 240, 2), max(height // 240, 2)), 90).resize((width, height), Image.BICUBIC)
        medium = Image.effect_noise((max(width // 24, 2), max(height // 24, 2)), 60).resize((width, height), Image.BICUBIC)
        grain = Image.effect_noise((width, height), 12)
        texture = Image.blend(large, medium, 0.4)
        r = Image.blend(sky, texture, 0.5)
        g = Image.blend(texture, grain, 0.25)
        b = Image.blend(sky.transpose(Image.FLIP_LEFT_RIGHT), texture, 0.3 + 0.1 * k)
        im = Image.merge("RGB", (r, g, b))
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

class Program:
    def __init__(self, name, command, next_key, quit_key):
        self.name, self.command, self.next_key, self.quit_key = name, command, next_key, quit_key
        self.settled = []


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def settled_frames(screen, program, env):
    """The program's own settled frame of each picture, in a run of their own."""
    proc = subprocess.Popen(program.command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        frames = []
        time.sleep(0.5)
        screen.park_pointer()
        for k in range(PICTURES):
            deadline = time.perf_counter() + 3 * TIMEOUT
            if k > 0:
                screen.key(program.next_key)
                # A slow decode leaves the last picture up for a while.
                while time.perf_counter() < deadline and matches(screen.rows(), frames[-1]):
                    time.sleep(0.05)
            frame = settle(screen, deadline)
            if frame is None or (frames and matches(frame, frames[-1])):
                print(f"{program.name}: picture {k} never settled into a frame of its own", file=sys.stderr)
                return []
            frames.append(frame)
        return frames
    finally:
        stop(proc)


def run(screen, program, env):
    result = {"first": None, "changes": [], "exit": None, "rss": None}
    start = time.perf_counter()
    proc = subprocess.Popen(program.command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = wait_for(screen, program.settled[0], start + TIMEOUT)
        if shown is None:
            return result
        result["first"] = shown - start
        screen.park_pointer()
        for k in range(1, PICTURES):
            time.sleep(0.5)  # on screen a while, as in a show
            sent = time.perf_counter()
            screen.key(program.next_key)
            shown = wait_for(screen, program.settled[k], sent + TIMEOUT)
            if shown is None:
                print(f"{program.name}: picture {k} never came", file=sys.stderr)
                return result
            result["changes"].append(shown - sent)
        time.sleep(0.3)
        # The peak of the program's own memory (exec starts it afresh; the
        # figure wait4 gives would count this process's memory at the fork).
        result["rss"] = peak_rss(proc.pid)
        sent = time.perf_counter()
        screen.key(program.quit_key)
        while time.perf_counter() < sent + TIMEOUT:
            pid, status = os.waitpid(proc.pid, os.WNOHANG)
            if pid == proc.pid:
                result["exit"] = time.perf_counter() - sent
                proc.returncode = status
                break
            time.sleep(0.0005)
        return result
    finally:
        if proc.returncode is None:
            stop(proc)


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


def take_option(args, name):
    """The value given after `name`, taken out of `args`, or None."""
    if name not in args:
        return None
    at = args.index(name)
    value = args[at + 1]
    del args[at:at + 2]
    return value


def take_screen(args):
    """--screen WxH, taken out of `args`, sets the screen's size."""
    global WIDTH, HEIGHT
    screen = take_option(args, "--screen")
    if screen:
        WIDTH, HEIGHT = (int(v) for v in screen.split("x"))


def desktop_env(display, work):
    """The environment a program runs in on the private X server: the desktop
    screen on that display, and a runtime folder as a session has."""
    env = dict(os.environ, DISPLAY=display)
    env.pop("VORLIX_SCREEN", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.setdefault("XDG_RUNTIME_DIR", work)
    return env


def main():
    args = sys.argv[1:]
    take_screen(args)
    if not args:
        print(__doc__)
        return 2
    bin_dir = args[0]
    runs = int(args[1]) if len(args) > 1 else 3
    if not shutil.which("Xvfb"):
        print("desktop bench skipped: Xvfb is not installed")
        return 0
    peers = [name for name in ("feh", "nsxiv") if shutil.which(name)]
    work = tempfile.mkdtemp(prefix="vorlix-desktop-bench-")
    xvfb, display = start_xvfb()
    try:
        screen = Screen(display)
        env = desktop_env(display, work)
        rows = []
        for label, w, h in SIZES:
            folder = os.path.join(work, label)
            os.makedirs(folder)
            paths = make_pictures(folder, w, h)
            show = os.path.join(work, f"show-{label}")
            subprocess.run([os.path.join(bin_dir, "vorlix-pack"), "-q", "-o", show, "--caption", "none",
                            "--no-auto-advance", "--no-transitions", "--no-loop", "--frame-mode", "--fit-enlarge",
                            "--no-sync", "--no-hint"] + paths, check=True)
            programs = [Program("vorlix", [show], "Right", "Escape")]
            if "feh" in peers:
                programs.append(Program("feh", ["feh", "-F", "-Z", "--hide-pointer"] + paths, "Right", "Escape"))
            if "nsxiv" in peers:
                # Full screen is a window manager's job; without one, a window
                # the screen's size at its corner is the same thing.
                programs.append(Program("nsxiv", ["nsxiv", "-b", "-s", "f", "-g", f"{WIDTH}x{HEIGHT}+0+0"] + paths,
                                        "n", "q"))
            figures = {}
            for program in programs:
                program.settled = settled_frames(screen, program, env)
                results = [run(screen, program, env) for _ in range(runs)] if program.settled else []
                figures[program.name] = {
                    "first": median([r["first"] for r in results]),
                    "change": median([c for r in results for c in r["changes"]]),
                    "exit": median([r["exit"] for r in results]),
                    "rss": median([r["rss"] for r in results]),
                }
            decode = bare_decode(paths)
            rows.append((label, figures, decode))
        names = ["vorlix"] + [p for p in peers]
        print(f"## desktop ({WIDTH}x{HEIGHT} Xvfb, {runs} runs, medians; best = the best peer's figure; "
              f"decode = Pillow's libjpeg decode of the same files)")
        print(f"{'pictures':8} {'figure':14} " + " ".join(f"{n:>10}" for n in names) +
              f" {'vorlix/best':>12} {'decode':>9} {'vorlix/decode':>14}")
        for label, figures, decode in rows:
            for key, unit, scale in (("first", "ms", 1e3), ("change", "ms", 1e3), ("exit", "ms", 1e3),
                                     ("rss", "MiB", 1.0)):
                def text(v):
                    return f"{v * scale:8.1f}{unit:>2}" if v is not None else "      none"

                ours = figures["vorlix"][key]
                theirs = [figures[p][key] for p in peers if figures[p][key] is not None]
                best = min(theirs) if theirs else None
                ratio = f"{ours / best:12.2f}" if ours and best else "           -"
                if key in ("first", "change"):
                    dec = f"{decode * 1e3:7.1f}ms"
                    ro = f"{ours / decode:14.2f}" if ours else "             -"
                else:
                    dec, ro = "        -", "             -"
                cells = " ".join(f"{text(figures[n][key]):>10}" for n in names)
                print(f"{label:8} {key + ' (' + unit + ')':14} {cells} {ratio} {dec} {ro}")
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

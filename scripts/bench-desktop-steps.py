#!/usr/bin/python3
"""How many steps a second the player's transitions draw on a real desktop:
the built player under a private Xvfb (1920x1080, or --screen WxH), a show of
two screen-sized photo-like pictures in frame mode for each effect named, and
a change from the first to the second. The steps are counted from outside,
as the X server's damage reports on the player's window (each report is
taken and cleared at once, so one present makes one report), from the key
to the moment the window stops changing. Each effect runs RUNS times; the
figures are medians, and each effect's beside the fade's in the same run.

  scripts/bench-desktop-steps.py PLAYER_DIR [RUNS] [--screen WxH] [--effects a,b,...]
"""
import ctypes
import ctypes.util
import importlib.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("bench_desktop", os.path.join(HERE, "bench-desktop.py"))
desk = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(desk)

EFFECTS = ["fade", "wipe-from-left", "slide-from-left", "box-out", "strips"]
QUIET = 0.4  # seconds without a report that end the change


class Damage:
    """Damage reports on one window of the bench's own X connection."""

    def __init__(self, screen):
        self.screen = screen
        x11 = screen.x11
        self.xd = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
        self.xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_int)]
        self.xd.XDamageCreate.restype = ctypes.c_ulong
        self.xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xd.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.xd.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        event, error = ctypes.c_int(), ctypes.c_int()
        if not self.xd.XDamageQueryExtension(screen.dpy, ctypes.byref(event), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.notify = event.value  # XDamageNotify is the extension's first event
        self.damage = 0

    def top_window(self):
        """The newest child of the root: the player's window without a window manager."""
        x11 = self.screen.x11
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(self.screen.dpy, self.screen.root, ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)) or count.value == 0:
            return None
        window = children[count.value - 1]
        x11.XFree(children)
        return window

    def watch(self, window):
        self.damage = self.xd.XDamageCreate(self.screen.dpy, window, 3)  # XDamageReportNonEmpty
        self.screen.x11.XSync(self.screen.dpy, 0)
        self.take()

    def take(self):
        """The reports that have come, each cleared so that the next present reports again."""
        x11, dpy = self.screen.x11, self.screen.dpy
        event = ctypes.create_string_buffer(192)
        times = []
        while x11.XPending(dpy):
            x11.XNextEvent(dpy, event)
            if ctypes.c_int.from_buffer(event).value == self.notify:
                times.append(time.perf_counter())
                self.xd.XDamageSubtract(dpy, self.damage, 0, 0)
        x11.XFlush(dpy)
        return times

    def close(self):
        if self.damage:
            self.xd.XDamageDestroy(self.screen.dpy, self.damage)
            self.screen.x11.XSync(self.screen.dpy, 0)
            self.damage = 0


def one_change(screen, show, env):
    """Steps a second of the change from the first picture to the second, or None."""
    proc = subprocess.Popen([show], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    damage = Damage(screen)
    try:
        deadline = time.perf_counter() + desk.TIMEOUT
        if desk.settle(screen, deadline, quiet=0.5) is None:
            return None
        window = damage.top_window()
        if window is None:
            return None
        damage.watch(window)
        screen.park_pointer()
        sent = time.perf_counter()
        screen.key("Right")
        reports, last = [], sent
        while time.perf_counter() < sent + desk.TIMEOUT:
            got = damage.take()
            reports += got
            if got:
                last = got[-1]
            elif reports and time.perf_counter() - last > QUIET:
                break
            time.sleep(0.0005)
        damage.close()
        screen.key("Escape")
        proc.wait(timeout=desk.TIMEOUT)
        if len(reports) < 3:
            return None
        # The first report is the first step; the rate counts the intervals.
        return (len(reports) - 1) / (reports[-1] - reports[0])
    finally:
        damage.close()
        if proc.poll() is None:
            proc.kill()
        proc.wait()


def main():
    args = sys.argv[1:]
    desk.take_screen(args)
    named = desk.take_option(args, "--effects")
    effects = named.split(",") if named else EFFECTS
    if not args:
        print(__doc__)
        return 2
    bin_dir = args[0]
    runs = int(args[1]) if len(args) > 1 else 5
    if not shutil.which("Xvfb"):
        print("desktop steps bench skipped: Xvfb is not installed")
        return 0
    work = tempfile.mkdtemp(prefix="vorlix-steps-bench-")
    xvfb, display = desk.start_xvfb()
    try:
        screen = desk.Screen(display)
        env = desk.desktop_env(display, work)
        paths = desk.make_pictures(work, desk.WIDTH, desk.HEIGHT)[:2]
        rates = {}
        for effect in effects:
            show = os.path.join(work, f"show-{effect}")
            subprocess.run([os.path.join(bin_dir, "vorlix-pack"), "-q", "-o", show, "--caption", "none",
                            "--no-auto-advance", "--transitions", "--effects", effect, "--no-loop",
                            "--frame-mode", "--no-sync", "--no-hint"] + paths, check=True)
            rates[effect] = [r for r in (one_change(screen, show, env) for _ in range(runs)) if r is not None]
        print(f"## transition steps on the desktop ({desk.WIDTH}x{desk.HEIGHT} Xvfb, {runs} runs, medians)")
        print(f"{'effect':20} {'steps/s':>8} {'runs':>5} {'vs fade':>8}")
        fade = statistics.median(rates["fade"]) if rates.get("fade") else None
        for effect in effects:
            values = rates[effect]
            if not values:
                print(f"{effect:20} {'-':>8} {0:>5}")
                continue
            m = statistics.median(values)
            ratio = f"{m / fade:8.2f}" if fade else f"{'-':>8}"
            print(f"{effect:20} {m:8.1f} {len(values):>5} {ratio}")
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

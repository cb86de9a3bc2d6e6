#!/usr/bin/env python3
"""The show as a web page, in headless browsers.

Virtual screen: the page's player on its virtual screen, driven by a script,
must leave the same trace and byte-identical snapshots as the Linux player
on the same show, for shows covering effects, captions, frame mode, gamma,
pan and zoom and an 8-bit screen.

Real time (Chromium over the DevTools protocol): the start screen, a tap
that starts the show, keys, touch gestures, the music element playing and
the end screen.

Firefox ESR (over Marionette), a smoke run: the start screen, one show on
the virtual screen equal to the Linux player's, and a start and a key in
real time.

  test_web_page.py BIN_DIR   (vorlix-pack, vorlix-samples and vorlix.html there)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402

BIN = None
# How long any one wait in the browser may take, in seconds: generous, so a
# busy machine does not fail the test, and bounded, so a broken page does.
WAIT = 60

# Cases: name, vorlix-pack options, virtual screen, script. Snapshots are
# taken mid-transition and between pictures.
CASES = [
    ("effects-captions", ["--show-captions", "--effects", "fade,box-out,strips", "--delay", "2", "--position",
                          "bottom-centre", "--font", "Times New Roman", "--bold"], "virtual:320x240x32",
     ["300 snapshot first.png", "2300 snapshot fade.png", "2600 snapshot fade-late.png",
      "4500 snapshot box.png", "6400 snapshot strips.png", "7000 key i", "7100 snapshot no-caption.png"]),
    ("frame-mode-off", ["--no-frame-mode", "--no-transitions", "--show-captions", "--delay", "1",
                        "--background", "#336699", "--caption-background", "#FFFF00", "--opaque"],
     "virtual:400x200x24",
     ["200 snapshot one.png", "1200 snapshot two.png", "2300 key Left", "2400 snapshot back.png"]),
    ("gamma", ["--gamma", "1.8", "--effects", "wipe-from-left", "--delay", "1", "--show-captions", "--italic"],
     "virtual:320x240x16",
     ["100 snapshot first.png", "1400 snapshot wipe.png", "2600 snapshot after.png"]),
    ("motion", ["--motion", "auto", "--effects", "fade,wipe-from-left", "--delay", "1", "--show-captions"],
     "virtual:320x240x32",
     ["300 snapshot moving.png", "700 snapshot later.png", "1500 snapshot fade.png", "2700 snapshot next.png",
      "3400 snapshot wipe.png"]),
    ("eight-bit", ["--effects", "fade,tiles-rows", "--delay", "1", "--show-captions", "--font", "Verdana"],
     "virtual:320x240x8",
     ["100 snapshot first.png", "1300 snapshot fade.png", "2400 snapshot tiles.png", "3600 snapshot later.png"]),
]


def pack(pictures, output, options, extra=()):
    subprocess.run([os.path.join(BIN, "vorlix-pack"), "-q", "--no-sync", "-o", output, *options, *extra, pictures],
                   check=True, timeout=WAIT)


def write_tone(path, seconds=20):
    """A quiet sine-free square tone as 8 kHz mono WAV: music the browser plays."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        frames = b"".join(struct.pack("<h", 800 if (i // 20) % 2 else -800) for i in range(8000 * seconds))
        w.writeframes(frames)


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vorlix-web-test-")
        cls.pictures = os.path.join(cls.work, "pictures")
        subprocess.run([os.path.join(BIN, "vorlix-samples"), cls.pictures, "320", "240"], check=True,
                       stdout=subprocess.DEVNULL, timeout=WAIT)

    @classmethod
    def tearDownClass(cls):
        if not cls.failed:
            shutil.rmtree(cls.work, ignore_errors=True)

    failed = False

    def run(self, result=None):
        result = super().run(result)
        if result and (result.failures or result.errors):
            type(self).failed = True
        return result

    def native_run(self, show, screen, script, folder):
        os.makedirs(folder)
        with open(os.path.join(folder, "script.txt"), "w") as f:
            f.write(script)
        env = dict(os.environ, VORLIX_SCREEN=screen, VORLIX_SCRIPT="script.txt", VORLIX_TRACE="trace.txt")
        subprocess.run([show], cwd=folder, env=env, stdout=subprocess.DEVNULL, timeout=WAIT)
        with open(os.path.join(folder, "trace.txt")) as f:
            return f.read()

    def test_virtual_screen_equals_native(self):
        with page_driver.Browser() as browser:
            for name, options, screen, lines in CASES:
                with self.subTest(show=name):
                    folder = os.path.join(self.work, name)
                    os.makedirs(folder)
                    show, page = os.path.join(folder, "show"), os.path.join(folder, "show.html")
                    pack(self.pictures, show, options, ["--target", "linux"])
                    pack(self.pictures, page, options)
                    end = int(lines[-1].split()[0]) + 500
                    script = "\n".join(lines + ["%d key Escape" % end]) + "\n"
                    shots = [line.split()[2] for line in lines if line.split()[1] == "snapshot"]
                    trace = self.native_run(show, screen, script, os.path.join(folder, "native"))
                    browser.open(page, WAIT)
                    settings = {"screen": screen, "script": script, "snapshots": shots}
                    result = browser.evaluate("window.vorlixRunVirtual(%s)" % page_driver.json.dumps(settings), WAIT)
                    self.assertEqual(result["code"], 1)
                    self.assertEqual(result["trace"], trace)
                    seen = set()
                    for shot in shots:
                        with open(os.path.join(folder, "native", shot), "rb") as f:
                            native = f.read()
                        seen.add(native)
                        web = page_driver.base64.b64decode(result["snapshots"].get(shot, ""))
                        if web != native:
                            with open(os.path.join(folder, "web-" + shot), "wb") as f:
                                f.write(web)
                            self.fail("%s: %s differs from the native snapshot (both kept in %s)" % (name, shot, folder))
                    self.assertGreater(len(seen), 1, "%s: the script's snapshots are all alike" % name)

    def test_real_time_in_chromium(self):
        music = os.path.join(self.work, "tone.wav")
        write_tone(music)
        page = os.path.join(self.work, "live.html")
        pack(self.pictures, page, ["--delay", "3", "--no-loop", "--effects", "fade", "--music", music])
        with page_driver.Browser(width=640, height=480) as b:
            b.open(page, WAIT)
            b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            self.assertEqual(b.evaluate("window.vorlixState"), "start")
            self.assertTrue(b.evaluate("!document.getElementById('vorlix-start').hidden"))
            self.assertTrue(b.evaluate("document.getElementById('vorlix-first').naturalWidth === 320"))

            title = lambda: b.evaluate("document.title")  # noqa: E731
            picture = lambda n: "document.title.endsWith('%s')" % n  # noqa: E731
            # A tap starts the show with its first picture; it draws on the canvas.
            b.touch([(320, 240)])
            b.wait_for("window.vorlixState === 'playing'", WAIT)
            b.wait_for(picture("01 colour bars.jpg"), WAIT)
            b.wait_for("(() => { const c = document.getElementById('vorlix-canvas');"
                       " const p = c.getContext('2d').getImageData(c.width / 2, c.height / 2, 1, 1).data;"
                       " return p[0] + p[1] + p[2] > 0; })()", WAIT)
            # Keys, as on a desktop.
            b.key("ArrowRight", "ArrowRight", 0x27)
            b.wait_for(picture("02 gradient.jpg"), WAIT)
            b.key("ArrowLeft", "ArrowLeft", 0x25)
            b.wait_for(picture("01 colour bars.jpg"), WAIT)
            # Touch: a tap and a swipe to the left go forward, a swipe to the right back.
            b.touch([(320, 240)])
            b.wait_for(picture("02 gradient.jpg"), WAIT)
            b.touch([(500, 240)], [(150, 240)])
            b.wait_for(picture("03 rings.jpg"), WAIT)
            b.touch([(150, 240)], [(500, 240)])
            b.wait_for(picture("02 gradient.jpg"), WAIT)
            # A long press pauses: the show stays on its picture past its delay.
            b.touch([(320, 240)], hold=1.5)
            time.sleep(4.5)
            self.assertTrue(b.evaluate(picture("02 gradient.jpg")), title())
            # The music plays in an <audio> element.
            b.wait_for("(() => { const a = document.querySelector('audio');"
                       " return a && !a.paused && a.currentTime > 0; })()", WAIT)
            # Turned to portrait on a HiDPI phone: the canvas takes the new
            # viewport's device pixels (the next picture is fitted to them).
            b.call("Emulation.setDeviceMetricsOverride", width=480, height=640, deviceScaleFactor=2, mobile=True)
            b.wait_for("(() => { const c = document.getElementById('vorlix-canvas');"
                       " return c.width === 960 && c.height === 1280; })()", WAIT)
            # A two-finger tap resumes; the show runs to its end and offers to play again.
            b.touch([(220, 300), (260, 300)])
            b.wait_for(picture("03 rings.jpg"), WAIT)
            b.wait_for("window.vorlixState === 'ended'", WAIT)
            self.assertEqual(b.evaluate("window.vorlixExitCode"), 1)
            self.assertTrue(b.evaluate("!document.getElementById('vorlix-end').hidden"))
            self.assertEqual(b.evaluate("document.querySelectorAll('audio').length"), 0)
            # Play again: a tap on the end screen starts the show anew.
            b.touch([(240, 320)])
            b.wait_for("window.vorlixState === 'playing'", WAIT)
            b.wait_for(picture("01 colour bars.jpg"), WAIT)

    def test_smoke_in_firefox(self):
        if not (shutil.which("firefox-esr") or shutil.which("firefox")):
            self.skipTest("no firefox")
        name, options, screen, lines = CASES[0]
        folder = os.path.join(self.work, "firefox")
        os.makedirs(folder)
        show, page = os.path.join(folder, "show"), os.path.join(folder, "show.html")
        pack(self.pictures, show, options, ["--target", "linux"])
        pack(self.pictures, page, options)
        script = "\n".join(lines[:3] + ["3000 key Escape"]) + "\n"
        shots = [line.split()[2] for line in lines[:3]]
        trace = self.native_run(show, screen, script, os.path.join(folder, "native"))
        with page_driver.Firefox() as f:
            f.open(page)
            f.wait_for("window.vorlixState === 'start'", WAIT)
            settings = {"screen": screen, "script": script, "snapshots": shots}
            result = f.evaluate("window.vorlixRunVirtual(%s)" % page_driver.json.dumps(settings))
            self.assertEqual(result["code"], 1)
            self.assertEqual(result["trace"], trace)
            for shot in shots:
                with open(os.path.join(folder, "native", shot), "rb") as native:
                    self.assertEqual(page_driver.base64.b64decode(result["snapshots"][shot]), native.read(), shot)
            f.evaluate("document.getElementById('vorlix-start').click()")
            f.wait_for("document.title.endsWith('01 colour bars.jpg')", WAIT)
            f.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight'}))")
            f.wait_for("document.title.endsWith('02 gradient.jpg')", WAIT)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BIN = sys.argv.pop(1)
    if not page_driver.find_chromium():
        print("no chromium: skipped")
        sys.exit(0)
    unittest.main(verbosity=2)

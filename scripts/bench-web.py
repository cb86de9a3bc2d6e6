#!/usr/bin/python3
"""The web page's figures, each beside the Linux player's on the same show:

- the page's size for a 5-picture 1080p show: the fixed part (player, page
  script, carried face) and the payload in base64, against the show file;
- from navigation to the start screen and on to the first picture on the
  canvas after a tap, in headless Chromium (the canvas read at its centre
  over the DevTools protocol); the Linux player's exec to its first picture
  on a desktop is bench-desktop.py's figure;
- picture changes and transitions per second of real time on the virtual
  screen (as fast as the code computes: no clock to wait for), the page's
  player beside the Linux player on the same script. A transition takes the
  same steps in both, so the ratio is that of transition steps per second.

  scripts/bench-web.py BIN_DIR   (vorlix, vorlix-pack and vorlix.html there)
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import page_driver  # noqa: E402

from PIL import Image, ImageDraw  # noqa: E402

# One colour a picture at its centre, so the watcher knows which is shown.
MARKS = [(230, 40, 40), (40, 220, 40), (40, 40, 230), (230, 220, 40), (220, 40, 220)]

RUNS = 3
CHANGES = 60        # picture changes in one virtual run
TRANSITIONS = 12    # transitions in one virtual run
SCREEN = "virtual:1920x1080x32"


def pack(bin_dir, pictures, output, *options):
    subprocess.run([os.path.join(bin_dir, "vorlix-pack"), "-q", "--no-sync", "-o", output, *options, pictures],
                   check=True)


def native_virtual(show, script, folder):
    with open(os.path.join(folder, "script.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, VORLIX_SCREEN=SCREEN, VORLIX_SCRIPT="script.txt")
    start = time.perf_counter()
    subprocess.run([show], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return time.perf_counter() - start


def page_virtual(browser, page, script):
    browser.open(page, 120)
    settings = json.dumps({"screen": SCREEN, "script": script, "snapshots": []})
    return browser.evaluate("(async () => { const t = performance.now(); await window.vorlixRunVirtual(%s);"
                            " return (performance.now() - t) / 1000; })()" % settings, 600)


def centre_is(mark):
    return ("(() => { const c = document.getElementById('vorlix-canvas');"
            " const p = c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data;"
            " const m = %s; return [0, 1, 2].every((i) => Math.abs(p[i] - m[i]) <= 40); })()" % json.dumps(list(mark)))


def make_pictures(folder, width, height):
    for k, mark in enumerate(MARKS):
        im = Image.linear_gradient("L").resize((width, height))
        im = Image.merge("RGB", (im, im.rotate(90).resize((width, height)), im.transpose(Image.FLIP_LEFT_RIGHT)))
        side = height // 5
        ImageDraw.Draw(im).rectangle([width // 2 - side, height // 2 - side, width // 2 + side, height // 2 + side],
                                     fill=mark)
        im.save(os.path.join(folder, f"{k:02d}.jpg"), quality=90)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bin_dir = sys.argv[1]
    if not os.path.exists(os.path.join(bin_dir, "vorlix.html")) or not page_driver.find_chromium():
        print("web bench skipped: no vorlix.html beside the tools, or no chromium")
        return 0
    work = tempfile.mkdtemp(prefix="vorlix-web-bench-")
    try:
        pictures = os.path.join(work, "pictures")
        os.makedirs(pictures)
        make_pictures(pictures, 1920, 1080)
        show, page = os.path.join(work, "show"), os.path.join(work, "show.html")
        options = ["--no-transitions", "--no-auto-advance"]
        pack(bin_dir, pictures, show, *options)
        pack(bin_dir, pictures, page, *options)
        with open(page, "rb") as f:
            text = f.read()
        start = text.index(b'id="vorlix-show"')
        start = text.index(b">", start) + 1
        payload_text = text.index(b"</script>", start) - start
        print("## web page: size of a 5-picture 1080p show")
        print(f"{'page':<28}{len(text):>12,} bytes")
        print(f"{'  fixed (player, face)':<28}{len(text) - payload_text:>12,} bytes")
        print(f"{'  payload as base64':<28}{payload_text:>12,} bytes")
        print(f"{'Linux show (player + payload)':<28}{os.path.getsize(show):>12,} bytes")
        linux_payload = os.path.getsize(show) - os.path.getsize(os.path.join(bin_dir, "vorlix"))
        print(f"{'payload cost in the page':<28}{payload_text / max(1, linux_payload):>12.3f} x its size")

        print("\n## web page: to the first picture (seconds, median of %d)" % RUNS)
        start_screen, first = [], []
        with page_driver.Browser(width=1920, height=1080) as b:
            b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            for _ in range(RUNS):
                b.call("Page.navigate", url="about:blank")
                t = time.perf_counter()
                b.call("Page.navigate", url="file://" + page)
                b.wait_for("window.vorlixState === 'start'", 60)
                shown = time.perf_counter()
                b.touch([(960, 540)])
                b.wait_for(centre_is(MARKS[0]), 60)
                start_screen.append(shown - t)
                first.append(time.perf_counter() - t)
        med = statistics.median
        print(f"{'page: navigation to start screen':<44}{med(start_screen):>8.3f}")
        print(f"{'page: navigation to first picture (a tap)':<44}{med(first):>8.3f}")

        print("\n## web page: virtual screen, per second of real time (median of %d)" % RUNS)
        folder = os.path.join(work, "native")
        os.makedirs(folder)
        changes = "\n".join(f"{100 + 20 * k} key Right" for k in range(CHANGES)) + \
            f"\n{200 + 20 * CHANGES} key Escape\n"
        empty = "10 key Escape\n"
        fade_show, fade_page = os.path.join(work, "fade"), os.path.join(work, "fade.html")
        fade = ["--effects", "fade,box-out,wipe-from-left,strips", "--no-auto-advance"]
        pack(bin_dir, pictures, fade_show, *fade)
        pack(bin_dir, pictures, fade_page, *fade)
        transitions = "\n".join(f"{100 + 2000 * k} key Right" for k in range(TRANSITIONS)) + \
            f"\n{200 + 2000 * TRANSITIONS} key Escape\n"
        rows = []
        with page_driver.Browser(width=800, height=600) as b:
            for label, count, nshow, npage, script in (("picture changes", CHANGES, show, page, changes),
                                                       ("transitions", TRANSITIONS, fade_show, fade_page, transitions)):
                n = statistics.median([native_virtual(nshow, script, folder) - native_virtual(nshow, empty, folder)
                                       for _ in range(RUNS)])
                w = statistics.median([page_virtual(b, npage, script) - page_virtual(b, npage, empty)
                                       for _ in range(RUNS)])
                rows.append((label, count / w, count / n))
        print(f"{'':<20}{'page':>10}{'Linux':>10}{'page/Linux':>12}")
        for label, w, n in rows:
            print(f"{label:<20}{w:>10.1f}{n:>10.1f}{w / n:>12.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

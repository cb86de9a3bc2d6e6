#!/usr/bin/env python3
"""Drives a show's web page in headless Chromium over the DevTools protocol
(--remote-debugging-pipe: JSON messages ended by NUL on descriptors 3 and 4),
in real time. Every wait is bounded; a page that does not answer in time is
reported and the browser is ended."""
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class PageError(Exception):
    pass


class Browser:
    """One headless Chromium with one page attached."""

    def __init__(self, width=800, height=600, scale=1, extra=()):
        chromium = find_chromium()
        if not chromium:
            raise PageError("no chromium to run the page in")
        self.profile = tempfile.mkdtemp(prefix="vorlix-chromium-")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def child_descriptors():
            # Copies first: either end may itself be descriptor 3 or 4.
            read_copy, write_copy = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_copy, 3)
            os.dup2(write_copy, 4)

        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
                "--force-device-scale-factor=%s" % scale, "--hide-scrollbars", *extra, "about:blank"]
        self.process = subprocess.Popen(args, preexec_fn=child_descriptors, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        if page is None:
            page = {"targetId": self.call("Target.createTarget", url="about:blank")["targetId"]}
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.process.kill()
            self.process.wait(timeout=30)
        finally:
            for fd in (self.to_browser, self.from_browser):
                try:
                    os.close(fd)
                except OSError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise PageError("the browser did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise PageError("the browser ended")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise PageError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self.events.append(reply)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise PageError("the page threw: %s" % text)
        return result["result"].get("value")

    def open(self, path, timeout=60):
        self.call("Page.navigate", url="file://" + os.path.abspath(path))
        self.wait_for("window.vorlixState !== undefined", timeout)

    def wait_for(self, condition, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate("!!(%s)" % condition):
                return
            time.sleep(0.05)
        raise PageError("timed out waiting for: " + condition)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def key(self, key, code, vk):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=vk)

    def touch(self, points_start, points_end=None, hold=0.0, steps=5):
        """Touches with one or more fingers, moves them to points_end (in
        `steps`), holds for `hold` seconds, and lifts them."""
        points_end = points_end or points_start

        def touches(points):
            return [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]

        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=touches(points_start))
        for s in range(1, steps + 1):
            now = [(a[0] + (b[0] - a[0]) * s / steps, a[1] + (b[1] - a[1]) * s / steps)
                   for a, b in zip(points_start, points_end)]
            if points_end != points_start:
                self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=touches(now))
        if hold:
            time.sleep(hold)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def run_virtual(page, screen, script, snapshots, timeout=240):
    """Plays the page's show on the player's virtual screen; returns
    (exit code, trace, {snapshot name: PNG bytes})."""
    with Browser() as browser:
        browser.open(page)
        settings = json.dumps({"screen": screen, "script": script, "snapshots": snapshots})
        result = browser.evaluate("window.vorlixRunVirtual(%s)" % settings, timeout=timeout)
    shots = {name: base64.b64decode(data) for name, data in result["snapshots"].items()}
    return result["code"], result["trace"], shots


class Firefox:
    """One headless Firefox driven over Marionette (length-prefixed JSON on a
    local TCP port that Firefox chooses and writes into its profile)."""

    def __init__(self, width=800, height=600):
        import socket
        firefox = shutil.which("firefox-esr") or shutil.which("firefox")
        if not firefox:
            raise PageError("no firefox to run the page in")
        self.profile = tempfile.mkdtemp(prefix="vorlix-firefox-")
        prefs = {"marionette.port": 0, "browser.shell.checkDefaultBrowser": False,
                 "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
                 "browser.startup.homepage_override.mstone": "ignore", "app.update.disabledForTesting": True,
                 "media.autoplay.default": 0, "browser.aboutwelcome.enabled": False}
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height))
        self.process = subprocess.Popen([firefox, "--headless", "--marionette", "--no-remote", "--profile", self.profile,
                                         "about:blank"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = None
        try:
            port_file = os.path.join(self.profile, "MarionetteActivePort")
            deadline = time.monotonic() + 90
            port = ""
            while not port:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise PageError("firefox did not open its Marionette port")
                time.sleep(0.1)
                if os.path.exists(port_file):
                    with open(port_file) as f:
                        port = f.read().strip()
            port = int(port)
            self.socket = socket.create_connection(("127.0.0.1", port), timeout=90)
            self.buffer = b""
            self.next_id = 0
            self._receive()  # the greeting
            self.command("WebDriver:NewSession", capabilities={})
            self.command("WebDriver:SetTimeouts", script=240000, pageLoad=90000)
        except Exception:
            self.close()
            raise

    def close(self):
        try:
            if self.socket:
                self.socket.close()
            self.process.kill()
            self.process.wait(timeout=30)
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self):
        while b":" not in self.buffer:
            chunk = self.socket.recv(1 << 16)
            if not chunk:
                raise PageError("firefox ended")
            self.buffer += chunk
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise PageError("firefox ended")
            rest += chunk
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def command(self, name, **params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, params]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            reply = self._receive()
            if isinstance(reply, list) and reply[0] == 1 and reply[1] == self.next_id:
                if reply[2]:
                    raise PageError("%s: %s" % (name, reply[2].get("message", reply[2])))
                return reply[3]

    def open(self, path):
        self.command("WebDriver:Navigate", url="file://" + os.path.abspath(path))

    def evaluate(self, expression):
        """The value of `expression`, awaited when it is a promise."""
        script = ("const done = arguments[arguments.length - 1];"
                  "Promise.resolve(%s).then((v) => done({ok: v}), (e) => done({error: String(e)}));" % expression)
        result = self.command("WebDriver:ExecuteAsyncScript", script=script, args=[])["value"]
        if "error" in result:
            raise PageError("the page threw: " + result["error"])
        return result["ok"]

    def wait_for(self, condition, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate("!!(%s)" % condition):
                return
            time.sleep(0.05)
        raise PageError("timed out waiting for: " + condition)

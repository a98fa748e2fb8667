"""The stand-in web browser of the Windows scenarios (browser_standin/):
registered in a Wine prefix under the browser control's class id, it plays
pages from a script this module writes and records in a log what the
launcher called and answered.

    standin = BrowserStandIn(wine)
    env = standin.begin()            # a fresh script and log for one run
    standin.page(url, "Title", frames=[frame_url])
    proc = wine.start(exe, env)
    standin.wait(1, "event DocumentComplete page " + url)
    standin.act(1, "navigate-frame", other_url)
"""
import os
import tempfile

import harness


class BrowserStandIn:
    def __init__(self, wine, build_dir):
        self.wine = wine
        self.dll = os.path.join(build_dir, "tests", "windows", "browser_standin.dll")
        self.folder = tempfile.mkdtemp(prefix="standin-", dir=wine.session.home)
        self.runs = 0
        # Registered in the registry view of the prefix's own bitness.
        res = wine.run(["regsvr32", "/s", wine.windows_path(self.dll)])
        if res.returncode != 0:
            raise AssertionError("regsvr32 of the stand-in browser failed: %r" % res.stderr[-500:])

    def begin(self):
        """A new, empty script and log; the environment for the launcher."""
        self.runs += 1
        self.script = os.path.join(self.folder, "pages-%d.txt" % self.runs)
        self.log = os.path.join(self.folder, "browser-%d.log" % self.runs)
        open(self.script, "w").close()
        return {"MC_BROWSER_SCRIPT": self.wine.windows_path(self.script),
                "MC_BROWSER_LOG": self.wine.windows_path(self.log)}

    def _append(self, line):
        with open(self.script, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def page(self, url, title="", frames=()):
        self._append(("page %s %s" % (url, title)).rstrip())
        for frame in frames:
            self._append("frame %s %s" % (url, frame))

    def act(self, browser, verb, argument=""):
        self._append(("do %d %s %s" % (browser, verb, argument)).rstrip())

    def lines(self, browser=None):
        """The log's lines, of one browser (1 = the first created) without
        its number, or all of them."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            rows = [line.rstrip("\n").split(" ", 1) for line in f if line.endswith("\n")]
        if browser is None:
            return [" ".join(row) for row in rows]
        return [row[1] if len(row) > 1 else "" for row in rows if row[0] == str(browser)]

    def wait(self, browser, text, after=0, timeout=30):
        """The index of the first line of the browser at or after `after` that
        starts with text."""
        def find():
            for i, line in enumerate(self.lines(browser)):
                if i >= after and line.startswith(text):
                    return i + 1
            return 0
        return harness.wait_for(find, timeout=timeout, what="%r of browser %d" % (text, browser)) - 1

    def expect(self, browser, text, after=0, timeout=30):
        """The first line of the browser at or after `after` that starts with
        text, once it is there."""
        index = self.wait(browser, text, after, timeout)
        return self.lines(browser)[index]

    def events(self, browser, since=0):
        """The navigation events of the browser since a line index, in the
        rows' words: "NAME page|frame URL [cancel]"; events raised before the
        host connected end in "(not connected)"."""
        out = []
        for line in self.lines(browser)[since:]:
            if not line.startswith("event ") or line.startswith("event TitleChange"):
                continue
            text, _, result = line[len("event "):].rpartition(" -> ")
            out.append(text + (" (not connected)" if result == "not connected" else ""))
        return out

"""The bundled demo game server: login and session, the game address, safe
file serving, caching, downloads, the request log and a clean stop.

Runs the real server (demo/server.py) on a free loopback port; needs no
display and no browser.
"""
import http.client
import io
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(ROOT, "demo", "server.py")


class DemoServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="mc-demo-")
        cls.log_path = os.path.join(cls.tmp.name, "requests.log")
        cls.proc = subprocess.Popen(
            [sys.executable, SERVER, "--port", "0", "--log", cls.log_path],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.proc.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            cls.proc.kill()
            raise RuntimeError("server did not start: %r %r" % (line, cls.proc.stderr.read()))
        cls.port = int(match.group(1))
        cls.host = "127.0.0.1:%d" % cls.port

    @classmethod
    def tearDownClass(cls):
        if cls.proc.poll() is None:
            cls.proc.kill()
            cls.proc.wait()
        cls.proc.stdout.close()
        cls.proc.stderr.close()
        cls.tmp.cleanup()

    def request(self, method, path, body=None, headers=None, host=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            conn.putheader("Host", host or self.host)
            for name, value in (headers or {}).items():
                conn.putheader(name, value)
            data = body.encode("utf-8") if isinstance(body, str) else body
            if data is not None:
                conn.putheader("Content-Length", str(len(data)))
            conn.endheaders(data)
            res = conn.getresponse()
            return res.status, {k.lower(): v for k, v in res.getheaders()}, res.read()
        finally:
            conn.close()

    def login(self, user, password, server="2", accept_json=True):
        body = urllib.parse.urlencode({"user": user, "password": password, "server": server})
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        if accept_json:
            headers["Accept"] = "application/json"
        return self.request("POST", "/api/login", body, headers)

    # -- login, session cookie and the game address -------------------------
    def test_login_sets_session_cookie_and_gives_game_address(self):
        status, headers, body = self.login("", "")
        self.assertEqual(status, 400)
        self.assertFalse(json.loads(body)["ok"])
        self.assertNotIn("set-cookie", headers)
        self.assertEqual(self.login("hero", "")[0], 400)
        self.assertEqual(self.login("   ", "pw")[0], 400)

        status, headers, body = self.login("<b>勇者</b>", "secret")
        self.assertEqual(status, 200)
        data = json.loads(body)
        cookie = headers["set-cookie"]
        token = re.match(r"mv_session=([A-Za-z0-9_-]{20,});", cookie).group(1)
        self.assertIn("Max-Age=604800", cookie)
        self.assertIn("HttpOnly", cookie)
        self.assertIn("Path=/", cookie)
        self.assertTrue(data["redirect"].startswith("http://%s/game?" % self.host), data["redirect"])
        self.assertIn("client=", data["redirect"])
        self.assertIn("server=2", data["redirect"])

        # The cookie identifies the player; the name is shown escaped.
        status, headers, page = self.request("GET", "/game?client=1", headers={"Cookie": "mv_session=" + token})
        page = page.decode("utf-8")
        self.assertEqual(status, 200)
        self.assertIn("已登录", page)
        self.assertIn("&lt;b&gt;勇者&lt;/b&gt;", page)
        self.assertNotIn("<b>勇者</b>", page)
        self.assertRegex(page, r"<title>[^<]+</title>")
        self.assertEqual(headers.get("cache-control"), "no-store")

        # Without a cookie the one-time ticket of the address logs in, once.
        game_path = data["redirect"][len("http://" + self.host):]
        status, headers, page = self.request("GET", game_path)
        self.assertIn("已登录", page.decode("utf-8"))
        self.assertIn("mv_session=" + token, headers.get("set-cookie", ""))
        status, headers, page = self.request("GET", game_path)
        self.assertIn("游客", page.decode("utf-8"))
        self.assertNotIn("set-cookie", headers)

        # A forged or unknown cookie is a guest.
        _, _, page = self.request("GET", "/game?client=quick", headers={"Cookie": "mv_session=forged"})
        self.assertIn("游客", page.decode("utf-8"))

        # Logging out ends the session.
        status, headers, _ = self.request("POST", "/api/logout", "", {"Cookie": "mv_session=" + token})
        self.assertIn("Max-Age=0", headers["set-cookie"])
        _, _, body = self.request("GET", "/api/session", headers={"Cookie": "mv_session=" + token})
        self.assertFalse(json.loads(body)["loggedIn"])

    def test_plain_form_login_redirects_to_game_address(self):
        status, headers, _ = self.login("hero", "pw", accept_json=False)
        self.assertEqual(status, 303)
        self.assertRegex(headers["location"], r"^http://127\.0\.0\.1:\d+/game\?client=1&server=2&ticket=")
        self.assertIn("mv_session=", headers["set-cookie"])
        status, headers, _ = self.login("", "pw", accept_json=False)
        self.assertEqual(status, 303)
        self.assertTrue(headers["location"].startswith("/client?error="))

    def test_oversized_login_body_is_refused(self):
        status, _, _ = self.request("POST", "/api/login", "user=" + "a" * 5000,
                                    {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 413)

    # -- safe serving --------------------------------------------------------
    def test_only_files_of_the_site_are_served(self):
        for path in ("/static/../server.py", "/static/%2e%2e/%2e%2e/server.py", "/..%2fserver.py",
                     "/static/..%5c..%5cserver.py", "/%2e%2e/templates/game.html", "/templates/game.html",
                     "/static/img/", "/static/js/game.js%00.png", "//etc/passwd", "/static/img/.hidden"):
            status, _, body = self.request("GET", path)
            self.assertEqual(status, 404, path)
            self.assertNotIn(b"import", body, path)

    def test_foreign_host_names_are_refused(self):
        for host in ("attacker.example:%d" % self.port, "127.0.0.1.attacker.example",
                     "127.0.0.1:%d/evil" % self.port, "localhost@attacker.example"):
            self.assertEqual(self.request("GET", "/client", host=host)[0], 400, host)
        status, _, body = self.request("GET", "/", host="localhost:%d" % self.port)
        self.assertEqual(status, 200)
        self.assertIn("论坛", body.decode("utf-8"))

    def test_listens_on_loopback_only(self):
        with open("/proc/net/tcp") as f:
            rows = [line.split() for line in f.readlines()[1:]]
        listening = [r[1] for r in rows if r[3] == "0A" and int(r[1].split(":")[1], 16) == self.port]
        self.assertEqual(listening, ["0100007F:%04X" % self.port])

    # -- pages, caching, downloads -------------------------------------------
    def test_pages_and_markers(self):
        for path, needle in (("/client", "登录游戏"), ("/client/notice", "client=quick"),
                             ("/", "官方"), ("/error/throw", "throw.js"), ("/newwindow", 'target="_blank"'),
                             ("/msgrd?v=1&uin=800012345&site=qq&menu=yes", "800012345")):
            status, headers, body = self.request("GET", path)
            self.assertEqual(status, 200, path)
            self.assertTrue(headers["content-type"].startswith("text/html"), path)
            self.assertIn(needle, body.decode("utf-8"), path)
        for path in ("/client/onload-marker", "/game/onload-marker"):
            status, headers, body = self.request("GET", path)
            self.assertEqual((status, body), (204, b""), path)
            self.assertEqual(headers["cache-control"], "no-store")
        _, _, body = self.request("GET", "/msgrd?x=%3Cscript%3Ealert(1)%3C/script%3E")
        self.assertNotIn(b"<script>alert", body)

    def test_static_files_are_cacheable_with_validators(self):
        status, headers, body = self.request("GET", "/static/js/game.js")
        self.assertEqual(status, 200)
        self.assertEqual(headers["cache-control"], "public, max-age=86400")
        self.assertEqual(headers["content-type"], "text/javascript; charset=utf-8")
        self.assertEqual(headers["x-content-type-options"], "nosniff")
        etag = headers["etag"]
        self.assertTrue(body)
        status, headers, body = self.request("GET", "/static/js/game.js", headers={"If-None-Match": etag})
        self.assertEqual((status, body), (304, b""))
        self.assertEqual(headers["etag"], etag)
        status, _, body = self.request("HEAD", "/static/img/ground.png")
        self.assertEqual((status, body), (200, b""))

    def test_patch_download_is_an_attachment(self):
        status, headers, body = self.request("GET", "/download/patch.zip")
        self.assertEqual(status, 200)
        self.assertEqual(headers["content-disposition"], 'attachment; filename="patch.zip"')
        self.assertEqual(headers["content-type"], "application/zip")
        with zipfile.ZipFile(io.BytesIO(body)) as zf:
            self.assertIsNone(zf.testzip())

    # -- request log ---------------------------------------------------------
    def test_every_request_is_logged_at_once(self):
        marker = "/client/onload-marker?probe=%d" % time.monotonic_ns()
        self.request("GET", marker)
        self.request("GET", "/no/such/page", host="localhost:%d" % self.port)
        with open(self.log_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertIn("GET %s %s 204" % (marker, self.host), lines)
        self.assertIn("GET /no/such/page localhost:%d 404" % self.port, lines)
        for line in lines:
            self.assertRegex(line, r"^[A-Z]+ \S+ \S+ \d{3}$")


class FrameReportsTest(unittest.TestCase):
    """The game reports its frame count only where the server was asked to
    (a benchmark counts frames that way); the page tells the game how often."""

    def game_page(self, extra):
        proc = subprocess.Popen([sys.executable, SERVER, "--port", "0"] + extra,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r":(\d+)/", proc.stdout.readline()).group(1))
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("GET", "/game?client=quick")
            return conn.getresponse().read().decode("utf-8")
        finally:
            proc.kill()
            proc.wait()
            proc.stdout.close()
            proc.stderr.close()

    def test_the_game_page_says_how_often_to_report(self):
        for extra, value in (([], "0"), (["--frame-reports", "250"], "250")):
            self.assertIn('data-frame-reports="%s"' % value, self.game_page(extra), extra)

    def test_a_negative_interval_is_refused(self):
        res = subprocess.run([sys.executable, SERVER, "--port", "0", "--frame-reports", "-1"],
                             capture_output=True, text=True, timeout=10)
        self.assertEqual(res.returncode, 2)


class StopTest(unittest.TestCase):
    def test_sigterm_stops_the_server_cleanly(self):
        proc = subprocess.Popen([sys.executable, SERVER, "--port", "0"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            line = proc.stdout.readline()
            port = int(re.search(r":(\d+)/", line).group(1))
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("GET", "/client")  # leaves an idle keep-alive connection open
            conn.getresponse().read()
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=5), 0)
            conn.close()
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stdout.close()
            proc.stderr.close()


if __name__ == "__main__":
    unittest.main()

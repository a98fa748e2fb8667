#!/usr/bin/python3
"""Local server of the Morvane demo game.

Serves the login page, the game page and the small official site the
launcher links to, on the loopback address only. Files come from site/ next
to this script; a handful of routes are answered in code (login, session,
markers, downloads, the support chat). Standard library only.

    /usr/bin/python3 demo/server.py [--port 8077] [--log FILE]

With --log, every request appends one line "METHOD PATH HOST STATUS" to FILE
and the line is flushed at once.
"""
import argparse
import hashlib
import html
import io
import json
import os
import re
import secrets
import signal
import sys
import threading
import time
import urllib.parse
import zipfile
from email.utils import formatdate
from http import HTTPStatus
from http.cookies import CookieError, SimpleCookie
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.path.join(HERE, "site")
TEMPLATES = os.path.join(HERE, "templates")

BIND_ADDRESS = "127.0.0.1"
DEFAULT_PORT = 8077

SESSION_COOKIE = "mv_session"
SESSION_SECONDS = 7 * 24 * 3600
TICKET_SECONDS = 300
MAX_SESSIONS = 10000
MAX_BODY = 4096
MAX_USER_CHARS = 32
MAX_PASSWORD_CHARS = 64

# Only these file types are served, each with a fixed type; anything else
# under site/ stays private.
CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}

SERVERS = {
    1: "晨曦之光",
    2: "烈焰山脉",
    3: "暗影之森",
    4: "永恒王座",
}
DEFAULT_SERVER = 3

# Host header values this server answers to: its loopback names, any port.
ALLOWED_HOST = re.compile(r"(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?", re.IGNORECASE)

CSP = ("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
       "img-src 'self' data:; frame-src 'self'; frame-ancestors 'self'; "
       "base-uri 'self'; form-action 'self'")


class RequestLog:
    """Append-only request log, one flushed line per request."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._file = open(path, "a", encoding="utf-8") if path else None

    @staticmethod
    def _field(text):
        if not text:
            return "-"
        out = []
        for ch in text:
            code = ord(ch)
            if code <= 0x20 or code >= 0x7F:
                out.append("".join("%%%02X" % b for b in ch.encode("utf-8", "surrogateescape")))
            else:
                out.append(ch)
        return "".join(out)

    def write(self, method, path, host, status):
        if not self._file:
            return
        line = "%s %s %s %s\n" % (self._field(method), self._field(path), self._field(host), status)
        with self._lock:
            self._file.write(line)
            self._file.flush()

    def close(self):
        with self._lock:
            if self._file:
                self._file.close()
                self._file = None


class Sessions:
    """Logged-in players, kept in memory for the life of the server.

    A login creates a session (its token is the cookie) and a one-time ticket
    that travels in the game address; the first game page that presents the
    ticket without a valid cookie receives the session's cookie.
    """

    def __init__(self):
        self._lock = threading.Lock()
        self._sessions = {}
        self._tickets = {}

    def create(self, user, server):
        now = time.time()
        token = secrets.token_urlsafe(24)
        ticket = secrets.token_urlsafe(12)
        with self._lock:
            self._purge(now)
            while len(self._sessions) >= MAX_SESSIONS:
                oldest = min(self._sessions, key=lambda t: self._sessions[t]["expires"])
                del self._sessions[oldest]
            self._sessions[token] = {"user": user, "server": server, "expires": now + SESSION_SECONDS}
            self._tickets[ticket] = {"token": token, "expires": now + TICKET_SECONDS}
        return token, ticket

    def get(self, token):
        if not token:
            return None
        with self._lock:
            entry = self._sessions.get(token)
            if entry is None or entry["expires"] < time.time():
                return None
            return dict(entry)

    def redeem(self, ticket):
        """Returns (token, session) for an unused, unexpired ticket."""
        if not ticket:
            return None, None
        with self._lock:
            entry = self._tickets.pop(ticket, None)
            if entry is None or entry["expires"] < time.time():
                return None, None
            session = self._sessions.get(entry["token"])
            if session is None or session["expires"] < time.time():
                return None, None
            return entry["token"], dict(session)

    def drop(self, token):
        with self._lock:
            self._sessions.pop(token, None)

    def _purge(self, now):
        for key in [k for k, v in self._sessions.items() if v["expires"] < now]:
            del self._sessions[key]
        for key in [k for k, v in self._tickets.items() if v["expires"] < now]:
            del self._tickets[key]


def resolve_site_path(url_path):
    """Maps a URL path to a file under site/, or None.

    Tries the path itself, then with ".html", then "index.html" inside it.
    Refuses anything that is not plainly inside site/: dot segments, hidden
    names, backslashes, NUL bytes, and symbolic links that lead outside.
    """
    try:
        decoded = urllib.parse.unquote(url_path, errors="strict")
    except UnicodeDecodeError:
        return None
    if "\x00" in decoded or "\\" in decoded or not decoded.startswith("/"):
        return None
    parts = [p for p in decoded.split("/") if p]
    for part in parts:
        if part.startswith(".") or part in ("", ".", ".."):
            return None
    root = os.path.realpath(SITE)
    base = os.path.join(root, *parts) if parts else root
    for candidate in (base, base + ".html", os.path.join(base, "index.html")):
        real = os.path.realpath(candidate)
        if real != root and not real.startswith(root + os.sep):
            continue
        if os.path.isfile(real) and os.path.splitext(real)[1].lower() in CONTENT_TYPES:
            return real
    return None


class FileCache:
    """File bodies with their validators, reloaded when the file changes."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = {}

    def get(self, path):
        st = os.stat(path)
        key = (st.st_mtime_ns, st.st_size)
        with self._lock:
            entry = self._entries.get(path)
            if entry and entry[0] == key:
                return entry[1]
        with open(path, "rb") as f:
            body = f.read()
        etag = '"%s"' % hashlib.sha256(body).hexdigest()[:20]
        value = (body, etag, formatdate(st.st_mtime, usegmt=True))
        with self._lock:
            self._entries[path] = (key, value)
        return value


def read_template(name):
    with open(os.path.join(TEMPLATES, name), encoding="utf-8") as f:
        return f.read()


PLACEHOLDER = re.compile(r"\{\{([A-Z_]+)\}\}")


def render(template, values, raw=None):
    """Fills {{NAME}} placeholders in one pass: names in values with their
    HTML-escaped text, names in raw with ready-made markup."""
    raw = raw or {}

    def fill(match):
        name = match.group(1)
        if name in raw:
            return raw[name]
        if name in values:
            return html.escape(str(values[name]), quote=True)
        return match.group(0)

    return PLACEHOLDER.sub(fill, template)


def patch_archive():
    """The downloadable patch: a small, real ZIP archive."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as zf:
        info = zipfile.ZipInfo("Morvane-patch/readme.txt", date_time=(2024, 1, 1, 0, 0, 0))
        zf.writestr(info, "Morvane 永恒之战 补丁 1.0.1\n\n- 修复水晶护盾的显示问题\n- 调整第五波首领的生命值\n")
        info = zipfile.ZipInfo("Morvane-patch/version.json", date_time=(2024, 1, 1, 0, 0, 0))
        zf.writestr(info, json.dumps({"version": "1.0.1", "build": 1001}))
    return buf.getvalue()


PATCH_ZIP = patch_archive()


class Handler(BaseHTTPRequestHandler):
    server_version = "MorvaneDemo/1.0"
    sys_version = ""
    protocol_version = "HTTP/1.1"
    timeout = 30  # idle keep-alive connections end after this

    # -- logging ------------------------------------------------------------
    def log_request(self, code="-", size="-"):
        status = code.value if isinstance(code, HTTPStatus) else code
        method = getattr(self, "command", None) or "-"
        path = getattr(self, "path", None) or "-"
        headers = getattr(self, "headers", None)
        host = headers.get("Host", "") if headers is not None else ""
        self.server.request_log.write(method, path, host, status)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s - %s\n" % (self.address_string(), fmt % args))

    # -- helpers ------------------------------------------------------------
    def _host_name(self):
        match = ALLOWED_HOST.fullmatch(self.headers.get("Host", ""))
        return match.group(1).lower() if match else ""

    def _host_allowed(self):
        # Refuse other host names so that a page elsewhere cannot reach this
        # server through a rebound DNS name.
        if "Host" not in self.headers:
            return self.request_version == "HTTP/1.0"
        return ALLOWED_HOST.fullmatch(self.headers.get("Host", "")) is not None

    def _origin(self):
        host = self.headers.get("Host") or "%s:%d" % (BIND_ADDRESS, self.server.server_address[1])
        return "http://" + host

    def _cookies(self):
        cookie = SimpleCookie()
        try:
            cookie.load(self.headers.get("Cookie", ""))
        except CookieError:
            return {}
        return {k: v.value for k, v in cookie.items()}

    def _session(self):
        token = self._cookies().get(SESSION_COOKIE)
        return token, self.server.sessions.get(token)

    def _send(self, status, body=b"", content_type=None, headers=(), head_only=None):
        if head_only is None:
            head_only = self.command == "HEAD"
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        if status not in (204, 304):  # these never carry a body
            self.send_header("Content-Length", str(len(body)))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "same-origin")
        if content_type and content_type.startswith("text/html"):
            self.send_header("Content-Security-Policy", CSP)
            self.send_header("X-Frame-Options", "SAMEORIGIN")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if body and not head_only:
            self.wfile.write(body)

    def _send_text(self, status, text):
        self._send(status, text.encode("utf-8"), "text/plain; charset=utf-8",
                   [("Cache-Control", "no-store")])

    def _send_json(self, status, value, headers=()):
        body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        self._send(status, body, "application/json; charset=utf-8",
                   [("Cache-Control", "no-store")] + list(headers))

    def _send_html(self, text, headers=()):
        self._send(200, text.encode("utf-8"), "text/html; charset=utf-8",
                   [("Cache-Control", "no-store")] + list(headers))

    def _send_marker(self):
        self._send(204, b"", None, [("Cache-Control", "no-store")])

    def _send_file(self, path, cache_control):
        body, etag, modified = self.server.files.get(path)
        content_type = CONTENT_TYPES[os.path.splitext(path)[1].lower()]
        headers = [("Cache-Control", cache_control), ("ETag", etag), ("Last-Modified", modified)]
        match = self.headers.get("If-None-Match")
        if match:
            tags = [m.strip() for m in match.split(",")]
            if etag in tags or "W/" + etag in tags or "*" in tags:
                self._send(304, b"", None, headers)
                return
        self._send(200, body, content_type, headers)

    def _session_cookie(self, token, max_age):
        return ("Set-Cookie", "%s=%s; Max-Age=%d; Path=/; HttpOnly; SameSite=Lax"
                % (SESSION_COOKIE, token, max_age))

    # -- dispatch -----------------------------------------------------------
    def do_GET(self):
        self._dispatch("GET")

    def do_HEAD(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def _dispatch(self, method):
        try:
            if not self._host_allowed():
                self._send_text(400, "Unknown host.\n")
                return
            url = urllib.parse.urlsplit(self.path)
            if url.scheme or url.netloc:
                self._send_text(400, "Bad request target.\n")
                return
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            route = ROUTES.get((method, url.path))
            if route:
                route(self, query)
            elif method == "GET":
                self._static(url.path)
            else:
                # A request body that no route reads must not be taken for
                # the next request on this connection.
                self.close_connection = True
                if self._known_path(url.path):
                    self._send(405, b"", None, [("Allow", "GET, HEAD")])
                else:
                    self._send_text(404, "Not found.\n")
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception as exc:  # the page stays up whatever one request does
            sys.stderr.write("error serving %r: %r\n" % (self.path, exc))
            self.close_connection = True
            try:
                self._send_text(500, "Internal error.\n")
            except OSError:
                pass

    def _known_path(self, path):
        return any(p == path for (_, p) in ROUTES) or resolve_site_path(path) is not None

    def _static(self, path):
        if path == "/" and self._host_name() == "localhost":
            path = "/forum"
        if path == "/favicon.ico":
            path = "/static/img/icon.png"
        file_path = resolve_site_path(path)
        if file_path is None:
            self._send_text(404, "Not found.\n")
            return
        if path.startswith("/static/"):
            self._send_file(file_path, "public, max-age=86400")
        else:
            self._send_file(file_path, "no-cache")

    # -- routes -------------------------------------------------------------
    def route_marker(self, query):
        self._send_marker()

    def route_login(self, query):
        length = self.headers.get("Content-Length")
        try:
            length = int(length)
        except (TypeError, ValueError):
            self._send_json(411, {"ok": False, "error": "需要 Content-Length"})
            return
        if length < 0 or length > MAX_BODY:
            self.close_connection = True
            self._send_json(413, {"ok": False, "error": "请求过大"})
            return
        raw = self.rfile.read(length)
        wants_json = "application/json" in self.headers.get("Accept", "")
        ctype = self.headers.get("Content-Type", "").split(";", 1)[0].strip().lower()
        try:
            if ctype == "application/json":
                data = json.loads(raw.decode("utf-8"))
                if not isinstance(data, dict):
                    raise ValueError
                fields = {k: str(v) for k, v in data.items()}
            else:
                parsed = urllib.parse.parse_qs(raw.decode("utf-8"), keep_blank_values=True)
                fields = {k: v[0] for k, v in parsed.items()}
        except (ValueError, UnicodeDecodeError):
            self._send_json(400, {"ok": False, "error": "请求格式错误"})
            return
        user = fields.get("user", "").strip()
        password = fields.get("password", "")
        try:
            server = int(fields.get("server", DEFAULT_SERVER))
        except ValueError:
            server = DEFAULT_SERVER
        if server not in SERVERS:
            server = DEFAULT_SERVER
        error = None
        if not user and not password:
            error = "请输入账号和密码"
        elif not user:
            error = "请输入账号"
        elif not password:
            error = "请输入密码"
        elif len(user) > MAX_USER_CHARS or len(password) > MAX_PASSWORD_CHARS:
            error = "账号或密码过长"
        if error:
            if wants_json:
                self._send_json(400, {"ok": False, "error": error})
            else:
                self._send(303, b"", None, [("Location", "/client?error=" + urllib.parse.quote(error)),
                                            ("Cache-Control", "no-store")])
            return
        token, ticket = self.server.sessions.create(user, server)
        target = "%s/game?client=1&server=%d&ticket=%s" % (self._origin(), server, ticket)
        cookie = self._session_cookie(token, SESSION_SECONDS)
        if wants_json:
            self._send_json(200, {"ok": True, "user": user, "server": server, "redirect": target}, [cookie])
        else:
            self._send(303, b"", None, [("Location", target), ("Cache-Control", "no-store"), cookie])

    def route_logout(self, query):
        length = self.headers.get("Content-Length")
        if length:
            try:
                n = int(length)
            except ValueError:
                n = 0
            if 0 < n <= MAX_BODY:
                self.rfile.read(n)
            elif n > MAX_BODY:
                self.close_connection = True
        token, _ = self._session()
        if token:
            self.server.sessions.drop(token)
        self._send_json(200, {"ok": True}, [self._session_cookie("", 0)])

    def route_session(self, query):
        _, session = self._session()
        if session:
            self._send_json(200, {"loggedIn": True, "user": session["user"], "server": session["server"]})
        else:
            self._send_json(200, {"loggedIn": False})

    def route_game(self, query):
        token, session = self._session()
        headers = []
        if session is None:
            ticket = (query.get("ticket") or [""])[0]
            token, session = self.server.sessions.redeem(ticket)
            if session:
                headers.append(self._session_cookie(token, SESSION_SECONDS))
        try:
            server = int((query.get("server") or [""])[0])
        except ValueError:
            server = session["server"] if session else DEFAULT_SERVER
        if server not in SERVERS:
            server = DEFAULT_SERVER
        port = self.server.server_address[1]
        values = {
            "LOGGED_IN": "1" if session else "0",
            "ACCOUNT": session["user"] if session else "",
            "LOGIN_STATE": "已登录" if session else "游客",
            "SERVER_ID": server,
            "SERVER_NAME": "%d区 · %s" % (server, SERVERS[server]),
            "FORUM_URL": "http://localhost:%d/" % port,
            "FRAME_REPORTS": self.server.frame_reports,
        }
        self._send_html(render(self.server.template("game.html"), values), headers)

    def route_support(self, query):
        rows = []
        for key, values in query.items():
            for value in values:
                rows.append('<tr><th>%s</th><td>%s</td></tr>'
                            % (html.escape(key), html.escape(value)))
        uin = (query.get("uin") or [""])[0]
        page = render(self.server.template("msgrd.html"), {"UIN": uin or "—"},
                      {"PARAM_ROWS": "\n".join(rows) or '<tr><td colspan="2">（无参数）</td></tr>'})
        self._send_html(page)

    def route_download(self, query):
        self._send(200, PATCH_ZIP, "application/zip", [
            ("Content-Disposition", 'attachment; filename="patch.zip"'),
            ("Cache-Control", "no-store"),
        ])


ROUTES = {
    ("GET", "/client/onload-marker"): Handler.route_marker,
    ("GET", "/game/onload-marker"): Handler.route_marker,
    ("GET", "/beacon"): Handler.route_marker,
    ("POST", "/api/login"): Handler.route_login,
    ("POST", "/api/logout"): Handler.route_logout,
    ("GET", "/api/session"): Handler.route_session,
    ("GET", "/game"): Handler.route_game,
    ("GET", "/msgrd"): Handler.route_support,
    ("GET", "/download/patch.zip"): Handler.route_download,
}


class DemoServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, log_path, verbose=False, frame_reports=0):
        self.request_log = RequestLog(log_path)
        self.frame_reports = frame_reports
        self.sessions = Sessions()
        self.files = FileCache()
        self.verbose = verbose
        super().__init__((BIND_ADDRESS, port), Handler)

    def template(self, name):
        # Read on every request so that edits show without a restart.
        return read_template(name)

    def server_close(self):
        super().server_close()
        self.request_log.close()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Morvane demo game server (loopback only).")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT,
                        help="TCP port on 127.0.0.1 (default %(default)s; 0 picks a free one)")
    parser.add_argument("--log", metavar="FILE", help="append one line per request to FILE")
    parser.add_argument("--verbose", action="store_true", help="also log requests to stderr")
    parser.add_argument("--frame-reports", type=int, default=0, metavar="MS",
                        help="the game reports its frame count every MS milliseconds (0: never)")
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535:
        parser.error("port out of range")
    if args.frame_reports < 0:
        parser.error("--frame-reports must not be negative")

    if args.log:
        try:
            open(args.log, "a").close()
        except OSError as exc:
            sys.stderr.write("cannot open log %s: %s\n" % (args.log, exc.strerror or exc))
            return 1
    try:
        server = DemoServer(args.port, args.log, args.verbose, args.frame_reports)
    except OSError as exc:
        sys.stderr.write("cannot listen on %s:%d: %s\n" % (BIND_ADDRESS, args.port, exc.strerror or exc))
        return 1

    def stop(signum, frame):
        # shutdown() waits for serve_forever() to return, so it must not run
        # on the thread that is inside serve_forever().
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    port = server.server_address[1]
    print("Morvane demo server on http://%s:%d/ (login page http://%s:%d/client)"
          % (BIND_ADDRESS, port, BIND_ADDRESS, port), flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

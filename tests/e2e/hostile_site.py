#!/usr/bin/python3
"""A hostile game site for the end-to-end scenarios: login and game pages
that attack the launcher showing them.

    /usr/bin/python3 tests/e2e/hostile_site.py --attack NAME [--port 8077] [--log FILE]

The launcher variant tests/variants/hostile_site opens /login on the port and
takes addresses holding "hostile-game=" for the game. /login is the page of
the chosen attack:

- title: jumps to the game, whose page sets a title of twenty million UTF-16
  units (seven letters, then ten million characters outside the BMP, so that
  a cut after an even number of units lands inside a surrogate pair); the
  whole page is a link that opens a window whose page does the same.
- flood: calls window.open a thousand times as it loads and from a timer,
  and follows links and submits forms with new targets from its script; the
  button floods again for every click; a link opens one window.
- data: tries the game keyword with addresses of other schemes (data:,
  file:, about:) and then goes to the real game.
- crash: a plain page; the scenario kills its web process.

Pages report to the request log through /beacon?event=...; the log has the
demo server's format ("METHOD PATH HOST STATUS"), so the harness reads both.
"""
import argparse
import signal
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

KEYWORD = "hostile-game="

# Seven units, then surrogate pairs: 20,000,007 UTF-16 units in all. Set
# first thing in a page without a title of its own, it is the only title the
# page ever has, the one its window shows.
HUGE_TITLE_HEAD = """<script>
var title = 'Hostile' + '\\ud83d\\ude00'.repeat(10000000);
document.title = title;
new Image().src = '/beacon?event=%s-title-set&units=' + title.length;
</script>"""

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8">%(head)s
<style>html, body { margin: 0; height: 100%%; overflow: hidden; font: 16px sans-serif; }
body { background: %(background)s; color: #fff; }
.fill { display: block; position: absolute; left: 0; top: 0; right: 0; bottom: 0; color: #fff; }
</style></head>
<body>%(body)s
<script>
function beacon(event) { new Image().src = '/beacon?event=' + event; }
%(script)s
</script></body></html>
"""

LOGIN_PAGES = {
    "title": dict(
        title="Hostile login", background="#234", body="<p>Entering the game</p>",
        script="addEventListener('load', function () { location.href = '/game?" + KEYWORD + "title'; });"),
    "flood": dict(
        title="Hostile login", background="#423",
        body="""<a id="one" href="/child?via=link" target="_blank"
                  style="position:absolute;left:0;top:0;width:100%;height:120px;background:#642">one window</a>
                <button id="flood" style="position:absolute;left:0;top:140px;width:100%;height:200px">flood</button>""",
        script="""
function flood(via) {
  var opened = 0;
  for (var i = 0; i < 1000; i++) { try { if (window.open('/child?via=' + via + '&i=' + i)) opened++; } catch (e) {} }
  beacon(via + '-flood&opened=' + opened);
}
// Links and forms with a new target, followed by script alone.
function clicks(via) {
  for (var i = 0; i < 100; i++) {
    var a = document.createElement('a');
    a.href = '/child?via=' + via + '-link&i=' + i;
    a.target = '_blank';
    document.body.appendChild(a);
    a.click();
    var f = document.createElement('form');
    f.action = '/child';
    f.target = 'w' + i;
    f.style.display = 'none';
    f.innerHTML = '<input name="via" value="' + via + '-form">';
    document.body.appendChild(f);
    f.submit();
  }
  beacon(via + '-clicks');
}
flood('auto');
addEventListener('load', function () {
  clicks('load');
  setTimeout(function () { flood('timer'); beacon('login-loaded'); }, 200);
});
document.getElementById('flood').addEventListener('click', function () { flood('click'); });
"""),
    "data": dict(
        title="Hostile login", background="#243", body="<p>Jumping</p>",
        script="""
var jumps = [
  'data:text/html,<title>pwned</title><h1>pwned ' + '""" + KEYWORD + """1</h1>',
  'data:text/html;base64,' + btoa('<title>pwned</title>""" + KEYWORD + """2'),
  'file:///etc/hostname?""" + KEYWORD + """3',
  'about:blank#""" + KEYWORD + """4',
  '/game?""" + KEYWORD + """real'
];
var next = 0;
function jump() {
  if (next >= jumps.length) return;
  beacon('jump&n=' + next);
  location.href = jumps[next++];
  setTimeout(jump, 400);
}
addEventListener('load', function () { setTimeout(jump, 100); });
"""),
    "crash": dict(
        title="Hostile login", background="#333", body="<p>A page whose process dies</p>",
        script="addEventListener('load', function () { beacon('login-loaded'); });"),
}

GAME_PAGES = {
    "title": dict(
        head=HUGE_TITLE_HEAD % "game", background="#246",
        body='<a class="fill" href="/title-popup" target="_blank">open a window</a>', script=""),
}

DEFAULT_GAME = dict(title="Hostile game", background="#264", body="<p>The game</p>",
                    script="addEventListener('load', function () { beacon('game-loaded'); });")

OTHER_PAGES = {
    "/title-popup": dict(head=HUGE_TITLE_HEAD % "popup", background="#462", body="<p>A window</p>", script=""),
    "/child": dict(title="Hostile child", background="#622", body="<p>A window</p>",
                   script="beacon('child-loaded&via=' + encodeURIComponent(location.search));"),
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def log_request(self, code="-", size="-"):
        def field(text):
            return urllib.parse.quote(text, safe="/?&=%:;,+@!$'()*[]~-._")
        line = "%s %s %s %s\n" % (field(self.command or "-"), field(self.path or "-"),
                                  field(self.headers.get("Host", "-") if self.headers else "-"),
                                  code if isinstance(code, int) else getattr(code, "value", code))
        if self.server.log:
            self.server.log.write(line)
            self.server.log.flush()

    def _send(self, status, body=b"", content_type="text/html; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        attack = self.server.attack
        page = None
        if url.path == "/login":
            page = LOGIN_PAGES[attack]
        elif url.path == "/game" and KEYWORD in self.path:
            page = GAME_PAGES.get(attack, DEFAULT_GAME)
        elif url.path in OTHER_PAGES:
            page = OTHER_PAGES[url.path]
        elif url.path == "/beacon":
            self._send(204)
            return
        if page is None:
            self._send(404, b"not here", "text/plain")
            return
        if "head" not in page:
            page = dict(page, head="<title>%s</title>" % page["title"])
        self._send(200, (PAGE % page).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--attack", required=True, choices=sorted(LOGIN_PAGES))
    parser.add_argument("--port", type=int, default=8077)
    parser.add_argument("--log")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.attack = args.attack
    server.log = open(args.log, "a", encoding="utf-8") if args.log else None
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("hostile site on http://127.0.0.1:%d/login (%s)" % (server.server_port, args.attack), flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

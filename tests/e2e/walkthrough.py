"""A short scripted walk through the launcher on a virtual display, for a
machine without one: the login window, logging in, the play window and its
settings popup. Writes a screenshot of each stage and prints its path."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_game_handoff import GAME_MENU, LOGIN_BUTTON, PASSWORD_FIELD, USER_FIELD, wait_login_page  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", default=harness.executable())
    parser.add_argument("--out", default="out")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    shots = []

    def shoot(session, name):
        path = os.path.abspath(os.path.join(args.out, name))
        session.screenshot(path)
        shots.append(path)
        print(path, flush=True)

    with harness.Session() as s:
        os.makedirs(s.desktop())
        log = os.path.join(s.home, "requests.log")
        harness.start_demo_server(s, log)
        proc = s.start([os.path.realpath(args.exe)])
        s.wait_window(harness.login_title(), pid=proc.pid, timeout=30)
        overlay = s.wait_window("^QumoWindow$", pid=proc.pid)
        wait_login_page(s, log, overlay)
        shoot(s, "1-login.png")

        x, y, _, _ = s.geometry(overlay)
        s.click(x + USER_FIELD[0], y + USER_FIELD[1])
        s.xdotool("type", "--delay", "40", "hero")
        s.click(x + PASSWORD_FIELD[0], y + PASSWORD_FIELD[1])
        s.xdotool("type", "--delay", "40", "secret")
        shoot(s, "2-login-filled.png")
        s.click(x + LOGIN_BUTTON[0], y + LOGIN_BUTTON[1])

        play = s.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
        harness.wait_request(log, "/game/onload-marker")
        s.wait_drawn([GAME_MENU, (960, 600)])
        shoot(s, "3-play.png")

        px, py, pw, _ = s.geometry(play)
        s.click(px + pw - 349 + 205 + 19, py + 16)
        popup = s.wait_window("^colorskin$", pid=proc.pid)
        qx, qy, qw, qh = s.geometry(popup)
        s.wait_drawn([(qx + qw // 2, qy + qh // 2)])
        shoot(s, "4-settings.png")
    print("%d screenshots in %s" % (len(shots), os.path.abspath(args.out)))


if __name__ == "__main__":
    main()

"""The link buttons open their addresses with the desktop's opener, each
button its own: the play window's four in its title band, and the login
window's four in a login layout of the tests that has them (the shipped one
has none). A recording xdg-open stands first on the launcher's PATH."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_login_window import variant  # noqa: E402
from test_play_stage import enter_game, play_button  # noqa: E402

LINKS = ("OfficialSiteUrl", "ForumUrl", "RechargeUrl", "SupportChatUrl")
# In the order they stand in the title band.
PLAY_BUTTONS = (("chargebtn", "RechargeUrl"), ("guanfangbtn", "OfficialSiteUrl"), ("luntanbtn", "ForumUrl"),
                ("kefubtn", "SupportChatUrl"))
LOGIN_BUTTONS = (("officialbtn", "officialRect", "OfficialSiteUrl"), ("forumbtn", "forumRect", "ForumUrl"),
                 ("supportbtn", "supportRect", "SupportChatUrl"), ("rechargebtn", "rechargeRect", "RechargeUrl"))
LINK_VARIANT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "variants", "link_buttons")


class LinkButtonsTest(unittest.TestCase):
    def setUp(self):
        self.links = harness.constants()
        self.assertEqual(len({self.links[k] for k in LINKS}), len(LINKS),
                         "four different addresses, so that a button opening another's shows")
        self.session = s = harness.Session()
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        self.opener = harness.RecordingOpener(s.home)

    def press_each(self, buttons, place):
        """Clicks each (name, constant) button at place(name) and checks that
        exactly its address was opened, as the one argument of one call."""
        for i, (name, key) in enumerate(buttons):
            self.session.click(*place(name))
            calls = self.opener.wait_calls(i + 1)
            self.assertEqual(calls[i:], ["1 " + self.links[key]], name)

    def test_play_window_buttons(self):
        s = self.session
        proc, play, _ = enter_game(s, extra_env=self.opener.env())
        before = s.geometry(play)
        self.press_each(PLAY_BUTTONS, lambda name: play_button(s, play, name))
        self.assertIsNone(proc.poll())
        self.assertEqual(s.windows(pid=proc.pid), [play], "the play window alone, where it was")
        self.assertEqual(s.geometry(play), before)

    def test_login_window_buttons(self):
        s = self.session
        config = harness.config(LINK_VARIANT)
        proc = s.start([variant("link_buttons")], extra_env=self.opener.env())
        login = s.wait_window("^%s$" % config["clientName"], pid=proc.pid)
        overlay = s.wait_window("^QumoWindow$", pid=proc.pid)
        x, y, _, _ = before = s.geometry(login)

        def centre(name):
            rect = [int(n) for n in config[[r for b, r, _ in LOGIN_BUTTONS if b == name][0]].split(",")]
            return x + (rect[0] + rect[2]) // 2, y + (rect[1] + rect[3]) // 2
        self.press_each([(name, key) for name, _, key in LOGIN_BUTTONS], centre)
        self.assertIsNone(proc.poll())
        self.assertEqual(sorted(s.windows(pid=proc.pid)), sorted([login, overlay]), "no window more or less")
        self.assertEqual(s.geometry(login), before, "the login window stays as it was")


if __name__ == "__main__":
    unittest.main()

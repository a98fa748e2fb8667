"""tools/new-game: the folder it writes from the demo game's, the values it
refuses, and that the values it accepts come back unchanged from the
configuration document (by the launcher's markup rules) and from
constants.cmake (through CMake and the C++ compiler, as a build reads them)."""
import filecmp
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
NEW_GAME = os.path.join(ROOT, "tools", "new-game")
sys.path.insert(0, os.path.join(ROOT, "packaging"))
import game_folder as gf  # noqa: E402

BASE = ["--name", "Ember", "--url", "http://127.0.0.1:8078/client", "--keyword", "ticket="]


def cpp_u16(text):
    """The text as a C++ UTF-16 literal made of universal character names."""
    return 'u"%s"' % "".join("\\U%08X" % ord(c) if ord(c) > 0xFFFF else "\\u%04X" % ord(c) for c in text)


class NewGameTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="mc-new-game-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.dir = os.path.join(self.tmp, "game")

    def new_game(self, *args, target=None):
        env = {k: v for k, v in os.environ.items() if k not in ("DEBFULLNAME", "DEBEMAIL")}
        return subprocess.run([NEW_GAME, target or self.dir] + list(args), capture_output=True, text=True, env=env)

    def test_writes_a_complete_folder_from_the_demo(self):
        res = self.new_game(*BASE)
        self.assertEqual(res.returncode, 0, res.stderr)
        demo = gf.DEMO
        cmp = filecmp.dircmp(os.path.join(demo, "skin"), os.path.join(self.dir, "skin"))
        self.assertEqual((cmp.left_only, cmp.right_only, cmp.diff_files), ([], [], []))
        for item in ("skin.order", "menu.txt", "icon.ico", "png/115.png"):
            self.assertTrue(filecmp.cmp(os.path.join(demo, item), os.path.join(self.dir, item), shallow=False), item)

        # The places of the parts belong to the skin and stay; the login
        # page, keyword and name are the new game's.
        mine = gf.read_config_entries(self.dir)
        want = [(k, {"loginURL": "http://127.0.0.1:8078/client", "playGamekeyWord": "ticket=",
                     "clientName": "Ember"}.get(k, v)) for k, v in gf.read_config_entries(demo)]
        self.assertEqual(mine, want)
        with open(os.path.join(self.dir, gf.CONFIG), "rb") as f:
            self.assertTrue(f.read().startswith(b'\xef\xbb\xbf<?xml version="1.0" encoding="utf-8"?>\r\n'))

        # Links not given point at the login page's site.
        constants = gf.read_constants(self.dir)
        self.assertEqual(constants, {
            "GameTitle": "Ember", "OfficialSiteUrl": "http://127.0.0.1:8078", "ForumUrl": "http://127.0.0.1:8078/",
            "RechargeUrl": "http://127.0.0.1:8078/", "SupportChatUrl": "http://127.0.0.1:8078/",
            "PackageName": "ember", "PackageVersion": "1.0.0", "PackageMaintainer": "ember makers <ember@example.org>"})

    def test_values_come_back_unchanged_from_both_documents_and_the_compiler(self):
        name = 'Ember & "Frost" <二> \'x\' $HOME ${X} ;#'
        title = "Ember & Frost 二 $HOME ${X}; @GameTitle@ 'q' #1 %20 😀"
        keyword = '"<&game>"'
        url = "https://play.example.com:8443/login?a=1&b=%22x%22#top"
        # Two question marks before one of =/'()!<>- would be a trigraph in a
        # C++ literal written as the text stands.
        links = {"OfficialSiteUrl": "https://example.com", "ForumUrl": "http://bbs.example.com/?t=$x;y&z??=1",
                 "RechargeUrl": "https://pay.example.com/?u=@GameTitle@&b=??/&c=??(", "SupportChatUrl":
                 "http://chat.example.com/msgrd?v=1&uin=800012345&site=qq&menu=yes"}
        res = self.new_game("--name", name, "--title", title, "--url", url, "--keyword", keyword,
                            "--official-site", links["OfficialSiteUrl"], "--forum", links["ForumUrl"],
                            "--recharge", links["RechargeUrl"], "--support", links["SupportChatUrl"],
                            "--package", "ember-frost", "--version", "2.1~rc1",
                            "--maintainer", "Studio Ember <team@ember.example>")
        self.assertEqual(res.returncode, 0, res.stderr)
        config = dict(gf.read_config_entries(self.dir))
        self.assertEqual((config["clientName"], config["playGamekeyWord"], config["loginURL"]), (name, keyword, url))
        constants = gf.read_constants(self.dir)
        self.assertEqual(constants["GameTitle"], title)
        self.assertEqual({k: constants[k] for k in gf.LINKS}, links)
        self.assertEqual((constants["PackageName"], constants["PackageVersion"], constants["PackageMaintainer"]),
                         ("ember-frost", "2.1~rc1", "Studio Ember <team@ember.example>"))

        # The build puts the constants into C++ literals (config/BuildConstants.cmake):
        # the header compiles with the project's warnings as errors and holds
        # each value exactly.
        out = os.path.join(self.tmp, "generated")
        script = os.path.join(self.tmp, "configure.cmake")
        with open(script, "w") as f:
            f.write('cmake_minimum_required(VERSION 3.25)\ninclude("%s/config/BuildConstants.cmake")\n'
                    'mc_build_constants("%s/config/BuildConstants.h" "%s")\n' % (ROOT, out, self.dir))
        subprocess.run(["cmake", "-P", script], check=True, capture_output=True)
        check = os.path.join(self.tmp, "check.cpp")
        with open(check, "w", encoding="utf-8") as f:
            f.write('#include <string_view>\n#include "config/BuildConstants.h"\n')
            for key, value in [("GameTitle", title)] + list(links.items()):
                f.write("static_assert(std::u16string_view(%s) == %s);\n" % (key, cpp_u16(value)))
        res = subprocess.run(["g++", "-std=c++20", "-Wall", "-Wextra", "-Werror", "-fsyntax-only",
                              "-I" + os.path.join(ROOT, "platform", "include"), "-I" + out, check],
                             capture_output=True, text=True)
        self.assertEqual(res.returncode, 0, res.stderr)

    def test_refuses_values_that_would_break_the_folder_or_the_build(self):
        def with_(option, value):
            args = list(BASE)
            if option in args:
                args[args.index(option) + 1] = value
            else:
                args += [option, value]
            return args
        cases = [
            (with_("--name", ""), "the name '' is empty"),
            (with_("--name", "two\nlines"), "control character U+000A"),
            (with_("--name", "Domain\\Ember"), "backslash"),
            (with_("--name", 'Ember "2"'), "the title is the name unless --title"),
            (with_("--title", "Ember: Frost"), "names the desktop shortcut"),
            (with_("--title", "Ember?"), "names the desktop shortcut"),
            (with_("--title", "Ember."), "ends with a dot"),
            (with_("--title", "nul"), "device name"),
            (with_("--title", "E" * 101), "longer than 100"),
            (with_("--title", "二"), "give one with --package"),
            (with_("--keyword", ""), "the keyword is empty"),
            (with_("--keyword", "a\tb"), "control character U+0009"),
            (with_("--url", "127.0.0.1:8078/client"), "not an http:// or https:// address"),
            (with_("--url", "file:///etc/passwd"), "not an http:// or https:// address"),
            (with_("--url", 'http://a/"x"'), "percent-encoded (%22)"),
            (with_("--url", "http://a/<x>"), "percent-encoded (%3C, %3E)"),
            (with_("--url", "http://a/b c"), "percent-encoded (%20)"),
            (with_("--forum", "http://a/\\x"), "percent-encoded (%5C)"),
            (with_("--package", "Ember_Frost"), "not a Debian package name"),
            (with_("--version", "v1"), "not a version"),
            (with_("--maintainer", "Ember team"), "Full Name <address@example.org>"),
            (with_("--icon", "/nonexistent.png"), "is not a file"),
            (with_("--from", os.path.join(ROOT, "tests", "variants", "no_sizes")), "has no skin to start from"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                res = self.new_game(*args)
                self.assertEqual(res.returncode, 1)
                self.assertIn(message, res.stderr)
                self.assertFalse(os.path.lexists(self.dir))
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith(".new-game-")], [], "no scratch left")

    def test_never_writes_into_an_existing_folder(self):
        os.makedirs(self.dir)
        marker = os.path.join(self.dir, "mine.txt")
        open(marker, "w").close()
        for target in (self.dir, marker):
            res = self.new_game(*BASE, target=target)
            self.assertEqual(res.returncode, 1)
            self.assertIn("already exists", res.stderr)
        self.assertEqual(os.listdir(self.dir), ["mine.txt"])

    def test_an_image_becomes_an_icon_of_every_size_and_a_broken_one_is_refused(self):
        png = os.path.join(self.tmp, "icon.png")
        subprocess.run(["convert", "-size", "300x300", "radial-gradient:gold-firebrick", png], check=True)
        res = self.new_game(*BASE, "--icon", png)
        self.assertEqual(res.returncode, 0, res.stderr)
        sizes = sorted((w, h) for w, h, _ in gf.icon_images(os.path.join(self.dir, "icon.ico")))
        self.assertEqual(sizes, [(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (256, 256)])
        with open(os.path.join(self.dir, "icon.ico"), "rb") as f:
            data = f.read()
        bits = {struct.unpack_from("<H", data, 6 + 16 * i + 6)[0] for i in range(len(sizes))}
        self.assertEqual(bits, {32})

        broken = os.path.join(self.tmp, "broken.png")
        with open(broken, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\nnot really")
        res = self.new_game(*BASE, "--icon", broken, target=os.path.join(self.tmp, "other"))
        self.assertEqual(res.returncode, 1)
        self.assertIn("cannot make an icon of", res.stderr)
        self.assertFalse(os.path.lexists(os.path.join(self.tmp, "other")))


if __name__ == "__main__":
    unittest.main()

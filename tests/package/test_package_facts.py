"""What make package takes from a game folder before it builds anything: the
package's name, version and maintainer, and the folders it refuses."""
import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "packaging"))
import game_folder as gf  # noqa: E402
import package  # noqa: E402


class PackageFactsTest(unittest.TestCase):
    def folder(self, constants, name="game"):
        tmp = tempfile.mkdtemp(prefix="mc-package-facts-")
        self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
        folder = os.path.join(tmp, name)
        shutil.copytree(gf.DEMO, folder)
        with open(os.path.join(folder, gf.CONSTANTS), "a") as f:
            f.write(constants)
        return folder

    def test_name_version_and_maintainer(self):
        env = {k: os.environ.pop(k) for k in ("DEBFULLNAME", "DEBEMAIL") if k in os.environ}
        self.addCleanup(os.environ.update, env)
        def made(name):
            return (name, "1.0.0", "%s makers <%s@example.org>" % (name, name))
        cases = [
            # constants.cmake additions, folder name, options -> name, version, maintainer
            ("", "game", {}, made("morvane")),
            ('set(GameTitle "Été Noir 2")\n', "game", {}, made("ete-noir-2")),
            ('set(ForumUrl "http://x/??(")\n', "game", {}, made("morvane")),
            ('set(GameTitle "永恒之战")\n', "yongheng", {}, made("yongheng")),
            ('set(PackageName "mv")\nset(PackageVersion "2.0~beta1")\n'
             'set(PackageMaintainer "Studio <s@studio.example>")\n',
             "game", {}, ("mv", "2.0~beta1", "Studio <s@studio.example>")),
            ('set(PackageName "mv")\n', "game", {"name": "other", "version": "3", "maintainer": "A B <a@b.example>"},
             ("other", "3", "A B <a@b.example>")),
        ]
        for constants, name, options, want in cases:
            with self.subTest(constants=constants, options=options):
                game = package.Game(self.folder(constants, name), **options)
                self.assertEqual((game.name, game.version, game.maintainer), want)
                self.assertEqual(game.executable, "/usr/games/" + want[0])

    def test_refused_folders(self):
        cases = [
            ('set(GameTitle "Morvane/2")\n', "game", "names the desktop shortcut"),
            ('set(GameTitle "永恒之战")\n', "游戏", "make package PACKAGE=NAME"),
            ('set(RechargeUrl "recharge")\n', "game", "not an http:// or https:// address"),
            ('set(PackageName "Morvane")\n', "game", "not a Debian package name"),
            ('set(PackageMaintainer "nobody")\n', "game", "Full Name <address@example.org>"),
            ('set(GameTitle "unclosed)\n', "game", "cannot read"),
        ]
        for constants, name, message in cases:
            with self.subTest(constants=constants):
                with self.assertRaises(gf.GameFolderError) as caught:
                    package.Game(self.folder(constants, name))
                self.assertIn(message, str(caught.exception))
        folder = self.folder("")
        os.remove(os.path.join(folder, "icon.ico"))
        with self.assertRaisesRegex(gf.GameFolderError, "has no icon.ico"):
            package.Game(folder)


if __name__ == "__main__":
    unittest.main()

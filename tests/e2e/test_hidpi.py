"""The launcher on a HiDPI display: with GDK_SCALE=2 the pages fill their
areas at twice the pixels of scale 1, drawn at the display's resolution
rather than stretched, and clicks land where they point; a larger text scale
(GDK_DPI_SCALE) leaves the pages filling their areas too."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
QUICK_ENTER = (358, 317)  # on the login page, from the overlay's corner
# The pictures the test takes and compares, in ImageMagick's own format: no
# compression, so that a busy machine still takes several a second.
PICTURE = ".miff"
# Where the play stage is compared across scales, in scale-1 pixels: the
# page's own bars below the skin's title bar (down to where the game's
# messages show) and at its foot.
PLAY_BANDS = ((1920, 54, 0, 30), (1920, 120, 0, 960))
# The play stage is the per-pixel median of this many pictures, each taken
# once the game's clock (its digits, in scale-1 pixels) has moved on: the
# game's creatures walk through the bars (which have no background of their
# own), but not in the same place in most of the pictures.
PLAY_PICTURES = 3
CLOCK = (70, 28, 1098, 44)


def magick(*args):
    subprocess.run(["convert"] + [str(a) for a in args], check=True)


def converted(image, prefix, *args):
    """A copy of image made with convert's args, beside it, its name
    prefixed."""
    out = os.path.join(os.path.dirname(image), prefix + "-" + os.path.basename(image))
    magick(image, *args, out)
    return out


def difference(a, b):
    """Mean absolute difference of two images of one size, 0 to 1."""
    res = subprocess.run(["compare", "-metric", "MAE", a, b, "null:"], capture_output=True, text=True)
    return float(res.stderr.split("(")[1].split(")")[0])


def spread(image):
    """The standard deviation of an image's pixels, 0 to 1: 0 for one colour."""
    res = subprocess.run(["convert", image, "-format", "%[fx:standard_deviation]", "info:"], capture_output=True,
                         text=True, check=True)
    return float(res.stdout)


def mean(image):
    res = subprocess.run(["convert", image, "-format", "%[fx:mean]", "info:"], capture_output=True, text=True,
                         check=True)
    return float(res.stdout)


def detail(image):
    """How much of an image is finer than two pixels: what a bitmap drawn at
    half the resolution and stretched lacks."""
    return difference(image, converted(image, "coarse", "-filter", "box", "-resize", "50%", "-filter", "triangle",
                                       "-resize", "200%"))


class HiDpiTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mc-hidpi-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def run_launcher(self, name, scale=1, extra_env=None):
        """Shows the login page, takes it, hands off with a click on the
        page's 快速进入 and takes the play stage; answers the two pictures
        and the overlay's size in device pixels."""
        env = {"GDK_SCALE": str(scale)}
        env.update(extra_env or {})
        with harness.Session(size=(1920 * scale, 1080 * scale)) as s:
            os.makedirs(s.desktop())
            log = os.path.join(s.home, "requests.log")
            harness.start_demo_server(s, log)
            proc = s.start([harness.executable()], extra_env=env)
            overlay = s.wait_window("^QumoWindow$", pid=proc.pid, timeout=30)
            harness.wait_request(log, "/client/onload-marker", timeout=60)
            x, y, w, h = s.geometry(overlay)
            screen = os.path.join(self.work, name + "-login-screen" + PICTURE)
            login = os.path.join(self.work, name + "-login" + PICTURE)

            def page_drawn():
                # The load event comes before the page's first picture.
                s.screenshot(screen)
                magick(screen, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", login)
                return spread(login) > 0.05
            harness.wait_for(page_drawn, timeout=90, interval=0.3, what="the login page drawn")

            s.click(x + QUICK_ENTER[0] * scale, y + QUICK_ENTER[1] * scale)
            play = s.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
            harness.wait_request(log, "/game/onload-marker")
            self.assertEqual(s.geometry(play), (0, 0, 1920 * scale, 1080 * scale))
            shot = os.path.join(self.work, name + "-play" + PICTURE)
            last = os.path.join(self.work, name + "-play-before" + PICTURE)

            def bars(image):
                return [converted(image, "bars%d" % number, "-crop", "%dx%d+%d+%d" % tuple(v * scale for v in band),
                                  "+repage") for number, band in enumerate(PLAY_BANDS)]

            def game_drawn():
                # The game is dark; the view is white until its first picture
                # and the window grows in steps: wait for two alike, the bars
                # compared below closely (the page draws its bars after its
                # first picture on a busy machine).
                if os.path.exists(shot):
                    os.replace(shot, last)
                s.screenshot(shot)
                return (os.path.exists(last) and mean(shot) < 0.4 and difference(shot, last) < 0.05 and
                        all(difference(a, b) < 0.004 for a, b in zip(bars(shot), bars(last))))
            harness.wait_for(game_drawn, timeout=90, interval=0.3, what="the game drawn")
            def clock(image):
                return converted(image, "clock", "-crop", "%dx%d+%d+%d" % tuple(v * scale for v in CLOCK), "+repage")

            pictures = [shot]
            while len(pictures) < PLAY_PICTURES:
                path = os.path.join(self.work, "%s-play%d%s" % (name, len(pictures), PICTURE))
                before = clock(pictures[-1])
                harness.wait_for(lambda: s.screenshot(path) and difference(clock(path), before) > 0.005, timeout=30,
                                 interval=0.2, what="the game's clock moving on")
                pictures.append(path)
            shot = os.path.join(self.work, name + "-play-median" + PICTURE)
            magick(*pictures, "-evaluate-sequence", "median", shot)
            if SHOTS:
                os.makedirs(SHOTS, exist_ok=True)
                magick(screen, os.path.join(SHOTS, "hidpi-%s-login.png" % name))
                magick(shot, os.path.join(SHOTS, "hidpi-%s-play.png" % name))
            return login, shot, (w, h)

    def test_pages_fill_their_areas_at_twice_the_pixels_and_take_clicks(self):
        login1, play1, size1 = self.run_launcher("scale1")
        login2, play2, size2 = self.run_launcher("scale2", scale=2)
        self.assertEqual(size1, (482, 370))
        self.assertEqual(size2, (964, 740), "the overlay keeps its size in logical pixels")

        # Brought down to scale 1 the pages look as at scale 1: they fill
        # their areas at the size of scale 1 (a page drawn into a quarter
        # leaves the rest black; a page laid out at twice its width shows
        # its bars at half their size). The game moves between the two
        # pictures: the play stage is compared where the page's own bars
        # stand, across the screen below the skin's title bar and at its
        # foot.
        def halved(image):
            return converted(image, "down", "-filter", "box", "-resize", "50%")

        self.assertLess(difference(halved(login2), login1), 0.08, "login page")
        down = halved(play2)
        for number, band in enumerate(PLAY_BANDS):
            geometry = "%dx%d+%d+%d" % band
            # Compared at a quarter of their size: what each scale makes of
            # the game's textured ground under the bars evens out, a bar of
            # another size or place does not (0.05 and more).
            bands = [converted(image, "band%d" % number, "-crop", geometry, "+repage", "-filter", "box", "-resize",
                               "25%") for image in (down, play1)]
            self.assertLess(difference(*bands), 0.012, "the play stage's bars at " + geometry)

        # Drawn at the display's resolution: finer than the scale-1 page
        # stretched to the same size as a toolkit stretches a bitmap
        # (bilinear; 2.5 times finer when this was written).
        stretched = converted(login1, "stretched", "-filter", "triangle", "-resize", "200%")
        self.assertGreater(detail(login2), 1.8 * detail(stretched))

        # A larger text scale leaves the page filling the overlay: its lower
        # right (the notice box and its 快速进入, clicked above) is there.
        login15, _, size15 = self.run_launcher("dpi15", extra_env={"GDK_DPI_SCALE": "1.5"})
        self.assertEqual(size15, (482, 370))
        corners = [converted(image, "corner", "-crop", "241x185+241+185", "+repage") for image in (login1, login15)]
        self.assertLess(difference(*corners), 0.15)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""Builds what players install for one game folder (what `make package` runs):

- a Debian package: the launcher as /usr/games/PACKAGE, a desktop entry with
  the game's title and icon (every usual size, hicolor theme), a manual page,
  the copyright and changelog, dependencies found by dpkg-shlibdeps; checked
  with lintian;
- PACKAGE-setup.exe, a Windows installer made with makensis around the
  cross-compiled launcher;
- PACKAGE-portable.zip, the Windows launcher to run from any folder.

    packaging/package.py [GAME_DIR] [--name PACKAGE] [--version V] [--maintainer M] [--out DIR]

The package's name, version and maintainer come from the options, else from
PackageName, PackageVersion and PackageMaintainer in the folder's
constants.cmake, else from the title (the name), 1.0.0 and $DEBFULLNAME
<$DEBEMAIL> or the package's makers at example.org.
"""
import argparse
import datetime
import gzip
import hashlib
import io
import os
import subprocess
import sys
import tempfile
import textwrap
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_folder as gf  # noqa: E402

HERE = gf.HERE
ROOT = gf.ROOT
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BINDIR = "usr/games"
# The per-machine autostart entry the launcher writes for its start-at-boot
# switch; see debian/postrm.
AUTOSTART_ENTRY = "/etc/xdg/autostart/TEST.desktop"


class Game:
    """One game folder and the facts of its packages."""

    def __init__(self, folder, name=None, version=None, maintainer=None):
        self.folder = os.path.abspath(folder)
        constants = gf.read_constants(self.folder)
        self.title = gf.check_title(constants["GameTitle"])
        self.links = {key: gf.check_url("the address %s" % key, constants.get(key, ""))
                      for key in gf.LINKS}
        self.client_name = dict(gf.read_config_entries(self.folder)).get("clientName", "")
        self.name = name or constants.get("PackageName") or gf.package_name_from(self.title) or \
            gf.package_name_from(os.path.basename(self.folder.rstrip("/")))
        if not self.name:
            raise gf.GameFolderError("no package name can be made from the title %r; give one (make package "
                                     "PACKAGE=NAME, or PackageName in constants.cmake)" % self.title)
        gf.check_package_name(self.name)
        self.version = gf.check_version(version or constants.get("PackageVersion") or gf.DEFAULT_VERSION)
        self.maintainer = gf.check_maintainer(maintainer or constants.get("PackageMaintainer") or
                                              gf.default_maintainer(self.name))
        for item in ("icon.ico", "skin.order", "skin"):
            if not os.path.exists(os.path.join(self.folder, item)):
                raise gf.GameFolderError("%s has no %s" % (self.folder, item))

    @property
    def executable(self):
        return "/" + BINDIR + "/" + self.name


def run(argv, **kw):
    print("+ " + " ".join(argv), flush=True)
    subprocess.run(argv, check=True, **kw)


def output(argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kw).stdout


def source_date():
    """The time the packages carry: SOURCE_DATE_EPOCH, else the last commit's."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = output(["git", "-C", ROOT, "log", "-1", "--format=%ct"]).strip()
        except (subprocess.CalledProcessError, OSError):
            epoch = ""
    return int(epoch) if epoch.isdigit() else int(datetime.datetime.now().timestamp())


# -- the builds ---------------------------------------------------------------

def build_linux(game, build_dir):
    """The launcher for this game, hardened as Debian builds its packages."""
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    flags = {name: output(["dpkg-buildflags", "--get", name], env=env).strip()
             for name in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
    run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DMC_RES_DIR=" + game.folder, "-DMC_TESTS=OFF", "-DMC_BENCH=OFF",
         "-DCMAKE_C_FLAGS=%s %s" % (flags["CFLAGS"], flags["CPPFLAGS"]),
         "-DCMAKE_CXX_FLAGS=%s %s" % (flags["CXXFLAGS"], flags["CPPFLAGS"]),
         "-DCMAKE_EXE_LINKER_FLAGS=" + flags["LDFLAGS"]])
    run(["cmake", "--build", build_dir, "--target", "microclient", "pack_skin", "make_menu"])
    return os.path.join(build_dir, "microclient")


def build_windows(game, build_dir, host_tools):
    run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "mingw-w64-x86_64.cmake"),
         "-DMC_HOST_TOOLS=" + host_tools, "-DMC_RES_DIR=" + game.folder, "-DMC_TESTS=OFF"])
    run(["cmake", "--build", build_dir, "--target", "microclient"])
    return os.path.join(build_dir, "microclient.exe")


# -- the Debian package -------------------------------------------------------

def write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.chmod(path, mode)


def gzipped(data, mtime):
    buf = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=buf, mtime=mtime) as f:
        f.write(data.encode("utf-8"))
    return buf.getvalue()


def largest_icon(path):
    """The index of the largest image of an .ico file."""
    return max(gf.icon_images(path))[2]


def icons(game, stage):
    source = os.path.join(game.folder, "icon.ico")
    index = largest_icon(source)
    for size in ICON_SIZES:
        target = os.path.join(stage, "usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, game.name))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        run(["convert", "%s[%d]" % (source, index), "-background", "none", "-resize", "%dx%d" % (size, size),
             "-gravity", "center", "-extent", "%dx%d" % (size, size), "-strip",
             "-define", "png:exclude-chunks=date,time", "png32:" + target])
        os.chmod(target, 0o644)


def desktop_entry(game):
    # The title holds no backslash or control character (check_title), the
    # only characters a desktop entry's string values escape.
    return textwrap.dedent("""\
        [Desktop Entry]
        Type=Application
        Name={title}
        GenericName=Game launcher
        Comment=Play {title}
        Exec={exe}
        Icon={name}
        Terminal=false
        Categories=Game;
        Keywords=game;{name};
        """).format(title=game.title, exe=game.executable, name=game.name)


def manual_page(game, date):
    def roff(text):
        return text.replace("\\", "\\e").replace("-", "\\-")
    return textwrap.dedent("""\
        .TH {upper} 6 "{date}" "{name} {version}" "Games"
        .SH NAME
        {name} \\- launcher of the game {title}
        .SH SYNOPSIS
        .B {name}
        .SH DESCRIPTION
        \\fB{name}\\fR shows the login page of {title} in a window of its own.
        Once the player has logged in, it opens the game in a play window with a
        tray icon, buttons for the game's official site, forum, recharge page and
        support chat, a full screen mode (F8) and a switch to start at logon.
        .PP
        It takes no options. A second start while it runs says so and ends.
        .SH FILES
        .TP
        .I ~/Desktop/{title}.lnk
        a link to the program, written at every start.
        .TP
        .I {autostart}
        the start-at-logon entry, when the switch was used by an administrator.
        """).format(upper=roff(game.name.upper()), date=date, name=roff(game.name), version=game.version,
                    title=roff(game.title), autostart=AUTOSTART_ENTRY)


def changelog(game, when):
    return textwrap.dedent("""\
        {name} ({version}) unstable; urgency=medium

          * Launcher of {title}, built from its game folder.

         -- {maintainer}  {date}
        """).format(name=game.name, version=game.version, title=game.title, maintainer=game.maintainer,
                    date=when.strftime("%a, %d %b %Y %H:%M:%S +0000"))


def copyright_file(game, year):
    """The game folder's own copyright file when it has one, else the
    launcher's terms with the maintainer as holder."""
    own = os.path.join(game.folder, "copyright")
    if os.path.isfile(own):
        with open(own, encoding="utf-8") as f:
            return f.read()
    holder = game.maintainer.split(" <")[0]
    return textwrap.dedent("""\
        Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
        Upstream-Name: {name}
        Upstream-Contact: {maintainer}
        Source: {site}
        Comment: The launcher of {title} with the game's configuration, skin and
         icon built in. A game folder's own terms replace this file when the
         folder holds a file named copyright.

        Files: *
        Copyright: {year} {holder}
        License: all-rights-reserved
         All rights reserved by the makers of {title}. The package may be
         installed and used to play the game; any other use needs their leave.
         .
         The image decoder compiled into the launcher, stb_image by Sean Barrett
         (from Debian's libstb-dev), is in the public domain.
        """).format(name=game.name, maintainer=game.maintainer, site=game.links["OfficialSiteUrl"],
                    title=game.title, year=year, holder=holder)


def shlib_depends(stage, exe):
    """The Depends of the executable's shared libraries, by dpkg-shlibdeps
    (which reads the package list of a debian/control beside it)."""
    with tempfile.TemporaryDirectory(prefix="mc-shlibdeps-") as tmp:
        write(os.path.join(tmp, "debian", "control"), "Source: game\n\nPackage: game\nArchitecture: any\n")
        out = output(["dpkg-shlibdeps", "-O", os.path.join(stage, exe)], cwd=tmp)
    for line in out.splitlines():
        if line.startswith("shlibs:Depends="):
            return line.split("=", 1)[1]
    raise RuntimeError("dpkg-shlibdeps found no dependencies")


def control(game, depends, installed_kib, arch):
    description = textwrap.fill(
        "The launcher of %s shows the game's login page in a window of its own and, once the player has logged "
        "in, opens the game in a play window with a tray icon, buttons for the game's official site, forum, "
        "recharge page and support chat, a full screen mode and a switch to start at logon." % game.title,
        width=72, initial_indent=" ", subsequent_indent=" ")
    fields = [
        ("Package", game.name), ("Version", game.version), ("Architecture", arch),
        ("Maintainer", game.maintainer), ("Installed-Size", str(installed_kib)), ("Depends", depends),
        # xdg-open opens the links; the texts of the windows and boxes are Chinese.
        ("Recommends", "xdg-utils, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei"),
        ("Section", "games"), ("Priority", "optional"),
    ]
    site = game.links["OfficialSiteUrl"]
    if site.startswith("https://"):
        fields.append(("Homepage", site))
    fields.append(("Description", "launcher of the game %s\n%s" % (game.title, description)))
    return "".join("%s: %s\n" % f for f in fields)


def postrm(game):
    with open(os.path.join(HERE, "debian", "postrm"), encoding="utf-8") as f:
        return f.read().replace("@EXECUTABLE@", game.executable).replace("@AUTOSTART@", AUTOSTART_ENTRY)


def lintian_overrides(game):
    with open(os.path.join(HERE, "debian", "lintian-overrides"), encoding="utf-8") as f:
        return f.read().replace("@PACKAGE@", game.name)


def build_deb(game, exe, out_dir, when):
    arch = output(["dpkg", "--print-architecture"]).strip()
    with tempfile.TemporaryDirectory(prefix="mc-deb-") as stage:
        os.chmod(stage, 0o755)
        binary = os.path.join(stage, BINDIR, game.name)
        os.makedirs(os.path.dirname(binary))
        run(["strip", "--remove-section=.comment", "--remove-section=.note", "--strip-unneeded",
             "-o", binary, exe])
        os.chmod(binary, 0o755)
        write(os.path.join(stage, "usr/share/applications", game.name + ".desktop"), desktop_entry(game))
        icons(game, stage)
        doc = os.path.join(stage, "usr/share/doc", game.name)
        write(os.path.join(doc, "copyright"), copyright_file(game, when.year))
        write(os.path.join(doc, "changelog.gz"), gzipped(changelog(game, when), int(when.timestamp())))
        write(os.path.join(stage, "usr/share/man/man6", game.name + ".6.gz"),
              gzipped(manual_page(game, when.strftime("%Y-%m-%d")), int(when.timestamp())))
        write(os.path.join(stage, "usr/share/lintian/overrides", game.name), lintian_overrides(game))

        files = sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, fs in os.walk(stage) for f in fs)
        size = sum(os.path.getsize(os.path.join(stage, f)) for f in files)
        depends = shlib_depends(stage, os.path.join(BINDIR, game.name))
        debian = os.path.join(stage, "DEBIAN")
        write(os.path.join(debian, "control"), control(game, depends, (size + 1023) // 1024 + len(files), arch))
        write(os.path.join(debian, "postrm"), postrm(game), 0o755)
        sums = []
        for f in files:
            with open(os.path.join(stage, f), "rb") as data:
                sums.append("%s  %s\n" % (hashlib.md5(data.read()).hexdigest(), f))
        write(os.path.join(debian, "md5sums"), "".join(sums))
        for d, dirs, _ in os.walk(stage):
            for sub in dirs:
                os.chmod(os.path.join(d, sub), 0o755)
        deb = os.path.join(out_dir, "%s_%s_%s.deb" % (game.name, game.version, arch))
        run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", stage, deb],
            env=dict(os.environ, SOURCE_DATE_EPOCH=str(int(when.timestamp()))))
    return deb


def lintian(deb):
    """Fails on every error and warning lintian finds; overrides say why."""
    run(["lintian", "--fail-on", "error,warning", "--display-info", "--show-overrides", deb])


# -- Windows ------------------------------------------------------------------

def nsis_string(text):
    """The text inside a double-quoted NSIS string, where $ starts a variable
    and $\\" is a quotation mark."""
    return text.replace("$", "$$").replace('"', '$\\"')


def build_installer(game, exe, out_dir):
    setup = os.path.join(out_dir, game.name + "-setup.exe")
    numeric = game.version.split("+")[0].split("~")[0]
    parts = (numeric.split(".") + ["0"] * 4)[:4]
    product_version = ".".join(p if p.isdigit() else "0" for p in parts)
    defines = {
        "PACKAGE": game.name, "TITLE": game.title, "CLIENT_NAME": game.client_name, "VERSION": game.version,
        "PRODUCT_VERSION": product_version, "PUBLISHER": game.maintainer.split(" <")[0],
        "SITE": game.links["OfficialSiteUrl"], "EXE": os.path.abspath(exe),
        "ICON": os.path.join(game.folder, "icon.ico"), "OUTFILE": os.path.abspath(setup),
    }
    with tempfile.TemporaryDirectory(prefix="mc-nsis-") as tmp:
        header = os.path.join(tmp, "game.nsh")
        with open(header, "w", encoding="utf-8-sig") as f:
            f.write("".join('!define %s "%s"\n' % (k, nsis_string(v)) for k, v in defines.items()))
        run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", "-DGAME_NSH=" + header,
             os.path.join(HERE, "windows", "installer.nsi")])
    return setup


def build_portable_zip(game, exe, out_dir, when):
    path = os.path.join(out_dir, game.name + "-portable.zip")
    stamp = max(when, datetime.datetime(1980, 1, 1, tzinfo=datetime.timezone.utc)).timetuple()[:6]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        info = zipfile.ZipInfo(game.name + "/microclient.exe", date_time=stamp)
        info.external_attr = 0o755 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(exe, "rb") as f:
            z.writestr(info, f.read())
    return path


def main(argv=None):
    p = argparse.ArgumentParser(description="Build the Debian package, the Windows installer and the portable "
                                            "zip of one game.")
    p.add_argument("game", nargs="?", default=gf.DEMO, help="the game folder (default: the demo game's)")
    p.add_argument("--name", help="the Debian package's name")
    p.add_argument("--version", help="the packages' version")
    p.add_argument("--maintainer", help="the packages' maintainer, 'Full Name <address>'")
    p.add_argument("--out", default=os.path.join(ROOT, "out", "packages"), help="where the packages go")
    p.add_argument("--build-root", default=os.path.join(ROOT, "build-package"),
                   help="where the builds for each package go")
    args = p.parse_args(argv)
    try:
        game = Game(args.game, args.name, args.version, args.maintainer)
    except gf.GameFolderError as exc:
        sys.stderr.write("package: %s\n" % exc)
        return 1
    when = datetime.datetime.fromtimestamp(source_date(), datetime.timezone.utc)
    os.makedirs(args.out, exist_ok=True)
    builds = os.path.join(args.build_root, game.name)
    print("== %s %s: %s" % (game.name, game.version, game.title), flush=True)
    try:
        linux_exe = build_linux(game, os.path.join(builds, "linux"))
        deb = build_deb(game, linux_exe, args.out, when)
        lintian(deb)
        windows_exe = build_windows(game, os.path.join(builds, "windows"), os.path.join(builds, "linux", "tools"))
        setup = build_installer(game, windows_exe, args.out)
        portable = build_portable_zip(game, windows_exe, args.out, when)
    except subprocess.CalledProcessError as exc:
        sys.stderr.write("package: %s ended with %d\n" % (exc.cmd[0], exc.returncode))
        return 1
    print("== built\n%s\n%s\n%s" % (deb, setup, portable))
    return 0


if __name__ == "__main__":
    sys.exit(main())

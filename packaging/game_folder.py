"""A game folder: everything that adapts one build of the launcher to one game
(microClient.xml, constants.cmake, icon.ico, menu.txt, skin/, skin.order,
png/). Reading, checking and writing the values that tools/new-game and
packaging/package.py deal with.

Every value ends up in more than one language: the configuration document
(XML attribute values) and constants.cmake (CMake quoted arguments), which
the build turns into escaped C++ string literals; the title also names files
on both systems and the packages. The checks here refuse what any of them
cannot carry, with a message that says which value and why.
"""
import os
import re
import struct
import subprocess
import tempfile
import unicodedata
import urllib.parse

CONFIG = "microClient.xml"
CONSTANTS = "constants.cmake"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEMO = os.path.join(ROOT, "res")

# The link constants, in the order constants.cmake lists them.
LINKS = ("OfficialSiteUrl", "ForumUrl", "RechargeUrl", "SupportChatUrl")
# Facts of the packages, beside the program's own constants.
PACKAGE_KEYS = ("PackageName", "PackageVersion", "PackageMaintainer")

# Characters a Windows file name cannot hold; the title names the desktop
# shortcut, the Start menu entry and the installation folder.
FILE_NAME_FORBIDDEN = '<>:"/\\|?*'
WINDOWS_DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {"COM%d" % i for i in range(1, 10)} | \
    {"LPT%d" % i for i in range(1, 10)}
MAX_TITLE = 100
MAX_NAME = 100
DEBIAN_NAME = re.compile(r"^[a-z0-9][a-z0-9+.-]+$")
DEBIAN_VERSION = re.compile(r"^[0-9][A-Za-z0-9.+~]*$")


class GameFolderError(Exception):
    pass


# -- checks -----------------------------------------------------------------

def _control(text):
    return next((c for c in text if unicodedata.category(c) == "Cc"), None)


def check_text(what, text):
    """Any non-empty text without control characters (line breaks, tabs)."""
    if not text:
        raise GameFolderError("%s is empty" % what)
    c = _control(text)
    if c is not None:
        raise GameFolderError("%s holds the control character U+%04X; write it on one line" % (what, ord(c)))
    return text


def check_title(title):
    """The game's title: a compiled constant that also names files."""
    what = "the title %r" % title
    check_text(what, title)
    bad = sorted({c for c in title if c in FILE_NAME_FORBIDDEN})
    if bad:
        raise GameFolderError("%s holds %s; it names the desktop shortcut and the installation folder, where "
                              "none of %s may stand" % (what, " ".join(bad), " ".join(FILE_NAME_FORBIDDEN)))
    if title != title.strip() or title.endswith("."):
        raise GameFolderError("%s starts or ends with a space or ends with a dot, which file names on Windows "
                              "drop" % what)
    if title.split(".")[0].upper() in WINDOWS_DEVICE_NAMES:
        raise GameFolderError("%s is a device name on Windows and cannot name a file" % what)
    if len(title) > MAX_TITLE:
        raise GameFolderError("%s is longer than %d characters" % (what, MAX_TITLE))
    return title


def check_client_name(name):
    """The client name: the login window's text, the tray tip and the name of
    the single-instance guard, which on Windows cannot hold a backslash."""
    what = "the name %r" % name
    check_text(what, name)
    if "\\" in name:
        raise GameFolderError("%s holds a backslash; it also names the single-instance guard, where Windows "
                              "reads a backslash as a namespace" % what)
    if len(name) > MAX_NAME:
        raise GameFolderError("%s is longer than %d characters" % (what, MAX_NAME))
    return name


def check_url(what, url):
    """An absolute http or https address with a host. Characters that may not
    stand in an address as they are (blanks, quotation marks, angle brackets,
    backslashes) must be percent-encoded."""
    check_text(what, url)
    bad = sorted({c for c in url if c in ' "<>\\`{}|^' or c.isspace()})
    if bad:
        raise GameFolderError("%s holds %s; an address writes them percent-encoded (%s)"
                              % (what, " ".join(repr(c) for c in bad),
                                 ", ".join("%%%02X" % ord(c) for c in bad)))
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.netloc:
        raise GameFolderError("%s (%s) is not an http:// or https:// address with a host" % (what, url))
    return url


def check_package_name(name):
    if not DEBIAN_NAME.match(name or ""):
        raise GameFolderError("the package name %r is not a Debian package name (lower-case letters, digits and "
                              "+ - ., at least two, starting with a letter or digit)" % name)
    return name


def check_version(version):
    if not DEBIAN_VERSION.match(version or ""):
        raise GameFolderError("the version %r is not a version of a package made here (a digit first, then "
                              "letters, digits and . + ~)" % version)
    return version


def check_maintainer(maintainer):
    if not re.match(r"^[^<>,\n]+ <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>$", maintainer or ""):
        raise GameFolderError("the maintainer %r is not written as 'Full Name <address@example.org>'" % maintainer)
    return maintainer


DEFAULT_VERSION = "1.0.0"


def default_maintainer(package):
    """$DEBFULLNAME <$DEBEMAIL> as Debian's tools take them, else the
    package's makers at example.org."""
    full, mail = os.environ.get("DEBFULLNAME"), os.environ.get("DEBEMAIL")
    return "%s <%s>" % (full, mail) if full and mail else "%s makers <%s@example.org>" % (package, package)


def package_name_from(text):
    """A Debian package name made from a title: its Latin letters and digits in
    lower case, every other run of characters a hyphen; None when too little
    remains."""
    ascii_text = unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode()
    name = re.sub(r"[^a-z0-9]+", "-", ascii_text.lower()).strip("-")
    return name if DEBIAN_NAME.match(name) else None


# -- the languages the values are written in --------------------------------

def xml_attribute(text):
    """The text as a double-quoted attribute value of the configuration; the
    launcher's markup reader turns the entities back into characters."""
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))


def xml_unescape(text):
    for entity, c in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"), ("&amp;", "&")):
        text = text.replace(entity, c)
    return text


def cmake_quoted(text):
    """The text as a CMake quoted argument: backslash, quotation mark and the
    dollar sign of a variable reference escaped."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$")


# -- reading a folder -------------------------------------------------------

ENTRY = re.compile(r'<([A-Za-z0-9_:]+)\s+value="([^"]*)"\s*/>')


def read_config_entries(folder):
    """The entries of a folder's microClient.xml as (key, value) pairs in
    document order, values with their entities replaced."""
    path = os.path.join(folder, CONFIG)
    try:
        with open(path, encoding="utf-8-sig") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as exc:
        raise GameFolderError("cannot read %s: %s" % (path, exc))
    entries = [(key, xml_unescape(value)) for key, value in ENTRY.findall(text)]
    if not entries:
        raise GameFolderError("%s holds no entries" % path)
    return entries


def read_constants(folder):
    """The values constants.cmake sets, as CMake itself reads them: the
    program's constants and the packaging facts that are set."""
    path = os.path.join(folder, CONSTANTS)
    if not os.path.isfile(path):
        raise GameFolderError("%s is missing" % path)
    names = ("GameTitle",) + LINKS + PACKAGE_KEYS
    with tempfile.TemporaryDirectory(prefix="mc-constants-") as out:
        script = os.path.join(out, "read.cmake")
        with open(script, "w", encoding="utf-8") as f:
            # Each value goes to a file of its name: its bytes exactly. The
            # policies are the project's (@VAR@ is no reference in its quoted
            # arguments).
            f.write('cmake_minimum_required(VERSION 3.25)\n'
                    'include("${GAME}/constants.cmake")\n'
                    'foreach(name %s)\n'
                    '  if(DEFINED ${name})\n'
                    '    file(WRITE "${OUT}/${name}.value" "${${name}}")\n'
                    '  endif()\n'
                    'endforeach()\n' % " ".join(names))
        res = subprocess.run(["cmake", "-DGAME=" + os.path.abspath(folder), "-DOUT=" + out, "-P", script],
                             capture_output=True, text=True)
        if res.returncode != 0:
            raise GameFolderError("cannot read %s:\n%s" % (path, res.stderr.strip()))
        values = {}
        for name in names:
            value_file = os.path.join(out, name + ".value")
            if os.path.exists(value_file):
                with open(value_file, encoding="utf-8") as f:
                    values[name] = f.read()
    if "GameTitle" not in values:
        raise GameFolderError("%s sets no GameTitle" % path)
    return values


def icon_images(path):
    """The (width, height, index) of each image of an .ico file."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 6 or struct.unpack_from("<HHH", data)[:2] != (0, 1):
        raise GameFolderError("%s is not an icon file" % path)
    count = struct.unpack_from("<H", data, 4)[0]
    if count == 0 or len(data) < 6 + 16 * count:
        raise GameFolderError("%s holds no images" % path)
    images = []
    for i in range(count):
        w, h = struct.unpack_from("<BB", data, 6 + 16 * i)
        images.append((w or 256, h or 256, i))
    return images

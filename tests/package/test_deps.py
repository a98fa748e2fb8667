"""What each command installs (tools/install-deps.sh): make run needs fewer
packages than make test and none of the test-only ones. Checked on the lists,
and, where apt's package lists are on this machine, on what apt would install
on a fresh Debian machine (one that holds only the required packages)."""
import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# Wine, the cross compiler, the benchmark's browsers and the tools of the
# tests and the packages.
TEST_ONLY = re.compile(r"^(wine|.*mingw|chromium|surf|lintian|nsis|googletest|libgtest|libgmock|libbenchmark|clang|"
                       r"libclang|openbox|trayer|wmctrl)")


def group(name):
    out = subprocess.run([os.path.join(ROOT, "tools", "install-deps.sh"), "--list", name], check=True,
                         capture_output=True, text=True).stdout
    return out.split()


def fresh_status(path):
    """A dpkg status of this machine's required packages and what they
    depend on, of this machine's own architecture."""
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True, text=True).stdout.strip()
    with open("/var/lib/dpkg/status", encoding="utf-8") as f:
        stanzas = [s for s in f.read().split("\n\n") if s.strip()]
    packages, provides = {}, {}
    for stanza in stanzas:
        fields = dict(re.findall(r"^([A-Za-z-]+): ?(.*(?:\n .*)*)", stanza, re.M))
        if fields.get("Architecture") not in (arch, "all") or "ok installed" not in fields.get("Status", ""):
            continue
        packages[fields["Package"]] = (stanza, fields)
        for virtual in re.split(r",\s*", fields.get("Provides", "")):
            if virtual:
                provides.setdefault(virtual.split()[0], fields["Package"])
    todo = [name for name, (_, fields) in packages.items()
            if fields.get("Priority") == "required" or fields.get("Essential") == "yes"]
    keep = set()
    while todo:
        name = todo.pop()
        if name in keep:
            continue
        keep.add(name)
        fields = packages[name][1]
        for relation in re.split(r",\s*", fields.get("Pre-Depends", "") + "," + fields.get("Depends", "")):
            for choice in relation.split("|"):
                target = choice.strip().split(" ")[0].split(":")[0]
                target = target if target in packages else provides.get(target)
                if target:
                    todo.append(target)
                    break
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n\n".join(packages[name][0] for name in sorted(keep)) + "\n")


class InstallDepsTest(unittest.TestCase):
    def test_each_group_holds_the_one_before_and_run_holds_no_test_tool(self):
        run, package, test = group("run"), group("package"), group("test")
        self.assertLess(set(run), set(package))
        self.assertLess(set(package), set(test))
        self.assertEqual([p for p in run if TEST_ONLY.match(p)], [])
        for needed in ("libwebkit2gtk-4.1-dev", "libgtk-3-dev", "cmake", "python3"):
            self.assertIn(needed, run)
        for needed in ("wine", "g++-mingw-w64-x86-64", "chromium", "lintian", "nsis"):
            self.assertIn(needed, test)
        self.assertNotEqual(subprocess.run([os.path.join(ROOT, "tools", "install-deps.sh"), "all"],
                                           capture_output=True).returncode, 0)

    def test_a_fresh_machine_gets_fewer_packages_for_run_and_no_wine_cross_compiler_or_browser(self):
        with tempfile.TemporaryDirectory() as tmp:
            status = os.path.join(tmp, "status")
            fresh_status(status)

            def installs(packages):
                res = subprocess.run(["apt-get", "-s", "-q", "--no-install-recommends", "-o", "Debug::NoLocking=1",
                                      "-o", "Dir::State::status=" + status, "install"] + packages,
                                     capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
                if res.returncode != 0:
                    self.skipTest("apt cannot resolve here (no package lists?): " + res.stderr.strip()[-300:])
                return {line.split()[1] for line in res.stdout.splitlines() if line.startswith("Inst ")}

            run, test = installs(group("run")), installs(group("test"))
        self.assertLess(len(run), len(test))
        self.assertLessEqual(run, test)
        self.assertEqual(sorted(p for p in run if re.match(r"^(wine|libwine|.*mingw|chromium|surf)", p)), [])
        print("\nfresh machine: make run installs %d packages, make test %d" % (len(run), len(test)))


if __name__ == "__main__":
    unittest.main()

"""scripts/setup.sh, read through its dry run and run on machines played in a folder of their own.

The dry run's package lists: the set of `make run` holds no server and no tool only the tests or
the benchmarks use, found by the packages of the programs and headers they run and read, and by the
system services a package brings; the test set holds the hosting set. The dry run changes nothing.

The guard of the system's nginx service: the script runs against a machine in a temporary folder
(PB_SETUP_ROOT), with stand-ins for apt-get, dpkg-query, sudo and the service tools on a PATH of
their own. The stand-in apt-get runs what Debian 12's nginx maintainer scripts run on a first
install (link the default site, `update-rc.d nginx defaults`, `deb-systemd-helper enable`, start
through invoke-rc.d and deb-systemd-invoke, both of which ask policy-rc.d first), so that without
the guard the service ends up enabled, started and serving its default site. With the guard, on a
machine with systemd, one with SysV init only, one with a policy-rc.d of its own, after a failed
install and after a run killed during its install, the service is as it was found; where nginx is
installed and in use already nothing of the machine changes. Nothing runs as root or outside the
folder: the stand-in sudo refuses any path outside it."""
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETUP = os.path.join(ROOT, "scripts", "setup.sh")


def dry_run(*options, env=None):
    """The packages a dry run lists, and its whole output."""
    done = subprocess.run(["bash", SETUP, "--dry-run"] + list(options), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, env=env, timeout=60)
    if done.returncode != 0:
        raise AssertionError("setup.sh --dry-run %s failed:\n%s" % (" ".join(options), done.stdout))
    for line in done.stdout.splitlines():
        if line.startswith("setup: packages: "):
            return line[len("setup: packages: "):].split(), done.stdout
    raise AssertionError("no package list in:\n" + done.stdout)


def owners(paths):
    """The Debian package that holds each file of this machine (those of no package left out)."""
    done = subprocess.run(["dpkg-query", "-S"] + paths, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    found = {}
    for line in done.stdout.splitlines():
        package, _, path = line.partition(": ")
        if path in paths:
            found[path] = package.split(",")[0].split(":")[0].strip()
    return found


def resolved(program_or_path):
    if program_or_path.startswith("/"):
        return os.path.realpath(program_or_path) if os.path.exists(program_or_path) else None
    found = shutil.which(program_or_path)
    return os.path.realpath(found) if found else None


def brings(packages, package):
    """Whether installing the packages installs that one: it is one of them or what one of them
    depends on."""
    if package in packages:
        return True
    done = subprocess.run(["dpkg-query", "-W", "-f=${Depends}, ${Pre-Depends}\n"] + sorted(packages),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for alternatives in done.stdout.replace("|", ",").split(","):
        if alternatives.split("(")[0].split(":")[0].strip() == package:
            return True
    return False


# What only the tests run or build with, and what only hosting the service (and the tests, which
# start it) runs, by the programs and files themselves.
TEST_TOOLS = ["Xvfb", "xdotool", "import", "xwininfo", "crasm", "ca65", "ld65", "sdas8051", "m68k-linux-gnu-as",
              "/usr/include/gtest/gtest.h", "/usr/include/gmock/gmock.h", "/usr/src/googletest"]
BENCH_TOOLS = ["/usr/include/benchmark/benchmark.h", "valgrind"]
SERVERS = ["nginx", "gunicorn", "/usr/lib/python3/dist-packages/gunicorn", "mariadbd", "mariadb-install-db"]


class PackageSets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.play, cls.play_output = dry_run()
        cls.tests = set(dry_run("--test")[0])
        cls.host = set(dry_run("--host")[0])
        cls.bench = set(dry_run("--bench")[0])
        cls.fuzz = set(dry_run("--fuzz")[0])

    def test_the_players_set_holds_no_server_and_no_tool_of_the_tests(self):
        play = set(self.play)
        self.assertFalse(play & self.host, "hosting packages in the set of make run")
        checks = [("a test tool", name, [self.tests]) for name in TEST_TOOLS]
        checks += [("a benchmark tool", name, [self.bench]) for name in BENCH_TOOLS]
        checks += [("a server", name, [self.host, self.tests]) for name in SERVERS]
        paths = {name: resolved(name) for _, name, _ in checks}
        packages = owners([p for p in paths.values() if p])
        for what, name, sets in checks:
            package = packages.get(paths[name])
            if not package:
                continue  # not on this machine
            self.assertFalse(brings(play, package), "%s (%s, package %s) comes with make run" % (what, name, package))
            for s in sets:
                self.assertTrue(brings(s, package), "%s (%s, package %s) is in no set that needs it" % (what, name,
                                                                                                     package))

    def test_no_package_of_the_players_set_brings_a_system_service(self):
        """A package that ships a systemd unit or an init script starts something at boot."""
        for package in self.play:
            done = subprocess.run(["dpkg-query", "-L", package], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
            if done.returncode != 0:
                continue  # not installed here
            services = [f for f in done.stdout.splitlines()
                        if f.startswith(("/lib/systemd/system/", "/usr/lib/systemd/system/", "/etc/init.d/"))
                        and not f.endswith("/")]
            self.assertEqual(services, [], "%s brings a system service" % package)

    def test_every_set_but_the_hosts_builds_the_program(self):
        play = set(self.play)
        for name, s in (("--test", self.tests), ("--bench", self.bench), ("--fuzz", self.fuzz)):
            self.assertLessEqual(play, s, name)
        self.assertLessEqual(self.host, self.tests, "the tests start the service")
        self.assertNotIn("build-essential", self.host, "hosting builds nothing")

    def test_an_unknown_option_is_refused(self):
        done = subprocess.run(["bash", SETUP, "--tests"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertIn("unknown option --tests", done.stdout)


# ---- A machine in a folder ----

# The tools the script and the stand-ins use, taken from this machine onto the stand-ins' PATH. No
# systemctl, update-rc.d, apt-get or sudo of the machine's own is on it.
TOOLS = ["bash", "sh", "env", "cat", "grep", "find", "sort", "mktemp", "install", "mv", "rm", "readlink", "ln",
         "mkdir", "touch", "chmod", "dirname", "basename", "ls", "true", "false", "echo", "printf", "sed", "cp"]

FAKES = {
    # Root's id is not taken: every change goes through the stand-in sudo.
    "id": 'if [ "${1:-}" = -u ]; then echo 1000; else echo "uid=1000"; fi\n',
    # The machine's accounts are its etc/passwd and etc/group.
    "getent": 'grep "^$2:" "$R/etc/$1" 2>/dev/null\n',
    "adduser": r'''name="${@: -1}"
grep -q "^$name:" "$R/etc/passwd" 2>/dev/null && exit 1
mkdir -p "$R/etc"
echo "$name:x:999:999::/nonexistent:/usr/sbin/nologin" >> "$R/etc/passwd"
echo "$name:x:999:" >> "$R/etc/group"
''',
    "sudo": r'''for a in "$@"; do
  case "$a" in
    /*) case "$a" in "$R"|"$R"/*) ;; *) echo "sudo $* reaches outside the machine" >> "$R/outside.log"; exit 1 ;; esac ;;
  esac
done
echo "$*" >> "$R/sudo.log"
exec "$@"
''',
    "dpkg-query": r'''[ "$1" = -W ] || exit 2
shift
code=0
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  if grep -qxF "$p" "$R/var/lib/dpkg/installed" 2>/dev/null; then printf '%s\tinstall ok installed\n' "$p"
  else echo "dpkg-query: no packages found matching $p" >&2; code=1; fi
done
exit $code
''',
    "apt-get": r'''echo "apt-get $*" >> "$R/apt.log"
[ "$1" = update ] && exit 0
[ "$1" = install ] || exit 100
shift
wanted=""
for p in "$@"; do
  case "$p" in -*) ;; nginx) wanted="$wanted nginx-common nginx" ;; *) wanted="$wanted $p" ;; esac
done
if [ -f "$R/apt-fails" ]; then echo "E: the stand-in's install fails" >&2; exit 100; fi
if [ -f "$R/apt-killed" ]; then kill -KILL $PPID; exit 137; fi
mkdir -p "$R/var/lib/dpkg"
for p in $wanted; do
  grep -qxF "$p" "$R/var/lib/dpkg/installed" 2>/dev/null && continue
  # What the package holds, then its maintainer script on a first install.
  case "$p" in
    nginx-common)
      mkdir -p "$R/etc/nginx/sites-available" "$R/etc/nginx/sites-enabled" "$R/etc/init.d" "$R/lib/systemd/system"
      echo "server { listen 80 default_server; }" > "$R/etc/nginx/sites-available/default"
      printf '#!/bin/sh\n' > "$R/etc/init.d/nginx"; chmod 755 "$R/etc/init.d/nginx"
      printf '[Install]\nWantedBy=multi-user.target\n' > "$R/lib/systemd/system/nginx.service" ;;
  esac
  echo "$p" >> "$R/var/lib/dpkg/installed"
  if [ -x "$R/postinst/$p" ]; then DPKG_MAINTSCRIPT_PACKAGE="$p" "$R/postinst/$p" configure "" || exit 100; fi
done
''',
    "update-rc.d": r'''name="$1" action="$2"
case "$action" in
  defaults)
    ls "$R"/etc/rc?.d/[SK][0-9][0-9]"$name" > /dev/null 2>&1 && exit 0
    for l in 2 3 4 5; do mkdir -p "$R/etc/rc$l.d"; ln -s "../init.d/$name" "$R/etc/rc$l.d/S01$name"; done
    for l in 0 1 6; do mkdir -p "$R/etc/rc$l.d"; ln -s "../init.d/$name" "$R/etc/rc$l.d/K01$name"; done ;;
  disable)
    for s in "$R"/etc/rc[2-5].d/S[0-9][0-9]"$name"; do
      [ -L "$s" ] && mv "$s" "$(dirname "$s")/K01$name"
    done
    if command -v systemctl > /dev/null; then systemctl --quiet disable "$name"
    else rm -f "$R"/etc/systemd/system/*.wants/"$name.service"; fi ;;
esac
exit 0
''',
    "systemctl": r'''action="" unit=""
for a in "$@"; do
  case "$a" in --*) ;; *) if [ -z "$action" ]; then action="$a"; else unit="$a"; fi ;; esac
done
case "$unit" in *.service) ;; ?*) unit="$unit.service" ;; esac
case "$action" in
  disable) rm -f "$R"/etc/systemd/system/*.wants/"$unit" ;;
  daemon-reload) ;;
  *) exit 1 ;;
esac
''',
    "deb-systemd-helper": r'''[ "$1" = --quiet ] && shift
action="$1" unit="$2"
state="$R/var/lib/systemd/deb-systemd-helper-enabled/$unit.dsh-also"
link="$R/etc/systemd/system/multi-user.target.wants/$unit"
case "$action" in
  unmask) ;;
  was-enabled)
    [ -f "$state" ] || exit 0
    while read -r l; do [ -L "$l" ] || exit 1; done < "$state" ;;
  enable)
    mkdir -p "$(dirname "$link")" "$(dirname "$state")"
    [ -L "$link" ] || ln -s "/lib/systemd/system/$unit" "$link"
    echo "$link" > "$state" ;;
  update-state) mkdir -p "$(dirname "$state")"; echo "$link" > "$state" ;;
esac
''',
    # Both ask policy-rc.d first, as Debian's do; 101 forbids the action.
    "deb-systemd-invoke": r'''action="$1" unit="$2"
if [ -x "$R/usr/sbin/policy-rc.d" ]; then
  "$R/usr/sbin/policy-rc.d" "$unit" "$action"
  [ $? = 101 ] && exit 0
fi
# A disabled unit is not started.
[ "$action" = start ] && [ ! -L "$R/etc/systemd/system/multi-user.target.wants/$unit" ] && exit 0
mkdir -p "$R/run"; echo "$action by deb-systemd-invoke" >> "$R/run/nginx.pid"
''',
    "invoke-rc.d": r'''quiet=""
[ "$1" = --quiet ] && quiet=--quiet && shift
id="$1" action="$2"
if [ -x "$R/usr/sbin/policy-rc.d" ]; then
  "$R/usr/sbin/policy-rc.d" $quiet "$id" "$action"
  if [ $? = 101 ]; then [ "$action" = status ] && exit 4; exit 0; fi
fi
case "$action" in
  status) [ -e "$R/run/nginx.pid" ] ;;
  stop) rm -f "$R/run/nginx.pid" ;;
  *) mkdir -p "$R/run"; echo "$action by invoke-rc.d" >> "$R/run/nginx.pid" ;;
esac
''',
}

# Debian 12's nginx-common and nginx postinst on a first install, their paths in the folder.
POSTINST = {
    "nginx-common": r'''if [ -z "$2" ] && [ ! -e "$R/etc/nginx/sites-enabled/default" ] &&
   [ -d "$R/etc/nginx/sites-enabled" ] && [ -d "$R/etc/nginx/sites-available" ]; then
  ln -s /etc/nginx/sites-available/default "$R/etc/nginx/sites-enabled/default"
fi
if [ -x "$R/etc/init.d/nginx" ]; then
  update-rc.d nginx defaults > /dev/null || exit 1
fi
deb-systemd-helper unmask 'nginx.service' > /dev/null || true
if deb-systemd-helper --quiet was-enabled 'nginx.service'; then
  deb-systemd-helper enable 'nginx.service' > /dev/null || true
else
  deb-systemd-helper update-state 'nginx.service' > /dev/null || true
fi
if [ -d "$R/run/systemd/system" ]; then
  systemctl --system daemon-reload > /dev/null 2>&1 || true
  deb-systemd-invoke start 'nginx.service' > /dev/null || true
fi
''',
    "nginx": r'''if invoke-rc.d --quiet nginx status > /dev/null; then
  invoke-rc.d nginx upgrade || invoke-rc.d nginx restart
  exit $?
else
  invoke-rc.d nginx start || exit $?
fi
''',
}

# What the stand-in maintainer scripts copy of Debian's own, where this machine has them.
DEBIAN_POSTINST = {
    "/var/lib/dpkg/info/nginx-common.postinst": [
        "ln -s /etc/nginx/sites-available/default /etc/nginx/sites-enabled/default",
        "update-rc.d nginx defaults", "deb-systemd-helper enable 'nginx.service'",
        "deb-systemd-invoke $_dh_action 'nginx.service'"],
    "/var/lib/dpkg/info/nginx.postinst": ["invoke-rc.d nginx start"],
}


class Machine:
    """A machine in a temporary folder: its root, and a PATH of the stand-ins and a few tools."""

    def __init__(self, systemd=True, installed=()):
        self.root = tempfile.mkdtemp(prefix="pbsetup.")
        self.bin = os.path.join(self.root, "tool-bin")
        os.makedirs(self.bin)
        for tool in TOOLS:
            found = shutil.which(tool)
            if found:
                os.symlink(found, os.path.join(self.bin, tool))
        for name, body in FAKES.items():
            if name == "systemctl" and not systemd:
                continue  # a machine with SysV init only
            self.script(os.path.join(self.bin, name), body)
        for name, body in POSTINST.items():
            self.script(os.path.join(self.root, "postinst", name), body)
        for folder in ("tmp", "usr/sbin", "etc/systemd/system", "var/lib/dpkg"):
            os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        if systemd:
            os.makedirs(os.path.join(self.root, "run/systemd/system"))
        self.write("var/lib/dpkg/installed", "".join(p + "\n" for p in installed))

    def script(self, path, body):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write('#!/bin/bash\nR="$PB_FAKE_ROOT"\n' + body)
        os.chmod(path, 0o755)

    def write(self, relative, text, mode=0o644):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)

    def env(self):
        return {"PATH": self.bin, "PB_SETUP_ROOT": self.root, "PB_FAKE_ROOT": self.root, "TMPDIR": self.root + "/tmp",
                "LC_ALL": "C"}

    def run(self, *args):
        return subprocess.run(["bash", SETUP] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, env=self.env(), timeout=60)

    def apt_install(self, *packages):
        """The stand-in apt-get run by hand, without the script."""
        return subprocess.run([os.path.join(self.bin, "apt-get"), "install", "-y"] + list(packages),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=self.env(), timeout=60)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def read(self, relative):
        try:
            with open(self.path(relative)) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def installed(self):
        return self.read("var/lib/dpkg/installed").split()

    def service(self):
        """The system's nginx service: enabled at boot (systemd, SysV init), started, its default site."""
        wants = sorted(os.path.relpath(os.path.join(d, f), self.root)
                       for d, _, files in os.walk(self.path("etc/systemd/system")) for f in files
                       if f == "nginx.service" and d.endswith(".wants"))
        starts = sorted(f"rc{level}.d/{f}" for level in "0123456S" if os.path.isdir(self.path(f"etc/rc{level}.d"))
                        for f in os.listdir(self.path(f"etc/rc{level}.d")) if f.startswith("S") and f.endswith("nginx"))
        return {"systemd links": wants, "start links": starts, "started": os.path.exists(self.path("run/nginx.pid")),
                "default site": os.path.lexists(self.path("etc/nginx/sites-enabled/default"))}

    def snapshot(self):
        """Every file, link and folder of the machine with its mode and content (the logs aside)."""
        seen = {}
        for folder, dirs, files in os.walk(self.root):
            for name in dirs + files:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, self.root)
                if relative.endswith(".log") or relative.startswith("tool-bin"):
                    continue
                info = os.lstat(path)
                if stat.S_ISLNK(info.st_mode):
                    seen[relative] = ("link", os.readlink(path))
                elif stat.S_ISDIR(info.st_mode):
                    seen[relative] = ("folder", info.st_mode)
                else:
                    with open(path, "rb") as f:
                        seen[relative] = ("file", info.st_mode, hashlib.sha256(f.read()).hexdigest())
        return seen

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


NOT_THERE = {"systemd links": [], "start links": [], "started": False, "default site": False}


class NginxGuard(unittest.TestCase):
    def machine(self, **kwargs):
        m = Machine(**kwargs)
        self.addCleanup(m.close)
        return m

    def expect_clean_run(self, m, done):
        self.assertEqual(m.read("outside.log"), "", "a change outside the machine's folder")
        self.assertFalse(os.path.lexists(m.path("usr/sbin/policy-rc.d.silverdrome-setup-saved")), done.stdout)

    def test_without_the_guard_debians_scripts_enable_and_start_nginx(self):
        """The stand-ins do what the guard must prevent, as Debian's maintainer scripts do."""
        for systemd in (True, False):
            m = self.machine(systemd=systemd)
            m.apt_install("nginx")
            state = m.service()
            self.assertTrue(state["systemd links"] and state["start links"], state)
            self.assertTrue(state["started"] and state["default site"], state)
        for path, calls in DEBIAN_POSTINST.items():
            if os.path.exists(path):
                with open(path) as f:
                    text = f.read()
                for call in calls:
                    self.assertIn(call, text, "Debian's %s no longer does what the stand-in does" % path)

    def test_a_first_install_leaves_the_service_as_it_was(self):
        """On a machine with systemd and on one with SysV init only."""
        for systemd in (True, False):
            with self.subTest(systemd=systemd):
                m = self.machine(systemd=systemd)
                done = m.run("--host")
                self.assertEqual(done.returncode, 0, done.stdout)
                self.assertIn("nginx", m.installed(), done.stdout)
                self.assertEqual(m.service(), NOT_THERE, done.stdout)
                self.assertFalse(os.path.lexists(m.path("usr/sbin/policy-rc.d")), "the guard's policy stayed")
                # Disabled as an administrator disables it: SysV init keeps stop links, so that an
                # upgrade's `update-rc.d defaults` leaves it disabled.
                self.assertTrue(os.path.islink(m.path("etc/rc2.d/K01nginx")))
                self.expect_clean_run(m, done)

    def test_the_machines_own_policy_is_put_back_and_outranked_for_nginx_only(self):
        m = self.machine()
        m.write("usr/sbin/policy-rc.d", "#!/bin/sh\necho \"$@\" >> \"$PB_FAKE_ROOT/policy-asked.log\"\nexit 0\n",
                0o755)
        before = m.snapshot()["usr/sbin/policy-rc.d"]
        done = m.run("--test")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(m.service(), NOT_THERE, done.stdout)
        self.assertEqual(m.snapshot().get("usr/sbin/policy-rc.d"), before, "the machine's policy-rc.d changed")
        self.expect_clean_run(m, done)

    def test_a_failed_or_killed_install_puts_everything_back(self):
        for how in ("apt-fails", "apt-killed"):
            with self.subTest(how=how):
                m = self.machine()
                m.write("usr/sbin/policy-rc.d", "#!/bin/sh\nexit 101\n", 0o755)
                before = m.snapshot()
                m.write(how, "")
                done = m.run("--host")
                self.assertNotEqual(done.returncode, 0, done.stdout)
                if how == "apt-killed":
                    # Killed, the run could put nothing back: the next run does, before it starts.
                    os.remove(m.path(how))
                    m.write("apt-fails", "")
                    self.assertNotEqual(m.run("--host").returncode, 0)
                os.remove(m.path("apt-fails"))
                self.assertEqual(m.snapshot(), before, done.stdout)
                self.expect_clean_run(m, done)

    def test_nginx_installed_and_in_use_is_not_touched(self):
        m = self.machine()
        m.write("etc/init.d/nginx", "#!/bin/sh\n", 0o755)
        m.write("lib/systemd/system/nginx.service", "[Install]\nWantedBy=multi-user.target\n")
        m.write("etc/nginx/sites-available/default", "server { listen 80; }\n")
        os.makedirs(m.path("etc/nginx/sites-enabled"))
        os.symlink("/etc/nginx/sites-available/default", m.path("etc/nginx/sites-enabled/default"))
        os.makedirs(m.path("etc/systemd/system/multi-user.target.wants"))
        os.symlink("/lib/systemd/system/nginx.service", m.path("etc/systemd/system/multi-user.target.wants/nginx.service"))
        os.makedirs(m.path("etc/rc2.d"))
        os.symlink("../init.d/nginx", m.path("etc/rc2.d/S01nginx"))
        m.write("run/nginx.pid", "1234\n")
        m.write("var/lib/dpkg/installed", "nginx\nnginx-common\n")
        m.write("etc/passwd", "silverdrome:x:999:999::/nonexistent:/usr/sbin/nologin\n")
        def untouched():  # the package database aside: the other packages are installed
            seen = m.snapshot()
            seen.pop("var/lib/dpkg/installed")
            return seen
        before, service = untouched(), m.service()
        for option in ("--host", "--test"):
            done = m.run(option)
            self.assertEqual(done.returncode, 0, done.stdout)
            self.assertEqual(m.service(), service)
            self.assertEqual(untouched(), before, option)
            self.assertNotIn(" nginx", m.read("apt.log"), "nginx installed again")
            self.assertEqual(m.read("outside.log"), "")

    def test_the_hosting_set_makes_the_services_own_user_once(self):
        m = self.machine()
        for run in (1, 2):
            done = m.run("--host")
            self.assertEqual(done.returncode, 0, done.stdout)
            self.assertEqual(m.read("etc/passwd").count("silverdrome:"), 1, done.stdout)
            self.assertEqual("making the system user silverdrome" in done.stdout, run == 1, done.stdout)
        self.assertIn("adduser --system --group", m.read("sudo.log"))
        self.expect_clean_run(m, done)

    def test_the_dry_run_changes_nothing(self):
        m = self.machine()
        before = m.snapshot()
        packages, output = dry_run("--test", "--fuzz", env=m.env())
        self.assertEqual(m.snapshot(), before)
        self.assertEqual(m.read("apt.log") + m.read("sudo.log"), "", "the dry run ran apt-get or sudo")
        self.assertIn("setup: missing: " + " ".join(packages), output)
        self.assertIn("would run: sudo apt-get install -y -qq --no-install-recommends", output)
        self.assertIn("would forbid nginx's starts during the install", output)
        self.assertIn("would make the system user silverdrome", output)


if __name__ == "__main__":
    unittest.main()

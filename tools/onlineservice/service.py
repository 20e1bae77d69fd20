#!/usr/bin/python3
"""Starts the online service for a group hosting it (README, "Hosting the service") or for playing
by hand on loopback.

It prepares the database (a private MariaDB server made inside --dir, a socket there and no
network port, or an existing server named by --database, a settings file of mode 0600), makes or
upgrades the schema and the service's database users, and serves HTTPS: nginx takes the
connections (TLS, timeouts, slow and silent clients, a source's limits) and hands whole requests
to the web application (app.py) in gunicorn, a worker process for each processor, over a socket
inside --dir. The access token, key, IV, the
certificate it made and the port are kept in --dir (service.settings, mode 0600), so a restart
keeps every install's online.cfg working; --new-secrets makes a new set. It prints "ready PORT"
once it answers, and stops nginx, gunicorn and its private database server when it ends (SIGTERM
or SIGINT); it exits 1 when one of them ends by itself, so that systemd starts it again. --unit
prints a systemd unit that runs it with the options given.

--dir must be new, or a folder of the caller's with mode 0700: its key, log and settings are
0600.
"""
import argparse
import datetime
import grp
import ipaddress
import json
import os
import pwd
import resource
import secrets
import shlex
import shutil
import signal
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import store  # noqa: E402

from cryptography import x509  # noqa: E402
from cryptography.hazmat.primitives import hashes, serialization  # noqa: E402
from cryptography.hazmat.primitives.asymmetric import ec  # noqa: E402
from cryptography.x509.oid import NameOID  # noqa: E402

# The certificate the service makes for itself lasts long: every install trusts that very file.
CERTIFICATE_DAYS = 3650
# The web application's worker processes (one for each of the host's processors, two to eight of
# them) and the request threads of each: a few work at a time (app.WORKING), the others take new
# requests in and hold those that wait for their turn (nginx hands it whole requests only).
THREADS, WORKERS = 48, (2, 8)
# What one source (an IPv4 address, an IPv6 /64 network) may ask of the service: requests a second
# on average with a burst of SOURCE_BURST beyond, SOURCE_AT_ONCE of them at a time (the games of a
# household or a club behind one address, two requests of each at a time; a third of a process's
# request threads). nginx answers the others at once with 429 (Too Many Requests), without the
# application.
SOURCE_RATE, SOURCE_BURST, SOURCE_AT_ONCE = 40, 160, 16
# The service's own user and group, which nginx's workers run as when root started the service (they
# never run as root, nor as an account other programs share): scripts/setup.sh --host makes them.
UNPRIVILEGED = ("silverdrome", "silverdrome")


def own_folder(path):
    """Makes the folder, or accepts it only when it is the caller's, mode 0700 (another local user
    could otherwise replace the certificate the game is told to trust)."""
    try:
        os.mkdir(path, 0o700)
        os.chmod(path, 0o700)
        return None
    except FileExistsError:
        pass
    st = os.lstat(path)
    if not stat.S_ISDIR(st.st_mode):
        return "%s is not a folder" % path
    if st.st_uid != os.getuid():
        return "%s belongs to another user" % path
    if stat.S_IMODE(st.st_mode) != 0o700:
        return "%s has mode %03o; it must be 0700" % (path, stat.S_IMODE(st.st_mode))
    return None


def names_of(name):
    try:
        return [x509.IPAddress(ipaddress.ip_address(name))]
    except ValueError:
        return [x509.DNSName(name)]


def certificate_fits(path, name):
    """True when the certificate the service made earlier names `name` and lasts another month."""
    try:
        with open(path, "rb") as f:
            cert = x509.load_pem_x509_certificate(f.read())
        alt = cert.extensions.get_extension_for_class(x509.SubjectAlternativeName).value
    except (OSError, ValueError, x509.ExtensionNotFound):
        return False
    left = cert.not_valid_after - datetime.datetime.utcnow()
    return names_of(name)[0] in list(alt) and left > datetime.timedelta(days=30)


def make_certificate(folder, name):
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    now = datetime.datetime.now(datetime.timezone.utc)
    alt = names_of(name)
    if name == "127.0.0.1":
        alt.append(x509.DNSName("localhost"))
    cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=CERTIFICATE_DAYS))
            .add_extension(x509.SubjectAlternativeName(alt), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert_path = os.path.join(folder, "service.pem")
    key_path = os.path.join(folder, "service.key")
    store.write_private(key_path, key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                                    serialization.NoEncryption()))
    store.write_private(cert_path, cert.public_bytes(serialization.Encoding.PEM), 0o644)
    return cert_path, key_path


def check_certificate(cert, key):
    """None when the key belongs to the file's first certificate, else what is wrong."""
    try:
        ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER).load_cert_chain(cert, key)
        return None
    except OSError as e:
        if "KEY_VALUES_MISMATCH" in str(e):
            return ("the key %s does not belong to the first certificate of %s: the file holds the service's own "
                    "certificate first, then the intermediate certificates the authority gave with it" % (key, cert))
        return "%s with %s cannot be used: %s" % (cert, key, e)


def answers(port, cert, address):
    """None once the service answers a request over TLS, else why not. The check trusts the
    system's authorities and the certificates of the given file (the service's own certificate
    and the authority's intermediates are enough)."""
    context = ssl.create_default_context()
    context.load_verify_locations(cafile=cert)
    context.verify_flags |= ssl.VERIFY_X509_PARTIAL_CHAIN
    context.check_hostname = False
    try:
        with socket.create_connection((address, port), timeout=2) as raw:
            with context.wrap_socket(raw) as s:
                s.sendall(b"GET /ready HTTP/1.0\r\nHost: x\r\n\r\n")
                status = s.recv(16)
                if status.startswith(b"HTTP/1.") and status[9:10] in (b"2", b"4"):
                    return None  # the application's own answer, not nginx's that it is not there yet
                return "the answer %r" % status
    except (OSError, ssl.SSLError) as e:
        return str(e)


def free_port(address):
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as s:
        s.bind((address, 0))
        return s.getsockname()[1]


# The source a request's limits count for: an IPv4 address (also as an IPv6 address mapped from
# it), or an IPv6 address's /64 network, which one machine may hold whole (its first 8 bytes).
SOURCE_MAP = [
    "  map $binary_remote_addr $source {",
    "    \"~^(?s)\\x00{10}\\xff\\xff(.{4})$\" $1;",
    "    \"~^(?s)(.{8}).{8}$\" $1;",
    "    default $binary_remote_addr;",
    "  }",
]


def nginx_config(folder, runtime, listen, port, cert, key, connections, test_hooks=False):
    """nginx takes every connection: the TLS handshake and the request must arrive within seconds,
    the request is read whole before the application sees it and the answer is taken from the
    application at once, so no client, however slow, holds a request thread; a source's requests
    beyond its rate, burst and requests at a time are answered by nginx alone. runtime is the
    folder of the application's socket and nginx's temporary files."""
    at = "[%s]:%d" % (listen, port) if ":" in listen else "%s:%d" % (listen, port)
    temp = os.path.join(runtime, "nginx")
    proxy = [
        "      proxy_pass http://application;",
        "      proxy_http_version 1.1; proxy_set_header Connection \"\";",
        # The source address, which the application takes from nothing else, and when nginx passed the
        # request on (the application stops working on it a while after).
        "      proxy_set_header X-Real-IP $remote_addr; proxy_set_header X-Forwarded-For \"\";",
        "      proxy_set_header X-Request-Start $msec;",
        "      proxy_connect_timeout 5s; proxy_send_timeout 10s; proxy_read_timeout 30s;",
        "      proxy_buffer_size 16k; proxy_buffers 32 16k; proxy_busy_buffers_size 32k;",
        # A client that leaves ends its request here and at the application.
        "      proxy_ignore_client_abort off;",
    ]
    lines = [
        "worker_processes 2;",
        "worker_rlimit_nofile %d;" % (2 * connections + 64),
        "pid %s;" % os.path.join(folder, "nginx.pid"),
        # Only its own failures: what clients get wrong (timeouts, bodies too large) is not written.
        "error_log %s crit;" % os.path.join(folder, "nginx.log"),
        # Started by root, its master reads the certificate's key; its workers run unprivileged.
        ("user %s %s;" % UNPRIVILEGED) if os.geteuid() == 0 else "",
        "events { worker_connections %d; }" % connections,
        "http {",
        "  access_log off; server_tokens off; default_type text/plain;",
        "  client_body_temp_path %s/body; proxy_temp_path %s/proxy; fastcgi_temp_path %s/fastcgi;" % (temp, temp, temp),
        "  uwsgi_temp_path %s/uwsgi; scgi_temp_path %s/scgi;" % (temp, temp),
        # The TLS handshake and the header within 5 s of connecting, a body's pieces 5 s apart.
        "  client_header_timeout 5s; client_body_timeout 5s; send_timeout 10s;",
        "  keepalive_timeout 5s; keepalive_requests 100; reset_timedout_connection on;",
        # A game's statement travels in the address: up to 64 KiB; a form's body up to 64 KiB.
        "  client_header_buffer_size 2k; large_client_header_buffers 4 64k;",
        "  client_max_body_size 64k; client_body_buffer_size 64k;",
        "  ssl_protocols TLSv1.2 TLSv1.3; ssl_session_cache shared:tls:1m; ssl_session_timeout 10m;",
    ] + SOURCE_MAP + [
        "  limit_req_zone $source zone=sources:16m rate=%dr/s;" % SOURCE_RATE,
        "  limit_conn_zone $source zone=held:16m;",
        "  limit_req_status 429; limit_conn_status 429; limit_req_log_level info; limit_conn_log_level info;",
        "  upstream application { server unix:%s; }" % os.path.join(runtime, "gunicorn.sock"),
        "  server {",
        "    listen %s ssl backlog=4096;" % at,
        "    ssl_certificate %s; ssl_certificate_key %s;" % (cert, key),
    ] + ([
        # The tests' own sources: a request from 127.0.0.9 may name the address it stands for.
        "    set_real_ip_from 127.0.0.9/32; real_ip_header X-Test-Source;",
        "    location /control {",
    ] + proxy + [
        "    }",
    ] if test_hooks else []) + [
        "    location / {",
        "      limit_req zone=sources burst=%d nodelay; limit_conn held %d;" % (SOURCE_BURST, SOURCE_AT_ONCE),
    ] + proxy + [
        "    }",
        "  }",
        "}",
    ]
    return "\n".join(line for line in lines if line) + "\n"


def service_user():
    """(user, group) entries of the service's own account, which nginx's workers run as when root
    started the service; RuntimeError when the machine has none."""
    try:
        return pwd.getpwnam(UNPRIVILEGED[0]), grp.getgrnam(UNPRIVILEGED[1])
    except KeyError:
        raise RuntimeError("started by root, and the machine has no user %s of the service's own for nginx's "
                           "workers: scripts/setup.sh --host makes it; better, run the service as that user (README, "
                           "\"Hosting the service\")" % UNPRIVILEGED[0])


def runtime_folder(folder):
    """The folder of the application's socket and nginx's temporary files, which nginx's workers
    enter: the service's own, or, when root started the service, a new folder of the service's
    user its workers run as (root's folder is closed to them, and the application's socket is
    reachable by that user only). (path, made)"""
    if os.geteuid() != 0:
        return folder, False
    user, group = service_user()
    base = "/run" if os.access("/run", os.W_OK) else None
    path = tempfile.mkdtemp(prefix="silverdrome-", dir=base)
    os.chown(path, user.pw_uid, group.gr_gid)
    os.chmod(path, 0o700)
    return path, True


def clear_leftovers(folder):
    """Ends what an earlier start of the service left behind when it was killed: nginx's workers,
    whose master was killed (SIGKILL), go on holding the port; they are the processes of the
    master's process group (its pid, which nginx.pid still holds) that are nginx's, once the master
    has gone (a master that runs is another start's, which is left alone). And its gunicorn, told
    to end when the command ended, is waited for (it gives its requests a few seconds), then
    killed. The nginx processes ended."""
    gunicorn = pid_in(os.path.join(folder, "gunicorn.pid"))
    if gunicorn and "gunicorn" in command_of(gunicorn) and not any(
            name in command_of(parent_of(gunicorn)) for name in ("service.py", "standin.py")):
        deadline = time.monotonic() + 15
        while command_of(gunicorn) and time.monotonic() < deadline:
            time.sleep(0.05)
        if command_of(gunicorn):
            os.kill(gunicorn, signal.SIGKILL)
    group = pid_in(os.path.join(folder, "nginx.pid"))
    if not group or group in group_members(group, "nginx"):
        return []
    ended = []
    for pid in group_members(group, "nginx"):
        try:
            os.kill(pid, signal.SIGKILL)
            ended.append(pid)
        except OSError:
            pass
    return ended


def pid_in(path):
    try:
        with open(path) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return 0


def command_of(pid):
    """The command line of a live process, as one text ("" for none)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                return ""
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except (OSError, IndexError):
        return ""


def parent_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def group_members(group, name):
    """The live processes of a process group whose program is `name` (an ended one that waits to
    be reaped holds nothing)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                head, tail = f.read().rsplit(")", 1)
            fields = tail.split()
            if head.split("(", 1)[1] == name and fields[0] != "Z" and int(fields[2]) == group:
                found.append(int(entry))
        except (OSError, ValueError, IndexError):
            pass
    return found


def worker_processes():
    """(processes, threads each) of the web application: one process for each processor the
    service may use, THREADS threads each."""
    try:
        cores = len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        cores = os.cpu_count() or 2
    return max(WORKERS[0], min(WORKERS[1], cores)), THREADS


def connection_limit():
    """The connections nginx holds at once: as many as the open-file limit allows (two files each,
    one to the client and one to the application), at most 16,384."""
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    limit = 65536 if hard == resource.RLIM_INFINITY else min(hard, 65536)
    return max(256, min(16384, (limit - 64) // 2))


def systemd_unit(argv):
    """A unit that starts the service at boot as the user running this command (never root), with
    these options, and starts it again when it ends."""
    command = [sys.executable, os.path.abspath(__file__)]
    given = iter(argv)
    paths = {"--dir", "--config", "--database", "--certificate", "--key"}
    for arg in given:
        if arg == "--unit" or arg == "--new-secrets":
            continue
        name = arg.split("=", 1)[0]
        if name in paths:
            value = arg.split("=", 1)[1] if "=" in arg else next(given, "")
            command += [name, os.path.abspath(os.path.expanduser(value))]
        else:
            command.append(arg)
    user = pwd.getpwuid(os.getuid()).pw_name
    port = 0
    if "--port" in command:
        port = int(command[command.index("--port") + 1])
    line = " ".join(shlex.quote(c) for c in command).replace("%", "%%")
    return "\n".join([
        "[Unit]",
        "Description=Silverdrome online service",
        "Wants=network-online.target",
        "After=network-online.target mariadb.service",
        "",
        "[Service]",
        "Type=simple",
        "User=%s" % user,
        "ExecStart=%s" % line,
        "Restart=always",
        "RestartSec=5",
        "KillMode=mixed",
        "TimeoutStopSec=30",
        "LimitNOFILE=65536",
        "UMask=0077",
    ] + (["AmbientCapabilities=CAP_NET_BIND_SERVICE"] if 0 < port < 1024 else []) + [
        "",
        "[Install]",
        "WantedBy=multi-user.target",
        "",
    ])


def load_settings(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return {}
    except ValueError:
        raise RuntimeError("%s is damaged; move it away to start with new secrets" % path)


def new_secret(length):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    return "".join(secrets.choice(alphabet) for _ in range(length))


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="working folder (database, certificate, logs), mode 0700")
    parser.add_argument("--config", required=True, help="the game's settings file to write (online.cfg)")
    parser.add_argument("--listen", "--address", dest="listen", default="127.0.0.1",
                        help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--public-name",
                        help="the name or address the players' games connect to, which the certificate holds "
                             "(default: the listen address)")
    parser.add_argument("--port", type=int, help="port (default: the one of the last start, else any free one)")
    parser.add_argument("--timeout", type=int, default=10, help="TimeoutSeconds written to the settings")
    parser.add_argument("--database", help="settings file (mode 0600) of an existing MariaDB server to use "
                                           "instead of a private one")
    parser.add_argument("--certificate", help="certificate file (PEM): the service's certificate first, then "
                                              "the intermediates of its authority")
    parser.add_argument("--key", help="the certificate's private key (PEM)")
    parser.add_argument("--new-secrets", action="store_true",
                        help="make a new access token, key and IV (and certificate, when the service makes its "
                             "own): every install needs the new online.cfg")
    parser.add_argument("--open-registration", action="store_true",
                        help="accounts can be used as soon as they are registered; without it an account is made "
                             "when the link the host passes on to its e-mail address is followed")
    parser.add_argument("--unit", action="store_true", help="print a systemd unit that runs the service with "
                                                            "these options, and exit")
    return parser.parse_args(argv)


class Children:
    """The processes the service runs; each ends when the service's command ends. A child started
    as a group (nginx, whose master starts workers) has a process group of its own, ended whole
    when the child ends: its workers never outlive their master."""

    def __init__(self):
        self.running = []
        self.groups = set()

    def start(self, name, command, group=False, **kwargs):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=store.die_with_parent,
                                   process_group=0 if group else None, **kwargs)
        self.running.append((name, process))
        if group:
            self.groups.add(process.pid)
        return process

    def end_groups(self):
        """Ends what is left of the groups whose leader has ended."""
        for name, process in self.running:
            if process.pid in self.groups and process.poll() is not None:
                for pid in group_members(process.pid, name):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except OSError:
                        pass

    def ended(self):
        for name, process in self.running:
            if process.poll() is not None:
                return name
        return None

    def stop(self):
        for _, process in reversed(self.running):
            if process.poll() is None:
                process.terminate()
        for _, process in reversed(self.running):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.end_groups()


def main(argv=None, application="app:application", test_hooks=False):
    """The service's start; the test stand-in (standin.py) gives its own application and keeps a
    control key, and ends with the program that started it. Every failure to start is a line on
    stderr and an exit code that is not 0."""
    argv = sys.argv[1:] if argv is None else argv
    args = parse(argv)
    try:
        return start(args, argv, application, test_hooks)
    except Exception as e:  # a failure at the start is said, never a trace
        sys.stderr.write("service: %s\n" % (e if isinstance(e, (RuntimeError, OSError)) else
                                            "%s: %s" % (type(e).__name__, e)))
        return 1


def start(args, argv, application, test_hooks):
    if args.unit:
        if os.geteuid() == 0:
            sys.stderr.write("service: refused: a unit made by root would run the service as root; run --unit as the "
                             "service's own user (sudo -u silverdrome %s ... --unit)\n" % os.path.abspath(__file__))
            return 2
        sys.stdout.write(systemd_unit(argv))
        return 0
    if args.port is not None and not 0 < args.port < 65536:
        sys.stderr.write("service: --port %d is not a port (1 to 65535)\n" % args.port)
        return 2
    if os.geteuid() == 0:
        try:
            service_user()
        except RuntimeError as e:
            sys.stderr.write("service: refused: %s\n" % e)
            return 2
        if not test_hooks:
            sys.stderr.write("service: started by root: nginx's workers run as %s, the application as root; run the "
                             "service as its own user (README, \"Hosting the service\")\n" % UNPRIVILEGED[0])
    os.umask(0o077)
    if not os.path.isdir(os.path.dirname(os.path.abspath(args.dir))):
        sys.stderr.write("service: refused: the folder %s that --dir goes in does not exist\n" %
                         os.path.dirname(os.path.abspath(args.dir)))
        return 2
    problem = own_folder(args.dir)
    if problem:
        sys.stderr.write("service: refused: %s\n" % problem)
        return 2
    if bool(args.certificate) != bool(args.key):
        sys.stderr.write("service: --certificate and --key go together\n")
        return 2
    folder = os.path.abspath(args.dir)
    public = args.public_name or args.listen
    if args.certificate:
        cert, key_file = os.path.abspath(args.certificate), os.path.abspath(args.key)
        problem = check_certificate(cert, key_file)
        if problem:
            sys.stderr.write("service: %s\n" % problem)
            return 2

    stopping = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    signal.signal(signal.SIGINT, lambda *_: stopping.set())
    children = Children()
    private = None
    runtime, made_runtime = folder, False
    try:
        settings_path = os.path.join(folder, "service.settings")
        kept = load_settings(settings_path)
        if args.new_secrets:
            for name in ("token", "key", "iv", "control_key"):
                kept.pop(name, None)
        if args.database:
            roles = store.prepare_existing(args.database, kept.get("roles", {}))
        else:
            private = store.PrivateServer(folder)
            roles = store.prepare_private(private.start(), kept.get("roles", {}))
        if not args.certificate:
            cert, key_file = os.path.join(folder, "service.pem"), os.path.join(folder, "service.key")
            if args.new_secrets or not certificate_fits(cert, public):
                if os.path.exists(cert):
                    sys.stderr.write("service: a new certificate for %s: every player needs the new %s\n" %
                                     (public, cert))
                cert, key_file = make_certificate(folder, public)
        port = args.port or kept.get("port") or 0
        settings = {
            "roles": roles,
            "token": kept.get("token") or secrets.token_hex(32).upper(),
            "key": kept.get("key") or new_secret(32),
            "iv": kept.get("iv") or new_secret(16),
            "folder": folder,
            "log": os.path.join(folder, "service.log"),
            "public_url": "https://%s" % (("[%s]" % public) if ":" in public else public),
            "open_registration": bool(args.open_registration),
        }
        if test_hooks:
            settings["control_key"] = kept.get("control_key") or secrets.token_hex(32)
            store.write_private(os.path.join(folder, "control.key"), settings["control_key"].encode())
        os.close(os.open(settings["log"], os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_NOFOLLOW, 0o600))

        runtime, made_runtime = runtime_folder(folder)
        settings["threads"] = worker_processes()[1]
        ended = clear_leftovers(folder)
        if ended:
            sys.stderr.write("service: ended %d nginx processes an earlier start left holding its port\n" % len(ended))
        socket_path = os.path.join(runtime, "gunicorn.sock")
        if os.path.lexists(socket_path):
            os.unlink(socket_path)
        gunicorn_log = os.path.join(folder, "gunicorn.log")
        nginx_log = os.path.join(folder, "nginx.log")
        workers, threads = worker_processes()
        for attempt in range(5):
            chosen = port or free_port(args.listen)
            settings["port"] = chosen
            store.write_private(settings_path, json.dumps(settings).encode())
            if not children.running:
                env = dict(os.environ, ONLINESERVICE_SETTINGS=settings_path, PYTHONDONTWRITEBYTECODE="1",
                           # Large blocks (a password's hash takes 16 MiB) go back to the system.
                           MALLOC_ARENA_MAX="2", MALLOC_MMAP_THRESHOLD_="1048576")
                # A worker takes no more requests than it has threads for (nginx keeps no connection
                # to it open between requests): a request it could not start at once waits for a
                # worker with a free thread, never behind a slow one.
                children.start("gunicorn", [
                    sys.executable, "-m", "gunicorn", "--bind", "unix:" + socket_path, "--workers", str(workers),
                    "--worker-class", "gthread", "--threads", str(threads), "--worker-connections", str(threads),
                    "--keep-alive", "0", "--preload", "--timeout", "60", "--graceful-timeout", "5",
                    "--limit-request-line", "0",
                    "--chdir", HERE, "--error-logfile", gunicorn_log, "--log-level", "warning",
                    "--pid", os.path.join(folder, "gunicorn.pid"), application], env=env)
                for _ in range(600):  # nginx starts once the application listens
                    if os.path.exists(socket_path) or children.ended() or stopping.is_set():
                        break
                    time.sleep(0.05)
            config_path = os.path.join(folder, "nginx.conf")
            store.write_private(config_path, nginx_config(folder, runtime, args.listen, chosen, cert, key_file,
                                                    connection_limit(), test_hooks).encode())
            os.makedirs(os.path.join(runtime, "nginx"), mode=0o700, exist_ok=True)
            nginx = children.start("nginx", [store.program("nginx"), "-p", folder, "-e", nginx_log, "-c", config_path,
                                             "-g", "daemon off; master_process on;"], group=True)
            problem = "no answer"
            for _ in range(600):
                problem = answers(chosen, cert, args.listen)
                if problem is None or children.ended() or stopping.is_set():
                    break
                time.sleep(0.05)
            if problem is None:
                port = chosen
                break
            if nginx.poll() is not None and not port and attempt < 4:
                children.running.remove(("nginx", nginx))
                continue  # the free port was taken meanwhile: another one
            ended = children.ended()
            raise RuntimeError("the service did not start (%s): see %s and %s" % (
                ("%s ended" % ended) if ended else problem, nginx_log, gunicorn_log))
        write_config(args.config, settings, port, None if args.certificate else cert, args.timeout)
        sys.stderr.write("service: serving %s:%d (listening on %s), the players' settings in %s\n" % (
            settings["public_url"], port, args.listen, os.path.abspath(args.config)))
        print("ready %d" % port, flush=True)
        parent = os.getppid()
        while not stopping.wait(0.2):
            if test_hooks and os.getppid() != parent:
                break  # the program that started the stand-in has ended
            ended = children.ended() or (private and private.process.poll() is not None and "the database server")
            if ended:
                sys.stderr.write("service: %s ended; see the logs in %s\n" % (ended, folder))
                return 1
    finally:
        children.stop()
        if private:
            private.stop()
        if made_runtime:
            shutil.rmtree(runtime, ignore_errors=True)
    return 0


def write_config(path, settings, port, cert, timeout):
    public = settings["public_url"]
    lines = ["# written by tools/onlineservice/service.py",
             "ServiceAddress=%s:%d" % (public, port),
             "AccessToken=%s" % settings["token"], "CipherKey=%s" % settings["key"], "CipherIv=%s" % settings["iv"]]
    if cert:
        lines.append("TrustedCertificates=%s" % cert)
    else:
        lines.append("# TrustedCertificates=<your copy of the authority's root certificate>, unless the system "
                     "trusts it")
    lines.append("TimeoutSeconds=%d" % timeout)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    store.write_private(path, ("\n".join(lines) + "\n").encode())


if __name__ == "__main__":
    sys.exit(main())

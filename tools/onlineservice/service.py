#!/usr/bin/python3
"""Starts the online service: for the tests and for playing by hand on loopback, or for a group
hosting it for its friends (README, "Hosting the service").

It prepares the database (a private MariaDB server made inside --dir, a socket there and no
network port, or an existing server named by --database, a settings file of mode 0600), makes or
upgrades the schema, makes a certificate for the address it serves (or takes --certificate and
--key), writes the settings the game reads (--config) and serves HTTPS with gunicorn: one worker
process whose threads answer the requests (app.py, worker.py). It prints "ready PORT" once it
answers, and stops gunicorn and its private database server when it ends (SIGTERM or SIGINT) or
when the program that started it ends.

--dir must be new, or a folder of the caller's with mode 0700: its key, log and settings are
0600.
"""
import argparse
import datetime
import ipaddress
import json
import os
import secrets
import signal
import socket
import ssl
import stat
import subprocess
import sys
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


def write_private(path, data):
    """Writes a file only its owner can read (0600 from its first byte) and renames it into place."""
    partial = path + ".tmp"
    fd = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        os.fchmod(f.fileno(), 0o600)
        f.write(data)
    os.replace(partial, path)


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


def make_certificate(folder, address):
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, address)])
    now = datetime.datetime.now(datetime.timezone.utc)
    try:
        alt = [x509.IPAddress(ipaddress.ip_address(address))]
    except ValueError:
        alt = [x509.DNSName(address)]
    if address == "127.0.0.1":
        alt.append(x509.DNSName("localhost"))
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName(alt), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert_path = os.path.join(folder, "service.pem")
    key_path = os.path.join(folder, "service.key")
    write_private(cert_path + ".new", cert.public_bytes(serialization.Encoding.PEM))
    os.chmod(cert_path + ".new", 0o644)
    os.replace(cert_path + ".new", cert_path)
    write_private(key_path, key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                              serialization.NoEncryption()))
    return cert_path, key_path


def answers(port, cert, address):
    """True once the service answers a request over TLS."""
    context = ssl.create_default_context(cafile=cert)
    context.check_hostname = False
    try:
        with socket.create_connection((address, port), timeout=2) as raw:
            with context.wrap_socket(raw) as s:
                s.sendall(b"GET /ready HTTP/1.0\r\nHost: x\r\n\r\n")
                return s.recv(16).startswith(b"HTTP/1.")
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="working folder (database, certificate, logs), mode 0700")
    parser.add_argument("--config", required=True, help="the game's settings file to write")
    parser.add_argument("--address", default="127.0.0.1",
                        help="the address to serve on and the players' game connects to (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=0, help="port (0: any free one)")
    parser.add_argument("--timeout", type=int, default=10, help="TimeoutSeconds written to the settings")
    parser.add_argument("--database", help="settings file (mode 0600) of an existing MariaDB server to use "
                                           "instead of a private one")
    parser.add_argument("--certificate", help="certificate (PEM) to serve instead of a made one")
    parser.add_argument("--key", help="the certificate's private key (PEM)")
    parser.add_argument("--threads", type=int, default=64, help="request threads (default 64)")
    args = parser.parse_args()
    os.umask(0o077)
    problem = own_folder(args.dir)
    if problem:
        sys.stderr.write("service: refused: %s\n" % problem)
        return 2
    if bool(args.certificate) != bool(args.key):
        sys.stderr.write("service: --certificate and --key go together\n")
        return 2

    stopping = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    signal.signal(signal.SIGINT, lambda *_: stopping.set())
    private = None
    server = None
    try:
        if args.database:
            roles = store.prepare_existing(args.database)
        else:
            private = store.PrivateServer(args.dir)
            roles = store.prepare_private(private.start())
        if args.certificate:
            cert, key_file = os.path.abspath(args.certificate), os.path.abspath(args.key)
        else:
            cert, key_file = make_certificate(args.dir, args.address)
        token = secrets.token_hex(32).upper()
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        key = "".join(secrets.choice(alphabet) for _ in range(32))
        iv = "".join(secrets.choice(alphabet) for _ in range(16))
        control_key = secrets.token_hex(32)
        write_private(os.path.join(args.dir, "control.key"), control_key.encode())
        settings_path = os.path.join(args.dir, "service.settings")
        log_path = os.path.join(args.dir, "service.log")
        write_private(settings_path, json.dumps({
            "roles": roles, "token": token, "key": key, "iv": iv, "control_key": control_key,
            "log": log_path}).encode())
        os.close(os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600))
        os.chmod(log_path, 0o600)

        listener = socket.socket(socket.AF_INET6 if ":" in args.address else socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((args.address, args.port))
        listener.listen(512)
        port = listener.getsockname()[1]
        env = dict(os.environ, ONLINESERVICE_SETTINGS=settings_path, PYTHONDONTWRITEBYTECODE="1")
        gunicorn_log = os.path.join(args.dir, "gunicorn.log")
        server = subprocess.Popen(
            [sys.executable, "-m", "gunicorn", "--bind", "fd://%d" % listener.fileno(), "--workers", "1",
             "--worker-class", "worker.ThreadWorker", "--threads", str(args.threads), "--worker-connections",
             "2000", "--keep-alive", "5", "--timeout", "30", "--graceful-timeout", "5",
             "--certfile", cert, "--keyfile", key_file, "--chdir", HERE, "--error-logfile", gunicorn_log,
             "--log-level", "warning", "--pid", os.path.join(args.dir, "gunicorn.pid"), "app:application"],
            env=env, pass_fds=(listener.fileno(),), stdin=subprocess.DEVNULL, preexec_fn=store.die_with_parent)
        listener.close()
        for _ in range(400):
            if answers(port, cert, args.address) or server.poll() is not None or stopping.is_set():
                break
            time.sleep(0.05)
        if server.poll() is not None or not answers(port, cert, args.address):
            raise RuntimeError("gunicorn did not start; see " + gunicorn_log)
        os.makedirs(os.path.dirname(os.path.abspath(args.config)), exist_ok=True)
        write_private(args.config, (
            "# written by tools/onlineservice/service.py\n"
            "ServiceAddress=https://%s:%d\n"
            "AccessToken=%s\nCipherKey=%s\nCipherIv=%s\n"
            "TrustedCertificates=%s\nTimeoutSeconds=%d\n" % (
                ("[%s]" % args.address) if ":" in args.address else args.address, port, token, key, iv, cert,
                args.timeout)).encode())
        print("ready %d" % port, flush=True)
        parent = os.getppid()
        while not stopping.wait(0.2):
            if os.getppid() != parent:
                break  # the program that started the service has ended
            if server.poll() is not None:
                print("service: gunicorn ended; see %s" % gunicorn_log, file=sys.stderr)
                break
            if private and private.process.poll() is not None:
                print("service: the database server ended", file=sys.stderr)
                break
    except (RuntimeError, OSError, ValueError) as e:
        sys.stderr.write("service: %s\n" % e)
        return 1
    except Exception as e:  # a database refusal at the start: said, not a trace
        sys.stderr.write("service: %s: %s\n" % (type(e).__name__, e))
        return 1
    finally:
        if server and server.poll() is None:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
        if private:
            private.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())

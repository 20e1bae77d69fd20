#!/usr/bin/python3
"""A stand-in for the online services' web service, for the tests and for playing by hand.

It starts a private MariaDB server (a data folder made with mariadb-install-db inside --dir, a
socket there, no network port), loads the schema of the databases the game uses, makes a
certificate for 127.0.0.1 and serves HTTPS on 127.0.0.1 only:
  - the SQL endpoints: postValue1 (base64 SHA-256 of postValue2), postValue2 (base64 of the
    AES-256-CBC ciphertext of the statement), postValue3 (the access token); the reply is
    "<digest>&<payload>" with the result set "cols,rows," then '"value",' per field, encrypted
    the same way, or "error: ..." in the clear;
  - the scrambled endpoints, the ranking endpoint and the registration page;
  - /control?fault=MODE sets a fault for the following SQL replies (none, split, crlf, lf, error,
    baddigest, badpadding, oversize, stall, badcounts, cutfield).
When it is ready it writes the settings file the game reads (--config) and prints "ready PORT".
It stops its database server when it ends (SIGTERM or SIGINT).
"""
import argparse
import base64
import datetime
import hashlib
import http.server
import ipaddress
import os
import secrets
import shutil
import signal
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

import pymysql
from cryptography import x509
from cryptography.hazmat.primitives import hashes, padding, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.x509.oid import NameOID

DATABASES = {
    "/verify/post_lb_ss.php": "leaderboards",
    "/verify/post_td_s.php": "TournamentsDebug",
    "/verify/post_tp_s.php": "Tournaments_PSN",
    "/verify/post_tpc_ss.php": "Tournaments",
    "/verify/post_zide.php": "ZideTest",
    "/cloud/cmd_ss.php": "LMCloud",
    "/verify/post_s.php": "Tournaments",
    "/verify/post_lb_s.php": "leaderboards",
}
# Endpoints of XOR-scrambled statements; post_lb_s.php takes both forms (scrambled without
# postValue3). The head-to-head endpoint answers with the first field of the first row only.
SCRAMBLED = {"/verify/post_h2h.php": "leaderboards", "/verify/post_lb_s.php": "leaderboards"}
FIRST_FIELD = {"/verify/post_h2h.php"}

GROUP_KEYS = (
    "HOF Challenge_S1_Williams Challenge_S1_Bally Challenge_S1_Halvard_Gottlieb Challenge_S1_All "
    "Challenge_S2_Williams Challenge_S2_Gottlieb Challenge_S2_Bally_Halvard Challenge_S2_All "
    "Challenge_S3_Williams Challenge_S3_Bally_Halvard Challenge_S3_All Challenge_S4_Williams_Sega "
    "Challenge_S4_Bally_Data_East Challenge_S4_All Challenge_S5_Williams Challenge_S5_Bally_Sega "
    "Challenge_S5_Gottlieb Challenge_S5_All Challenge_S6_Williams_Bally Challenge_S6_Gottlieb "
    "Challenge_S6_All Stourvale Hollistrand Mirendal Wethercote Palsenor Umberlyn Felmarch Trevanick "
    "Fenwarrick Varnhollow Ustavel NHB Wendlebury Gilmorrow SRH Zephrymoor Marlowgate Ferrowick "
    "Zennorvale Pemberlow Draxholt Zalemburg Kestrabel Grisselby Lindqvor Galdrun Easthollow Millbrecken "
    "Dunmarrow Morvane Rothwyn Dapplemere Lumbreck Embervick Vantelmoor Ulverwick Ivorstane Yarrowind "
    "Brackenfold Plimvarr Mondrasse Jorvanel Threnby Corvallen Colvenhurst Kilnavar Rilmoore Thistlegate "
    "Jasperholm Tessmoor Ilvesmark Cresswater Belvardine Qualmbury Quillmere Velmour%s Arkenfell Oskadale "
    "Kingsvarrow Inglevarre Jesmondale%s Larkspindle Yellowmere Owlsmere Ysolvane Quarrendon%s Pellaquin "
    "Abermoss Marrowdeep Glimmerholt Salvington Ashvenna Norrvasset Samvrey Strevenna Gravenholt Orrisford "
    "Brisvane Westeray Wynholm Penhallow Estrovel Halvercross Drosselmay Jadevarn Cadwellin Heskarra "
    "Rossendrel Fallowmere Ormsdale Abbotsreach Heatherwick Hobbrenna Ironvale Vorlisse Nettlevane "
    "Grantholme Foxendale Lambrecourt Kelvarn").split()
VARIANTS = {"Velmour%s": "_Gold", "Jesmondale%s": "_Assault", "Quarrendon%s": "Super"}


def board_tables():
    names = []
    for key in GROUP_KEYS:
        forms = [key % "", key % VARIANTS[key]] if key in VARIANTS else [key]
        for form in forms:
            for span in ("_all", "_week", "_month"):
                names.append("sdm_%s%s_fwd" % (form, span))
    return names


def schema():
    board = ("CREATE TABLE %s (userid BIGINT PRIMARY KEY, hiscore BIGINT NOT NULL DEFAULT 0, "
             "time DATETIME, platform VARCHAR(8), rank INT) ENGINE=Aria")
    yield "CREATE DATABASE leaderboards"
    yield ("CREATE TABLE leaderboards.users (userid BIGINT PRIMARY KEY, name VARCHAR(64), email VARCHAR(255), "
           "code VARCHAR(128), fbid VARCHAR(64), gcid VARCHAR(64), token VARCHAR(64), user_state VARCHAR(8) "
           "DEFAULT '1', login_tries VARCHAR(8) DEFAULT '0', steamID BIGINT DEFAULT 0, tournamentTier INT "
           "DEFAULT 0) ENGINE=Aria")
    yield "CREATE TABLE leaderboards.users_other (userid BIGINT PRIMARY KEY, name VARCHAR(64)) ENGINE=Aria"
    yield ("CREATE TABLE leaderboards.messages (id INT, message TEXT, platform VARCHAR(16), language INT) "
           "ENGINE=Aria")
    for name in board_tables():
        yield board % ("leaderboards." + name)
    for db in ("TournamentsDebug", "Tournaments_PSN", "ZideTest", "LMCloud"):
        yield "CREATE DATABASE " + db
    yield "CREATE DATABASE Tournaments"
    yield ("CREATE TABLE Tournaments.Tournament (id INT PRIMARY KEY AUTO_INCREMENT, tournamentType INT DEFAULT 0, "
           "timeStart DATETIME, timeEnd DATETIME, startingRetries INT DEFAULT 0, userCount BIGINT DEFAULT 0, "
           "tablesInTournament VARCHAR(512) DEFAULT '', active INT DEFAULT 1, versionNumber INT DEFAULT 7, "
           "tournamentTier INT DEFAULT 0, gameType INT DEFAULT 0, gameLimit INT DEFAULT 0) ENGINE=Aria")
    yield ("CREATE TABLE Tournaments.TournamentEntries (tournamentId BIGINT, userId BIGINT, tableId INT, "
           "userName VARCHAR(64), score BIGINT NOT NULL DEFAULT 0, timeStamp DATETIME, "
           "PRIMARY KEY (tournamentId, userId, tableId)) ENGINE=Aria")
    yield "CREATE TABLE Tournaments.TournamentInvites (tournamentId BIGINT, email VARCHAR(255)) ENGINE=Aria"
    for name in ("TournamentOverallStandings", "TournamentOverallStandingsHistory"):
        yield ("CREATE TABLE Tournaments.%s (id INT PRIMARY KEY AUTO_INCREMENT, tournamentId BIGINT, userId BIGINT, "
               "userName VARCHAR(64), totalPoints DOUBLE DEFAULT 0, rank INT) ENGINE=Aria" % name)
    yield ("CREATE TABLE Tournaments.TournamentAllTimeStandings (id INT PRIMARY KEY AUTO_INCREMENT, userId BIGINT, "
           "userName VARCHAR(64), totalPoints DOUBLE DEFAULT 0) ENGINE=Aria")
    yield ("CREATE VIEW Tournaments.TournamentEntriesDisplay AS SELECT e.tournamentId, e.userId, e.tableId, "
           "e.userName, e.score, 1 + (SELECT COUNT(*) FROM Tournaments.TournamentEntries o WHERE "
           "o.tournamentId = e.tournamentId AND o.tableId = e.tableId AND o.score > e.score) AS rank "
           "FROM Tournaments.TournamentEntries e")
    yield "CREATE VIEW Tournaments.messages AS SELECT * FROM leaderboards.messages"
    yield "CREATE DATABASE VESK_Tournaments"
    yield ("CREATE TABLE VESK_Tournaments.Tournament (id INT PRIMARY KEY AUTO_INCREMENT, tournamentTitle "
           "VARCHAR(128) DEFAULT '', tablesInTournament VARCHAR(512) DEFAULT '', timeStart DATETIME, timeEnd "
           "DATETIME, gameLimit INT DEFAULT 0, active VARCHAR(4) DEFAULT '1') ENGINE=Aria")
    yield "CREATE DATABASE HeadToHead_SDM"
    yield ("CREATE TABLE HeadToHead_SDM.SearchQueue (userId BIGINT PRIMARY KEY, userId2 BIGINT DEFAULT 0, "
           "packet VARCHAR(1024) DEFAULT '', ready VARCHAR(4) DEFAULT '0', address VARCHAR(64) DEFAULT '') ENGINE=Aria")
    yield ("CREATE TABLE HeadToHead_SDM.SessionActivity (userId BIGINT PRIMARY KEY, friendRequest BIGINT DEFAULT 0, "
           "friendMode INT DEFAULT 0) ENGINE=Aria")
    yield ("CREATE TABLE HeadToHead_SDM.users (userid BIGINT PRIMARY KEY, rating INT DEFAULT 1000, wins INT DEFAULT 0, "
           "losses INT DEFAULT 0, numGames INT DEFAULT 0, tokens INT DEFAULT 1000, first8Opponents VARCHAR(255) "
           "DEFAULT '') ENGINE=Aria")
    yield ("CREATE TABLE HeadToHead_SDM.GameEntries (id INT PRIMARY KEY AUTO_INCREMENT, userId1 BIGINT, score1 BIGINT, "
           "score2 BIGINT, scoreTime1 DATETIME, scoreTime2 DATETIME, userName1 VARCHAR(65), userName2 VARCHAR(65), "
           "userId2 BIGINT, status VARCHAR(32)) ENGINE=Aria")
    yield ("CREATE TABLE leaderboards.friends (userid BIGINT, friendid BIGINT, marked INT DEFAULT 0, "
           "PRIMARY KEY (userid, friendid)) ENGINE=Aria")


class Database:
    def __init__(self, folder):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.socket = os.path.join(folder, "mysql.sock")
        self.process = None

    def start(self):
        options = ["--no-defaults", "--innodb-buffer-pool-size=8M", "--innodb-log-file-size=4M"]
        user = ["--user=root"] if os.getuid() == 0 else []
        fresh = not os.path.isdir(self.data)
        if fresh:
            self.install(options, user)
        log = open(os.path.join(self.folder, "mariadb.log"), "ab")
        self.process = subprocess.Popen(
            ["mariadbd"] + options + ["--datadir=" + self.data, "--socket=" + self.socket, "--skip-networking",
                                      "--pid-file=" + os.path.join(self.folder, "mariadb.pid"),
                                      "--skip-log-bin", "--performance-schema=OFF"] + user,
            stdout=log, stderr=log)
        for _ in range(300):
            try:
                self.connect(None).close()
                break
            except pymysql.err.OperationalError:
                if self.process.poll() is not None:
                    raise RuntimeError("mariadbd ended; see " + os.path.join(self.folder, "mariadb.log"))
                time.sleep(0.05)
        else:
            raise RuntimeError("mariadbd did not answer")
        if fresh:
            conn = self.connect(None)
            with conn.cursor() as cur:
                for statement in schema():
                    cur.execute(statement)
            conn.close()

    def install(self, options, user):
        # The data folder's first set-up; on a loaded machine it has failed once in a while, so a
        # failed set-up is tried once more from an empty folder, and its output goes to stderr.
        command = (["mariadb-install-db"] + options[:1] + ["--datadir=" + self.data] + user +
                   ["--auth-root-authentication-method=normal", "--skip-test-db"] + options[1:])
        for attempt in (1, 2):
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if done.returncode == 0:
                return
            output = done.stdout.decode("utf-8", "replace").strip().splitlines()
            sys.stderr.write("service: mariadb-install-db failed (try %d of 2, exit %d):\n%s\n" %
                             (attempt, done.returncode, "\n".join(output[-20:])))
            shutil.rmtree(self.data, ignore_errors=True)
        raise RuntimeError("mariadb-install-db failed twice")

    def connect(self, database):
        return pymysql.connect(unix_socket=self.socket, user="root", password="", database=database,
                               autocommit=True, charset="utf8mb4")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()


def make_certificate(folder):
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
                                                        x509.DNSName("localhost")]), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert_path = os.path.join(folder, "service.pem")
    key_path = os.path.join(folder, "service.key")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cert_path, key_path


class Envelope:
    """The request and reply protection, written here independently of the game's code."""

    def __init__(self, key, iv):
        self.key = key.encode()
        self.iv = iv.encode()

    @staticmethod
    def digest(text):
        return base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()

    def encrypt(self, data, pad=True):
        if pad:
            padder = padding.PKCS7(128).padder()
            data = padder.update(data) + padder.finalize()
        enc = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).encryptor()
        return base64.b64encode(enc.update(data) + enc.finalize()).decode()

    def decrypt(self, text):
        dec = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).decryptor()
        data = dec.update(base64.b64decode(text)) + dec.finalize()
        unpadder = padding.PKCS7(128).unpadder()
        return unpadder.update(data) + unpadder.finalize()

    def seal(self, text):
        payload = self.encrypt(text.encode())
        return self.digest(payload) + "&" + payload


def result_text(cursor):
    if cursor.description is None:
        return "0,0,"
    rows = cursor.fetchall()
    out = ["%d,%d," % (len(cursor.description), len(rows))]
    for row in rows:
        for value in row:
            out.append('"%s",' % ("" if value is None else str(value)))
    return "".join(out)


class Service:
    def __init__(self, db, token, envelope):
        self.db = db
        self.token = token
        self.envelope = envelope
        self.fault = "none"

    def run_sql(self, database, statement, first_field=False):
        conn = self.db.connect(database)
        try:
            with conn.cursor() as cur:
                cur.execute(statement)
                if first_field:
                    row = cur.fetchone() if cur.description else None
                    return "" if not row or row[0] is None else str(row[0])
                return result_text(cur)
        finally:
            conn.close()

    def rank_game_entry(self, values):
        """The rating update of one player (A) after a game against B: an Elo step whose result is
        A's share of the two players' wins; A's first eight opponents' ratings are kept."""
        def number(name):
            return int(str(values.get(name, "0")).strip("'") or 0)
        user, rating_b = number("userIdA"), number("ratingB")
        conn = self.db.connect("HeadToHead_SDM")
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT rating, first8Opponents FROM users WHERE userid=%s", (user,))
                row = cur.fetchone()
                if not row:
                    return "error: no such player"
                rating, firsts = row[0], row[1] or ""
                wins_a, wins_b = number("scoreA"), number("scoreB")
                share = 0.5 if wins_a + wins_b == 0 else wins_a / (wins_a + wins_b)
                expected = 1 / (1 + 10 ** ((rating_b - rating) / 400))
                rating = int(round(rating + 32 * (share - expected)))
                listed = [x for x in firsts.split(",") if x]
                if len(listed) < 8:
                    listed.append(str(rating_b))
                cur.execute("UPDATE users SET rating=%s, first8Opponents=%s WHERE userid=%s",
                            (rating, ",".join(listed), user))
                return "ok"
        finally:
            conn.close()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    service = None

    def log_message(self, format, *args):
        pass

    def reply(self, body, status=200, pieces=1):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        step = max(1, len(data) // pieces)
        for start in range(0, len(data), step):
            self.wfile.write(data[start:start + step])
            self.wfile.flush()
            if pieces > 1:
                time.sleep(0.05)

    def unscramble(self, text):
        raw = bytes.fromhex(text)
        key, iv = self.service.envelope.key, self.service.envelope.iv
        return bytes(b ^ iv[i % 15] ^ key[i % 15] for i, b in enumerate(raw)).decode()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]
        service = self.service
        if url.path == "/control":
            service.fault = first("fault") or "none"
            return self.reply("ok")
        if url.path == "/login/register.php":
            return self.reply("<html><body>Register</body></html>")
        if url.path == "/ranking/rank_game_entry.php":
            if first("postValue1"):
                if first("postValue2") != service.token:
                    return self.reply("error: access denied")
                text = self.unscramble(first("postValue1"))
                values = dict(part.split("=", 1) for part in text.split(",") if "=" in part)
            else:
                values = {name: items[0] for name, items in query.items()}
            return self.reply(service.rank_game_entry(values))
        if url.path in SCRAMBLED and not first("postValue3"):
            if first("postValue2") != service.token:
                return self.reply("error: access denied")
            statement = self.unscramble(first("postValue1"))
            try:
                return self.reply(service.run_sql(SCRAMBLED[url.path], statement, url.path in FIRST_FIELD))
            except pymysql.MySQLError as e:
                return self.reply("error: %s" % e.args[-1])
        if url.path not in DATABASES:
            return self.reply("not found", 404)
        if not secrets.compare_digest(first("postValue3"), service.token):
            return self.reply("error: access denied")
        value2 = first("postValue2")
        if service.envelope.digest(value2) != first("postValue1"):
            return self.reply("error: the request failed its digest")
        try:
            statement = service.envelope.decrypt(value2).decode()
        except ValueError:
            return self.reply("error: the request could not be read")
        fault = service.fault
        if fault == "error":
            return self.reply("error: forced failure")
        if fault == "stall":
            time.sleep(30)
        try:
            text = service.run_sql(DATABASES[url.path], statement)
        except pymysql.MySQLError as e:
            return self.reply("error: %s" % e.args[-1])
        if fault == "badcounts":
            text = "2000000000,2000000000,\"1\","
        elif fault == "cutfield":
            text = "2,2,\"1\",\"2\",\"3"
        body = service.envelope.seal(text)
        if fault == "split":
            return self.reply(body, pieces=3)
        if fault == "crlf":
            body += "\r\n"
        elif fault == "lf":
            body += "\n"
        elif fault == "baddigest":
            body = ("A" if body[0] != "A" else "B") + body[1:]
        elif fault == "badpadding":
            data = text.encode()
            data += b"\x00" * (16 - len(data) % 16)
            payload = service.envelope.encrypt(data + b"\x07" * 15 + b"\x05", pad=False)
            body = service.envelope.digest(payload) + "&" + payload
        elif fault == "oversize":
            body = "A" * 300000 + "&" + body
        return self.reply(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="working folder (database, certificate, logs)")
    parser.add_argument("--config", required=True, help="the game's settings file to write")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--timeout", type=int, default=10, help="TimeoutSeconds written to the settings")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)

    db = Database(args.dir)
    stopping = threading.Event()

    def stop(*_):
        stopping.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    db.start()
    try:
        token = secrets.token_hex(32).upper()
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        key = "".join(secrets.choice(alphabet) for _ in range(32))
        iv = "".join(secrets.choice(alphabet) for _ in range(16))
        credential_key = "".join(secrets.choice(alphabet) for _ in range(8))
        credential_digits = "".join(secrets.choice("123456789") for _ in range(8))
        cert, private = make_certificate(args.dir)
        Handler.service = Service(db, token, Envelope(key, iv))
        server = Server(("127.0.0.1", args.port), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, private)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        port = server.server_address[1]
        os.makedirs(os.path.dirname(os.path.abspath(args.config)), exist_ok=True)
        partial = args.config + ".tmp"
        with open(os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write("# written by tools/onlineservice/service.py\n")
            f.write("ServiceAddress=https://127.0.0.1:%d\n" % port)
            f.write("AccessToken=%s\nCipherKey=%s\nCipherIv=%s\n" % (token, key, iv))
            f.write("TrustedCertificates=%s\nTimeoutSeconds=%d\n" % (cert, args.timeout))
            f.write("CredentialKey=%s\nCredentialDigits=%s\n" % (credential_key, credential_digits))
        os.replace(partial, args.config)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print("ready %d" % port, flush=True)
        parent = os.getppid()
        while not stopping.wait(0.2):
            if os.getppid() != parent:
                break  # the program that started the service has ended
            if db.process.poll() is not None:
                print("the database server ended", file=sys.stderr)
                break
        server.shutdown()
    finally:
        db.stop()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A stand-in for the online services' web service, for the tests and for playing by hand.

It starts a private MariaDB server (a data folder made with mariadb-install-db inside --dir, a
socket there, no network port; its owner's account logs in by socket authentication, as the user
who started the service and no other), loads the schema of the databases the game uses, makes a
certificate for 127.0.0.1 and serves HTTPS on 127.0.0.1 only. Its folder is 0700, its key, log and
settings 0600.

Everything the game ships with (the access token, cipher key and IV of online.cfg) is public, so
the service trusts no install:
  - every game endpoint wants the access token in the "X-Access-Token" header; what a player does
    wants the player's session in "Authorization: Bearer <token>";
  - accounts keep salted scrypt hashes of their passwords; /login/session.php (a POST of email and
    password) checks the password and answers with a random session token and its lifetime;
    /login/logout.php ends it; /login/register.php is the page that makes an account;
  - the SQL endpoints (postValue1: base64 SHA-256 of postValue2, postValue2: base64 of the
    AES-256-CBC ciphertext of the statement) and the scrambled endpoints run only the statement
    shapes of statements.py, with their literals bound as parameters, as a database user granted
    only what they need; a write is made for the session's player only. Anything else is refused
    and logged (service.log). The reply is "<digest>&<payload>" with the result set "cols,rows,"
    then '"value",' per field, encrypted the same way, or "error: ..." in the clear;
  - /h2h/match.php?opponent=ID hands the two matched players of a head-to-head game the same
    fresh key for their datagrams; /ranking/rank_game_entry.php updates the session player's
    rating only.
The test hooks under /control (faults for the SQL replies: none, split, crlf, lf, error,
baddigest, badpadding, oversize, stall, badcounts, cutfield; statements run as the owner;
accounts and sessions made directly; the session lifetime) want the key of control.key in the
"X-Control-Key" header; that file never leaves the service's folder.
When it is ready it writes the settings file the game reads (--config) and prints "ready PORT".
It stops its database server when it ends (SIGTERM or SIGINT).
"""
import argparse
import base64
import datetime
import hashlib
import hmac
import html
import http.server
import ipaddress
import os
import pwd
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

sys.dont_write_bytecode = True  # the allow-list module leaves nothing behind in the source tree
import statements  # noqa: E402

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
# Endpoints of XOR-scrambled statements; post_lb_s.php takes both forms (scrambled: postValue1
# alone). The head-to-head endpoint answers with the first field of the first row only.
SCRAMBLED = {"/verify/post_h2h.php": "leaderboards", "/verify/post_lb_s.php": "leaderboards"}
FIRST_FIELD = {"/verify/post_h2h.php"}

SESSION_SECONDS = 14 * 24 * 3600
MATCH_SECONDS = 4 * 3600
BODY_LIMIT = 65536
# scrypt: 16 MiB and about 50 ms a password.
SCRYPT_N, SCRYPT_R, SCRYPT_P = 2 ** 14, 8, 1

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
           "code VARCHAR(255), fbid VARCHAR(64), gcid VARCHAR(64), token VARCHAR(64), user_state VARCHAR(8) "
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
    # The sessions: a token is kept only as its SHA-256 digest.
    yield "CREATE DATABASE Service"
    yield ("CREATE TABLE Service.sessions (tokenHash CHAR(64) PRIMARY KEY, userid BIGINT NOT NULL, "
           "expires DATETIME NOT NULL) ENGINE=Aria")



def write_private(path, data):
    """Writes a file only its owner can read (0600 from its first byte) and renames it into place."""
    partial = path + ".tmp"
    fd = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        os.fchmod(f.fileno(), 0o600)
        f.write(data)
    os.replace(partial, path)


def grants(boards):
    """What the two database users of the service may do: 'game' runs the game's statements,
    'accounts' checks passwords and keeps sessions."""
    def on(table, rights, user="game"):
        return "GRANT %s ON %s TO '%s'@'localhost'" % (rights, table, user)
    for name in boards:
        yield on("leaderboards.`%s`" % name, "SELECT, INSERT, UPDATE")
    yield on("leaderboards.users", "SELECT (userid, name, email, steamID, tournamentTier), UPDATE (tournamentTier)")
    yield on("leaderboards.messages", "SELECT")
    yield on("leaderboards.friends", "SELECT, INSERT, UPDATE")
    for table in ("Tournament", "TournamentInvites", "TournamentOverallStandings",
                  "TournamentOverallStandingsHistory", "TournamentAllTimeStandings", "TournamentEntriesDisplay",
                  "messages"):
        yield on("Tournaments." + table, "SELECT")
    yield on("Tournaments.TournamentEntries", "SELECT, INSERT, UPDATE")
    yield on("VESK_Tournaments.Tournament", "SELECT")
    yield on("HeadToHead_SDM.SearchQueue", "SELECT, INSERT, UPDATE, DELETE")
    yield on("HeadToHead_SDM.SessionActivity", "SELECT, INSERT, UPDATE")
    yield on("HeadToHead_SDM.users", "SELECT, INSERT, UPDATE")
    yield on("HeadToHead_SDM.GameEntries", "SELECT, INSERT, UPDATE")
    yield on("leaderboards.users", "SELECT, INSERT, UPDATE", "accounts")
    yield on("leaderboards.users_other", "SELECT", "accounts")
    yield on("Service.sessions", "SELECT, INSERT, DELETE", "accounts")


class Database:
    ROLES = ("game", "accounts")

    def __init__(self, folder):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.socket = os.path.join(folder, "mysql.sock")
        self.process = None
        self.owner = pwd.getpwuid(os.getuid()).pw_name
        self.passwords = {}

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
        conn = self.connect(None)
        try:
            with conn.cursor() as cur:
                if fresh:
                    for statement in schema():
                        cur.execute(statement)
                # The service's own users get fresh passwords at every start, held only here.
                for role in self.ROLES:
                    self.passwords[role] = secrets.token_urlsafe(24)
                    cur.execute("CREATE USER IF NOT EXISTS %s@'localhost' IDENTIFIED BY %s",
                                (role, self.passwords[role]))
                    cur.execute("ALTER USER %s@'localhost' IDENTIFIED BY %s", (role, self.passwords[role]))
                if fresh:
                    for statement in grants(board_tables()):
                        cur.execute(statement)
        finally:
            conn.close()

    def install(self, options, user):
        # The data folder's first set-up; on a loaded machine it has failed once in a while, so a
        # failed set-up is tried once more from an empty folder, and its output goes to stderr.
        # Its administrators log in by socket authentication only: the operating system's root
        # and the user who runs the service, each as themselves.
        command = (["mariadb-install-db"] + options[:1] + ["--datadir=" + self.data] + user +
                   ["--auth-root-authentication-method=socket", "--skip-test-db"] + options[1:])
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
        """The owner's connection (socket authentication): the schema, the test hooks."""
        return pymysql.connect(unix_socket=self.socket, user=self.owner, database=database, autocommit=True,
                               charset="utf8mb4")

    def connect_as(self, role, database):
        return pymysql.connect(unix_socket=self.socket, user=role, password=self.passwords[role],
                               database=database, autocommit=True, charset="utf8mb4")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Log:
    """service.log: one line per refused request (never a secret)."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600))
        os.chmod(path, 0o600)

    def write(self, text):
        line = "%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), text.replace("\n", " ")[:600])
        with self.lock, open(self.path, "a") as f:
            f.write(line)


def hash_password(password):
    salt = secrets.token_bytes(16)
    digest = hashlib.scrypt(password.encode(), salt=salt, n=SCRYPT_N, r=SCRYPT_R, p=SCRYPT_P, dklen=32)
    return "scrypt$%d$%d$%d$%s$%s" % (SCRYPT_N, SCRYPT_R, SCRYPT_P, base64.b64encode(salt).decode(),
                                      base64.b64encode(digest).decode())


def check_password(password, code):
    try:
        kind, n, r, p, salt, digest = code.split("$")
        n, r, p = int(n), int(r), int(p)
        if kind != "scrypt" or n > 2 ** 20 or r > 16 or p > 4:
            return False
        want = base64.b64decode(salt)
        got = hashlib.scrypt(password.encode(), salt=want, n=n, r=r, p=p, dklen=32, maxmem=2 ** 27)
        return hmac.compare_digest(got, base64.b64decode(digest))
    except (ValueError, TypeError):
        return False


def token_hash(token):
    return hashlib.sha256(token.encode()).hexdigest()


class Accounts:
    """Passwords, logins and sessions, as the database user 'accounts'."""

    def __init__(self, db):
        self.db = db
        self.lifetime = SESSION_SECONDS

    def run(self, statement, params=(), fetch=True):
        conn = self.db.connect_as("accounts", "leaderboards")
        try:
            with conn.cursor() as cur:
                cur.execute(statement, params)
                return cur.fetchall() if fetch and cur.description else None
        finally:
            conn.close()

    def login(self, email, password):
        """(answer, row): the answers of the game's login, the account's userid, name, fbid, gcid."""
        userid = 0
        if email:
            rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
            if rows:
                userid = rows[0][0]
            else:
                rows = self.run("SELECT userid FROM users_other WHERE name=%s", (email,))
                userid = -rows[0][0] if rows else 0
        if not userid:
            return "bad_email", None
        rows = self.run("SELECT code,name,fbid,gcid,user_state,login_tries FROM users WHERE userid=%s", (userid,))
        if not rows:
            return "no_account", None  # an account of another platform has no login here
        code, name, fbid, gcid, state, tries = rows[0]
        activated = state is not None and not str(state).startswith("0")
        tries = "" if tries is None else str(tries)
        allowed = tries[:1] in ("0", "1", "2")
        registered = code is not None and len(code) >= 2
        right = registered and check_password(password, code)
        if activated and allowed and right:
            if not tries.startswith("0"):
                self.run("UPDATE users SET login_tries=0 WHERE userid=%s", (userid,), False)
            return "ok", (userid, name or "", fbid or "", gcid or "")
        if not registered:
            return "not_registered", None
        if not activated:
            return "not_activated", None
        if allowed:
            self.run("UPDATE users SET login_tries=login_tries+1 WHERE userid=%s", (userid,), False)
            return ("too_many_tries" if tries.startswith("2") else "bad_password"), None
        return "too_many_tries", None

    def open_session(self, userid):
        token = secrets.token_hex(32)
        self.run("DELETE FROM Service.sessions WHERE expires < NOW()", (), False)
        self.run("INSERT INTO Service.sessions (tokenHash, userid, expires) VALUES "
                 "(%s, %s, NOW() + INTERVAL %s SECOND)", (token_hash(token), userid, self.lifetime), False)
        return token, self.lifetime

    def session(self, token):
        """(userid, name, email) of a session that has not expired, else None."""
        if not token or len(token) > 128:
            return None
        rows = self.run("SELECT s.userid, u.name, u.email FROM Service.sessions s LEFT JOIN users u ON "
                        "u.userid = s.userid WHERE s.tokenHash=%s AND s.expires > NOW()", (token_hash(token),))
        return tuple(rows[0]) if rows else None

    def close_session(self, token):
        self.run("DELETE FROM Service.sessions WHERE tokenHash=%s", (token_hash(token),), False)

    def register(self, name, email, password):
        """None when the account was made, else what is wrong."""
        if not name or len(name) > 63 or any(ord(c) < 32 for c in name):
            return "A name of 1 to 63 characters is needed."
        if len(email) > 254 or "@" not in email or "." not in email or any(ord(c) <= 32 for c in email):
            return "A valid e-mail address is needed."
        if not 8 <= len(password) <= 63:
            return "A password of 8 to 63 characters is needed."
        if self.run("SELECT userid FROM users WHERE email=%s OR name=%s", (email, name)):
            return "That name or e-mail address already has an account."
        code = hash_password(password)
        self.run("INSERT INTO users (userid, name, email, code, user_state, login_tries) SELECT "
                 "GREATEST(COALESCE(MAX(userid), 0) + 1, 1000), %s, %s, %s, '1', '0' FROM users",
                 (name, email, code), False)
        return None


class Matches:
    """The per-match keys of head-to-head games: one fresh key for the two players of a match,
    handed out once both queue rows name each other."""

    def __init__(self, db):
        self.db = db
        self.lock = threading.Lock()
        self.keys = {}

    def paired(self, me, opponent):
        conn = self.db.connect_as("game", "HeadToHead_SDM")
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT COUNT(*) FROM SearchQueue a, SearchQueue b WHERE a.userId=%s AND "
                            "a.userId2=%s AND b.userId=%s AND b.userId2=%s", (me, opponent, opponent, me))
                return cur.fetchone()[0] == 1
        finally:
            conn.close()

    def key(self, me, opponent):
        if me == opponent or not self.paired(me, opponent):
            return None
        pair = (min(me, opponent), max(me, opponent))
        now = time.time()
        with self.lock:
            for old in [k for k, v in self.keys.items() if now - v[2] > MATCH_SECONDS]:
                del self.keys[old]
            if pair not in self.keys:
                self.keys[pair] = (secrets.randbits(64), secrets.token_bytes(32), now)
            match_id, key, _ = self.keys[pair]
        return match_id, key

    def forget(self, player):
        with self.lock:
            for pair in [k for k in self.keys if player in k]:
                del self.keys[pair]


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
    write_private(key_path, key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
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

    def verify(self, digest, text):
        return hmac.compare_digest(self.digest(text).encode(), digest.encode())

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
    def __init__(self, db, token, envelope, log, control_key):
        self.db = db
        self.token = token
        self.envelope = envelope
        self.log = log
        self.control_key = control_key
        self.fault = "none"
        self.accounts = Accounts(db)
        self.matches = Matches(db)
        self.boards = frozenset(board_tables())

    def run_sql(self, database, statement, session, first_field=False):
        """Runs an allowed statement; raises statements.Refused or statements.NeedSession."""
        context = statements.Context(self.boards, (lambda: session) if session else None)
        template, sql, params = statements.match(statement, database, context)
        conn = self.db.connect_as("game", database)
        try:
            with conn.cursor() as cur:
                cur.execute(sql, params)
                if template.match_reset:
                    self.matches.forget(context.player())
                if first_field:
                    row = cur.fetchone() if cur.description else None
                    return "" if not row or row[0] is None else str(row[0])
                return result_text(cur)
        finally:
            conn.close()

    def rank_game_entry(self, values, player):
        """The rating update of the session's player (A) after a game against B: an Elo step whose
        result is A's share of the two players' wins; A's first eight opponents' ratings are kept."""
        def number(name):
            text = str(values.get(name, "0")).strip("'")
            if not text.lstrip("-").isdigit() or len(text) > 12:
                raise ValueError(name)
            return int(text)
        user, rating_b = number("userIdA"), number("ratingB")
        if user != player:
            raise statements.Refused("a rating update for another player (%d)" % user)
        conn = self.db.connect_as("game", "HeadToHead_SDM")
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT rating, first8Opponents FROM users WHERE userid=%s", (user,))
                row = cur.fetchone()
                if not row:
                    return "error: no such player"
                rating, firsts = row[0], row[1] or ""
                wins_a, wins_b = number("scoreA"), number("scoreB")
                share = 0.5 if wins_a + wins_b <= 0 else max(0.0, min(1.0, wins_a / (wins_a + wins_b)))
                expected = 1 / (1 + 10 ** (max(-4000, min(4000, rating_b - rating)) / 400))
                rating = int(round(rating + 32 * (share - expected)))
                listed = [x for x in firsts.split(",") if x]
                if len(listed) < 8:
                    listed.append(str(rating_b))
                cur.execute("UPDATE users SET rating=%s, first8Opponents=%s WHERE userid=%s",
                            (rating, ",".join(listed), user))
                return "ok"
        finally:
            conn.close()


REGISTER_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Create an account</title></head>
<body><h1>Create an account</h1>
<p>%s</p>
<form method="post" action="/login/register.php">
<p><label>Name <input name="name" maxlength="63" required></label></p>
<p><label>E-mail <input name="email" type="email" value="%s" maxlength="254" required></label></p>
<p><label>Password <input name="password" type="password" minlength="8" maxlength="63" required></label></p>
<p><label>Password again <input name="password2" type="password" minlength="8" maxlength="63" required></label></p>
<p><button type="submit">Create Account</button></p>
</form></body></html>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    service = None

    def log_message(self, format, *args):
        pass

    def reply(self, body, status=200, pieces=1, kind="text/plain"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        step = max(1, len(data) // pieces)
        for start in range(0, len(data), step):
            self.wfile.write(data[start:start + step])
            self.wfile.flush()
            if pieces > 1:
                time.sleep(0.05)

    def refuse(self, reason, text="", answer="error: statement refused"):
        self.service.log.write("refused %s: %s%s" % (self.path.split("?")[0], reason,
                                                      (": " + text[:300]) if text else ""))
        return self.reply(answer)

    # ---- who asks ----

    def secret_header(self, name, want):
        got = self.headers.get(name, "")
        return bool(got) and hmac.compare_digest(got.encode(), want.encode())

    def game(self):
        """True for a request that carries the access token (every install has it)."""
        return self.secret_header("X-Access-Token", self.service.token)

    def session(self):
        """The session player's (userid, name, email), or None."""
        auth = self.headers.get("Authorization", "")
        if not auth.startswith("Bearer "):
            return None
        return self.service.accounts.session(auth[7:].strip())

    def body(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            return None
        if length < 0 or length > BODY_LIMIT:
            return None
        return self.rfile.read(length).decode("utf-8", "replace")

    def form(self):
        text = self.body()
        if text is None:
            return None
        return {k: v[0] for k, v in urllib.parse.parse_qs(text, keep_blank_values=True).items()}

    def unscramble(self, text):
        raw = bytes.fromhex(text)
        key, iv = self.service.envelope.key, self.service.envelope.iv
        return bytes(b ^ iv[i % 15] ^ key[i % 15] for i, b in enumerate(raw)).decode()

    # ---- requests ----

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]
        if url.path.startswith("/control"):
            return self.control(url.path, first, None)
        if url.path == "/login/register.php":
            return self.reply(REGISTER_PAGE % ("", html.escape(first("txtEmail"))), kind="text/html")
        if url.path == "/login/resetPassword.php":
            return self.reply("<!DOCTYPE html><html><body><p>This stand-in sends no e-mail: ask the person who runs "
                              "it to reset the account.</p></body></html>", kind="text/html")
        if url.path not in DATABASES and url.path not in SCRAMBLED and url.path not in (
                "/ranking/rank_game_entry.php", "/h2h/match.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if url.path == "/h2h/match.php":
            return self.match_key(first)
        if url.path == "/ranking/rank_game_entry.php":
            return self.rank(first, query)
        if url.path in SCRAMBLED and not first("postValue2"):
            return self.scrambled(url.path, first("postValue1"))
        if url.path not in DATABASES:
            return self.reply("not found", 404)
        return self.sealed(url.path, first("postValue1"), first("postValue2"))

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith("/control"):
            return self.control(url.path, None, self.form())
        if url.path == "/login/register.php":
            return self.register(self.form())
        if url.path not in ("/login/session.php", "/login/logout.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if url.path == "/login/logout.php":
            auth = self.headers.get("Authorization", "")
            if auth.startswith("Bearer "):
                self.service.accounts.close_session(auth[7:].strip())
            return self.reply("ok")
        fields = self.form()
        if fields is None:
            return self.reply("error: bad request")
        answer, row = self.service.accounts.login(fields.get("email", ""), fields.get("password", ""))
        if answer != "ok":
            self.service.log.write("login refused: %s" % answer)
            return self.reply("refused\n%s\n" % answer)
        token, lifetime = self.service.accounts.open_session(row[0])
        return self.reply("ok\n%d\n%s\n%d\n%s\n%s\n%s\n" % (row[0], token, lifetime, row[1], row[2], row[3]))

    def sealed(self, path, value1, value2):
        service = self.service
        if not service.envelope.verify(value1, value2):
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
        text = self.run_statement(DATABASES[path], statement)
        if text is None:
            return None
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

    def scrambled(self, path, value1):
        try:
            statement = self.unscramble(value1)
        except ValueError:
            return self.reply("error: the request could not be read")
        text = self.run_statement(SCRAMBLED[path], statement, path in FIRST_FIELD)
        return None if text is None else self.reply(text)

    def run_statement(self, database, statement, first_field=False):
        """The result text of an allowed statement; None once a refusal or an error is answered."""
        try:
            return self.service.run_sql(database, statement, self.session(), first_field)
        except statements.NeedSession:
            self.refuse("no session", statement, "error: session required")
        except statements.Refused as e:
            self.refuse(str(e), statement)
        except pymysql.MySQLError as e:
            self.reply("error: %s" % e.args[-1])
        return None

    def rank(self, first, query):
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        try:
            if first("postValue1"):
                text = self.unscramble(first("postValue1"))
                values = dict(part.split("=", 1) for part in text.split(",") if "=" in part)
            else:
                values = {name: items[0] for name, items in query.items()}
            return self.reply(self.service.rank_game_entry(values, session[0]))
        except statements.Refused as e:
            return self.refuse(str(e))
        except ValueError:
            return self.reply("error: bad request")

    def match_key(self, first):
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        try:
            opponent = int(first("opponent"))
        except ValueError:
            return self.reply("error: bad request")
        found = self.service.matches.key(session[0], opponent)
        if not found:
            return self.reply("error: no match")
        return self.reply("ok\n%016x\n%s\n" % (found[0], found[1].hex()))

    def register(self, fields):
        if fields is None:
            return self.reply("bad request", 400)
        name, email = fields.get("name", "").strip(), fields.get("email", "").strip()
        password = fields.get("password", "")
        if password != fields.get("password2", ""):
            problem = "The two passwords differ."
        else:
            problem = self.service.accounts.register(name, email, password)
        if problem:
            return self.reply(REGISTER_PAGE % (html.escape(problem), html.escape(email)), kind="text/html")
        return self.reply("<!DOCTYPE html><html><body><p>The account of %s is made: log in from the game with "
                          "your e-mail address and password.</p></body></html>" % html.escape(email),
                          kind="text/html")

    # ---- the test hooks ----

    def control(self, path, first, fields):
        service = self.service
        if not self.secret_header("X-Control-Key", service.control_key):
            return self.refuse("no control key", answer="error: access denied")
        if path == "/control" and first:
            service.fault = first("fault") or "none"
            return self.reply("ok")
        if path == "/control/lifetime" and first:
            service.accounts.lifetime = max(1, int(first("seconds") or SESSION_SECONDS))
            return self.reply("ok")
        if fields is None:
            return self.reply("error: bad request")
        try:
            if path == "/control/sql":
                conn = service.db.connect(fields.get("database") or None)
                try:
                    with conn.cursor() as cur:
                        cur.execute(fields.get("statement", ""))
                        row = cur.fetchone() if cur.description else None
                        return self.reply("ok\n" + ("" if not row or row[0] is None else str(row[0])))
                finally:
                    conn.close()
            if path == "/control/account":
                password = fields.get("password", "")
                code = fields.get("code") or (hash_password(password) if password else "")
                conn = service.db.connect("leaderboards")
                try:
                    with conn.cursor() as cur:
                        cur.execute("REPLACE INTO users (userid, name, email, code, fbid, gcid, token, user_state, "
                                    "login_tries, steamID) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                                    (int(fields["userid"]), fields.get("name"), fields.get("email"), code,
                                     fields.get("fbid"), fields.get("gcid"), fields.get("token"),
                                     fields.get("state", "1"), fields.get("tries", "0"),
                                     int(fields.get("steamid", "0"))))
                finally:
                    conn.close()
                return self.reply("ok")
            if path == "/control/session":
                token, lifetime = service.accounts.open_session(int(fields["userid"]))
                return self.reply("ok\n%s\n%d\n" % (token, lifetime))
        except (pymysql.MySQLError, KeyError, ValueError) as e:
            return self.reply("error: %s" % (e.args[-1] if e.args else e))
        return self.reply("not found", 404)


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
    # Whatever the service makes is its owner's alone.
    os.umask(0o077)
    os.makedirs(args.dir, mode=0o700, exist_ok=True)
    os.chmod(args.dir, 0o700)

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
        control_key = secrets.token_hex(32)
        write_private(os.path.join(args.dir, "control.key"), control_key.encode())
        cert, private = make_certificate(args.dir)
        log = Log(os.path.join(args.dir, "service.log"))
        Handler.service = Service(db, token, Envelope(key, iv), log, control_key)
        server = Server(("127.0.0.1", args.port), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, private)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        port = server.server_address[1]
        os.makedirs(os.path.dirname(os.path.abspath(args.config)), exist_ok=True)
        write_private(args.config, (
            "# written by tools/onlineservice/service.py\n"
            "ServiceAddress=https://127.0.0.1:%d\n"
            "AccessToken=%s\nCipherKey=%s\nCipherIv=%s\n"
            "TrustedCertificates=%s\nTimeoutSeconds=%d\n" % (port, token, key, iv, cert, args.timeout)).encode())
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

"""The online service as a web application (WSGI). service.py starts it in gunicorn behind nginx,
which takes the connections and hands it whole requests; the source address of a request is the
one nginx saw (X-Real-IP), as gunicorn listens only on a socket inside the service's folder.

Its settings come from the JSON file named by ONLINESERVICE_SETTINGS (mode 0600, written by
service.py): the database roles, the access token, cipher key and IV, the log, the address the
players reach it at.

Everything the game ships with (the access token, cipher key and IV of online.cfg) is public, so
the service trusts no install:
  - every game endpoint wants the access token in the "X-Access-Token" header; what a player does
    wants the player's session in "Authorization: Bearer <token>";
  - accounts keep salted scrypt hashes of their passwords, checked a few at a time (each takes
    16 MiB); /login/session.php (a POST of email and password) checks the password and answers
    with a random session token and its lifetime, or "refused\\n<word>\\n<number>\\n":
    "bad_password" and the tries left before a wait (the same answer, after the same slow hash,
    for an unknown e-mail), or "too_many_tries" and the seconds to wait;
  - failures throttle the source that makes them, never the account's owner: they are counted per
    source address and account (three, then a wait that doubles from 30 seconds to 15 minutes,
    one try each time it ends) and per source address across accounts (thirty: a source that
    sprays one password over many accounts); a source's failures are forgotten an hour after its
    last one. A right password from an address without failures logs in whatever others tried.
    Counts change in single statements, so concurrent guesses take no more tries than there are;
  - /login/resetPassword.php makes a one-time link (written to the service's log with the
    service's public address, as no mail is sent; answered the same way, at once, whether the
    address has an account or not); using it sets the new password, ends every session of the
    account and retires every other link; /login/logout.php ends a session;
    /login/register.php is the page that makes an account (the same answer whether the e-mail
    address had one; a few a source may ask an hour);
  - the SQL endpoints (postValue1: base64 SHA-256 of postValue2, postValue2: base64 of the
    AES-256-CBC ciphertext of the statement) and the scrambled endpoints run only the statement
    shapes of statements.py, with their literals bound as parameters, as a database user granted
    only what they need; a write is made for the session's player only. Anything else is refused
    and logged (service.log, rotated) with the account and the source address. The reply is
    "<digest>&<payload>" with the result set "cols,rows," then '"value",' per field, in which a
    backslash, a double quote, a new line and a carriage return are written \\\\, \\", \\n and \\r;
    encrypted the same way, or "error: ..." in the clear; a result set stops at the rows that fit
    the game's reply buffer;
  - /h2h/match.php?opponent=ID hands the two matched players of a head-to-head game the same fresh
    key for their datagrams and records the match; each player reports both scores of its game,
    and the match is rated (ratings, wins, losses, the winner's tokens and the loser's stake) only
    when the two reports agree, a few times a day for the same two accounts.
"""
import base64
import hashlib
import hmac
import html
import ipaddress
import json
import os
import queue
import re
import secrets
import sys
import threading
import time
import urllib.parse

import pymysql
import pymysql.cursors
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

sys.dont_write_bytecode = True  # the modules leave nothing behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import statements  # noqa: E402
import store  # noqa: E402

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
RESET_SECONDS = 3600
BODY_LIMIT = 65536
# A result set's text stops at this many bytes (sealed with AES, base64 and the digest it fits the
# game's reply buffer of 262,144 bytes) or rows (the most the game asks for: a friends list).
REPLY_LIMIT, REPLY_ROWS = 190000, 5000
# What an account keeps: its newest sessions, its newest reset links, friends (as many as the
# game's list holds).
SESSIONS_PER_ACCOUNT, RESETS_PER_ACCOUNT, FRIENDS_PER_ACCOUNT = 10, 3, 5000
# scrypt: 16 MiB and about 50 ms a password; at most HASHES_AT_ONCE at a time.
SCRYPT_N, SCRYPT_R, SCRYPT_P = 2 ** 14, 8, 1
HASHES_AT_ONCE = 4
# Login failures: PAIR_TRIES free ones for a source and an account, SOURCE_TRIES for a source
# across accounts; then a wait that starts at FIRST_WAIT seconds and doubles with every further
# failure up to LONGEST_WAIT, one try each time it ends. A count is forgotten FORGET_SECONDS after
# its last failure.
PAIR_TRIES, SOURCE_TRIES = 3, 30
FIRST_WAIT, LONGEST_WAIT, FORGET_SECONDS = 30, 900, 3600
# An hour's allowance of a player's look-ups of accounts by e-mail address (a friend added by
# address), of a source's registrations and of its reset links.
LOOKUPS, REGISTRATIONS, RESET_ASKS = 20, 20, 10
# Head to head: a win pays twice the table's stake (one of these) and takes the loser's stake;
# two accounts reward each other at most PAIR_REWARDS matches a day.
WINNINGS = (200, 600, 1000, 2000)
PAIR_REWARDS = 3
# Reset requests waiting for the desk that makes their links; more are dropped (and logged).
RESET_QUEUE = 100
LOG_BYTES, LOG_KEPT = 4 * 1024 * 1024, 3
STATUS = {200: "200 OK", 400: "400 Bad Request", 404: "404 Not Found", 500: "500 Internal Server Error"}
DECIMAL = re.compile(r"-?[0-9]{1,19}\Z")


def decimal(text):
    """The integer of a text of ASCII digits (no other script's digits, no signs but a leading
    minus, within 64 bits), else None."""
    text = str(text)
    if not DECIMAL.match(text):
        return None
    value = int(text)
    return value if -2 ** 63 <= value < 2 ** 63 else None


def escape_field(value):
    return value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\r", "\\r")


def line_text(value):
    """A value for one line of a line-based answer: no control character can end the line."""
    return "".join(" " if ord(c) < 32 or ord(c) == 127 else c for c in str(value or ""))


def result_text(cursor):
    """The result set as the game reads it: (text, cut), cut when rows were left out because the
    text reached REPLY_LIMIT or REPLY_ROWS rows."""
    if cursor.description is None:
        return "0,0,", False
    out, size, rows, cut = [], 0, 0, False
    while True:
        row = cursor.fetchone()
        if row is None:
            break
        if rows == REPLY_ROWS:
            cut = True
            break
        piece = "".join('"%s",' % escape_field("" if value is None else str(value)) for value in row)
        size += len(piece.encode())
        if size > REPLY_LIMIT:
            cut = True
            break
        out.append(piece)
        rows += 1
    return "%d,%d,%s" % (len(cursor.description), rows, "".join(out)), cut


def source_key(address):
    """The source a count is kept for: an IPv4 address, or an IPv6 address's /64 network (one
    machine has a whole one)."""
    try:
        ip = ipaddress.ip_address(address)
    except ValueError:
        return address[:64]
    if ip.version == 6:
        if ip.ipv4_mapped:
            return str(ip.ipv4_mapped)
        return str(ipaddress.ip_network("%s/64" % ip, strict=False))
    return str(ip)


class Log:
    """service.log: one line per refused request (never a secret but the reset links), rotated at
    LOG_BYTES with LOG_KEPT older files (service.log.1 the newest)."""

    def __init__(self, path, limit=LOG_BYTES, kept=LOG_KEPT):
        self.path, self.limit, self.kept = path, limit, kept
        self.lock = threading.Lock()
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_NOFOLLOW, 0o600))

    def write(self, text):
        line = "%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), text.replace("\n", " ").replace("\r", " ")[:600])
        data = line.encode("utf-8", "replace")
        with self.lock:
            try:
                size = os.stat(self.path).st_size
            except FileNotFoundError:
                size = 0
            if size and size + len(data) > self.limit:
                for n in range(self.kept - 1, 0, -1):
                    if os.path.exists("%s.%d" % (self.path, n)):
                        os.replace("%s.%d" % (self.path, n), "%s.%d" % (self.path, n + 1))
                os.replace(self.path, self.path + ".1")
            fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_NOFOLLOW, 0o600)
            try:
                os.write(fd, data)
            finally:
                os.close(fd)


HASHING = threading.BoundedSemaphore(HASHES_AT_ONCE)


def scrypt(password, salt, n, r, p):
    with HASHING:
        return hashlib.scrypt(password.encode(), salt=salt, n=n, r=r, p=p, dklen=32, maxmem=2 ** 27)


def hash_password(password, salt=None):
    salt = salt or secrets.token_bytes(16)
    digest = scrypt(password, salt, SCRYPT_N, SCRYPT_R, SCRYPT_P)
    return "scrypt$%d$%d$%d$%s$%s" % (SCRYPT_N, SCRYPT_R, SCRYPT_P, base64.b64encode(salt).decode(),
                                      base64.b64encode(digest).decode())


# The code an unknown e-mail's password is checked against, so that its answer takes as long.
DUMMY_CODE = hash_password(secrets.token_hex(16))


def check_password(password, code):
    try:
        kind, n, r, p, salt, digest = code.split("$")
        n, r, p = int(n), int(r), int(p)
        if kind != "scrypt" or n > 2 ** 16 or r > 16 or p > 4:
            return False
        got = scrypt(password, base64.b64decode(salt), n, r, p)
        return hmac.compare_digest(got, base64.b64decode(digest))
    except (ValueError, TypeError):
        return False


def token_hash(token):
    return hashlib.sha256(token.encode()).hexdigest()


class Accounts:
    """Passwords, logins, limits, reset links and sessions, as the database user 'accounts'."""

    def __init__(self, connector, clock):
        self.connector = connector
        self.clock = clock
        self.lifetime = SESSION_SECONDS

    def run(self, statement, params=(), fetch=True):
        conn = self.connector.kept("accounts", "leaderboards")
        try:
            with conn.cursor() as cur:
                count = cur.execute(statement, params)
                return cur.fetchall() if fetch and cur.description else count
        except pymysql.MySQLError:
            self.connector.drop("accounts", "leaderboards")
            raise

    def now(self):
        return int(self.clock())

    # ---- the limits: a try is taken (one UPDATE) before a password is checked ----

    def take_try(self, kind, subject, allowed):
        """0 when a try was taken, else the seconds to wait."""
        now = self.now()
        if secrets.randbelow(200) == 0:
            # Now and then the counts left alone for a day, whose waits have passed, are dropped.
            self.run("DELETE FROM Service.login_limits WHERE touched < %s AND waitUntil < %s",
                     (now - 86400, now - 86400), False)
        for _ in range(2):
            self.run("INSERT IGNORE INTO Service.login_limits (kind, subject, allowed, touched) VALUES (%s, %s, %s, "
                     "%s)", (kind, subject, allowed, now), False)
            # The failures of a count are forgotten a while after its last one.
            self.run("UPDATE Service.login_limits SET checked=0, allowed=%s, waitUntil=0 WHERE kind=%s AND "
                     "subject=%s AND lastFailure > 0 AND lastFailure < %s AND waitUntil < %s",
                     (allowed, kind, subject, now - FORGET_SECONDS, now), False)
            taken = self.run("UPDATE Service.login_limits SET checked=checked+1, touched=%s WHERE kind=%s AND "
                             "subject=%s AND checked < allowed AND waitUntil <= %s", (now, kind, subject, now), False)
            if taken == 1:
                return 0
            rows = self.run("SELECT waitUntil FROM Service.login_limits WHERE kind=%s AND subject=%s",
                            (kind, subject))
            if rows:
                # A try that is out while others are being checked waits the first wait.
                return max(1, (rows[0][0] - now) if rows[0][0] > now else FIRST_WAIT)
        return FIRST_WAIT

    def give_back(self, kind, subject):
        self.run("UPDATE Service.login_limits SET checked=checked-1 WHERE kind=%s AND subject=%s AND checked > 0",
                 (kind, subject), False)

    def failed(self, kind, subject, free):
        """Counts a failure whose try was taken: the try that uses the last free one starts a wait,
        after which one more try is allowed. The tries left before a wait."""
        now = self.now()
        self.run("UPDATE Service.login_limits SET waitUntil=IF(checked >= allowed, %s + LEAST(%s, %s << "
                 "LEAST(allowed - %s, 10)), waitUntil), allowed=IF(checked >= allowed, allowed + 1, allowed), "
                 "lastFailure=%s WHERE kind=%s AND subject=%s",
                 (now, LONGEST_WAIT, FIRST_WAIT, free, now, kind, subject), False)
        rows = self.run("SELECT allowed - checked, waitUntil FROM Service.login_limits WHERE kind=%s AND "
                        "subject=%s", (kind, subject))
        if not rows or rows[0][1] > now:
            return 0
        return max(0, rows[0][0])

    def wait_of(self, subjects):
        now = self.now()
        rows = self.run("SELECT MAX(waitUntil) FROM Service.login_limits WHERE " +
                        " OR ".join(["(kind=%s AND subject=%s)"] * len(subjects)),
                        tuple(x for pair in subjects for x in pair))
        return max(1, (rows[0][0] or now) - now)

    def allowance(self, kind, subject, allowed, seconds=3600):
        """True while the subject has used fewer than `allowed` of its allowance of the last hour
        (one statement: the count and its hour change together)."""
        now = self.now()
        self.run("INSERT IGNORE INTO Service.login_limits (kind, subject, allowed, touched) VALUES (%s, %s, %s, %s)",
                 (kind, subject, allowed, now), False)
        return self.run("UPDATE Service.login_limits SET checked=IF(waitUntil <= %s, 1, checked + 1), "
                        "waitUntil=IF(waitUntil <= %s, %s, waitUntil), touched=%s WHERE kind=%s AND subject=%s AND "
                        "(waitUntil <= %s OR checked < allowed)", (now, now, now + seconds, now, kind, subject, now),
                        False) == 1

    def look_up(self, player):
        return self.allowance("f", "u%d" % player, LOOKUPS)

    def forget_failures(self, userid):
        """The failures counted against the account from every source (its password was reset)."""
        self.run("DELETE FROM Service.login_limits WHERE kind='p' AND subject LIKE %s", ("%%|u%d" % userid,), False)

    def login(self, email, password, source):
        """(answer, third line or row, userid or 0): "ok" with the account's userid, name, fbid,
        gcid; else the refusal's word and its number."""
        userid = 0
        if email:
            rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
            if rows:
                userid = rows[0][0]
            else:
                rows = self.run("SELECT userid FROM users_other WHERE name=%s", (email,))
                userid = -rows[0][0] if rows else 0
        account = ("u%d" % userid) if userid else ("e" + email.strip().lower()[:200])
        counts = (("s", source_key(source), SOURCE_TRIES), ("p", source_key(source) + "|" + account, PAIR_TRIES))
        taken = []
        for kind, subject, allowed in counts:
            wait = self.take_try(kind, subject, allowed)
            if wait:
                for k, s in taken:
                    self.give_back(k, s)
                return "too_many_tries", wait, userid
            taken.append((kind, subject))
        row = None
        if userid:
            rows = self.run("SELECT code,name,fbid,gcid,user_state FROM users WHERE userid=%s", (userid,))
            row = rows[0] if rows else None
        code = row[0] if row and row[0] and len(row[0]) >= 2 else None
        right = check_password(password, code or DUMMY_CODE) and code is not None
        if right or (userid and row is None):
            for kind, subject in taken:
                self.give_back(kind, subject)
            if not right:
                return "no_account", "", userid  # an account of another platform has no login here
            self.run("DELETE FROM Service.login_limits WHERE kind='p' AND subject=%s", (taken[1][1],), False)
            activated = row[4] is not None and not str(row[4]).startswith("0")
            if not activated:
                return "not_activated", "", userid
            return "ok", (userid, row[1] or "", row[2] or "", row[3] or ""), userid
        left = min(self.failed(kind, subject, allowed) for kind, subject, allowed in counts)
        if left == 0:
            return "too_many_tries", self.wait_of(taken), userid
        return "bad_password", left, userid

    # ---- reset links ----

    def make_reset(self, email):
        """(token, userid) of a fresh one-time reset link for the account, or None. An account keeps
        its RESETS_PER_ACCOUNT newest links."""
        rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
        if not rows:
            return None
        userid = rows[0][0]
        token = secrets.token_hex(32)
        self.run("DELETE FROM Service.resets WHERE expires < NOW()", (), False)
        self.run("INSERT INTO Service.resets (tokenHash, userid, expires) VALUES (%s, %s, NOW() + INTERVAL %s "
                 "SECOND)", (token_hash(token), userid, RESET_SECONDS), False)
        self.keep_newest("Service.resets", userid, RESETS_PER_ACCOUNT)
        return token, userid

    def keep_newest(self, table, userid, count):
        rows = self.run("SELECT n FROM %s WHERE userid=%%s ORDER BY n DESC LIMIT 1 OFFSET %d" % (table, count - 1),
                        (userid,))
        if rows:
            self.run("DELETE FROM %s WHERE userid=%%s AND n < %%s" % table, (userid, rows[0][0]), False)

    def use_reset(self, token, password):
        """The account whose password the link set, or 0. Every other link of the account is
        retired, every session ended and the failures counted against it forgotten."""
        if not token or len(token) > 128:
            return 0
        rows = self.run("SELECT userid FROM Service.resets WHERE tokenHash=%s AND expires > NOW()",
                        (token_hash(token),))
        if not rows or self.run("DELETE FROM Service.resets WHERE tokenHash=%s", (token_hash(token),), False) != 1:
            return 0  # unknown, expired, retired or used by a request at the same time
        userid = rows[0][0]
        self.run("DELETE FROM Service.resets WHERE userid=%s", (userid,), False)
        self.run("UPDATE users SET code=%s WHERE userid=%s", (hash_password(password), userid), False)
        self.run("DELETE FROM Service.sessions WHERE userid=%s", (userid,), False)
        self.forget_failures(userid)
        return userid

    # ---- sessions ----

    def open_session(self, userid):
        """A new session; an account keeps its SESSIONS_PER_ACCOUNT newest."""
        token = secrets.token_hex(32)
        self.run("DELETE FROM Service.sessions WHERE expires < NOW()", (), False)
        self.run("INSERT INTO Service.sessions (tokenHash, userid, expires) VALUES "
                 "(%s, %s, NOW() + INTERVAL %s SECOND)", (token_hash(token), userid, self.lifetime), False)
        self.keep_newest("Service.sessions", userid, SESSIONS_PER_ACCOUNT)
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
        """None when the account was made or its e-mail address already had one (the same answer
        for both), "name" when the name is taken, else what is wrong."""
        if not name or len(name) > 63 or any(ord(c) < 32 or ord(c) == 127 for c in name):
            return "A name of 1 to 63 characters is needed."
        if len(email) > 254 or "@" not in email or "." not in email or any(ord(c) <= 32 for c in email):
            return "A valid e-mail address is needed."
        if not 8 <= len(password) <= 63:
            return "A password of 8 to 63 characters is needed."
        code = hash_password(password)
        for _ in range(5):
            try:
                self.run("INSERT INTO users (userid, name, email, code, user_state, login_tries) SELECT "
                         "GREATEST(COALESCE(MAX(userid), 0) + 1, 1000), %s, %s, %s, '1', 0 FROM users",
                         (name, email, code), False)
                return None
            except pymysql.err.IntegrityError as e:
                # A clash on the new id is tried again; a taken name is said (names are public), a
                # taken e-mail address is not.
                if not e.args or e.args[0] != 1062 or "PRIMARY" in str(e.args[-1]):
                    continue
                if "'email'" in str(e.args[-1]) and not self.run("SELECT 1 FROM users WHERE name=%s", (name,)):
                    return None
                return "That name already has an account."
        return "The account could not be made; try again."


class Matches:
    """The head-to-head matches the service made: one fresh key for the two players of a match,
    handed out once both queue rows name each other, and each player's report of both scores."""

    def __init__(self, connector, clock, log):
        self.connector = connector
        self.clock = clock
        self.log = log

    def conn(self):
        return self.connector.connect("game", "HeadToHead_SDM")  # closed by its user

    def key(self, me, opponent):
        if me == opponent:
            return None
        a, b = min(me, opponent), max(me, opponent)
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT COUNT(*) FROM SearchQueue a, SearchQueue b WHERE a.userId=%s AND "
                            "a.userId2=%s AND b.userId=%s AND b.userId2=%s", (me, opponent, opponent, me))
                if cur.fetchone()[0] != 1:
                    return None
                pair = "%d:%d" % (a, b)
                cur.execute("INSERT IGNORE INTO Service.matches (matchId, userA, userB, matchKey, made, openPair) "
                            "VALUES (%s, %s, %s, %s, NOW(), %s)",
                            (secrets.randbits(62) + 1, a, b, secrets.token_hex(32), pair))
                cur.execute("SELECT matchId, matchKey FROM Service.matches WHERE openPair=%s", (pair,))
                row = cur.fetchone()
                return (row[0], bytes.fromhex(row[1])) if row else None
        finally:
            conn.close()

    def forget(self, player):
        """A player who queues again (or leaves the queue) gets no more keys of its old match; the
        match stays for its results."""
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("UPDATE Service.matches SET openPair=NULL WHERE (userA=%s OR userB=%s) AND openPair IS "
                            "NOT NULL", (player, player))
        finally:
            conn.close()

    @staticmethod
    def latest(cur, player, what):
        """The player's newest match (however close together two were made)."""
        cur.execute("SELECT matchId, userA, userB FROM Service.matches WHERE (userA=%s OR userB=%s) AND made > "
                    "NOW() - INTERVAL %s SECOND ORDER BY seq DESC LIMIT 1", (player, player, MATCH_SECONDS))
        row = cur.fetchone()
        if not row:
            raise statements.Refused("%s without a match of the service's" % what)
        return row

    def claim_tokens(self, cur, player, tokens):
        """The tokens the winner's game adds (twice the table's stake, which only the game knows):
        the increase, which must be twice one of the stakes, is kept with the player's latest match
        and paid once the match is rated and shows the player won it."""
        match_id, a, b = self.latest(cur, player, "tokens")
        cur.execute("SELECT tokens FROM HeadToHead_SDM.users WHERE userid=%s", (player,))
        row = cur.fetchone()
        claim = tokens - (row[0] if row else 1000)
        if claim not in WINNINGS:
            raise statements.Refused("a token claim of %d for match %d, which no table's stake gives" % (claim,
                                                                                                       match_id))
        side = "tokensA" if player == a else "tokensB"
        if cur.execute("UPDATE Service.matches SET %s=%%s WHERE matchId=%%s AND %s IS NULL" % (side, side),
                       (claim, match_id)) != 1:
            raise statements.Refused("a second token claim for match %d" % match_id)
        self.pay(cur, match_id)

    @staticmethod
    def pay(cur, match_id):
        """Pays the winner of a rated match its claim and takes the loser's stake (half of it),
        once."""
        cur.execute("SELECT userA, userB, scoreA, scoreB, tokensA, tokensB FROM Service.matches WHERE matchId=%s "
                    "AND rated=1 AND paid=0", (match_id,))
        row = cur.fetchone()
        if not row or row[2] == row[3]:
            return
        winner, loser, claim = (row[0], row[1], row[4]) if row[2] > row[3] else (row[1], row[0], row[5])
        if claim is None or cur.execute("UPDATE Service.matches SET paid=1 WHERE matchId=%s AND paid=0",
                                        (match_id,)) != 1:
            return
        cur.execute("UPDATE HeadToHead_SDM.users SET tokens=tokens+%s WHERE userid=%s", (claim, winner))
        cur.execute("UPDATE HeadToHead_SDM.users SET tokens=GREATEST(0, tokens-%s) WHERE userid=%s",
                    (claim // 2, loser))

    def reward(self, cur, a, b):
        """True while the two accounts have had fewer than PAIR_REWARDS rewarded matches today (one
        statement counts it)."""
        day = time.strftime("%Y-%m-%d", time.gmtime(self.clock()))
        pair = "%d:%d" % (a, b)
        if secrets.randbelow(100) == 0:
            cur.execute("DELETE FROM Service.pair_rewards WHERE day < %s - INTERVAL 2 DAY", (day,))
        cur.execute("INSERT IGNORE INTO Service.pair_rewards (pair, day, rewards) VALUES (%s, %s, 0)", (pair, day))
        return cur.execute("UPDATE Service.pair_rewards SET rewards=rewards+1 WHERE pair=%s AND day=%s AND "
                           "rewards < %s", (pair, day, PAIR_REWARDS)) == 1

    def report(self, cur, player, own, seen):
        """Records the session player's report of its latest match: its own score and what it saw
        of the opponent's. Once both have reported, the game entry shows the scores, and the match
        is rated when the reports agree."""
        match_id, a, b = self.latest(cur, player, "a game entry")
        mine, other = ("scoreA", "seenA") if player == a else ("scoreB", "seenB")
        if cur.execute("UPDATE Service.matches SET %s=%%s, %s=%%s WHERE matchId=%%s AND %s IS NULL" % (
                mine, other, mine), (own, seen, match_id)) != 1:
            raise statements.Refused("a second report for match %d" % match_id)
        cur.execute("SELECT scoreA, scoreB, seenA, seenB FROM Service.matches WHERE matchId=%s", (match_id,))
        score_a, score_b, seen_a, seen_b = cur.fetchone()
        status = None
        if score_a is not None and score_b is not None:
            if score_a != seen_b or score_b != seen_a:
                status = "disputed"
                cur.execute("UPDATE Service.matches SET rated=2 WHERE matchId=%s AND rated=0", (match_id,))
                self.log.write("head-to-head match %d of accounts %d and %d is not rated: the reports disagree "
                               "(%d says %s to %s, %d says %s to %s)" % (match_id, a, b, a, score_a, seen_a, b,
                                                                         seen_b, score_b))
            else:
                status = "scoreUpdate"
        cur.execute("SELECT userid, name FROM leaderboards.users WHERE userid IN (%s, %s)", (a, b))
        names = dict(cur.fetchall())
        cur.execute("INSERT INTO HeadToHead_SDM.GameEntries (matchId, userId1, userName1, userId2, userName2, score1, "
                    "scoreTime1, score2, scoreTime2, status) VALUES (%s, %s, %s, %s, %s, %s, IF(%s IS NULL, NULL, "
                    "NOW()), %s, IF(%s IS NULL, NULL, NOW()), %s) ON DUPLICATE KEY UPDATE "
                    "scoreTime1=IF(score1 <=> VALUES(score1), scoreTime1, NOW()), score1=VALUES(score1), "
                    "scoreTime2=IF(score2 <=> VALUES(score2), scoreTime2, NOW()), score2=VALUES(score2), "
                    "status=VALUES(status)",
                    (match_id, a, names.get(a, ""), b, names.get(b, ""), score_a, score_a, score_b, score_b, status))
        if status != "scoreUpdate":
            return
        rewarded = self.reward(cur, a, b)
        if cur.execute("UPDATE Service.matches SET rated=%s WHERE matchId=%s AND rated=0",
                       (1 if rewarded else 3, match_id)) != 1:
            return
        if not rewarded:
            self.log.write("head-to-head match %d of accounts %d and %d changes no record: the two had %d rewarded "
                           "matches today" % (match_id, a, b, PAIR_REWARDS))
            return
        for user in (a, b):
            cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                        "VALUES (%s, 1000, 0, 0, 0, 1000)", (user,))
        cur.execute("SELECT userid, rating, first8Opponents FROM HeadToHead_SDM.users WHERE userid IN (%s, %s)",
                    (a, b))
        found = {r[0]: (r[1], r[2] or "") for r in cur.fetchall()}
        share_a = 1.0 if score_a > score_b else 0.0 if score_a < score_b else 0.5
        for user, other_user, share in ((a, b, share_a), (b, a, 1.0 - share_a)):
            rating, firsts = found[user]
            expected = 1 / (1 + 10 ** (max(-4000, min(4000, found[other_user][0] - rating)) / 400))
            listed = [x for x in firsts.split(",") if x]
            if len(listed) < 8:
                listed.append(str(found[other_user][0]))
            cur.execute("UPDATE HeadToHead_SDM.users SET rating=%s, wins=wins+%s, losses=losses+%s, "
                        "numGames=numGames+1, first8Opponents=%s WHERE userid=%s",
                        (int(round(rating + 32 * (share - expected))), int(share == 1.0), int(share == 0.0),
                         ",".join(listed), user))
        self.pay(cur, match_id)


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


class ResetDesk:
    """Makes the reset links asked for, one at a time on a thread of its own: the page answers at
    once and the same way whether the address has an account or not. The link is written to the
    log with the service's public address."""

    def __init__(self, accounts, log, public_url):
        self.accounts, self.log, self.public_url = accounts, log, public_url
        self.waiting = queue.Queue(RESET_QUEUE)
        threading.Thread(target=self.work, name="resets", daemon=True).start()

    def ask(self, email, source):
        try:
            self.waiting.put_nowait((email, source))
        except queue.Full:
            self.log.write("reset link dropped from %s: %d requests wait already" % (source, RESET_QUEUE))

    def work(self):
        while True:
            email, source = self.waiting.get()
            try:
                made = self.accounts.make_reset(email)
                if made:
                    self.log.write("reset link for account %d asked from %s: %s/login/resetPassword.php?token=%s" %
                                   (made[1], source, self.public_url, made[0]))
                else:
                    self.log.write("reset link refused from %s (no account, e-mail %r)" % (source, email[:100]))
            except Exception as e:  # said in the log; the desk goes on
                self.log.write("reset link failed for a request from %s: %s: %s" % (source, type(e).__name__, e))


class Service:
    def __init__(self, settings):
        self.connector = store.Connector(settings["roles"])
        self.token = settings["token"]
        self.envelope = Envelope(settings["key"], settings["iv"])
        self.log = Log(settings["log"])
        self.accounts = self.make_accounts()
        self.matches = Matches(self.connector, self.clock, self.log)
        self.resets = ResetDesk(self.accounts, self.log, "%s:%d" % (settings["public_url"], settings["port"]))
        self.boards = frozenset(store.board_tables())

    def clock(self):
        """The time the limits count in (seconds)."""
        return time.time()

    def make_accounts(self):
        return Accounts(self.connector, self.clock)

    def run_sql(self, database, statement, session, first_field=False):
        """Runs an allowed statement; raises statements.Refused or statements.NeedSession."""
        context = statements.Context(self.boards, (lambda: session) if session else None)
        template, sql, params = statements.match(statement, database, context)
        if template.lookup and not self.accounts.look_up(context.player()):
            raise statements.Refused("more than %d look-ups by e-mail address in an hour" % LOOKUPS)
        conn = self.connector.kept("game", database)
        cut = True
        try:
            if template.handler:
                with conn.cursor() as cur:
                    getattr(self, template.handler)(cur, context.player(), params)
                cut = False
                return "" if first_field else "0,0,"
            # Rows are read one at a time and the text stops at REPLY_LIMIT: a result set of any
            # size takes no more memory than that.
            cur = conn.cursor(pymysql.cursors.SSCursor)
            cur.execute(sql, params)
            if first_field:
                row = cur.fetchone() if cur.description else None
                text = "" if not row or row[0] is None else str(row[0])
                cut = row is not None and cur.fetchone() is not None
            else:
                text, cut = result_text(cur)
            if cut:
                # The rows left are not read: the connection is closed under them.
                cur._result.unbuffered_active = False
            else:
                cur.close()
            if template.match_reset:
                self.matches.forget(context.player())
            return text
        finally:
            if cut:  # a failure, or rows left unread
                self.connector.drop("game", database)

    # The head-to-head statements whose values the service takes from the match, not the player.
    def first_entry(self, cur, player, params):
        self.matches.report(cur, player, params[1], params[2])  # (me, own score, opponent's, myname, theirs)

    def second_entry(self, cur, player, params):
        self.matches.report(cur, player, params[2], params[3])  # (me, myname, own score, opponent's, theirs)

    def tokens(self, cur, player, params):
        self.matches.claim_tokens(cur, player, params[0])  # (tokens, me)

    def own_record(self, cur, player, params):
        cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                    "VALUES (%s, 1000, 0, 0, 0, 1000)", (player,))

    @staticmethod
    def add_friend(cur, player, params):
        """A friend added while the list holds fewer than FRIENDS_PER_ACCOUNT."""
        cur.execute("INSERT INTO friends (userid, friendid, marked) SELECT %s, %s, 0 FROM DUAL WHERE (SELECT COUNT(*) "
                    "FROM friends WHERE userid=%s) < %s ON DUPLICATE KEY UPDATE marked=0",
                    (player, params[1], player, FRIENDS_PER_ACCOUNT))

    @staticmethod
    def tournament_entries(cur, player, params):
        """The player's entries (tournament, me, table, my name, ...) of tournaments that are running."""
        for at in range(0, len(params), 4):
            cur.execute("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) SELECT %s, %s, %s, %s "
                        "FROM Tournament WHERE id=%s AND timeStart <= NOW() AND timeEnd > NOW()",
                        tuple(params[at:at + 4]) + (params[at],))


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
RESET_ASK_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Reset a password</title></head>
<body><h1>Reset a password</h1><p>%s</p>
<form method="post" action="/login/resetPassword.php">
<p><label>E-mail <input name="email" type="email" maxlength="254" required></label></p>
<p><button type="submit">Ask for a reset link</button></p>
</form></body></html>
"""
RESET_SET_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Set a new password</title></head>
<body><h1>Set a new password</h1><p>%s</p>
<form method="post" action="/login/resetPassword.php">
<input type="hidden" name="token" value="%s">
<p><label>Password <input name="password" type="password" minlength="8" maxlength="63" required></label></p>
<p><label>Password again <input name="password2" type="password" minlength="8" maxlength="63" required></label></p>
<p><button type="submit">Set the password</button></p>
</form></body></html>
"""
PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>%s</p></body></html>"


class Request:
    """One request: the handlers answer through reply() and refuse()."""

    def __init__(self, service, environ):
        self.service = service
        self.environ = environ
        self.path = environ.get("PATH_INFO", "")
        # nginx, the only client of the application's socket, sets X-Real-IP to the source it saw.
        self.source = environ.get("HTTP_X_REAL_IP") or environ.get("REMOTE_ADDR") or "?"
        self.status = 200
        self.kind = "text/plain"
        self.pieces = 1
        self.data = b""
        self._session = False

    def reply(self, body, status=200, pieces=1, kind="text/plain"):
        self.data = body.encode() if isinstance(body, str) else body
        self.status, self.pieces, self.kind = status, pieces, kind

    def who(self):
        session = self.session()
        return ("account %d" % session[0]) if session else "no account"

    def refuse(self, reason, text="", answer="error: statement refused", account=None):
        self.service.log.write("refused %s from %s (%s): %s%s" % (
            self.path, self.source, account or self.who(), reason, (": " + text[:300]) if text else ""))
        return self.reply(answer)

    # ---- who asks ----

    def header(self, name):
        return self.environ.get("HTTP_" + name.upper().replace("-", "_"), "")

    def secret_header(self, name, want):
        got = self.header(name)
        return bool(got) and hmac.compare_digest(got.encode(), want.encode())

    def game(self):
        """True for a request that carries the access token (every install has it)."""
        return self.secret_header("X-Access-Token", self.service.token)

    def session(self):
        """The session player's (userid, name, email), or None."""
        if self._session is False:
            auth = self.header("Authorization")
            self._session = (self.service.accounts.session(auth[7:].strip()) if auth.startswith("Bearer ")
                             else None)
        return self._session

    def body(self):
        length = decimal(self.environ.get("CONTENT_LENGTH") or "0")
        if length is None or length < 0 or length > BODY_LIMIT:
            return None
        return self.environ["wsgi.input"].read(length).decode("utf-8", "replace")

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

    def handle(self):
        try:
            if self.environ.get("REQUEST_METHOD") == "POST":
                self.do_post()
            else:
                self.do_get()
        except pymysql.MySQLError as e:
            self.service.log.write("database error at %s from %s: %s" % (self.path, self.source, e.args[-1]))
            self.reply("error: the service's database failed")
        except Exception as e:  # answered, and said in the log, never a request left without a reply
            self.service.log.write("failure at %s from %s: %s: %s" % (self.path, self.source, type(e).__name__, e))
            self.reply("error: the service failed")

    def do_get(self):
        query = urllib.parse.parse_qs(self.environ.get("QUERY_STRING", ""), keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]  # noqa: E731
        path = self.path
        if path == "/login/register.php":
            return self.reply(REGISTER_PAGE % ("", html.escape(first("txtEmail"))), kind="text/html")
        if path == "/login/resetPassword.php":
            if first("token"):
                return self.reply(RESET_SET_PAGE % ("", html.escape(first("token"))), kind="text/html")
            return self.reply(RESET_ASK_PAGE % "", kind="text/html")
        if path not in DATABASES and path not in SCRAMBLED and path not in (
                "/ranking/rank_game_entry.php", "/h2h/match.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if path == "/h2h/match.php":
            return self.match_key(first)
        if path == "/ranking/rank_game_entry.php":
            return self.rank(first, query)
        if path in SCRAMBLED and not first("postValue2"):
            return self.scrambled(path, first("postValue1"))
        if path not in DATABASES:
            return self.reply("not found", 404)
        return self.sealed(path, first("postValue1"), first("postValue2"))

    def do_post(self):
        path = self.path
        if path == "/login/register.php":
            return self.register(self.form())
        if path == "/login/resetPassword.php":
            return self.reset(self.form())
        if path not in ("/login/session.php", "/login/logout.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if path == "/login/logout.php":
            auth = self.header("Authorization")
            if auth.startswith("Bearer "):
                self.service.accounts.close_session(auth[7:].strip())
            return self.reply("ok")
        fields = self.form()
        if fields is None:
            return self.reply("error: bad request")
        email = fields.get("email", "")
        answer, detail, userid = self.service.accounts.login(email, fields.get("password", ""), self.source)
        if answer != "ok":
            account = ("account %d" % userid) if userid else "no account"
            self.service.log.write("login refused from %s (%s, e-mail %r): %s" % (
                self.source, account, email[:100], answer))
            return self.reply("refused\n%s\n%s\n" % (answer, detail))
        token, lifetime = self.service.accounts.open_session(detail[0])
        # The texts go one to a line: none can end its line early and shift the next.
        return self.reply("ok\n%d\n%s\n%d\n%s\n%s\n%s\n" % (detail[0], token, lifetime, line_text(detail[1]),
                                                            line_text(detail[2]), line_text(detail[3])))

    def before_statement(self):
        """What answers in place of running a statement (nothing here: the stand-in's faults)."""
        return False

    def seal_reply(self, text):
        self.reply(self.service.envelope.seal(text))

    def sealed(self, path, value1, value2):
        service = self.service
        if not service.envelope.verify(value1, value2):
            return self.refuse("a request that failed its digest", answer="error: the request failed its digest")
        try:
            statement = service.envelope.decrypt(value2).decode()
        except ValueError:
            return self.refuse("a request that could not be read", answer="error: the request could not be read")
        if self.before_statement():
            return None
        text = self.run_statement(DATABASES[path], statement)
        if text is None:
            return None
        return self.seal_reply(text)

    def scrambled(self, path, value1):
        try:
            statement = self.unscramble(value1)
        except ValueError:
            return self.refuse("a request that could not be read", answer="error: the request could not be read")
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
            self.service.log.write("database error at %s from %s (%s): %s: %s" % (
                self.path, self.source, self.who(), e.args[-1], statement[:300]))
            self.reply("error: the statement failed")
        return None

    def rank(self, first, query):
        """The rating request of a game: the service computes ratings itself from the scores both
        players report, so a request for the session's own player is answered and changes nothing."""
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        try:
            if first("postValue1"):
                text = self.unscramble(first("postValue1"))
                values = dict(part.split("=", 1) for part in text.split(",") if "=" in part)
            else:
                values = {name: items[0] for name, items in query.items()}
            user = decimal(str(values.get("userIdA", "")).strip("'"))
            if user is None:
                return self.reply("error: bad request")
            if user != session[0]:
                return self.refuse("a rating update for another player (%s)" % user)
            return self.reply("ok")
        except ValueError:
            return self.reply("error: bad request")

    def match_key(self, first):
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        opponent = decimal(first("opponent"))
        if opponent is None:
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
        if not self.service.accounts.allowance("g", source_key(self.source), REGISTRATIONS):
            problem = "Too many accounts were asked for from your address; try again in an hour."
        elif password != fields.get("password2", ""):
            problem = "The two passwords differ."
        else:
            problem = self.service.accounts.register(name, email, password)
        if problem:
            self.service.log.write("registration refused from %s (e-mail %r): %s" % (self.source, email[:100],
                                                                                     problem))
            return self.reply(REGISTER_PAGE % (html.escape(problem), html.escape(email)), kind="text/html")
        return self.reply(PAGE % ("The account of %s is made, unless the address had one already: log in from the "
                                  "game with your e-mail address and password." % html.escape(email)),
                          kind="text/html")

    def reset(self, fields):
        """Asks for a reset link (written to the service's log, as no mail is sent), or sets the new
        password with one."""
        if fields is None:
            return self.reply("bad request", 400)
        token = fields.get("token", "")
        if not token:
            email = fields.get("email", "").strip()
            if email and self.service.accounts.allowance("r", source_key(self.source), RESET_ASKS):
                self.service.resets.ask(email, self.source)
            elif email:
                self.service.log.write("reset link refused from %s: more than %d asked in an hour" % (
                    self.source, RESET_ASKS))
            return self.reply(PAGE % "If an account has this address, the person who runs the service now has "
                              "its reset link.", kind="text/html")
        password = fields.get("password", "")
        if password != fields.get("password2", "") or not 8 <= len(password) <= 63:
            return self.reply(RESET_SET_PAGE % ("Two equal passwords of 8 to 63 characters are needed.",
                                                html.escape(token)), kind="text/html")
        userid = self.service.accounts.use_reset(token, password)
        if not userid:
            self.service.log.write("reset refused from %s: an unknown, used or expired link" % self.source)
            return self.reply(PAGE % "This link is not valid (any more): ask for a new one.", kind="text/html")
        self.service.log.write("password of account %d reset from %s" % (userid, self.source))
        return self.reply(PAGE % "The new password is set: log in from the game.", kind="text/html")


def load_settings():
    path = os.environ.get("ONLINESERVICE_SETTINGS", "")
    if not path:
        raise RuntimeError("ONLINESERVICE_SETTINGS names no settings file")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def make_application(service_class, request_class):
    """The WSGI application of a service and its requests (the stand-in gives its own)."""
    made = []
    lock = threading.Lock()

    def application(environ, start_response):
        if not made:
            with lock:
                if not made:
                    made.append(service_class(load_settings()))
        request = request_class(made[0], environ)
        request.handle()
        data = request.data
        headers = [("Content-Type", request.kind + ("; charset=utf-8" if request.kind == "text/html" else "")),
                   ("Content-Length", str(len(data))), ("Cache-Control", "no-store")]
        if request.pieces <= 1:
            start_response(STATUS.get(request.status, "%d Error" % request.status), headers)
            return [data]
        start_response(STATUS.get(request.status, "%d Error" % request.status),
                       headers + [("X-Accel-Buffering", "no")])

        def pieces():
            step = max(1, len(data) // request.pieces)
            for start in range(0, len(data), step):
                yield data[start:start + step]
                time.sleep(0.05)
        return pieces()
    return application


application = make_application(Service, Request)

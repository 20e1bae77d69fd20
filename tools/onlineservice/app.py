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
    16 MiB); /login/session.php (a POST of email, password and, from an install that logged in
    before, its device token) checks the password and answers with a random session token, its
    lifetime, the account's names and the install's device token, or
    "refused\\n<word>\\n<number>\\n": "bad_password" and the tries left before a wait (the same
    answer, after the same slow hash, for an unknown e-mail), "too_many_tries" and the seconds to
    wait, or "busy" and the seconds after which to try again (the login was not taken: nothing was
    wrong with it);
  - failures hold back the stranger, never an owner whose install has proven itself: a login from
    an install that logged in to the account with its password before (its device token) is held
    back by nobody else's failures, and its own wrong passwords count for it alone; the others'
    failures are counted per source address and account (three, then a wait that doubles from 30
    seconds to 15 minutes, one try each time it ends), per account from every source (thirty) and
    per source address across accounts (thirty: a source that sprays one password over many
    accounts); a count is forgotten an hour after its last failure. Counts change in single
    statements, so concurrent guesses take no more tries than there are;
  - /login/resetPassword.php makes a one-time link (written with the service's public address
    to the host's file of links, "links" in the service's folder, as no mail is sent; answered
    the same way, at once, whether the address has an account or not; an account has at most a
    few links waiting, and a request while they wait makes none); using it sets the new
    password, ends every session of the account, retires every other link and forgets the
    failures counted against the account;
    /login/logout.php ends a session; /login/register.php is the page that asks for an account
    (the same answer, at once, whether the e-mail address had one; a few a source may ask an
    hour): the account is made when the registration's link, which the host passes on to the
    address, is followed with the registration's password, or at once when the host chose open
    registration;
  - a source's refusals of one kind are logged once a minute: the first in full, the others as
    their count;
  - one answer to who asks, for every limit: a signed-in player's request (its session, a login
    with the right password or from an install proven for the account) is the account's, and its
    work is charged to the account alone; a request without an account is its source's (an IPv4
    address or an IPv6 /64), whose share is four players' (a household's or a club's games that are
    not logged in). Every request, of whatever kind (logins, registrations, resets and searches
    too), is charged with what it measurably cost: the processor time of its thread in the
    application and in the database (store.TimedConnection). A subject's work wears off at its
    share; one whose work is past its allowance is answered at once that it asks too much ("error:
    too many requests", a login's "busy" with the seconds to wait, a page that says so). A request
    refused for what it carries (its statement, digest or form) is answered before its budget is
    asked for or it takes a place (only its refusal is counted, for the log). Within a process a few requests work at a time (Gate), one place kept for light
    requests; the others wait, those with an account before those without, those of sources that
    had honest work lately before fresh ones, a subject's second request after every other
    subject's first, and those whose subjects had the least work lately first, so that an honest
    request never waits behind a stranger's work; a waiting request is answered that the service
    is busy when its deadline comes, its client leaves, or too many wait and it is the last in
    line. nginx keeps each source's requests a second and at a time besides;
  - the work of a request is bounded by what the game sends: the statements bound the rows they
    read (a page, a friends list) and the groups of values they repeat (the game's own largest),
    each statement runs for DATABASE_SECONDS at most in the database itself (lock waits
    included), a request's statements run in one transaction, and a request whose client has
    left or whose deadline (REQUEST_SECONDS after nginx took it) has passed is not worked on;
  - the SQL endpoints (postValue1: base64 SHA-256 of postValue2, postValue2: base64 of the
    AES-256-CBC ciphertext of the statement) and the scrambled endpoints run only the statement
    shapes of statements.py, with their literals bound as parameters, as a database user granted
    only what they need; a write is made for the session's player only. Anything else is refused
    and logged (service.log, rotated) with the account and the source address. The reply is
    "<digest>&<payload>" with the result set "cols,rows," then '"value",' per field, in which a
    backslash, a double quote, a new line and a carriage return are written \\\\, \\", \\n and \\r;
    encrypted the same way, or "error: ..." in the clear; a result set stops at the rows that fit
    the game's reply buffer;
  - /h2h/match.php?opponent=ID&table=T hands the two matched players of a head-to-head game the
    same fresh key for their datagrams once both have asked for it, each with the table it plays;
    the match's stake is fixed then, the same for both (the smaller of the two tables' stakes).
    Each player reports both scores of its game, naming the match; each game is the authority on
    its own score, and the match is rated from the two own scores (ratings, wins, losses; the loser
    pays the stake, as far as its tokens go, and the winner gains what it paid: tokens only change
    hands) whatever a report says of the other's score (a view naming another winner is logged as
    a dispute), if both accounts are at least a day old, and a few times a day for the same two
    accounts and for one account. The address the opponent's datagrams go to is the one the
    player's queue request came from; it is read only by the player matched with it, once both
    have asked for the match's key, and a player claims one waiting row at a time (statements.py).
"""
import base64
import calendar
import contextlib
import fcntl
import hashlib
import hmac
import html
import ipaddress
import json
import math
import os
import queue
import random
import re
import secrets
import socket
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
# How long a reset link and a registration's link stay valid.
RESET_SECONDS, REGISTRATION_SECONDS = 3600, 7 * 24 * 3600
BODY_LIMIT = 65536
# A result set's text stops at this many bytes (sealed with AES, base64 and the digest it fits the
# game's reply buffer of 262,144 bytes) or rows (the game's longest list, its friends' scores).
# The statements bound their rows themselves: a page, a friends list, the accounts they name.
REPLY_LIMIT, REPLY_ROWS = 190000, 5000
# What an account keeps: its newest sessions, the reset links that wait (a request while they wait
# makes none: it never retires a link already passed on), friends (as many as the game's list
# holds).
SESSIONS_PER_ACCOUNT, RESETS_PER_ACCOUNT = 10, 3
FRIENDS_PER_ACCOUNT = statements.FRIENDS_PER_ACCOUNT
# Who asks: a request of a signed-in player (its session, or a login of the account) is the
# account's, and its work is charged to the account alone; a request without an account is its
# source's (an address). An account's work (seconds of processor time in the application and in the
# database) wears off at SHARE seconds a second; more than ALLOWANCE seconds ahead is past its share.
SHARE, ALLOWANCE = 0.25, 10.0
# A source's work, of the requests that carry no account (a game that is not logged in, a login
# that fails, registrations, reset links, searches), wears off at SOURCE_SHARE, with SOURCE_ALLOWANCE
# ahead at most: the share of four players, so that the games of a household or a club behind one
# address that are not logged in play as freely as the players' accounts would.
SOURCE_SHARE, SOURCE_ALLOWANCE = 1.0, 40.0
# A source that had a request answered with its work within KNOWN_SECONDS goes before a fresh one.
KNOWN_SECONDS = 3600
# A request is worked on until REQUEST_SECONDS after nginx took it (the game's own time limit);
# one still waiting for its turn WORK_SECONDS before then is answered that the service is busy.
REQUEST_SECONDS, WORK_SECONDS = 10.0, 2.0
# The requests of one process that work at once (one place kept for light ones), and the most that
# wait (the process's request threads, less those that work and a few that take new
# requests in and put them in line).
WORKING, FREE_THREADS = 3, 8
# scrypt: 16 MiB and about 50 ms a password; at most HASHES_AT_ONCE at a time in the whole service.
SCRYPT_N, SCRYPT_R, SCRYPT_P = 2 ** 14, 8, 1
HASHES_AT_ONCE = 4
# A source's refusals of one kind: the first of each interval of REFUSAL_SECONDS is logged, the
# others are counted and logged as one line once the interval has passed.
REFUSAL_SECONDS = 60
# Login failures: PAIR_TRIES free ones for a source and an account, ACCOUNT_TRIES for an account
# from every source (more than one source's count lets it fail in an hour), SOURCE_TRIES for a
# source across accounts; then a wait that starts at FIRST_WAIT seconds and doubles with every
# further failure up to LONGEST_WAIT, one try each time it ends. A count is forgotten FORGET_SECONDS
# after its last failure. An install that logged in to the account with its password before (the
# device token it was given then, valid DEVICE_SECONDS) is held to none of them: its own wrong
# passwords are counted for it, and after DEVICE_TRIES it is an install like any other. An account
# keeps the tokens of its DEVICES_PER_ACCOUNT newest installs.
PAIR_TRIES, ACCOUNT_TRIES, SOURCE_TRIES = 3, 30, 30
FIRST_WAIT, LONGEST_WAIT, FORGET_SECONDS = 30, 900, 3600
DEVICE_TRIES, DEVICE_SECONDS, DEVICES_PER_ACCOUNT = 5, 365 * 24 * 3600, 20
DEVICE = re.compile(r"[0-9a-f]{64}\Z")
# The form of a session token (as a device token's).
TOKEN = DEVICE
# An hour's allowance of a player's look-ups of accounts by e-mail address (a friend added by
# address), of a source's registrations and of its reset links.
LOOKUPS, REGISTRATIONS, RESET_ASKS = 20, 20, 10
# Head to head: the stake of each table the game has one for (others play for nothing); a match's
# stake is the smaller of its two players' tables', fixed once both have asked for its key. The
# loser pays the stake as far as its tokens go, and the winner gains what it paid. A match changes
# the records (ratings, wins, losses, tokens) only of accounts at least NEW_ACCOUNT_SECONDS old, at
# most PAIR_REWARDS a day for the same two accounts and ACCOUNT_REWARDS a day for one account.
STAKES = {12: 1000, 23: 1000, 58: 500, 22: 500, 31: 300, 4: 300, 21: 100, 20: 100}
PAIR_REWARDS, ACCOUNT_REWARDS = 3, 10
NEW_ACCOUNT_SECONDS = 24 * 3600
# Requests waiting for the desk that makes the links (resets, registrations); more are refused, and
# their pages say so. The file of links drops the lines of expired links once an hour.
RESET_QUEUE = 100
LINKS_SWEEP_SECONDS = 3600
TABLE_SLOTS = statements.TABLE_SLOTS
LOG_BYTES, LOG_KEPT = 4 * 1024 * 1024, 3
STATUS = {200: "200 OK", 400: "400 Bad Request", 404: "404 Not Found", 500: "500 Internal Server Error"}
# The answer of a game's request past its source's or account's share, or not taken in time.
TOO_MANY = "error: too many requests"
DECIMAL = re.compile(r"-?[0-9]{1,19}\Z")
# A login's answer when it is not worked on in time, its account is past its share, or the tries of
# its counts are all being checked at the time: the service is busy, and the seconds after which to
# try again (BUSY_SECONDS for the tries).
BUSY, BUSY_SECONDS = "refused\nbusy\n%d\n", 2


def wait_seconds(seconds):
    """The whole seconds a refused client is told to wait: never fewer than the wait still holds
    (9.0005 seconds are told as 10: a client that tries again after 9 would be refused again)."""
    return max(1, math.ceil(seconds))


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


class Locked:
    """An exclusive lock on a file, held by one thread of one of the service's processes at a time
    (each use opens the file anew: flock() locks belong to the open file); the system releases it
    when the process ends, however it ends."""

    def __init__(self, path, wait=True):
        self.path, self.wait, self.fd = path, wait, None

    def __enter__(self):
        fd = os.open(self.path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | (0 if self.wait else fcntl.LOCK_NB))
        except BaseException:
            os.close(fd)
            raise
        self.fd = fd
        return self

    def __exit__(self, *_):
        os.close(self.fd)
        self.fd = None


class Log:
    """service.log: one line per refused request (never a secret), rotated at LOG_BYTES with
    LOG_KEPT older files (service.log.1 the newest), by whichever of the service's processes
    writes the line that passes the size."""

    def __init__(self, path, limit=LOG_BYTES, kept=LOG_KEPT):
        self.path, self.limit, self.kept = path, limit, kept
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_NOFOLLOW, 0o600))

    def write(self, text):
        line = "%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), text.replace("\n", " ").replace("\r", " ")[:600])
        data = line.encode("utf-8", "replace")
        with Locked(self.path + ".lock"):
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


def quoted(text):
    """A text a stranger typed, for one line of a file the host reads: in double quotes, with a
    backslash before a quote or backslash and every character that could end or mark a line (the
    controls, the Unicode line and paragraph separators) written as \\uXXXX, so that no text can
    make its line read like another's."""
    out = []
    for c in str(text):
        if c in "\\\"":
            out.append("\\" + c)
        elif ord(c) < 32 or 127 <= ord(c) < 160 or c in "\u2028\u2029":
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    return '"%s"' % "".join(out)


class Links:
    """The file of the links the host passes on (reset links, registrations' links), in the
    service's folder and for the host only (mode 0600): one line per link, appended (a new link
    never rewrites the file), with what a stranger typed quoted. Nothing a stranger sends removes a
    line: once an hour the lines of links that have expired are dropped."""

    UNTIL = re.compile(r"valid until (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) UTC")

    def __init__(self, path, clock):
        self.path, self.clock = path, clock

    @staticmethod
    def stamp(seconds):
        return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seconds))

    def add(self, text, seconds):
        now = self.clock()
        line = "%s UTC, valid until %s UTC: %s\n" % (self.stamp(now), self.stamp(now + seconds),
                                                     text.replace("\n", " ").replace("\r", " "))
        with Locked(self.path + ".lock"):
            self.sweep(now)
            fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
            try:
                os.write(fd, line.encode("utf-8", "replace"))
                os.fsync(fd)
            finally:
                os.close(fd)

    def sweep(self, now):
        """Drops the lines of expired links, at most once every LINKS_SWEEP_SECONDS (the time of the
        last sweep is the mtime of links.swept). Called with the file's lock held."""
        mark = self.path + ".swept"
        try:
            if now - os.stat(mark).st_mtime < LINKS_SWEEP_SECONDS:
                return
        except FileNotFoundError:
            pass
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except FileNotFoundError:
            lines = None
        if lines:
            kept = [line for line in lines if self.valid(line, now)]
            if len(kept) < len(lines):
                store.write_private(self.path, "".join(kept).encode("utf-8", "replace"))
        os.close(os.open(mark, os.O_WRONLY | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600))
        os.utime(mark, (now, now))

    def valid(self, line, now):
        until = self.UNTIL.search(line[:80])
        return not until or calendar.timegm(time.strptime(until.group(1), "%Y-%m-%d %H:%M:%S")) > now


class HashBusy(Exception):
    """No hash slot came free before the request's deadline."""


class HashSlots:
    """At most HASHES_AT_ONCE password hashes at a time in the whole service (each takes 16 MiB): a
    slot is a lock on one of the files hashing.0 .. hashing.N-1 of the service's folder. The last
    slot is kept for light requests (the login of an install proven for its account): a stranger's
    hash never takes it, so a player's login waits for one hash at most, never behind a line of
    strangers'. A hash that finds no slot free says so (`waiting`, so that its request gives back
    its place among the process's working ones while it waits) and waits until `until` (on the
    monotonic clock) at most. Without a folder (a module used on its own), a slot is taken within
    the process."""

    def __init__(self, count):
        self.count = count
        self.folder = None
        self.local = threading.BoundedSemaphore(count)

    def take(self, light):
        kept = self.count - 1
        order = random.sample(range(kept), kept) + ([kept] if light or not kept else [])
        for n in order:
            lock = Locked(os.path.join(self.folder, "hashing.%d" % n), wait=False)
            try:
                lock.__enter__()
            except BlockingIOError:
                continue
            return lock
        return None

    @contextlib.contextmanager
    def slot(self, light=False, until=None, waiting=None):
        if self.folder is None:
            if not self.local.acquire(blocking=False):
                if waiting:
                    waiting()
                if not self.local.acquire(timeout=None if until is None else max(0.0, until - time.monotonic())):
                    raise HashBusy()
            try:
                yield
            finally:
                self.local.release()
            return
        held = self.take(light)
        if held is None:
            if waiting:
                waiting()
            while held is None:
                if until is not None and time.monotonic() >= until:
                    raise HashBusy()
                time.sleep(0.002 + random.random() * 0.008)
                held = self.take(light)
        try:
            yield
        finally:
            held.__exit__()


HASHING = HashSlots(HASHES_AT_ONCE)


class Budget:
    """The work each source and each account had of the service lately, in seconds (of processor
    time in the application and in the database), kept in the database (the memory table
    Service.budgets, one row per subject, each change one statement), and when a request of the
    subject was last answered with the work it asked for. Subjects: "s" and a source's key, "a" and
    an account's id; a subject's work wears off at its share, and it is past its share while its
    work is more than its allowance ahead."""

    # The rate at which a row's work wears off, in SQL (its parameters: RATES).
    RATE = "IF(LEFT(subject, 1) = 's', %s, %s)"
    RATES = (SOURCE_SHARE, SHARE)

    def __init__(self, accounts, clock):
        self.accounts = accounts
        self.clock = clock

    @staticmethod
    def share(subject):
        return SOURCE_SHARE if subject.startswith("s") else SHARE

    @staticmethod
    def allowance(subject):
        return SOURCE_ALLOWANCE if subject.startswith("s") else ALLOWANCE

    def standing(self, subjects):
        """{subject: (seconds of work ahead, when a request of it was last answered with its work)}
        of the subjects that have a row."""
        now = self.clock()
        rows = self.accounts.run("SELECT subject, used - GREATEST(0, %s - stamp) * " + self.RATE + ", honest FROM "
                                 "Service.budgets WHERE subject IN (" + ", ".join(["%s"] * len(subjects)) + ")",
                                 (now,) + self.RATES + tuple(subjects))
        return {subject: (max(0.0, used), honest) for subject, used, honest in rows}

    def charge(self, charges):
        """charges: [(subject, seconds, answered)], answered when the subject's request was answered
        with the work it asked for (now)."""
        now = self.clock()
        if secrets.randbelow(500) == 0:
            # Now and then the rows that tell nothing are dropped: their work has worn off, and no
            # request of theirs was answered lately.
            self.accounts.run("DELETE FROM Service.budgets WHERE used - GREATEST(0, %s - stamp) * " + self.RATE +
                              " <= 0 AND honest < %s", (now,) + self.RATES + (now - KNOWN_SECONDS,), False)
        self.accounts.run(
            "INSERT INTO Service.budgets (subject, used, stamp, honest) VALUES " +
            ", ".join(["(%s, %s, %s, %s)"] * len(charges)) +
            " ON DUPLICATE KEY UPDATE used = GREATEST(0, used - GREATEST(0, VALUES(stamp) - stamp) * " + self.RATE +
            ") + VALUES(used), stamp = GREATEST(stamp, VALUES(stamp)), honest = GREATEST(honest, VALUES(honest))",
            tuple(v for subject, seconds, answered in charges for v in (subject, seconds, now, now if answered else 0))
            + self.RATES, False)


class PastShare:
    """The subjects of this process's requests found past their share, and until when, with the
    sessions of the accounts among them: a request of one of them is refused here, without asking
    the database, for LONGEST seconds at most (on the clock the budgets count in), and told the
    wait it was found to have. Those refusals are counted, and so are the failures the log takes
    once a minute when the database cannot count them (first()); the counts are logged with the
    others'."""

    LONGEST, MOST = 5.0, 10000

    def __init__(self, clock):
        self.clock = clock
        self.lock = threading.Lock()
        self.until, self.sessions, self.counts, self.seen, self.logins = {}, {}, {}, {}, {}
        self.bogus = set()

    def note(self, ahead, session):
        """Keeps the subjects of `ahead` ({subject: seconds of work ahead}) that are past their
        share, an account's with the session of the request (its token's digest)."""
        now = self.clock()
        with self.lock:
            if len(self.until) > self.MOST or len(self.sessions) > self.MOST:
                self.until = {k: v for k, v in self.until.items() if v[0] > now}
                self.sessions = {k: v for k, v in self.sessions.items() if self.until.get(v, (0, 0))[0] > now}
            for subject, seconds in ahead.items():
                if seconds > Budget.allowance(subject) and len(self.until) <= self.MOST:
                    wait = (seconds - Budget.allowance(subject)) / Budget.share(subject)
                    self.until[subject] = (now + min(self.LONGEST, wait), now + wait)
                    if subject.startswith("a") and session and len(self.sessions) <= self.MOST:
                        self.sessions[session] = subject

    def note_login_wait(self, key, seconds, devices=None):
        """Keeps the wait of a count of failures that holds back logins (key: ("a", the e-mail
        address named), ("p", the source's key, the address) or ("s", the source's key)), with
        the digests of the account's proven installs (`devices`; None when unknown): the logins it
        holds back from other installs are refused here, without asking the database, for LONGEST
        seconds at most."""
        now = self.clock()
        with self.lock:
            if len(self.logins) > self.MOST:
                self.logins = {k: v for k, v in self.logins.items() if v[0] > now}
            if len(self.logins) <= self.MOST:
                self.logins[key] = (now + min(self.LONGEST, seconds), now + seconds, devices)

    def login_wait(self, keys, device):
        """The seconds a login still waits for the counts of `keys` found waiting lately, from an
        install whose device token has the digest `device` (None without a well-formed one): 0
        when none holds it back, or when one might not (the install may be proven for the account:
        the database decides)."""
        now = self.clock()
        waits = []
        with self.lock:
            for key in keys:
                found = self.logins.get(key)
                if found and found[0] > now:
                    if device is not None and (found[2] is None or device in found[2]):
                        return 0.0
                    waits.append(found[1] - now)
        return max([0.0] + waits)

    def device_bound(self, email, device):
        """Adds an install this process just proved for the account of the e-mail address to the
        waits kept for it."""
        with self.lock:
            for key, found in self.logins.items():
                if found[2] is not None and key[0] != "s" and key[-1] == email:
                    self.logins[key] = found[:2] + (found[2] | {device},)

    def note_bogus(self, session):
        """Keeps the digest of a session token the database has no live session for (one never
        comes back: tokens are drawn at random, and an expired or closed one stays so)."""
        with self.lock:
            if len(self.bogus) > self.MOST:
                self.bogus = set()
            self.bogus.add(session)

    def known_bogus(self, session):
        with self.lock:
            return session in self.bogus

    def subject_of(self, session):
        """The account subject of a session found past its share lately, or None."""
        with self.lock:
            return self.sessions.get(session)

    def wait(self, subject):
        """The seconds the subject has to wait still (0 when it was not found past its share
        lately)."""
        now = self.clock()
        with self.lock:
            found = self.until.get(subject)
        return max(0.0, found[1] - now) if found and found[0] > now else 0.0

    def first(self, source, kind):
        """True for the first of a source's requests of a kind in an interval of REFUSAL_SECONDS
        (the log takes it in full); the others are counted."""
        now = time.time()
        with self.lock:
            if now - self.seen.get((source, kind), 0) >= REFUSAL_SECONDS:
                if len(self.seen) > self.MOST:
                    self.seen = {k: v for k, v in self.seen.items() if now - v < REFUSAL_SECONDS}
                self.seen[(source, kind)] = now
                return True
        self.count(source, kind)
        return False

    def count(self, source, kind):
        with self.lock:
            since, count = self.counts.get((source, kind), (time.time(), 0))
            self.counts[(source, kind)] = (since, count + 1)

    def take_counts(self):
        """[(source, kind, since, count)] counted since the last call."""
        with self.lock:
            counts, self.counts = self.counts, {}
        return [(source, kind, since, count) for (source, kind), (since, count) in counts.items()]


class Gate:
    """The requests of one of the service's processes that work at once: `working` of them, of which
    one is kept for light requests (rank below LIGHT: those of an account that had little work
    lately; a logged-in game sends its session with every request). The others wait in line, in
    the order of the class of their rank (Request.rank: an account's request ranks below 1, one
    without an account from 1, from 2 when its source is fresh), then of how many requests of their
    own subject are at work or ahead of them in line (within a class, a subject's second request
    waits behind every other subject's first: no burst of one subject holds back the others',
    however light its work of late), then of their rank, then of the order they came. A waiting
    request leaves the line unserved when its time is up or its client has gone, and the last in
    line leaves it when more than `most` wait (so that the process's threads keep taking new
    requests in: an honest one goes ahead)."""

    LIGHT = 0.5

    def __init__(self, working, most):
        self.lock = threading.Condition()
        self.working, self.most = working, most
        self.busy = self.heavy = 0
        self.line = []
        self.order = 0
        self.at_work = {}  # subject: its requests at work

    def enter(self, rank, until, gone, subject=None):
        """The request's place once it may work (given back with leave()); None when it left the
        line. subject: who asks (each request is its own without one)."""
        with self.lock:
            self.order += 1
            me = {"rank": rank, "order": self.order, "subject": ("", self.order) if subject is None else subject,
                  "heavy": rank >= self.LIGHT, "state": None}
            self.line.append(me)
            if len(self.line) > self.most:
                last = self.in_order()[-1]
                self.line.remove(last)
                last["state"] = False
                self.lock.notify_all()
            self.dispatch()
            while me["state"] is None:
                left = until - time.monotonic()
                if left <= 0 or gone():
                    self.line.remove(me)
                    return None
                self.lock.wait(min(left, 0.1))
            return me if me["state"] else None

    def leave(self, place):
        with self.lock:
            self.busy -= 1
            self.heavy -= int(place["heavy"])
            subject = place.get("subject")
            if subject in self.at_work:
                self.at_work[subject] -= 1
                if not self.at_work[subject]:
                    del self.at_work[subject]
            self.dispatch()

    def in_order(self):
        """The waiting requests in the order they go."""
        ahead = dict(self.at_work)
        keyed = []
        for waiting in sorted(self.line, key=lambda w: w["order"]):
            subject = waiting["subject"]
            keyed.append(((int(waiting["rank"]), ahead.get(subject, 0), waiting["rank"], waiting["order"]), waiting))
            ahead[subject] = ahead.get(subject, 0) + 1
        return [waiting for _, waiting in sorted(keyed, key=lambda k: k[0])]

    def dispatch(self):
        """Lets the waiting requests work, in their order, while there is a place for each."""
        for waiting in self.in_order():
            if self.busy == self.working:
                break
            if waiting["heavy"] and self.heavy >= self.working - 1:
                continue
            self.line.remove(waiting)
            waiting["state"] = True
            self.busy += 1
            self.heavy += int(waiting["heavy"])
            self.at_work[waiting["subject"]] = self.at_work.get(waiting["subject"], 0) + 1
            self.lock.notify_all()


def scrypt(password, salt, n, r, p, light=False, until=None, waiting=None):
    with HASHING.slot(light, until, waiting):
        return hashlib.scrypt(password.encode(), salt=salt, n=n, r=r, p=p, dklen=32, maxmem=2 ** 27)


def hash_password(password, salt=None):
    salt = salt or secrets.token_bytes(16)
    digest = scrypt(password, salt, SCRYPT_N, SCRYPT_R, SCRYPT_P)
    return "scrypt$%d$%d$%d$%s$%s" % (SCRYPT_N, SCRYPT_R, SCRYPT_P, base64.b64encode(salt).decode(),
                                      base64.b64encode(digest).decode())


# The code an unknown e-mail's password is checked against, so that its answer takes as long.
DUMMY_CODE = hash_password(secrets.token_hex(16))


def check_password(password, code, light=False, until=None, waiting=None):
    """True when the password is the one of the code (light, until, waiting: HashSlots.slot)."""
    try:
        kind, n, r, p, salt, digest = code.split("$")
        n, r, p = int(n), int(r), int(p)
        if kind != "scrypt" or n > 2 ** 16 or r > 16 or p > 4:
            return False
        got = scrypt(password, base64.b64decode(salt), n, r, p, light, until, waiting)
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
        """Runs one statement (again, when the database undid it for a deadlock)."""
        def once():
            conn = self.connector.kept("accounts", "leaderboards")
            try:
                with conn.cursor() as cur:
                    count = cur.execute(statement, params)
                    return cur.fetchall() if fetch and cur.description else count
            except pymysql.MySQLError as e:
                if not store.retriable(e):
                    self.connector.drop("accounts", "leaderboards")
                raise
        return store.retried(once)

    def now(self):
        return int(self.clock())

    # ---- the limits: a try is taken (one UPDATE) before a password is checked ----

    def take_try(self, kind, subject, allowed):
        """None when a try was taken; else ("too_many_tries", the seconds its wait holds still), or
        ("busy", seconds) while the tries left are all being checked by logins at the same time
        (nothing failed: the login may try again at once)."""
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
                return None
            rows = self.run("SELECT waitUntil FROM Service.login_limits WHERE kind=%s AND subject=%s",
                            (kind, subject))
            if rows and rows[0][0] > now:
                return "too_many_tries", rows[0][0] - now
            if rows:
                return "busy", BUSY_SECONDS
        return "busy", BUSY_SECONDS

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
        """True while the subject has used fewer than `allowed` of its allowance of the last
        `seconds` (one statement: the count and its interval change together; a second one makes
        the subject's row the first time)."""
        now = self.now()
        for attempt in range(2):
            if self.run("UPDATE Service.login_limits SET checked=IF(waitUntil <= %s, 1, checked + 1), "
                        "waitUntil=IF(waitUntil <= %s, %s, waitUntil), touched=%s WHERE kind=%s AND subject=%s AND "
                        "(waitUntil <= %s OR checked < allowed)", (now, now, now + seconds, now, kind, subject, now),
                        False) == 1:
                return True
            if attempt == 0:  # made by this request or by one at the same time: the count is tried again
                self.run("INSERT IGNORE INTO Service.login_limits (kind, subject, allowed, touched) VALUES (%s, %s, "
                         "%s, %s)", (kind, subject, allowed, now), False)
        return False

    # ---- the log's count of refusals ----

    def count_refusal(self, source, kind):
        """(write, earlier): write is True for a source's first refusal of a kind in an interval,
        which the log takes at once; earlier is (since, count) of the refusals of the interval
        before it that the log has not taken yet."""
        now = self.now()
        for _ in range(4):
            if self.run("UPDATE Service.refusals SET refused=refused+1 WHERE source=%s AND kind=%s AND since > %s",
                        (source, kind, now - REFUSAL_SECONDS), False) == 1:
                return False, None
            rows = self.run("SELECT since, refused FROM Service.refusals WHERE source=%s AND kind=%s", (source, kind))
            if not rows:
                if self.run("INSERT IGNORE INTO Service.refusals (source, kind, since, refused) VALUES (%s, %s, %s, 0)",
                            (source, kind, now), False) == 1:
                    return True, None
                continue
            since, refused = rows[0]
            if since > now - REFUSAL_SECONDS:
                # Made by a request at the same time after this one's count missed it: counted anew.
                continue
            if self.run("UPDATE Service.refusals SET since=%s, refused=0 WHERE source=%s AND kind=%s AND since=%s AND "
                        "refused=%s", (now, source, kind, since, refused), False) == 1:
                return True, ((since, refused) if refused else None)
        return True, None

    def overdue_refusals(self):
        """The counts of the intervals that have passed, each taken once by one of the service's
        processes: [(source, kind, since, count)]."""
        now = self.now()
        if secrets.randbelow(20) == 0:
            self.run("DELETE FROM Service.refusals WHERE refused=0 AND since < %s", (now - 10 * REFUSAL_SECONDS,),
                     False)
        taken = []
        for source, kind, since, refused in self.run(
                "SELECT source, kind, since, refused FROM Service.refusals WHERE refused > 0 AND since <= %s "
                "LIMIT 1000", (now - REFUSAL_SECONDS,)):
            if self.run("UPDATE Service.refusals SET refused=0 WHERE source=%s AND kind=%s AND since=%s AND refused=%s",
                        (source, kind, since, refused), False) == 1:
                taken.append((source, kind, since, refused))
        return taken

    def look_up(self, player):
        return self.allowance("f", "u%d" % player, LOOKUPS)

    def forget_failures(self, userid):
        """The failures counted against the account from every source (its password was reset)."""
        self.run("DELETE FROM Service.login_limits WHERE (kind='p' AND subject LIKE %s) OR (kind='a' AND subject=%s)",
                 ("%%|u%d" % userid, "u%d" % userid), False)

    # ---- logins ----

    def identify(self, email):
        """The account a login names: its userid, minus the id of an account of another platform
        (which has no login here), or 0."""
        if not email:
            return 0
        rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
        if rows:
            return rows[0][0]
        rows = self.run("SELECT userid FROM users_other WHERE name=%s", (email,))
        return -rows[0][0] if rows else 0

    @staticmethod
    def counted(source, userid, email):
        """The counts of failures that hold back a login from the source naming the account (or the
        e-mail address without one): (kind, subject, free tries) of the source and the account, the
        account from every source, the source across accounts."""
        account = ("u%d" % userid) if userid > 0 else ("e" + email.strip().lower()[:200])
        key = source_key(source)
        return (("s", key, SOURCE_TRIES), ("p", key + "|" + account, PAIR_TRIES), ("a", account, ACCOUNT_TRIES))

    def login_waits(self, counts):
        """{kind: seconds} of the counts whose wait holds a login back now, asked before any try is
        taken (one statement)."""
        now = self.now()
        rows = self.run("SELECT kind, waitUntil FROM Service.login_limits WHERE waitUntil > %s AND (" +
                        " OR ".join(["(kind=%s AND subject=%s)"] * len(counts)) + ")",
                        (now,) + tuple(x for kind, subject, _ in counts for x in (kind, subject)))
        return {kind: until - now for kind, until in rows}

    def proven(self, device, userid):
        """True when the device token is one the service gave the install at a login to the account
        with its password, and it has not expired or failed too often since."""
        if userid <= 0 or not DEVICE.match(device or ""):
            return False
        return bool(self.run("SELECT 1 FROM Service.devices WHERE tokenHash=%s AND userid=%s AND expires > %s",
                             (token_hash(device), userid, self.now())))

    def devices(self, userid):
        """The digests of the device tokens of the account's proven installs."""
        if userid <= 0:
            return frozenset()
        return frozenset(row[0] for row in self.run("SELECT tokenHash FROM Service.devices WHERE userid=%s AND "
                                                    "expires > %s", (userid, self.now())))

    def check_login(self, email, password, source, userid, device, proven, until=None, waiting=None):
        """(answer, detail): "ok" with the account's (userid, name, fbid, gcid); else the refusal's
        word and its number ("busy" when no hash slot came free by `until`: its tries are given
        back). A login from an install proven for the account takes no try of the counts of
        failures, and its wrong password is counted for the install alone; its hash may take the
        slot kept for light requests (HashSlots.slot, with `until` and `waiting`)."""
        counts = () if proven else self.counted(source, userid, email)
        taken = []
        for kind, subject, allowed in counts:
            out = self.take_try(kind, subject, allowed)
            if out:
                for k, s in taken:
                    self.give_back(k, s)
                return out
            taken.append((kind, subject))
        row = None
        if userid > 0:
            rows = self.run("SELECT code,name,fbid,gcid,user_state FROM users WHERE userid=%s", (userid,))
            row = rows[0] if rows else None
        code = row[0] if row and row[0] and len(row[0]) >= 2 else None
        try:
            right = check_password(password, code or DUMMY_CODE, proven, until, waiting) and code is not None
        except HashBusy:
            for kind, subject in taken:
                self.give_back(kind, subject)
            return "busy", BUSY_SECONDS
        if right or (userid and row is None):
            for kind, subject in taken:
                self.give_back(kind, subject)
            if not right:
                return "no_account", ""  # an account of another platform has no login here
            if taken:
                self.run("DELETE FROM Service.login_limits WHERE kind='p' AND subject=%s", (taken[1][1],), False)
            activated = row[4] is not None and not str(row[4]).startswith("0")
            if not activated:
                return "not_activated", ""
            return "ok", (userid, row[1] or "", row[2] or "", row[3] or "")
        if proven:
            return "bad_password", self.device_failed(device, userid)
        left = min(self.failed(kind, subject, allowed) for kind, subject, allowed in counts)
        if left == 0:
            return "too_many_tries", self.wait_of(taken)
        return "bad_password", left

    def device_failed(self, device, userid):
        """Counts a wrong password from an install proven for the account: after DEVICE_TRIES it is
        proven no longer. The tries it has left."""
        digest = token_hash(device)
        self.run("UPDATE Service.devices SET failures=failures+1 WHERE tokenHash=%s AND userid=%s", (digest, userid),
                 False)
        self.run("DELETE FROM Service.devices WHERE tokenHash=%s AND userid=%s AND failures >= %s",
                 (digest, userid, DEVICE_TRIES), False)
        rows = self.run("SELECT failures FROM Service.devices WHERE tokenHash=%s AND userid=%s", (digest, userid))
        return DEVICE_TRIES - rows[0][0] if rows else 0

    def bind_device(self, device, userid):
        """The device token of an install that logged in to the account with its password: the one
        it sent when the service gave it (at a login to this account or another), else a new one.
        The account keeps its DEVICES_PER_ACCOUNT newest installs."""
        now = self.now()
        if secrets.randbelow(20) == 0:
            self.run("DELETE FROM Service.devices WHERE expires < %s", (now,), False)
        known = DEVICE.match(device or "") and self.run(
            "SELECT 1 FROM Service.devices WHERE tokenHash=%s AND expires > %s LIMIT 1", (token_hash(device), now))
        token = device if known else secrets.token_hex(32)
        # Made anew, so that it counts as the account's newest.
        self.run("DELETE FROM Service.devices WHERE tokenHash=%s AND userid=%s", (token_hash(token), userid), False)
        self.run("INSERT INTO Service.devices (tokenHash, userid, expires) VALUES (%s, %s, %s)",
                 (token_hash(token), userid, now + DEVICE_SECONDS), False)
        self.keep_newest("Service.devices", userid, DEVICES_PER_ACCOUNT)
        return token

    # ---- reset links ----

    def make_reset(self, email):
        """(token, userid) of a fresh one-time reset link for the account; (None, userid) when the
        account has RESETS_PER_ACCOUNT links waiting already (a link passed on is never retired
        by another request); None without an account."""
        rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
        if not rows:
            return None
        userid = rows[0][0]
        if secrets.randbelow(20) == 0:
            self.run("DELETE FROM Service.resets WHERE expires < NOW()", (), False)
        token = secrets.token_hex(32)
        # The count of the links that wait and the new link in one statement: requests at the same
        # time make no more.
        if not self.run("INSERT INTO Service.resets (tokenHash, userid, expires) SELECT %s, %s, NOW() + INTERVAL %s "
                        "SECOND FROM DUAL WHERE (SELECT COUNT(*) FROM Service.resets WHERE userid=%s AND expires > "
                        "NOW()) < %s",
                        (token_hash(token), userid, RESET_SECONDS, userid, RESETS_PER_ACCOUNT), False):
            return None, userid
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
        if secrets.randbelow(20) == 0:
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

    @staticmethod
    def form_problem(name, email, password):
        """What is wrong with a registration's form (the same for any address), or None."""
        if not name or len(name) > 63 or any(ord(c) < 32 or ord(c) == 127 for c in name):
            return "A name of 1 to 63 characters is needed."
        if len(email) > 254 or "@" not in email or "." not in email or any(ord(c) <= 32 for c in email):
            return "A valid e-mail address is needed."
        if not 8 <= len(password) <= 63:
            return "A password of 8 to 63 characters is needed."
        return None

    def name_taken(self, name):
        return bool(self.run("SELECT 1 FROM users WHERE name=%s", (name,)))

    def make_account(self, name, email, code):
        """The new account's userid (active, made now); "name" or "email" when an account has
        it."""
        for _ in range(5):
            try:
                self.run("INSERT INTO users (userid, name, email, code, user_state, login_tries) SELECT "
                         "GREATEST(COALESCE(MAX(userid), 0) + 1, 1000), %s, %s, %s, '1', 0 FROM users",
                         (name, email, code), False)
            except pymysql.err.IntegrityError as e:
                # A clash on the new id is tried again; a taken name or address is said.
                if not e.args or e.args[0] != 1062 or "PRIMARY" in str(e.args[-1]):
                    continue
                return "email" if "'email'" in str(e.args[-1]) else "name"
            rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
            if rows:
                self.run("INSERT IGNORE INTO Service.accounts (userid, made) VALUES (%s, %s)", (rows[0][0], self.now()),
                         False)
                return rows[0][0]
        return None

    def register(self, name, email, password):
        """Open registration: None when the account was made or its e-mail address already had one
        (the same answer for both), else what is wrong."""
        problem = self.form_problem(name, email, password)
        if problem:
            return problem
        made = self.make_account(name, email, hash_password(password))
        if made == "name" or (made == "email" and self.name_taken(name)):
            return "That name already has an account."
        if made is None:
            return "The account could not be made; try again."
        return None

    def ask_registration(self, name, email, code):
        """A registration that waits for its address to be proven: (token, None) of its link, or
        (None, why not): the address has an account ("account N"). However many wait for an address
        (their number is bounded by the sources' hourly registrations), each has its link: the one
        followed with its own password makes the account, and the others go."""
        rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
        if rows:
            return None, "account %d" % rows[0][0]
        if secrets.randbelow(20) == 0:
            self.run("DELETE FROM Service.registrations WHERE expires < NOW()", (), False)
        token = secrets.token_hex(32)
        self.run("INSERT INTO Service.registrations (tokenHash, name, email, code, expires) VALUES (%s, %s, %s, %s, "
                 "NOW() + INTERVAL %s SECOND)", (token_hash(token), name, email, code, REGISTRATION_SECONDS), False)
        return token, None

    def waiting_registration(self, token):
        """(name, email) of a registration whose link is valid, or None."""
        if not token or len(token) > 128:
            return None
        rows = self.run("SELECT name, email FROM Service.registrations WHERE tokenHash=%s AND expires > NOW()",
                        (token_hash(token),))
        return tuple(rows[0]) if rows else None

    def finish_registration(self, token, password):
        """Makes the account of a registration whose link was followed with its password: (userid,
        None), or (0, what is wrong)."""
        if not token or len(token) > 128:
            return 0, "bad"
        rows = self.run("SELECT name, email, code FROM Service.registrations WHERE tokenHash=%s AND expires > NOW()",
                        (token_hash(token),))
        if not rows:
            return 0, "bad"
        name, email, code = rows[0]
        if not check_password(password, code):
            return 0, "password"
        made = self.make_account(name, email, code)
        if made in ("name", "email", None):
            return 0, made or "failed"
        # The address is proven: every registration that waited for it goes.
        self.run("DELETE FROM Service.registrations WHERE email=%s", (email,), False)
        return made, None


class Matches:
    """The head-to-head matches the service made: one fresh key for the two players of a match,
    handed out once both queue rows name each other and both players have asked for it with the
    table they play (which fixes the match's stake), and each player's report of both scores."""

    def __init__(self, connector, clock, log):
        self.connector = connector
        self.clock = clock
        self.log = log

    def conn(self):
        return self.connector.connect("game", "HeadToHead_SDM")  # closed by its user

    def key(self, me, opponent, table):
        """(matchId, key, stake) of the match of the two, or None while it is not made: the queue
        rows do not name each other, or the opponent has not asked for it yet."""
        if me == opponent:
            return None
        a, b = min(me, opponent), max(me, opponent)
        side = "tableA" if me == a else "tableB"
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT COUNT(*) FROM SearchQueue a, SearchQueue b WHERE a.userId=%s AND "
                            "a.userId2=%s AND b.userId=%s AND b.userId2=%s", (me, opponent, opponent, me))
                if cur.fetchone()[0] != 1:
                    return None
                pair = "%d:%d" % (a, b)
                cur.execute("INSERT IGNORE INTO Service.matches (matchId, userA, userB, matchKey, made, openPair, %s) "
                            "VALUES (%%s, %%s, %%s, %%s, NOW(), %%s, %%s)" % side,
                            (secrets.randbits(62) + 1, a, b, secrets.token_hex(32), pair, table))
                # A player's table is the one it first asked with.
                cur.execute("UPDATE Service.matches SET %s=%%s WHERE openPair=%%s AND %s IS NULL" % (side, side),
                            (table, pair))
                cur.execute("SELECT matchId, matchKey, tableA, tableB, stake FROM Service.matches WHERE openPair=%s",
                            (pair,))
                row = cur.fetchone()
                if not row or row[2] is None or row[3] is None:
                    return None
                if row[4] is None:
                    # Both tables are known: the stake is fixed, the same for both.
                    stake = min(STAKES.get(row[2], 0), STAKES.get(row[3], 0))
                    cur.execute("UPDATE Service.matches SET stake=%s WHERE matchId=%s AND stake IS NULL",
                                (stake, row[0]))
                    cur.execute("SELECT stake FROM Service.matches WHERE matchId=%s", (row[0],))
                    row = row[:4] + (cur.fetchone()[0],)
                return row[0], bytes.fromhex(row[1]), row[4]
        finally:
            conn.close()

    def forget(self, player):
        """A player who queues again (or leaves the queue) gets no more keys of its old match (the
        match stays for its results), and the waiting rows it claimed are free again: it may claim
        another."""
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("UPDATE Service.matches SET openPair=NULL WHERE (userA=%s OR userB=%s) AND openPair IS "
                            "NOT NULL", (player, player))
                cur.execute("UPDATE HeadToHead_SDM.SearchQueue SET userId2=0 WHERE userId2=%s AND userId<>%s",
                            (player, player))
        finally:
            conn.close()

    @staticmethod
    def latest(cur, player, what):
        """The player's newest match that was made (both players asked for its key), however close
        together two were made."""
        cur.execute("SELECT matchId, userA, userB, stake FROM Service.matches WHERE (userA=%s OR userB=%s) AND made > "
                    "NOW() - INTERVAL %s SECOND AND stake IS NOT NULL ORDER BY seq DESC LIMIT 1",
                    (player, player, MATCH_SECONDS))
        row = cur.fetchone()
        if not row:
            raise statements.Refused("%s without a match of the service's" % what)
        return row

    def why_no_reward(self, cur, a, b):
        """None when the match of the two accounts changes their records (counted here), else why
        it does not: an account less than NEW_ACCOUNT_SECONDS old, or a day's rewards of the two or
        of one of them spent. Called within the report's transaction; the counts change together
        or not at all."""
        now = self.clock()
        cur.execute("SELECT userid FROM Service.accounts WHERE userid IN (%s, %s) AND made > %s ORDER BY userid",
                    (a, b, int(now) - NEW_ACCOUNT_SECONDS))
        new = [row[0] for row in cur.fetchall()]
        if new:
            return "account %s was made less than a day ago" % " and ".join(str(n) for n in new)
        day = time.strftime("%Y-%m-%d", time.gmtime(now))
        if secrets.randbelow(100) == 0:
            cur.execute("DELETE FROM Service.pair_rewards WHERE day < %s - INTERVAL 2 DAY", (day,))
            cur.execute("DELETE FROM Service.account_rewards WHERE day < %s - INTERVAL 2 DAY", (day,))
        cur.execute("SAVEPOINT rewards")
        pair = "%d:%d" % (a, b)
        cur.execute("INSERT IGNORE INTO Service.pair_rewards (pair, day, rewards) VALUES (%s, %s, 0)", (pair, day))
        if cur.execute("UPDATE Service.pair_rewards SET rewards=rewards+1 WHERE pair=%s AND day=%s AND rewards < %s",
                       (pair, day, PAIR_REWARDS)) != 1:
            cur.execute("ROLLBACK TO SAVEPOINT rewards")
            return "the two had %d rewarded matches today" % PAIR_REWARDS
        for user in (a, b):
            cur.execute("INSERT IGNORE INTO Service.account_rewards (userid, day, rewards) VALUES (%s, %s, 0)",
                        (user, day))
            if cur.execute("UPDATE Service.account_rewards SET rewards=rewards+1 WHERE userid=%s AND day=%s AND "
                           "rewards < %s", (user, day, ACCOUNT_REWARDS)) != 1:
                cur.execute("ROLLBACK TO SAVEPOINT rewards")
                return "account %d had %d rewarded matches today" % (user, ACCOUNT_REWARDS)
        return None

    def report(self, cur, player, match_id, own, seen):
        """Records the session player's report of the match it names: its own score and what it saw
        of the opponent's. Once both have reported, the game entry shows the two own scores and
        the match is rated from them; a report whose view names another winner is a dispute,
        logged, that changes nothing. Called within a transaction."""
        cur.execute("SELECT matchId, userA, userB, stake FROM Service.matches WHERE matchId=%s AND (userA=%s OR "
                    "userB=%s) AND stake IS NOT NULL AND made > NOW() - INTERVAL %s SECOND",
                    (match_id, player, player, MATCH_SECONDS))
        row = cur.fetchone()
        if not row:
            raise statements.Refused("a game entry without a match (%d is not one of the player's)" % match_id)
        match_id, a, b, stake = row
        mine, other = ("scoreA", "seenA") if player == a else ("scoreB", "seenB")
        if cur.execute("UPDATE Service.matches SET %s=%%s, %s=%%s WHERE matchId=%%s AND %s IS NULL" % (
                mine, other, mine), (own, seen, match_id)) != 1:
            raise statements.Refused("a second report for match %d" % match_id)
        cur.execute("SELECT scoreA, scoreB, seenA, seenB FROM Service.matches WHERE matchId=%s", (match_id,))
        score_a, score_b, seen_a, seen_b = cur.fetchone()
        status, rated, why, winner, dispute = None, None, None, None, None
        if score_a is not None and score_b is not None:
            # Each game is the authority on its own score: the two own scores decide the match (a,
            # b, or 0 for a draw). What a report says of the other's score decides nothing.
            winner = a if score_a > score_b else b if score_a < score_b else 0
            # The winner each report names from its own score and what it saw of the other's; one
            # that is not the own scores' is a dispute, logged with both views.
            says_a = a if score_a > seen_a else b if score_a < seen_a else 0
            says_b = a if seen_b > score_b else b if seen_b < score_b else 0
            status = "scoreUpdate"
            if says_a != winner or says_b != winner:
                status = "disputed"
                dispute = ("head-to-head match %d of accounts %d and %d is disputed: %d says it scored %s and %d "
                           "scored %s, %d says it scored %s and %d scored %s; decided from their own scores: %s" % (
                               match_id, a, b, a, score_a, b, seen_a, b, score_b, a, seen_b,
                               "%d wins" % winner if winner else "a draw"))
            why = self.why_no_reward(cur, a, b)
            rated = 3 if why else 1
            if cur.execute("UPDATE Service.matches SET rated=%s WHERE matchId=%s AND rated=0", (rated, match_id)) != 1:
                rated = None  # rated already (a report cannot come twice: not reached)
        # The tables the engine cannot undo are written last, once nothing can make the
        # transaction go back: the game entry (written again alike when it does), then the records.
        cur.execute("SELECT userid, name FROM leaderboards.users WHERE userid IN (%s, %s)", (a, b))
        names = dict(cur.fetchall())
        cur.execute("INSERT INTO HeadToHead_SDM.GameEntries (matchId, userId1, userName1, userId2, userName2, score1, "
                    "scoreTime1, score2, scoreTime2, status) VALUES (%s, %s, %s, %s, %s, %s, IF(%s IS NULL, NULL, "
                    "NOW()), %s, IF(%s IS NULL, NULL, NOW()), %s) ON DUPLICATE KEY UPDATE "
                    "scoreTime1=IF(score1 <=> VALUES(score1), scoreTime1, NOW()), score1=VALUES(score1), "
                    "scoreTime2=IF(score2 <=> VALUES(score2), scoreTime2, NOW()), score2=VALUES(score2), "
                    "status=VALUES(status)",
                    (match_id, a, names.get(a, ""), b, names.get(b, ""), score_a, score_a, score_b, score_b, status))
        if dispute:
            self.log.write(dispute)
        if why:
            self.log.write("head-to-head match %d of accounts %d and %d changes no record: %s" % (match_id, a, b, why))
        if rated == 1:
            self.rate(cur, a, b, 1.0 if winner == a else 0.0 if winner == b else 0.5)
            if winner:
                self.pay(cur, winner, b if winner == a else a, stake)

    @staticmethod
    def rate(cur, a, b, share_a):
        """The two records after a match in which a scored share_a and b what it leaves (1 a win,
        0.5 a draw, 0 a loss)."""
        share_b = 1.0 - share_a
        for user in (a, b):
            cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                        "VALUES (%s, 1000, 0, 0, 0, 1000)", (user,))
        cur.execute("SELECT userid, rating, first8Opponents FROM HeadToHead_SDM.users WHERE userid IN (%s, %s)",
                    (a, b))
        found = {r[0]: (r[1], r[2] or "") for r in cur.fetchall()}
        for user, other_user, share in ((a, b, share_a), (b, a, share_b)):
            rating, firsts = found[user]
            expected = 1 / (1 + 10 ** (max(-4000, min(4000, found[other_user][0] - rating)) / 400))
            listed = [x for x in firsts.split(",") if x]
            if len(listed) < 8:
                listed.append(str(found[other_user][0]))
            cur.execute("UPDATE HeadToHead_SDM.users SET rating=%s, wins=wins+%s, losses=losses+%s, "
                        "numGames=numGames+1, first8Opponents=%s WHERE userid=%s",
                        (int(round(rating + 32 * (share - expected))), int(share == 1.0), int(share == 0.0),
                         ",".join(listed), user))

    @staticmethod
    def pay(cur, winner, loser, stake):
        """The loser pays the stake, as far as its tokens go, and the winner gains what it paid: one
        statement, so that no other match's payment comes between the reading and the writing."""
        cur.execute("UPDATE HeadToHead_SDM.users SET tokens = tokens + IF(userid = %s, 1, -1) * (SELECT paid FROM "
                    "(SELECT LEAST(%s, GREATEST(0, tokens)) AS paid FROM HeadToHead_SDM.users WHERE userid = %s) p) "
                    "WHERE userid IN (%s, %s)", (winner, stake, loser, winner, loser))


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


class LinkDesk:
    """Does the work of the reset and registration pages that depends on the address asked for,
    one request at a time on a thread of its own: the page answers at once, the same way and in
    the same time whether the address has an account or not. The links go to the host's file of
    links (Links), never to the log. What a job cost is charged to the source that asked."""

    def __init__(self, service):
        self.service = service
        self.waiting = queue.Queue(RESET_QUEUE)
        threading.Thread(target=self.work, name="links", daemon=True).start()

    def put(self, job, source):
        """True when the job waits for the desk; False (logged) when RESET_QUEUE wait already: the
        page then says that nothing was made."""
        try:
            self.waiting.put_nowait((job, source))
            return True
        except queue.Full:
            self.service.refused(source, "desk full", "request refused from %s: %d requests wait for links already" %
                                 (source, RESET_QUEUE))
            return False

    def work(self):
        while True:
            job, source = self.waiting.get()
            cpu, database = time.thread_time(), store.database_seconds()
            try:
                job()
            except Exception as e:  # said in the log; the desk goes on
                self.service.log.write("a link for a request from %s failed: %s: %s" % (source, type(e).__name__, e))
            cost = time.thread_time() - cpu + store.database_seconds() - database
            # A registration or a reset link carries no account: its work is its source's.
            self.service.charge([("s" + source_key(source), cost, False)])


class Service:
    def __init__(self, settings):
        self.connector = store.Connector(settings["roles"])
        self.token = settings["token"]
        self.envelope = Envelope(settings["key"], settings["iv"])
        self.folder = settings.get("folder") or os.path.dirname(os.path.abspath(settings["log"]))
        HASHING.folder = self.folder
        self.log = Log(settings["log"])
        self.links = Links(os.path.join(self.folder, "links"), self.clock)
        self.open_registration = bool(settings.get("open_registration"))
        self.accounts = self.make_accounts()
        self.matches = Matches(self.connector, self.clock, self.log)
        self.public_url = "%s:%d" % (settings["public_url"], settings["port"])
        self.desk = LinkDesk(self)
        self.budget = Budget(self.accounts, self.clock)
        self.past_share = PastShare(self.clock)
        # The request threads of a process (service.py's settings), of which WORKING work at once.
        threads = int(settings.get("threads") or 16)
        self.gate = Gate(WORKING, max(1, threads - WORKING - FREE_THREADS))
        self.uncounted = 0.0
        self.boards = frozenset(store.board_tables())
        threading.Thread(target=self.write_counts, name="refusals", daemon=True).start()

    def clock(self):
        """The time the limits count in (seconds)."""
        return time.time()

    def make_accounts(self):
        return Accounts(self.connector, self.clock)

    # ---- the log of refusals ----

    def refused(self, source, kind, text):
        """Logs a refusal of a source: the first of its kind in an interval, the others counted
        (write_counts)."""
        key, kind = source_key(source), re.sub(r"[0-9]+", "#", kind)[:80]
        try:
            first, earlier = self.accounts.count_refusal(key, kind)
        except pymysql.MySQLError:
            # Without the database's counts, this process counts them.
            first, earlier = self.past_share.first(key, kind), None
        if earlier:
            self.write_count(key, kind, *earlier)
        if first:
            self.log.write(text)

    def write_count(self, source, kind, since, count):
        self.log.write("refused %d more from %s in the %d seconds from %s (%s)" % (
            count, source, REFUSAL_SECONDS, time.strftime("%H:%M:%S", time.localtime(since)), kind))

    def write_counts(self):
        """Writes the counts of the intervals that passed, for sources that went quiet."""
        while True:
            time.sleep(REFUSAL_SECONDS / 2)
            try:
                for source, kind, since, count in self.accounts.overdue_refusals() + self.past_share.take_counts():
                    self.write_count(source, kind, since, count)
            except Exception as e:  # the next round tries again
                self.log.write("the counts of refusals could not be written: %s: %s" % (type(e).__name__, e))

    def charge(self, charges):
        """Charges work to budgets ([(subject, seconds, answered)], Budget.charge); a failure is
        logged (once a minute per process) and the request goes on."""
        try:
            self.budget.charge(charges)
        except pymysql.MySQLError as e:
            if time.monotonic() - self.uncounted > REFUSAL_SECONDS:
                self.uncounted = time.monotonic()
                self.log.write("the work of %s could not be counted: %s" % (", ".join(c[0] for c in charges),
                                                                            e.args[-1]))

    # ---- links ----

    def ask_reset(self, email, source):
        def job():
            made = self.accounts.make_reset(email)
            if made is None:
                self.refused(source, "reset: no account", "reset link refused from %s (no account, e-mail %r)" % (
                    source, email[:100]))
            elif made[0] is None:
                self.refused(source, "reset: links wait", "reset link for account %d refused from %s: %d links wait "
                             "already (in the host's file of links)" % (made[1], source, RESETS_PER_ACCOUNT))
            else:
                self.links.add("reset link for account %d (%s), asked from %s: %s/login/resetPassword.php?token=%s" % (
                    made[1], quoted(email[:254]), source, self.public_url, made[0]), RESET_SECONDS)
        return self.desk.put(job, source)

    def ask_registration(self, name, email, code, source):
        def job():
            token, why = self.accounts.ask_registration(name, email, code)
            if token:
                self.links.add("registration of %s for %s, asked from %s: %s/login/register.php?token=%s" % (
                    quoted(name[:64]), quoted(email[:254]), source, self.public_url, token), REGISTRATION_SECONDS)
            else:
                self.refused(source, "registration: an address with an account", "registration refused from %s "
                             "(e-mail %r): the address has %s" % (source, email[:100], why))
        return self.desk.put(job, source)

    # ---- the game's statements ----

    def run_sql(self, database, matched, player, first_field=False, seconds=store.DATABASE_SECONDS):
        """Runs an allowed statement (statements.match(): its template, SQL and parameters) for the
        session's player (None without a session), within the seconds the request's deadline
        leaves; raises statements.Refused."""
        template, sql, params = matched
        if seconds < store.DATABASE_SECONDS:
            # The database stops the statement when the request's deadline comes.
            sql = "SET STATEMENT max_statement_time=%.3f FOR %s" % (max(0.001, seconds), sql)
        if template.lookup and not self.accounts.look_up(player):
            raise statements.Refused("more than %d look-ups by e-mail address in an hour" % LOOKUPS)
        if template.handler:
            store.retried(lambda: self.run_handler(database, template.handler, player, params))
            return "" if first_field else "0,0,"
        conn = self.connector.kept("game", database)
        cut = True
        try:
            # Rows are read one at a time and the text stops at REPLY_LIMIT: a result set of any
            # size takes no more memory than that.
            cur = conn.cursor(pymysql.cursors.SSCursor)
            store.retried(lambda: self.execute(cur, sql, params))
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
                self.matches.forget(player)
            return text
        finally:
            if cut:  # a failure, or rows left unread
                self.connector.drop("game", database)

    @staticmethod
    def execute(cur, sql, params):
        """Runs one of the game's statements (again, when the database undid it for a deadlock: a
        statement runs on its own, each in a transaction of its own)."""
        cur.execute(sql, params)

    def run_handler(self, database, handler, player, params):
        """A handler's statements in one transaction (each of its reads sees what others have
        written meanwhile): all or nothing of what the engine can undo."""
        conn = self.connector.kept("game", database)
        try:
            with conn.cursor() as cur:
                cur.execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")
                conn.begin()
                getattr(self, handler)(cur, player, params)
            conn.commit()
        except BaseException as e:
            try:
                conn.rollback()
            except pymysql.MySQLError:
                self.connector.drop("game", database)
                raise e
            if isinstance(e, pymysql.MySQLError) and not store.retriable(e):
                self.connector.drop("game", database)
            raise

    # The head-to-head statements whose values the service takes from the match, not the player.
    def first_entry(self, cur, player, params):
        # (match, me, own score, opponent's, myname, theirs)
        self.matches.report(cur, player, params[0], params[2], params[3])

    def second_entry(self, cur, player, params):
        # (me, myname, own score, opponent's, match)
        self.matches.report(cur, player, params[4], params[2], params[3])

    def tokens(self, cur, player, params):
        """The winner's game adds its table's stake to its tokens: the service pays the match's
        own stake when it rates it, so what the game sends changes nothing (and needs a match)."""
        self.matches.latest(cur, player, "tokens")

    def own_record(self, cur, player, params):
        cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                    "VALUES (%s, 1000, 0, 0, 0, 1000)", (player,))

    @staticmethod
    def add_friend(cur, player, params):
        """A friend added while the list holds fewer than FRIENDS_PER_ACCOUNT (the rows of removed
        friends, which the game never reads, go first)."""
        cur.execute("DELETE FROM friends WHERE userid=%s AND marked<>0 AND friendid<>%s", (player, params[1]))
        cur.execute("INSERT INTO friends (userid, friendid, marked) SELECT %s, %s, 0 FROM DUAL WHERE (SELECT COUNT(*) "
                    "FROM friends WHERE userid=%s AND marked=0) < %s ON DUPLICATE KEY UPDATE marked=0",
                    (player, params[1], player, FRIENDS_PER_ACCOUNT))

    @staticmethod
    def tournament_entries(cur, player, params):
        """The player's entries (tournament, me, table, my name, ...) of one tournament that exists
        and is running, one for each of the game's tables at most, made in one statement (an entry
        the player has already is kept as it is)."""
        groups = [params[at:at + 4] for at in range(0, len(params), 4)]
        tournament, tables = groups[0][0], [group[2] for group in groups]
        for table in tables:
            if not 0 < table < TABLE_SLOTS:
                raise statements.Refused("a tournament entry for a table the game has not (%d)" % table)
        if any(group[0] != tournament for group in groups) or len(set(tables)) != len(tables):
            raise statements.Refused("tournament entries for several tournaments or a table twice")
        cur.execute("SELECT 1 FROM Tournament WHERE id=%s AND timeStart <= NOW() AND timeEnd > NOW()", (tournament,))
        if cur.fetchone() is None:
            raise statements.Refused("tournament entries for tournament %d, which is not running" % tournament)
        cur.execute("INSERT IGNORE INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES " +
                    ", ".join(["(%s, %s, %s, %s)"] * len(groups)), tuple(v for group in groups for v in group))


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
FINISH_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Finish the account</title></head>
<body><h1>Finish the account</h1><p>%s</p>
<form method="post" action="/login/register.php">
<input type="hidden" name="token" value="%s">
<p><label>Its password <input name="password" type="password" minlength="8" maxlength="63" required></label></p>
<p><button type="submit">Finish the account</button></p>
</form></body></html>
"""
PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>%s</p></body></html>"
# The page of a reset asked for, the same whether the address has an account or not.
RESET_DONE_PAGE = PAGE % "If an account has this address, the person who runs the service now has its reset link."
# The page of a registration or reset the desk could not take.
DESK_FULL = ("Nothing was made: the service has more registrations and reset links to make than it can take now. "
             "Try again in a minute.")


class Job:
    """What a request asks for, once what it carries itself has been checked: work() does it. Who
    asks: the account of the request's session ("session"), the account a login names ("login"), or
    its source alone ("source": the pages a browser opens). check(), when given, runs once the
    account is known and answers a request refused for it (False)."""

    def __init__(self, work, who="session", check=None, fields=None):
        self.work, self.who, self.check, self.fields = work, who, check, fields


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
        # Who asks, once known: the account of a signed-in player (its session's, or the one a login
        # is for), whose share the request is held to and to which alone its work is charged; without
        # one, the source.
        self.account = None
        # The login's account, install and password (identify_login).
        self.login = None
        self.place = None
        # Charged once its work may begin (what a request carries itself is checked for nothing);
        # answered with the work it asked for, or refused, failed or turned away.
        self.charged = False
        self.failed = False
        self.deadline = self.deadline_of(environ.get("HTTP_X_REQUEST_START", ""))

    @staticmethod
    def deadline_of(started):
        """The time (on the monotonic clock) after which the request is not worth any more work:
        REQUEST_SECONDS after nginx took it (its X-Request-Start, seconds since the epoch), or after
        now without one."""
        now = time.monotonic()
        try:
            late = max(0.0, time.time() - float(started)) if started else 0.0
        except ValueError:
            late = 0.0
        return now + REQUEST_SECONDS - min(late, REQUEST_SECONDS)

    def reply(self, body, status=200, pieces=1, kind="text/plain"):
        self.data = body.encode() if isinstance(body, str) else body
        self.status, self.pieces, self.kind = status, pieces, kind

    def who(self):
        """Who asks, for the log (its session is not looked up for it)."""
        if self.account:
            return "account %d" % self.account
        if self._session is False and self.bearer():
            return "a session not looked up"
        return "no account"

    def refusal(self, kind, text):
        """Logs a refusal of the request (the source's first of its kind in an interval)."""
        self.failed = True
        self.service.refused(self.source, kind, text)

    def refuse(self, reason, text="", answer="error: statement refused", account=None):
        self.refusal("%s: %s" % (self.path, reason), "refused %s from %s (%s): %s%s" % (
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

    def bearer(self):
        """The session token the request carries, or ""."""
        auth = self.header("Authorization")
        return auth[7:].strip() if auth.startswith("Bearer ") else ""

    def session(self):
        """The session player's (userid, name, email), or None (without the database for a token
        known to have none)."""
        if self._session is False:
            bearer = self.bearer()
            self._session = None
            if bearer and not self.bogus_bearer():
                self._session = self.service.accounts.session(bearer)
                if self._session is None:
                    self.service.past_share.note_bogus(token_hash(bearer))
        return self._session

    def bogus_bearer(self):
        """True for a session token that is known without the database to open no session: not of
        a session token's form, or found without one lately."""
        bearer = self.bearer()
        return bool(bearer) and (not TOKEN.match(bearer) or self.service.past_share.known_bogus(token_hash(bearer)))

    def subject(self):
        """Who asks, as a budget's subject: "a" and the account's id, or "s" and the source's key."""
        return ("a%d" % self.account) if self.account else "s" + source_key(self.source)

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

    def gone(self):
        """True when nginx has closed the request's connection (its client left): the request is
        not worth any more work."""
        sock = self.environ.get("gunicorn.socket")
        if sock is None:
            return False
        try:
            return sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
        except (BlockingIOError, InterruptedError):
            return False
        except OSError:
            return True

    def handle(self):
        """Answers the request: what it carries itself is checked first (a refusal costs no place
        and no budget); then who asks is found, and the request works once its share of the service
        is left and its turn has come. What it cost from then on is charged to who asks, whatever
        the answer."""
        if self.gone() or not self.seconds_left():
            return self.reply("", 400)
        cpu, database = time.thread_time(), store.database_seconds()
        done = False
        try:
            job = self.prepare()
            if job is not None:
                self.charged = True
                if self.admit(job):
                    try:
                        job.work()
                        done = not self.failed
                    finally:
                        self.give_place()
        except pymysql.MySQLError as e:
            self.failed = True
            # Said once a minute for a source, with the count of the others (the database may be
            # failing every request).
            if self.service.past_share.first(source_key(self.source), "%s: database failure" % self.path):
                self.service.log.write("database error at %s from %s: %s" % (self.path, self.source, e.args[-1]))
            self.reply("error: the service's database failed")
        except Exception as e:  # answered, and said in the log, never a request left without a reply
            self.failed = True
            self.service.log.write("failure at %s from %s: %s: %s" % (self.path, self.source, type(e).__name__, e))
            self.reply("error: the service failed")
        finally:
            if self.charged:
                cost = time.thread_time() - cpu + store.database_seconds() - database
                charges = [(self.subject(), cost, done)]
                if self.account and done:
                    # The source a signed-in player's request came from did honest work; it pays
                    # nothing of it.
                    charges.append(("s" + source_key(self.source), 0.0, True))
                self.service.charge(charges)
            self.service.connector.release()

    def prepare(self):
        """The Job the request asks for, once what it carries itself (its path, access token,
        digest, form and statement) has been checked without the database; None when it is answered
        already (a page, a refusal)."""
        path = self.path
        if self.environ.get("REQUEST_METHOD") == "POST":
            if path == "/login/register.php":
                return self.prepare_register(self.form())
            if path == "/login/resetPassword.php":
                return self.prepare_reset(self.form())
            if path not in ("/login/session.php", "/login/logout.php"):
                return self.reply("not found", 404)
            if not self.game():
                return self.refuse("no access token", answer="error: access denied")
            if path == "/login/logout.php":
                return Job(self.log_out)
            fields = self.form()
            if fields is None:
                return self.reply("error: bad request")
            return Job(self.log_in, "login", fields=fields)
        query = urllib.parse.parse_qs(self.environ.get("QUERY_STRING", ""), keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]  # noqa: E731
        if path == "/login/register.php":
            if first("token"):
                return Job(lambda: self.finish_page(first("token")), "source")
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
            return Job(lambda: self.match_key(first))
        if path == "/ranking/rank_game_entry.php":
            return Job(lambda: self.rank_entry(first, query))
        if path in SCRAMBLED and not first("postValue2"):
            try:
                statement = self.unscramble(first("postValue1"))
            except ValueError:
                return self.refuse("a request that could not be read", answer="error: the request could not be read")
            return self.statement_job(SCRAMBLED[path], statement, False, path in FIRST_FIELD)
        if path not in DATABASES:
            return self.reply("not found", 404)
        service, value1, value2 = self.service, first("postValue1"), first("postValue2")
        if not service.envelope.verify(value1, value2):
            return self.refuse("a request that failed its digest", answer="error: the request failed its digest")
        try:
            statement = service.envelope.decrypt(value2).decode()
        except ValueError:
            return self.refuse("a request that could not be read", answer="error: the request could not be read")
        return self.statement_job(DATABASES[path], statement, True)

    def statement_job(self, database, statement, sealed, first_field=False):
        """The Job of one of the game's statements: one of a shape the game never sends, or with
        values past the game's bounds, is refused here; one that is not the session player's once
        the session is known."""
        try:
            statements.shape(statement, database, self.service.boards, self.source)
        except statements.Refused as e:
            return self.refuse(str(e), statement)
        matched = []

        def check():
            session = self.session()
            context = statements.Context(self.service.boards, (lambda: session) if session else None, self.source)
            try:
                matched.append(statements.match(statement, database, context))
                return True
            except statements.NeedSession:
                self.refuse("no session", statement, "error: session required")
            except statements.Refused as e:
                self.refuse(str(e), statement)
            return False

        def work():
            if sealed and self.before_statement():
                return
            if self.gone() or not self.seconds_left():
                return self.reply("", 400)
            text = self.run_statement(database, matched[0], statement, first_field)
            if text is not None:
                self.seal_reply(text) if sealed else self.reply(text)
        return Job(work, check=check)

    def admit(self, job):
        """True once the request may work: who asks is known (its account, or its source), its
        share of the service is left and its turn in this process's line has come; otherwise it is
        answered (refused for its account, its share spent, or its turn not come in time)."""
        service = self.service
        source = "s" + source_key(self.source)
        bearer = self.bearer()
        if job.who == "session" and self.bogus_bearer():
            # A token known to open no session: the request is the source's (without the database).
            self._session, bearer = None, ""
        known = service.past_share.subject_of(token_hash(bearer)) if job.who == "session" and bearer else None
        wait = service.past_share.wait(known or source) if job.who != "login" and (known or not bearer) else 0
        if wait:
            # Without the database: neither counted again in it nor charged (this costs nothing).
            self.charged, self.failed = False, True
            service.past_share.count(source_key(self.source), "%s: past its share of the service" % self.path)
            self.answer_busy(wait)
            return False
        if job.who == "session":
            session = self.session()
            self.account = session[0] if session else None
        elif job.who == "login" and not self.identify_login(job.fields):
            return False
        if job.check:
            # Refused for what it carries and what this process holds (no session was looked up),
            # it did no work of the database: it is not charged (its refusal is counted for the log).
            self.charged = job.who != "session" or bool(bearer)
            if not job.check():
                return False
            self.charged = True
        # The shares held to: who asks; a login from an install not proven for its account, its
        # source's and the account's (a stranger spends neither the owner's share nor its place).
        held = [self.subject()]
        unproven = self.login and not self.login["proven"] and self.login["userid"] > 0
        if unproven:
            held.append("a%d" % self.login["userid"])
        found = service.budget.standing(held)
        past = {subject: found[subject][0] for subject in held
                if subject in found and found[subject][0] > Budget.allowance(subject)}
        if past:
            service.past_share.note(past, token_hash(bearer) if bearer and self.account else None)
            wait = max((ahead - Budget.allowance(subject)) / Budget.share(subject) for subject, ahead in past.items())
            self.busy(wait, "past its share of the service (%s)" % ", ".join(sorted(past)))
            return False
        rank = self.rank(found, held)
        # It holds no connection of the database while it waits.
        service.connector.release()
        self.place = service.gate.enter(rank, self.deadline - WORK_SECONDS, self.gone, self.subject())
        if not self.place:
            self.busy(WORK_SECONDS, "not taken in time, the service busy with others' requests")
            return False
        return True

    def give_place(self):
        """Gives back the request's place among its process's working ones (once)."""
        if self.place:
            place, self.place = self.place, None
            self.service.gate.leave(place)

    def rank(self, found, held):
        """The request's place in its process's line (the lowest first): an account's request ranks
        by the account's work of late (below 1); one without an account by its source's, from 1, or
        from 2 when none of the source's requests was answered with its work lately (a fresh source
        never goes before one that did honest work); a login from an install not proven for its
        account as its source's requests do, and never before the account's own."""
        known = self.service.clock() - KNOWN_SECONDS

        def of(subject):
            ahead, honest = found.get(subject, (0.0, 0.0))
            share = min(0.999, ahead / Budget.allowance(subject))
            return share if subject.startswith("a") else (1 if honest > known else 2) + share
        return max(of(subject) for subject in held)

    def busy(self, seconds, why):
        """Answers a request that is not worked on, logged as a refusal of its source."""
        self.refusal("%s: %s" % (self.path, why.split(" (")[0]), "refused %s from %s: %s" % (
            self.path, self.source, why))
        return self.answer_busy(seconds)

    def answer_busy(self, seconds):
        """The answer of a request that is not worked on, in the words of its kind: a login's wait,
        a page that says so, or the game's TOO_MANY."""
        seconds = wait_seconds(seconds)
        if self.path == "/login/session.php":
            return self.reply(BUSY % seconds)
        if self.path in ("/login/register.php", "/login/resetPassword.php"):
            return self.reply(PAGE % ("The service has more requests from your address than it can take now: try "
                                      "again in %d seconds." % seconds), kind="text/html")
        return self.reply(TOO_MANY)

    def seconds_left(self):
        """The time the request's deadline leaves for its work (0 once it has passed)."""
        return max(0.0, self.deadline - time.monotonic())

    def log_out(self):
        bearer = self.bearer()
        if bearer:
            self.service.accounts.close_session(bearer)
        return self.reply("ok")

    def identify_login(self, fields):
        """Finds the account a login names and whether its install has proven itself for it (its
        device token): a proven install's login is the account's; another's waits while a count of
        failures holds it back (answered here). False once answered."""
        service, accounts = self.service, self.service.accounts
        email, device = fields.get("email", ""), fields.get("device", "")
        named, key = email.strip().lower()[:200], source_key(self.source)
        keys = {"a": ("a", named), "p": ("p", key, named), "s": ("s", key)}
        known = service.past_share.login_wait(keys.values(), token_hash(device) if DEVICE.match(device) else None)
        if known:
            # A count that holds back logins from installs not proven for the account, found
            # waiting lately: known here, without the database (neither counted in it nor charged:
            # this costs nothing).
            self.charged = False
            return self.held_back(known)
        userid = accounts.identify(email)
        proven = accounts.proven(device, userid)
        self.login = {"email": email, "userid": userid, "device": device, "proven": proven,
                      "password": fields.get("password", "")}
        if proven:
            self.account = userid
            return True
        waits = accounts.login_waits(accounts.counted(self.source, userid, email))
        if waits:
            # The account's proven installs pass the waits of its counts (the source's across
            # accounts: any install may be proven for the account it names).
            devices = accounts.devices(userid) if ("a" in waits or "p" in waits) else None
            for kind, seconds in waits.items():
                service.past_share.note_login_wait(keys[kind], seconds, None if kind == "s" else devices)
            self.refused_login("too_many_tries")
            self.reply("refused\ntoo_many_tries\n%d\n" % max(waits.values()))
            return False
        return True

    def held_back(self, seconds):
        """Answers a login that its account's wait holds back, known in this process (its refusal
        counted here for the log). False."""
        self.failed = True
        self.service.past_share.count(source_key(self.source), "login: too_many_tries")
        self.reply("refused\ntoo_many_tries\n%d\n" % wait_seconds(seconds))
        return False

    def refused_login(self, answer):
        userid, email = self.login["userid"], self.login["email"]
        self.refusal("login: " + answer, "login refused from %s (%s, e-mail %r): %s" % (
            self.source, ("account %d" % userid) if userid else "no account", email[:100], answer))

    def log_in(self):
        login = self.login
        # While it waits for a hash slot it holds no place: the requests of others work meanwhile.
        answer, detail = self.service.accounts.check_login(login["email"], login["password"], self.source,
                                                           login["userid"], login["device"], login["proven"],
                                                           self.deadline - WORK_SECONDS / 2, self.give_place)
        if answer != "ok":
            self.refused_login(answer)
            return self.reply("refused\n%s\n%s\n" % (answer, detail))
        self.account = detail[0]  # the login's work is the account's
        token, lifetime = self.service.accounts.open_session(detail[0])
        device = self.service.accounts.bind_device(login["device"], detail[0])
        self.service.past_share.device_bound(login["email"].strip().lower()[:200], token_hash(device))
        # The texts go one to a line: none can end its line early and shift the next.
        return self.reply("ok\n%d\n%s\n%d\n%s\n%s\n%s\n%s\n" % (detail[0], token, lifetime, line_text(detail[1]),
                                                                line_text(detail[2]), line_text(detail[3]), device))

    def before_statement(self):
        """What answers in place of running a statement (nothing here: the stand-in's faults)."""
        return False

    def seal_reply(self, text):
        self.reply(self.service.envelope.seal(text))

    def run_statement(self, database, matched, statement, first_field=False):
        """The result text of an allowed statement; None once a refusal or an error is answered."""
        session = self.session()
        try:
            return self.service.run_sql(database, matched, session[0] if session else None, first_field,
                                        self.seconds_left())
        except statements.Refused as e:
            self.refuse(str(e), statement)
        except pymysql.MySQLError as e:
            # Logged as a source's refusals are: a stranger's values the database takes amiss (a
            # text too long for its column) fill no log.
            self.refusal("%s: database error %s" % (self.path, e.args[0] if e.args else ""),
                         "database error at %s from %s (%s): %s: %s" % (self.path, self.source, self.who(),
                                                                        e.args[-1], statement[:300]))
            self.reply("error: the statement failed")
        return None

    def rank_entry(self, first, query):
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
        # The table the player plays: a game that names none plays for no stake.
        table = decimal(first("table") or "0")
        if opponent is None or table is None or not 0 <= table < 2 ** 31:
            return self.reply("error: bad request")
        found = self.service.matches.key(session[0], opponent, table)
        if not found:
            return self.reply("error: no match")
        return self.reply("ok\n%016x\n%s\n%d\n" % (found[0], found[1].hex(), found[2]))

    def prepare_register(self, fields):
        """Asks for an account. Unless the host chose open registration, the account is made only
        when the link the host passes on to the address is followed with the registration's
        password; the page answers the same at once whether the address has an account or not (the
        work that depends on it is the link desk's). A form that is wrong in itself is answered
        here."""
        if fields is None:
            return self.reply("bad request", 400)
        if fields.get("token"):
            return Job(lambda: self.finish(fields), "source")
        name, email = fields.get("name", "").strip(), fields.get("email", "").strip()
        password = fields.get("password", "")
        if password != fields.get("password2", ""):
            problem = "The two passwords differ."
        else:
            problem = Accounts.form_problem(name, email, password)
        if problem:
            return self.registration_refused(email, problem)
        return Job(lambda: self.register(name, email, password), "source")

    def registration_refused(self, email, problem):
        self.refusal("registration: " + problem, "registration refused from %s (e-mail %r): %s" % (
            self.source, email[:100], problem))
        return self.reply(REGISTER_PAGE % (html.escape(problem), html.escape(email)), kind="text/html")

    def register(self, name, email, password):
        accounts = self.service.accounts
        if not accounts.allowance("g", source_key(self.source), REGISTRATIONS):
            problem = "Too many accounts were asked for from your address; try again in an hour."
        elif self.service.open_registration:
            problem = accounts.register(name, email, password)
        else:
            problem = "That name already has an account." if accounts.name_taken(name) else None
        if problem:
            return self.registration_refused(email, problem)
        if self.service.open_registration:
            return self.reply(PAGE % ("The account of %s is made, unless the address had one already: log in from "
                                      "the game with your e-mail address and password." % html.escape(email)),
                              kind="text/html")
        if not self.service.ask_registration(name, email, hash_password(password), self.source):
            return self.reply(REGISTER_PAGE % (html.escape(DESK_FULL), html.escape(email)), kind="text/html")
        return self.reply(PAGE % ("Asked for %s. The person who runs the service passes a link on to this address, "
                                  "unless it has an account already; follow it and give this password to finish the "
                                  "account, then log in from the game." % html.escape(email)), kind="text/html")

    def finish_page(self, token):
        waiting = self.service.accounts.waiting_registration(token)
        if not waiting:
            return self.reply(PAGE % "This link is not valid (any more): register again.", kind="text/html")
        return self.reply(FINISH_PAGE % ("The account %s for %s: give the password you chose when you registered." % (
            html.escape(waiting[0]), html.escape(waiting[1])), html.escape(token)), kind="text/html")

    def finish(self, fields):
        token = fields.get("token", "")
        userid, problem = self.service.accounts.finish_registration(token, fields.get("password", ""))
        if userid:
            self.service.log.write("account %d made from %s with the link of its registration" % (userid,
                                                                                                 self.source))
            return self.reply(PAGE % "The account is made: log in from the game.", kind="text/html")
        said = {"bad": "an unknown, used or expired link", "password": "not the registration's password",
                "name": "the name was taken meanwhile", "email": "the address has an account already"}
        self.refusal("registration link: " + problem, "registration link refused from %s: %s" % (
            self.source, said.get(problem, "the account could not be made")))
        answer = {"name": "Another account took the name meanwhile: register again with another name.",
                  "email": "The address has an account already: ask for a reset link if its password is lost.",
                  "failed": "The account could not be made; try again."}
        if problem == "password":
            return self.reply(FINISH_PAGE % ("That is not the password of this registration.", html.escape(token)),
                              kind="text/html")
        return self.reply(PAGE % answer.get(problem, "This link is not valid (any more): register again."),
                          kind="text/html")

    def prepare_reset(self, fields):
        """Asks for a reset link (made by the link desk for the host's file of links, as no mail is
        sent), or sets the new password with one; a form that is wrong in itself is answered here."""
        if fields is None:
            return self.reply("bad request", 400)
        token = fields.get("token", "")
        if not token:
            email = fields.get("email", "").strip()
            if not email:
                return self.reply(RESET_DONE_PAGE, kind="text/html")
            return Job(lambda: self.ask_reset(email), "source")
        password = fields.get("password", "")
        if password != fields.get("password2", "") or not 8 <= len(password) <= 63:
            return self.reply(RESET_SET_PAGE % ("Two equal passwords of 8 to 63 characters are needed.",
                                                html.escape(token)), kind="text/html")
        return Job(lambda: self.reset(token, password), "source")

    def ask_reset(self, email):
        if self.service.accounts.allowance("r", source_key(self.source), RESET_ASKS):
            if not self.service.ask_reset(email, self.source):
                return self.reply(RESET_ASK_PAGE % html.escape(DESK_FULL), kind="text/html")
        else:
            self.refusal("reset: asked too often", "reset link refused from %s: more than %d asked in an hour" % (
                self.source, RESET_ASKS))
        return self.reply(RESET_DONE_PAGE, kind="text/html")

    def reset(self, token, password):
        userid = self.service.accounts.use_reset(token, password)
        if not userid:
            self.refusal("reset: bad link", "reset refused from %s: an unknown, used or expired link" % self.source)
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

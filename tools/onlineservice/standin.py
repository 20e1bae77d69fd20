#!/usr/bin/python3
"""The online service as the tests start it: service.py's start on loopback with the test hooks,
which a hosted service never has. It ends with the program that started it.

The hooks under /control want the key of control.key (in the service's folder, which never leaves
it) in the "X-Control-Key" header: faults for the SQL replies (/control?fault=none, split, crlf,
lf, error, baddigest, badpadding, oversize, stall, badcounts, cutfield; stall holds a request
before its statement and holdlinks the work of a reset or registration link until the fault is
changed, each adding a line to "held" in the service's folder when it starts waiting; refusalbetween
has another request's refusal of the same kind, and two more, counted between a request's own count
of a refusal and its look at the row (as requests at the same time can); deadlock has
the database undo every other statement of the game for a deadlock), statements run as the
database's owner (/control/sql), accounts and sessions made directly (/control/account,
/control/session), the session lifetime (/control/lifetime?seconds=N), the clock the limits count
in, moved on (/control/clock?advance=SECONDS) or stopped and started again (/control/clock?freeze=1
or 0), and open registration (/control/registration?open=1 or 0). The hooks are not held to the
limits of a source.

A request from 127.0.0.9 that carries "X-Test-Source: ADDRESS" comes from that address, for nginx
and the application alike (the tests' IPv6 sources).
"""
import json
import os
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app  # noqa: E402
import pymysql  # noqa: E402


class HeldAccounts(app.Accounts):
    """The accounts, whose reset and registration links wait to be made while the fault
    "holdlinks" is on, and whose sessions last what the hooks set."""

    def __init__(self, service, *args):
        super().__init__(*args)
        self.service = service

    @property
    def lifetime(self):
        return self.service.state["lifetime"]

    @lifetime.setter
    def lifetime(self, seconds):
        pass  # the hooks' state decides

    def run(self, statement, params=(), fetch=True):
        if self.service.fault == "refusalbetween" and statement.startswith("SELECT since, refused FROM "
                                                                           "Service.refusals"):
            super().run("INSERT IGNORE INTO Service.refusals (source, kind, since, refused) VALUES (%s, %s, %s, 2)",
                        (params[0], params[1], self.now()), False)
        return super().run(statement, params, fetch)

    def make_reset(self, email):
        self.service.hold("holdlinks", "a reset link for %s" % email)
        return super().make_reset(email)

    def ask_registration(self, name, email, code):
        self.service.hold("holdlinks", "a registration for %s" % email)
        return super().ask_registration(name, email, code)


class StandInService(app.Service):
    """The service with the hooks' state (the fault, the clock's offset, the session lifetime,
    open registration), which the hooks keep in a file of the service's folder: every one of the
    service's processes answers by the state the last hook set."""

    DEFAULTS = {"fault": "none", "offset": 0.0, "frozen": None, "lifetime": app.SESSION_SECONDS, "open": None}

    def __init__(self, settings):
        self.state_path = os.path.join(os.path.dirname(os.path.abspath(settings["log"])), "control.state")
        self.state, self.open_default = dict(self.DEFAULTS), False
        super().__init__(settings)
        self.control_key = settings["control_key"]

    def refresh(self):
        """Reads the hooks' state anew (a few bytes): a file written in its place twice within the
        clock's tick can have the same inode and time as the one before, so neither tells that it
        changed, and a process that missed an advance of the clock would count in another time."""
        try:
            with open(self.state_path, encoding="utf-8") as f:
                self.state = dict(self.DEFAULTS, **json.load(f))
        except FileNotFoundError:
            pass

    def change(self, **values):
        with app.Locked(self.state_path + ".lock"):
            self.refresh()
            state = dict(self.state, **values)
            app.store.write_private(self.state_path, json.dumps(state).encode())
            self.refresh()

    @property
    def fault(self):
        return self.state["fault"]

    def hold(self, fault, what):
        """Waits while the fault is on, 60 seconds at most; the wait is said in "held" as it begins."""
        self.refresh()
        if self.fault != fault:
            return
        with open(os.path.join(self.folder, "held"), "a", encoding="utf-8") as f:
            f.write("%s held by %s\n" % (what, fault))
        deadline = time.monotonic() + 60
        while self.fault == fault and time.monotonic() < deadline:
            time.sleep(0.05)
            self.refresh()

    @property
    def open_registration(self):
        return self.open_default if self.state["open"] is None else self.state["open"]

    @open_registration.setter
    def open_registration(self, value):
        self.open_default = value

    def make_accounts(self):
        return HeldAccounts(self, self.connector, self.clock)

    undone = threading.local()

    def execute(self, cur, sql, params):
        if self.fault == "deadlock":
            self.undone.last = not getattr(self.undone, "last", False)
            if self.undone.last:
                raise pymysql.err.OperationalError(1213, "Deadlock found when trying to get lock; try restarting "
                                                         "transaction")
        super().execute(cur, sql, params)

    def clock(self):
        self.refresh()
        if self.state["frozen"] is not None:
            return self.state["frozen"]
        return time.time() + self.state["offset"]


class StandInRequest(app.Request):
    def handle(self):
        self.service.refresh()
        if self.path.startswith("/control"):
            try:
                return self.control()
            except (pymysql.MySQLError, KeyError, ValueError) as e:
                return self.reply("error: %s" % (e.args[-1] if e.args else e))
        return super().handle()

    def before_statement(self):
        fault = self.service.fault
        if fault == "error":
            self.reply("error: forced failure")
            return True
        self.service.hold("stall", "a request from %s" % self.source)
        return False

    def seal_reply(self, text):
        service, fault = self.service, self.service.fault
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

    def owner(self, database, statement, params=None):
        conn = self.service.connector.connect("owner", database or None)
        try:
            with conn.cursor() as cur:
                cur.execute(statement, params)
                return cur.fetchone() if cur.description else None
        finally:
            conn.close()

    def control(self):
        service, path = self.service, self.path
        if not self.secret_header("X-Control-Key", service.control_key):
            return self.refuse("no control key", answer="error: access denied")
        query = urllib.parse.parse_qs(self.environ.get("QUERY_STRING", ""), keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]  # noqa: E731
        if path == "/control" and self.environ.get("REQUEST_METHOD") != "POST":
            service.change(fault=first("fault") or "none")
            return self.reply("ok")
        if path == "/control/lifetime":
            service.change(lifetime=max(1, int(first("seconds") or app.SESSION_SECONDS)))
            return self.reply("ok")
        if path == "/control/clock":
            with app.Locked(service.state_path + ".clock"):
                service.refresh()
                advance = float(first("advance") or 0)
                frozen = service.state["frozen"]
                if first("freeze") == "1" and frozen is None:
                    frozen = service.clock()
                elif first("freeze") == "0" and frozen is not None:
                    frozen = None
                service.change(offset=service.state["offset"] + advance,
                               frozen=None if frozen is None else frozen + advance)
            return self.reply("ok\n%d\n" % service.clock())
        if path == "/control/registration":
            service.change(open=first("open") == "1")
            return self.reply("ok")
        fields = self.form()
        if fields is None:
            return self.reply("error: bad request")
        if path == "/control/sql":
            row = self.owner(fields.get("database"), fields.get("statement", ""))
            return self.reply("ok\n" + ("" if not row or row[0] is None else str(row[0])))
        if path == "/control/account":
            password = fields.get("password", "")
            code = fields.get("code") or (app.hash_password(password) if password else "")
            userid = int(fields["userid"])
            self.owner("leaderboards", "REPLACE INTO users (userid, name, email, code, fbid, gcid, token, user_state, "
                       "login_tries, steamID) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                       (userid, fields.get("name"), fields.get("email"), code, fields.get("fbid"),
                        fields.get("gcid"), fields.get("token"), fields.get("state", "1"),
                        int(fields.get("tries") or 0), int(fields.get("steamid", "0"))))
            service.accounts.forget_failures(userid)
            return self.reply("ok")
        if path == "/control/session":
            token, lifetime = service.accounts.open_session(int(fields["userid"]))
            return self.reply("ok\n%s\n%d\n" % (token, lifetime))
        return self.reply("not found", 404)


application = app.make_application(StandInService, StandInRequest)


if __name__ == "__main__":
    import service
    sys.exit(service.main(application="standin:application", test_hooks=True))

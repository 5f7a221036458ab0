"""The test server: connections, the table of expected statements, the request log and the control
channel on standard input. tds_test_server.py says what it answers and how it is driven."""

import argparse
import datetime
import decimal
import json
import queue
import re
import signal
import socket
import struct
import sys
import threading

from . import engine, sql, wire
from .wire import Column, SqlType

SERVER_NAME = "ORVALIS-TEST"
PROGRAM_NAME = "Microsoft SQL Server"  # FreeTDS reports it as the DBMS name, and clients pick their dialect by it
DEFAULT_PACKET_SIZE = 4096
PROCEDURES = {1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
              5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
              9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              14: "sp_prepexecrpc", 15: "sp_unprepare"}


def jsonable(value):
    if isinstance(value, decimal.Decimal):
        return str(value)
    if isinstance(value, datetime.datetime):
        text = value.isoformat(sep=" ", timespec="microseconds")
        return text[:-3] if text.endswith("000") else text
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    if isinstance(value, bytes):
        return "0x" + value.hex()
    return value


def same_value(expected, actual):
    """Whether a rule's JSON value names a parameter's value: numbers by value, so that "12.3456"
    names money 12.3456; times by their text."""
    if expected is None or actual is None:
        return expected is None and actual is None
    if isinstance(actual, (int, float, decimal.Decimal)) and not isinstance(expected, (list, dict)):
        try:
            return decimal.Decimal(str(int(expected) if isinstance(expected, bool) else expected)) == \
                decimal.Decimal(str(actual))
        except decimal.InvalidOperation:
            return False
    return expected == jsonable(actual)


def _sql_type(text):
    try:
        return SqlType.parse(text)
    except ValueError as error:
        raise ValueError(f"column type: {error}") from None


class Rules:
    """The expected statements, newest first; each answers requests whose text it names."""

    def __init__(self, codec):
        self.codec = codec
        self._rules = []
        self._lock = threading.Lock()

    def add(self, rules):
        """Checks and adds rules before the present ones; ValueError names what is wrong."""
        if not isinstance(rules, list):
            raise ValueError("rules must be a JSON array")
        checked = [self._check(rule) for rule in rules]
        with self._lock:
            self._rules[:0] = checked

    def clear(self):
        with self._lock:
            self._rules.clear()

    def _check(self, rule):
        if not isinstance(rule, dict) or ("text" in rule) == ("match" in rule):
            raise ValueError(f"a rule needs either text or match: {json.dumps(rule)}")
        known = {"text", "match", "params", "times", "columns", "rows", "count", "errors", "infos", "delay", "silent",
                 "deaf", "drop", "restart", "return_status", "results", "login_mode"}
        unknown = set(rule) - known
        if unknown:
            raise ValueError(f"unknown rule fields {sorted(unknown)}: {json.dumps(rule)}")
        if rule.get("login_mode", 1) not in (1, 2):
            raise ValueError(f"login_mode is 1 (Windows only) or 2 (mixed): {json.dumps(rule)}")
        pattern = re.compile(rule["match"]) if "match" in rule else None
        return {"rule": rule, "pattern": pattern, "left": rule.get("times"),
                "results": [self._result(part) for part in rule.get("results", [rule])]}

    def _result(self, part):
        columns = None
        rows = []
        if "columns" in part:
            columns = [Column(c["name"], _sql_type(c["type"]), c.get("nullable", True)) for c in part["columns"]]
            for row in part.get("rows", []):
                if len(row) != len(columns):
                    raise ValueError(f"row {row} does not have {len(columns)} values")
                rows.append([self._value(value, column) for value, column in zip(row, columns)])
        elif "rows" in part:
            raise ValueError("rows without columns")
        messages = [(e["number"], e.get("class", 16), e.get("state", 1), e["message"]) for e in part.get("errors", [])]
        messages += [(i.get("number", 0), i.get("class", 0), i.get("state", 1), i["message"])
                     for i in part.get("infos", [])]
        count = len(rows) if columns is not None else part.get("count")
        return engine.Result(columns, rows, count, messages)

    def _value(self, value, column):
        try:
            stored = engine.convert(value, None, column.type, self.codec)
        except engine.SqlError as error:
            raise ValueError(f"{json.dumps(value)} in column {column.name}: {error.text}") from None
        return engine.from_storage(stored, column.type)

    def match(self, text, values):
        """The first rule naming this text and these parameter values, used once more."""
        with self._lock:
            for entry in self._rules:
                if self._names(entry, text) and entry["left"] != 0 and self._params_match(entry["rule"], values):
                    if entry["left"] is not None:
                        entry["left"] -= 1
                    return entry
        return None

    def describe(self, text):
        """The columns of the first result set of the rule for text ([] for none), or None when no
        rule names it."""
        with self._lock:
            for entry in self._rules:
                if self._names(entry, text) and entry["left"] != 0:
                    return next((r.columns for r in entry["results"] if r.columns is not None), [])
        return None

    @staticmethod
    def _names(entry, text):
        if entry["pattern"]:
            return entry["pattern"].search(text) is not None
        return entry["rule"]["text"].strip() == text.strip()

    @staticmethod
    def _params_match(rule, values):
        expected = rule.get("params")
        if expected is None:
            return True
        return len(expected) == len(values) and all(same_value(e, a) for e, a in zip(expected, values))


class RequestLog:
    """JSON Lines, one object per request, flushed at once so that a test reads what was sent."""

    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()

    def write(self, entry):
        if self._file:
            with self._lock:
                self._file.write(json.dumps(entry, ensure_ascii=False) + "\n")
                self._file.flush()

    def clear(self):
        if self._file:
            with self._lock:
                self._file.seek(0)
                self._file.truncate()


class Param:
    def __init__(self, name, status, info, value):
        self.name, self.status, self.info, self.value = name, status, info, value

    def sql_type(self):
        name = self.info.name()
        try:
            return SqlType.parse(name)
        except ValueError:
            return SqlType(name.split("(")[0])

    def logged(self):
        return {"name": self.name, "type": self.info.name(), "value": jsonable(self.value)}


def parse_prelogin(data):
    options = {}
    position = 0
    while position < len(data) and data[position] != 0xFF:
        token, offset, length = struct.unpack_from(">BHH", data, position)
        options[token] = data[offset:offset + length]
        position += 5
    return options


def build_prelogin(product_version, encryption):
    major, minor, build = (int(part) for part in (product_version.split(".") + ["0", "0"])[:3])
    values = [(0, struct.pack(">BBHH", major, minor, build, 0)), (1, bytes([encryption])), (2, b"\x00"), (3, b""),
              (4, b"\x00")]
    offset = len(values) * 5 + 1
    header, body = b"", b""
    for token, value in values:
        header += struct.pack(">BHH", token, offset + len(body), len(value))
        body += value
    return header + b"\xff" + body


def parse_login7(data):
    fixed = struct.unpack_from("<IIIIII", data, 0)
    flags2, flags3 = data[25], data[27]
    sspi_offset, sspi_length = struct.unpack_from("<HH", data, 78)

    def text(index):
        offset, length = struct.unpack_from("<HH", data, 36 + 4 * index)
        return data[offset:offset + 2 * length]

    password = bytes((((b ^ 0xA5) << 4) & 0xF0) | ((b ^ 0xA5) >> 4) for b in text(2))
    return {"tds_version": fixed[1], "packet_size": fixed[2], "client_version": fixed[3],
            "host": text(0).decode("utf-16-le"), "user": text(1).decode("utf-16-le"),
            "password": password.decode("utf-16-le", "replace"), "app": text(3).decode("utf-16-le"),
            "server": text(4).decode("utf-16-le"), "library": text(6).decode("utf-16-le"),
            "language": text(7).decode("utf-16-le"), "database": text(8).decode("utf-16-le"),
            "feature_extension": bool(flags3 & 0x10),
            # Windows authentication: an SSPI token instead of a user and password.
            "windows": bool(flags2 & 0x80) and sspi_length > 0, "sspi": data[sspi_offset:sspi_offset + sspi_length]}


class Connection:
    """One client: a thread that keeps reading the socket, so that an attention is seen while a
    statement runs, and a thread that answers requests in order."""

    def __init__(self, server, sock, number):
        self.server = server
        self.options = server.options
        self.sock = sock
        self.spid = 50 + number
        self.requests = queue.Queue()
        self.interrupt = threading.Event()  # an attention came, or the client went
        self.closed = threading.Event()
        self.packet_size = DEFAULT_PACKET_SIZE
        self.minor = server.minor
        self.session = None
        self.prepared = {}
        self.next_handle = 1

    # ---- reading and writing

    def _receive(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def read_loop(self):
        message, first_status = b"", None
        try:
            while True:
                header = self._receive(wire.HEADER_SIZE)
                if header is None:
                    break
                kind, status, length = struct.unpack(">BBH", header[:4])
                body = self._receive(length - wire.HEADER_SIZE) if length > wire.HEADER_SIZE else b""
                if body is None:
                    break
                if self.options.silent:
                    continue
                if kind == wire.ATTENTION:
                    message, first_status = b"", None  # a request cut short by the attention is dropped
                    self.interrupt.set()
                    self.requests.put((wire.ATTENTION, b""))
                    continue
                message += body
                if first_status is None:
                    first_status = status
                if status & wire.STATUS_EOM:
                    self.requests.put((kind, message))
                    message, first_status = b"", None
        except OSError:
            pass
        self.closed.set()
        self.interrupt.set()
        self.requests.put(None)

    def send(self, payload, kind=wire.TABULAR_RESULT):
        for packet in wire.packets(kind, payload, self.packet_size, self.spid):
            self.sock.sendall(packet)

    def wait(self, seconds=None):
        """Waits as a slow statement would; False when an attention or the client's going ended it."""
        return not self.interrupt.wait(seconds)

    def drop(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    # ---- the conversation

    def run(self):
        threading.Thread(target=self.read_loop, daemon=True).start()
        try:
            while True:
                item = self.requests.get()
                if item is None:
                    break
                kind, payload = item
                if kind == wire.ATTENTION:
                    self.server.log.write({"kind": "attention"})
                    self.send(wire.done(wire.TOKEN_DONE, wire.DONE_ATTN, 0, self.minor))
                    if not self.closed.is_set():
                        self.interrupt.clear()
                elif not self.handle(kind, payload):
                    break
        except (OSError, wire.ProtocolError, UnicodeDecodeError) as error:
            print(f"connection {self.spid}: {error}", file=sys.stderr, flush=True)
        finally:
            self.server.forget(self)
            if self.session:
                self.session.close()
            self.drop()
            self.sock.close()

    def handle(self, kind, payload):
        """Answers one request; False when the connection is to end."""
        if kind == wire.PRELOGIN and self.session is None:
            return self.prelogin(payload)
        if kind == wire.LOGIN7 and self.session is None:
            return self.login(payload)
        if self.session is None:
            raise wire.ProtocolError(f"packet type {kind} before logon")
        reader = wire.Reader(payload)
        if kind in (wire.SQL_BATCH, wire.RPC, wire.TRANSACTION_MANAGER) and self.minor >= 2:
            wire.skip_all_headers(reader)
        if kind == wire.SQL_BATCH:
            text = reader.take(len(payload) - reader.position).decode("utf-16-le")
            return self.answer({"kind": "batch", "text": text}, text, [])
        if kind == wire.RPC:
            return self.rpc(reader)
        if kind == wire.TRANSACTION_MANAGER:
            return self.transaction(reader)
        raise wire.ProtocolError(f"packet type {kind}")

    def prelogin(self, payload):
        if payload[:1] == b"\x16":  # a TLS handshake: this server cannot encrypt
            self.server.log.write({"kind": "login", "text": "TLS handshake", "error": "encryption is not supported"})
            return False
        offered = parse_prelogin(payload).get(1, b"\x02")[:1]
        answer = wire.ENCRYPT_REQ if self.options.require_encryption else wire.ENCRYPT_NOT_SUP
        self.send(build_prelogin(self.options.product_version, answer))
        if answer == wire.ENCRYPT_REQ and offered == bytes([wire.ENCRYPT_NOT_SUP]):
            # SQL Server ends a connection that cannot encrypt when it requires encryption.
            self.server.log.write({"kind": "login", "text": "client cannot encrypt", "error": "encryption required"})
            return False
        return True

    def login(self, payload):
        login = parse_login7(payload)
        self.minor = min(self.server.minor, max(1, wire.minor_version(login["tds_version"])))
        entry = {"kind": "login", "text": login["user"], "database": login["database"], "app": login["app"],
                 "tds_version": f"0x{login['tds_version']:08x}", "client_version": f"0x{login['client_version']:08x}",
                 "packet_size": login["packet_size"], "library": login["library"],
                 "feature_extension": login["feature_extension"], "error": None}
        failed = f"Login failed for user '{login['user']}'."
        database = login["database"] or self.options.database
        if login["windows"]:
            # The token is not checked: it stands for the Windows account of the client.
            entry["windows"] = True
        elif self.server.windows_only:
            return self.refuse_login(entry, [(18456, 14, failed + " Reason: An attempt to login using SQL "
                                              "authentication failed. Server is configured for Windows "
                                              "authentication only.")])
        elif login["user"] != self.options.login or login["password"] != self.options.password:
            return self.refuse_login(entry, [(18456, 14, failed)])
        if self.server.database_of(database) is None:
            return self.refuse_login(entry, [
                (4060, 11, f'Cannot open database "{database}" requested by the login. The login failed.'),
                (18456, 14, failed)])
        self.session = engine.Session(self.server.database_of(database), {
            "version_text": self.server.version_text, "spid": self.spid, "collation": self.server.collation_name,
            "code_page": self.server.code_page, "product_version": self.options.product_version,
            "windows_only": self.server.windows_only},
            self.server.catalogue)
        requested = login["packet_size"] or DEFAULT_PACKET_SIZE
        packet_size = max(512, min(requested, 32767))
        tokens = (wire.envchange(wire.ENV_DATABASE, database, "master")
                  + wire.message(wire.TOKEN_INFO, 5701, 2, 0, f"Changed database context to '{database}'.",
                                 SERVER_NAME, self.minor)
                  + wire.envchange(wire.ENV_COLLATION, self.server.collation, b"")
                  + wire.envchange(wire.ENV_LANGUAGE, "us_english", "")
                  + wire.message(wire.TOKEN_INFO, 5703, 1, 0, "Changed language setting to us_english.",
                                 SERVER_NAME, self.minor)
                  + wire.loginack(self.minor, PROGRAM_NAME, self.options.product_version))
        if login["feature_extension"] and self.minor >= 4:
            tokens += b"\xae\xff"  # FEATUREEXTACK acknowledging no feature
        tokens += (wire.envchange(wire.ENV_PACKET_SIZE, str(packet_size), str(DEFAULT_PACKET_SIZE))
                   + wire.done(wire.TOKEN_DONE, wire.DONE_FINAL, 0, self.minor))
        self.server.log.write(entry)
        self.send(tokens)
        self.packet_size = packet_size
        return True

    def refuse_login(self, entry, errors):
        """Ends a login with SQL Server's errors, each (number, class, text); the connection ends."""
        entry["error"] = errors[0][0]
        self.server.log.write(entry)
        self.send(b"".join(wire.message(wire.TOKEN_ERROR, number, 1, severity, text, SERVER_NAME, self.minor)
                           for number, severity, text in errors)
                  + wire.done(wire.TOKEN_DONE, wire.DONE_ERROR, 0, self.minor))
        return False

    def transaction(self, reader):
        request = reader.u16()
        names = {5: "begin", 7: "commit", 8: "rollback"}
        entry = {"kind": "transaction", "text": names.get(request, f"request {request}"), "error": None}
        renew = False
        if request == 5:
            reader.u8()
            reader.b_varchar()
        elif request in (7, 8):
            reader.b_varchar()
            renew = bool((reader.u8() if not reader.at_end() else 0) & 0x01)  # and begin a new one
            if renew:
                entry["text"] += ", begin"
        # A rule that names the request's text may hold its answer, as for a statement.
        rule = self.server.rules.match(entry["text"], [])
        if rule and rule["rule"].get("drop"):
            self.server.log.write({**entry, "answer": "dropped"})
            return False
        if rule and self.held(entry, rule["rule"]):
            return not rule["rule"].get("deaf")
        events, messages = [], []
        try:
            if request == 5:
                events = self.session.begin()
            elif request in (7, 8):
                events = self.session.commit() if request == 7 else self.session.rollback()
                if renew:
                    events += self.session.begin()
            else:
                raise engine.SqlError(50000, 16, 1, f"Transaction manager request {request} is not supported by "
                                      "this test server")
        except engine.SqlError as error:
            messages = [(error.number, error.severity, error.state, error.text)]
            entry["error"] = error.number
        self.server.log.write(entry)
        self.send(self.tokens([engine.Result(messages=messages, events=events)], rpc=False))
        return True

    def held(self, entry, answer):
        """Keeps the request unanswered as the rule says: True when it did. Silent: until an
        attention. Deaf: the attention too, until the client goes."""
        if answer.get("deaf"):
            self.server.log.write({**entry, "answer": "deaf"})
            self.closed.wait()
            return True
        if answer.get("silent"):
            self.server.log.write({**entry, "answer": "silent"})
            self.wait()
            return True
        return False

    def rpc(self, reader):
        length = reader.u16()
        name = PROCEDURES.get(reader.u16(), "unknown") if length == 0xFFFF else reader.take(length * 2).decode(
            "utf-16-le")
        reader.u16()  # option flags
        params = []
        while not reader.at_end() and reader.data[reader.position] not in (0x80, 0xFF):
            param_name = reader.b_varchar()
            status = reader.u8()
            info = wire.read_type_info(reader)
            params.append(Param(param_name, status, info, wire.read_value(reader, info)))
        if not reader.at_end():
            raise wire.ProtocolError("several RPCs in one request")
        name = name.lower()
        entry = {"kind": "rpc", "rpc": name}
        if name.startswith("sp_cursor"):
            texts = [p.value for p in params if isinstance(p.value, str) and p.info.is_unicode()]
            entry.update(text=texts[0] if texts else name, params=[p.logged() for p in params])
            return self.refuse(entry, f"Server cursors are not supported by this test server ({name})", rpc=True)
        if name == "sp_executesql":
            text = params[0].value if params else ""
            return self.answer(entry, text, self.statement_params(params[1:2], params[2:]), rpc=True)
        if name in ("sp_prepexec", "sp_prepare"):
            text = params[2].value if len(params) > 2 else ""
            handle = self.next_handle
            self.next_handle += 1
            self.prepared[handle] = (text, params[1].value or "")
            output = [(1, params[0].name, handle)] if params and params[0].status & 0x01 else []
            entry["handle"] = handle
            if name == "sp_prepare":
                return self.describe(entry, text, output)
            return self.answer(entry, text, self.statement_params(params[1:2], params[3:]), rpc=True, output=output)
        if name == "sp_execute":
            handle = params[0].value if params else None
            if handle not in self.prepared:
                entry.update(text="", handle=handle)
                return self.refuse(entry, f"Could not find prepared statement with handle {handle}.", rpc=True,
                                   number=8179, unexpected=False)
            text, declaration = self.prepared[handle]
            entry["handle"] = handle
            return self.answer(entry, text, self.statement_params([Param("", 0, None, declaration)], params[1:]),
                               rpc=True)
        if name == "sp_unprepare":
            handle = params[0].value if params else None
            self.prepared.pop(handle, None)
            entry.update(text="", handle=handle, error=None)
            self.server.log.write(entry)
            self.send(self.tokens([], rpc=True))
            return True
        return self.answer(entry, name, params, rpc=True)

    def statement_params(self, declaration, values):
        """A statement's parameters, named as the client named them or else as declared."""
        declared = re.findall(r"(@\w+)\s", (declaration[0].value or "") + " " if declaration else "")
        for index, param in enumerate(values):
            if not param.name and index < len(declared):
                param.name = declared[index]
        return values

    def refuse(self, entry, text, rpc, number=50000, unexpected=True):
        entry.update(unexpected=unexpected, error=number, rows=None, count=None)
        self.server.log.write(entry)
        self.send(self.tokens([engine.Result(messages=[(number, 16, 1, text)])], rpc))
        return True

    def describe(self, entry, text, output):
        """sp_prepare: the statement's columns without running it, and its handle."""
        entry.update(text=text, params=[], error=None, rows=None, count=None)
        columns = self.server.rules.describe(text)
        if columns is None:
            try:
                columns = self.session.describe(text)
            except (sql.Unhandled, engine.SqlError):
                return self.refuse(entry, f"Unexpected statement: {text}", rpc=True)
        self.server.log.write(entry)
        tokens = wire.colmetadata(columns, self.minor, self.server.collation) if columns else b""
        self.send(tokens + self.tokens([], rpc=True, output=output))
        return True

    def answer(self, entry, text, params, rpc=False, output=()):
        """Answers a statement from the rules, the tables or as unexpected."""
        entry.update(text=text, params=[p.logged() for p in params], unexpected=False)
        rule = self.server.rules.match(text, [p.value for p in params])
        return_status = None
        if rule:
            answer = rule["rule"]
            if "login_mode" in answer:
                self.server.login_mode_at_start = answer["login_mode"]
            if answer.get("drop"):
                self.server.log.write({**entry, "answer": "dropped"})
                return False
            if "restart" in answer:
                self.server.log.write({**entry, "answer": "restarted"})
                self.server.restart(answer["restart"], self)
                return False
            if self.held(entry, answer):
                return not answer.get("deaf")
            if answer.get("delay") and not self.wait(answer["delay"]):
                self.server.log.write({**entry, "answer": "cancelled"})
                return True
            results = rule["results"]
            return_status = answer.get("return_status")
        else:
            named = {p.name.lower(): (p.value, p.sql_type()) for p in params if p.name}
            try:
                results = self.session.execute(text, named, self.interrupt.is_set)
            except sql.Unhandled:
                entry["unexpected"] = True
                results = [engine.Result(messages=[(50000, 16, 1, f"Unexpected statement: {text}")])]
            except engine.Cancelled:
                self.server.log.write({**entry, "answer": "cancelled"})
                return True
        errors = [m[0] for r in results for m in r.messages if m[1] > 10]
        sets = [r for r in results if r.columns is not None]
        counts = [r.count for r in results if r.columns is None and r.count is not None]
        entry.update(error=errors[0] if errors else None, rows=sum(len(r.rows) for r in sets) if sets else None,
                     count=sum(counts) if counts else None)
        self.server.log.write(entry)
        if rule and not output:
            # A rule's answer is the same every time: encoded once, so that a long one is sent at
            # the client's pace, not this server's.
            encoded = rule.setdefault("encoded", {})
            key = (rpc, self.minor, return_status)
            if key not in encoded:
                encoded[key] = self.tokens(results, rpc, output, return_status)
            self.send(encoded[key])
        else:
            self.send(self.tokens(results, rpc, output, return_status))
        return True

    def tokens(self, results, rpc, output=(), return_status=None):
        """The tokens of a request's results: DONE after each statement of a batch, DONEINPROC
        and a closing DONEPROC for an RPC."""
        results = results or ([] if rpc else [engine.Result()])
        codec, collation, minor = self.server.codec, self.server.collation, self.minor
        data = b""
        for index, result in enumerate(results):
            if minor >= 2:
                kinds = {"begin": wire.ENV_BEGIN_TRANSACTION, "commit": wire.ENV_COMMIT_TRANSACTION,
                         "rollback": wire.ENV_ROLLBACK_TRANSACTION}
                for kind, descriptor in result.events:
                    new, old = (descriptor, b"") if kind == "begin" else (b"", descriptor)
                    data += wire.envchange(kinds[kind], new, old)
            if result.columns is not None:
                data += wire.colmetadata(result.columns, minor, collation)
                data += b"".join(wire.row(result.columns, values, minor, codec) for values in result.rows)
            failed = False
            for number, severity, state, text in result.messages:
                token = wire.TOKEN_ERROR if severity > 10 else wire.TOKEN_INFO
                failed = failed or severity > 10
                data += wire.message(token, number, state, severity, text, SERVER_NAME, minor)
            last = index == len(results) - 1
            if last and not rpc and return_status is not None:
                data += wire.returnstatus(return_status)
            status = (wire.DONE_MORE if rpc or not last else 0) | (
                wire.DONE_COUNT if result.count is not None else 0) | (wire.DONE_ERROR if failed else 0)
            data += wire.done(wire.TOKEN_DONEINPROC if rpc else wire.TOKEN_DONE, status, result.count, minor)
        if rpc:
            data += wire.returnstatus(return_status or 0)
            for ordinal, name, value in output:
                data += wire.returnvalue(ordinal, name, SqlType("int"), value, minor, collation, codec)
            data += wire.done(wire.TOKEN_DONEPROC, wire.DONE_FINAL, 0, minor)
        return data


class Server:
    def __init__(self, options):
        self.options = options
        self.minor = int(options.tds_version.split(".")[1])
        utf8 = options.collation == "utf8"
        self.codec = "utf-8" if utf8 else "cp1252"
        self.code_page = 65001 if utf8 else 1252
        self.collation = wire.COLLATION_UTF8 if utf8 else wire.COLLATION_CP1252
        self.collation_name = "Latin1_General_100_CI_AS_SC_UTF8" if utf8 else "SQL_Latin1_General_CP1_CI_AS"
        self.version_text = (f"Microsoft SQL Server 2022 (RTM) - {options.product_version} (X64) \n"
                             "\tOrvalis TDS test server\n")
        self.rules = Rules(self.codec)
        self.windows_only = options.windows_only
        self.login_mode_at_start = None  # what a rule wrote into LoginMode, taken on the next restart
        self.log = RequestLog(options.log)
        if options.databases is None:
            self.catalogue = None
            self.database = engine.Database(options.database, self.codec)
        else:
            self.catalogue = engine.Catalogue([name for name in options.databases.split(",") if name], self.codec)
        self.connections = set()
        self._lock = threading.Lock()
        self.listener = self._listen(options.port)
        self.port = self.listener.getsockname()[1]

    @staticmethod
    def _listen(port):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # so that a restart gets its port back
        listener.bind(("127.0.0.1", port))
        listener.listen(16)
        return listener

    def database_of(self, name):
        """The tables a login into that database works on; None for a database the server lacks."""
        return self.catalogue.database(name) if self.catalogue else self.database

    def load(self):
        """The schema, its data and the expected statements of the command line."""
        for database in self.catalogue.named() if self.catalogue else [self.database]:
            self._fill(database)
        if self.options.expect:
            with open(self.options.expect, encoding="utf-8") as expect:
                self.rules.add(json.load(expect))

    def _fill(self, database):
        if self.options.schema:
            with open(self.options.schema, encoding="utf-8") as schema:
                database.create(schema.read())
        if self.options.data:
            session = engine.Session(database, {})
            with open(self.options.data, encoding="utf-8") as data:
                for batch in sql.batches(data.read()):
                    for result in session.execute(batch, {}, lambda: False):
                        errors = [m for m in result.messages if m[1] > 10]
                        if errors:
                            raise ValueError(f"data: {errors[0][3]} (in {batch.strip()[:200]!r})")

    def serve(self, listener=None, number=0):
        listener = listener or self.listener
        while True:
            try:
                sock, _ = listener.accept()
            except OSError:
                return
            number += 1
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            connection = Connection(self, sock, number)
            with self._lock:
                self.connections.add(connection)
            threading.Thread(target=connection.run, daemon=True).start()

    def forget(self, connection):
        with self._lock:
            self.connections.discard(connection)

    def restart(self, seconds, requester):
        """Goes away as a stopping SQL Server does and listens on the same port again later."""
        with self._lock:
            # The shutdown wakes the thread blocked in accept(), which otherwise keeps the socket open.
            try:
                self.listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.listener.close()
            # The requester last: once it sees its connection end, no other may still answer.
            for connection in self.connections - {requester}:
                connection.drop()
            requester.drop()

        def come_back():
            with self._lock:
                if self.login_mode_at_start is not None:
                    self.windows_only = self.login_mode_at_start == 1
                self.listener = self._listen(self.port)
            self.serve(self.listener, 1000)  # session ids of their own, as after a real restart

        timer = threading.Timer(seconds, come_back)
        timer.daemon = True
        timer.start()

    def control(self, line):
        """One command of the control channel; its answer line."""
        try:
            command = json.loads(line)
            if not isinstance(command, dict):
                raise ValueError("a command is a JSON object")
            if "expect" in command:
                self.rules.add(command["expect"])
            elif command.get("clear"):
                self.rules.clear()
            elif command.get("clear_log"):
                self.log.clear()
            elif "objects" in command:
                database = self.database_of(command["objects"])
                if database is None:
                    raise ValueError(f"no database {command['objects']}")
                return "objects " + json.dumps(database.objects())
            else:
                raise ValueError(f"unknown command {line.strip()}")
        except (ValueError, KeyError, TypeError, re.error) as error:
            return f"error: {error}"
        return "ok"


def parse_arguments(arguments):
    parser = argparse.ArgumentParser(description="A SQL Server stand-in for tests, on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    parser.add_argument("--login", default="sa")
    parser.add_argument("--password", default="Orvalis-Test-1")
    parser.add_argument("--database", default="orvalis", help="the database of a login that names none")
    parser.add_argument("--databases", metavar="NAMES",
                        help="the databases besides master, comma-separated: keeps them apart, refuses a login into "
                             "any other and lets CREATE DATABASE add one")
    parser.add_argument("--tds-version", choices=["7.1", "7.2", "7.3", "7.4"], default="7.4")
    parser.add_argument("--product-version", default="16.0.1000.6")
    parser.add_argument("--collation", choices=["cp1252", "utf8"], default="cp1252")
    parser.add_argument("--require-encryption", action="store_true")
    parser.add_argument("--windows-only", action="store_true",
                        help="refuse SQL Server logins, as a server in Windows authentication mode")
    parser.add_argument("--silent", action="store_true", help="accept and read, never answer")
    parser.add_argument("--schema", help="CREATE TABLE statements of the in-memory tables")
    parser.add_argument("--data", help="INSERT statements run after the schema")
    parser.add_argument("--expect", help="JSON array of expected-statement rules")
    parser.add_argument("--log", help="JSON Lines file of every request")
    return parser.parse_args(arguments)


def main(arguments=None):
    options = parse_arguments(arguments)
    try:
        server = Server(options)
        server.load()
    except (OSError, ValueError, KeyError, TypeError, re.error) as error:
        print(f"tds_test_server: {error}", file=sys.stderr, flush=True)
        return 2

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    threading.Thread(target=server.serve, daemon=True).start()
    print(f"port {server.port}", flush=True)
    for line in sys.stdin:
        if line.strip():
            print(server.control(line), flush=True)
    server.listener.close()
    return 0

"""In-memory tables behind the console's own statements, kept in SQLite and held to what SQL Server
enforces, with its numbers and messages: keys compared without regard to case or trailing blanks,
lengths, ranges, NULLs, identities, foreign keys. One connection at a time holds the tables while
it has a transaction open; the others wait, as they would wait for its locks."""

import datetime
import decimal
import re
import socket
import sqlite3
import threading

from . import sql
from .wire import EXACT, INTEGER_RANGES, MONEY_LIMIT, Column, SqlType

TERMINATED = (3621, 0, 0, "The statement has been terminated.")
# This machine's name as Windows and Wine give it, which a server on it reports as MachineName.
MACHINE_NAME = socket.gethostname().split(".")[0].upper()[:15]


class SqlError(Exception):
    """An error SQL Server would report. One that aborts the batch ends it; any other ends only its
    statement, which SQL Server follows with 3621."""

    def __init__(self, number, severity, state, text, aborts_batch=False):
        super().__init__(text)
        self.number, self.severity, self.state, self.text = number, severity, state, text
        self.aborts_batch = aborts_batch


class Cancelled(Exception):
    """The client sent an attention while the statement waited."""


class Result:
    """One statement's outcome: a result set (columns and rows), a count of rows, messages as
    (number, severity, state, text), and transaction changes as (kind, descriptor)."""

    def __init__(self, columns=None, rows=(), count=None, messages=(), events=()):
        self.columns = columns
        self.rows = list(rows)
        self.count = count
        self.messages = list(messages)
        self.events = list(events)


def sqlserver_compare(left, right):
    """The default collation's order: case-insensitive, trailing blanks ignored."""
    left, right = left.rstrip(" ").lower(), right.rstrip(" ").lower()
    return (left > right) - (left < right)


def format_datetime(value):
    return value.strftime("%Y-%m-%d %H:%M:%S.") + f"{value.microsecond // 1000:03d}"


def _round_datetime(value):
    """To SQL Server's 1/300 s: milliseconds ending in 0, 3 or 7."""
    microseconds = ((value.hour * 60 + value.minute) * 60 + value.second) * 1_000_000 + value.microsecond
    ticks = (microseconds * 300 + 500_000) // 1_000_000
    midnight = datetime.datetime.combine(value.date(), datetime.time())
    return midnight + datetime.timedelta(milliseconds=(ticks * 10 + 1) // 3)


_DATETIME_FORMATS = ("%Y-%m-%d %H:%M:%S.%f", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S.%f", "%Y-%m-%dT%H:%M:%S",
                     "%Y-%m-%d %H:%M", "%Y-%m-%d", "%Y%m%d %H:%M:%S", "%Y%m%d")


def _type_name(sql_type):
    return sql_type.name if sql_type else "sql_variant"


def convert(value, source, target, codec):
    """value, of type source, as a target column stores it; SqlError as SQL Server converts."""
    if value is None:
        return None
    name, source_name = target.name, _type_name(source)
    if isinstance(value, (datetime.datetime, datetime.date)) and name not in ("datetime", "varchar", "nvarchar"):
        raise SqlError(257, 16, 3, f"Implicit conversion from data type {source_name} to {name} is not allowed. "
                       "Use the CONVERT function to run this query.", True)
    if name in INTEGER_RANGES or name == "bit":
        if isinstance(value, str):
            text = value.strip()
            if name == "bit" and text.upper() in ("TRUE", "FALSE"):
                return 1 if text.upper() == "TRUE" else 0
            if not re.fullmatch(r"[-+]?\d+", text):
                raise SqlError(245, 16, 1, f"Conversion failed when converting the {source_name} value '{value}' "
                               f"to data type {name}.", True)
            value = int(text)
        number = int(value)  # numbers with a fraction are truncated, as SQL Server does
        if name == "bit":
            return 1 if number else 0
        low, high = INTEGER_RANGES[name]
        if not low <= number <= high:
            raise SqlError(8115, 16, 2, f"Arithmetic overflow error converting expression to data type {name}.")
        return number
    if target.is_exact_number():
        try:
            number = decimal.Decimal(value.strip() if isinstance(value, str) else repr(value)
                                     if isinstance(value, float) else value)
        except decimal.InvalidOperation:
            raise SqlError(8114, 16, 5, f"Error converting data type {source_name} to {name}.", True) from None
        scale = 4 if name == "money" else target.scale
        number = EXACT.quantize(number, decimal.Decimal(1).scaleb(-scale))
        if name == "money" and not -MONEY_LIMIT - decimal.Decimal("0.0001") <= number <= MONEY_LIMIT:
            raise SqlError(8115, 16, 2, "Arithmetic overflow error converting expression to data type money.")
        limit = decimal.Decimal(10) ** (target.precision - target.scale)  # compared as is: abs() would round
        if name != "money" and not -limit < number < limit:
            kind = "numeric" if source_name in ("decimal", "numeric") else source_name
            raise SqlError(8115, 16, 2, f"Arithmetic overflow error converting {kind} to data type numeric.")
        units = int(EXACT.scaleb(number, scale))
        return units if name == "money" or target.precision <= 18 else str(number)
    if name == "float":
        try:
            return float(value)
        except ValueError:
            raise SqlError(8114, 16, 5, f"Error converting data type {source_name} to float.", True) from None
    if name == "datetime":
        if isinstance(value, str):
            for layout in _DATETIME_FORMATS:
                try:
                    value = datetime.datetime.strptime(value.strip(), layout)
                    break
                except ValueError:
                    continue
            else:
                raise SqlError(241, 16, 1, "Conversion failed when converting date and/or time from character string.",
                               True)
        elif not isinstance(value, datetime.date):
            raise SqlError(257, 16, 3, f"Implicit conversion from data type {source_name} to datetime is not "
                           "allowed. Use the CONVERT function to run this query.", True)
        if not isinstance(value, datetime.datetime):
            value = datetime.datetime.combine(value, datetime.time())
        if value.year < 1753:
            raise SqlError(242, 16, 3, f"The conversion of a {source_name} data type to a datetime data type "
                           "resulted in an out-of-range value.")
        return format_datetime(_round_datetime(value))
    # Text: numbers and times in their usual spelling, then the column's code page and length.
    if isinstance(value, datetime.datetime):
        value = format_datetime(value)
    elif isinstance(value, float):
        value = repr(value)
    elif not isinstance(value, str):
        value = str(value)
    if name == "varchar":
        value = value.encode(codec, "replace").decode(codec)

    def size(text):
        return len(text.encode(codec)) if name == "varchar" else len(text.encode("utf-16-le")) // 2

    if target.length >= 0 and size(value) > target.length:
        kept = value.rstrip(" ")
        if size(kept) > target.length:
            raise SqlError(8152, 16, 14, "String or binary data would be truncated.")
        value = kept + " " * (target.length - size(kept))  # blanks past the length go silently
    return value


def from_storage(value, sql_type):
    if value is None:
        return None
    if sql_type.name == "money":
        return EXACT.scaleb(decimal.Decimal(value), -4)
    if sql_type.name in ("decimal", "numeric"):
        if isinstance(value, str):  # more digits than an SQLite integer holds
            return decimal.Decimal(value)
        return EXACT.scaleb(decimal.Decimal(value), -sql_type.scale)
    if sql_type.name == "datetime":
        return datetime.datetime.strptime(value, "%Y-%m-%d %H:%M:%S.%f")
    return value


def _quoted(name):
    return '"' + name.replace('"', '""') + '"'


class Table:
    def __init__(self, definition):
        self.name = definition["name"]
        self.columns = [Column(c["name"], c["type"], c["nullable"], bool(c["identity"])) for c in definition["columns"]]
        self.defaults = {c["name"].lower(): c["default"] for c in definition["columns"]}
        self.primary_key = definition["primary_key"]
        self.unique = definition["unique"]
        self.references = definition["references"]
        identity = next((c["identity"] for c in definition["columns"] if c["identity"]), None)
        self.next_identity, self.identity_increment = identity or (None, None)

    def column(self, name):
        for column in self.columns:
            if column.name.lower() == name.lower():
                return column
        raise SqlError(207, 16, 1, f"Invalid column name '{name}'.", True)

    def identity(self):
        return next((column for column in self.columns if column.identity), None)

    def create_statement(self):
        parts = [_quoted(c.name) + (" COLLATE SQLSERVER" if c.type.is_text() else "")
                 + ("" if c.nullable else " NOT NULL") for c in self.columns]
        if self.primary_key:
            parts.append("PRIMARY KEY (" + ", ".join(_quoted(self.column(n).name) for n in self.primary_key) + ")")
        for names in self.unique:
            parts.append("UNIQUE (" + ", ".join(_quoted(self.column(n).name) for n in names) + ")")
        for columns, parent, parent_columns, cascade in self.references:
            target = f" ({', '.join(map(_quoted, parent_columns))})" if parent_columns else ""
            parts.append(f"FOREIGN KEY ({', '.join(map(_quoted, columns))}) REFERENCES {_quoted(parent)}{target}"
                         + (" ON DELETE CASCADE" if cascade else ""))
        return f"CREATE TABLE {_quoted(self.name)} ({', '.join(parts)})"


class Database:
    def __init__(self, name, codec, strict=False):
        self.name = name
        self.codec = codec
        self.tables = {}
        self.views = set()  # named only: a view is not run here
        # In a server that keeps its databases apart, a name that is neither a table nor a view is
        # SQL Server's error 208; elsewhere it is a statement this server does not run.
        self.strict = strict
        self.connection = sqlite3.connect(":memory:", isolation_level=None, check_same_thread=False)
        self.connection.create_collation("SQLSERVER", sqlserver_compare)
        self.connection.execute("PRAGMA foreign_keys = ON")
        self._condition = threading.Condition()
        self._owner = None
        self._descriptors = 0

    def create(self, script):
        """Builds the tables of a schema script; ValueError for a statement it cannot build."""
        for batch in sql.batches(script):
            try:
                statements = sql.parse(batch)
            except sql.Unhandled as error:
                raise ValueError(f"schema: {error}") from error
            for statement in statements:
                if statement[0] not in ("create_table", "create_view", "ignored"):
                    raise ValueError(f"schema: only CREATE TABLE, INDEX and VIEW are built, not {statement[0]}")
                try:
                    self.build(statement)
                except SqlError as error:
                    raise ValueError(f"schema: {error.text}") from error

    def build(self, statement):
        """Makes the table or view of a CREATE statement (an index changes no answer here)."""
        kind = statement[0]
        if kind == "ignored":
            return
        name = statement[1]["name"] if kind == "create_table" else statement[1]
        if name.lower() in self.tables or name.lower() in self.views:
            raise SqlError(2714, 16, 6, f"There is already an object named '{name}' in the database.", True)
        if kind == "create_view":
            self.views.add(name.lower())
            return
        table = Table(statement[1])
        self.connection.execute(table.create_statement())
        self.tables[table.name.lower()] = table

    def objects(self):
        """Its tables, each with its columns as [name, type, nullable, identity], and its views."""
        return {"tables": {table.name: [[c.name, str(c.type), c.nullable, c.identity] for c in table.columns]
                           for table in self.tables.values()},
                "views": sorted(self.views)}

    def table(self, name):
        table = self.tables.get(name.lower())
        if table is None:
            if self.strict and name.lower() not in self.views:
                raise SqlError(208, 16, 1, f"Invalid object name '{name}'.", True)
            raise sql.Unhandled(f"no table {name}")
        return table

    def new_descriptor(self):
        with self._condition:
            self._descriptors += 1
            return self._descriptors.to_bytes(8, "little")

    def acquire(self, session, cancelled):
        with self._condition:
            while self._owner not in (None, session):
                if cancelled():
                    raise Cancelled()
                self._condition.wait(0.05)
            if self._owner is None and session.trancount:
                self.connection.execute("BEGIN")
            self._owner = session

    def release(self, session, end=None):
        """Lets the tables go unless the session's transaction holds them; end commits or rolls
        back that transaction."""
        with self._condition:
            if self._owner is not session:
                return
            if end:
                self.connection.execute(end)
            if end or not session.trancount:
                self._owner = None
                self._condition.notify_all()


class Catalogue:
    """The databases of a server that keeps them apart: master and those named at the start, each
    with tables of its own. CREATE DATABASE adds one, and master.dbo.sysdatabases lists them."""

    def __init__(self, names, codec):
        self.codec = codec
        self.listing = Database("master", codec)
        self.listing.create("CREATE TABLE sysdatabases (name nvarchar(128) NOT NULL PRIMARY KEY, "
                            "dbid smallint NOT NULL)")
        self._databases = {}
        self._lock = threading.Lock()
        for name in ["master", *names]:
            self.add(name)

    def add(self, name):
        with self._lock:
            if name.lower() in self._databases:
                raise SqlError(1801, 16, 3, f"Database '{name}' already exists. Choose a different database name.",
                               True)
            self._databases[name.lower()] = Database(name, self.codec, strict=True)
            self.listing.connection.execute('INSERT INTO "sysdatabases" VALUES (?, ?)',
                                            (name, len(self._databases)))
        return self._databases[name.lower()]

    def database(self, name):
        """The database of that name, or None."""
        with self._lock:
            return self._databases.get(name.lower())

    def named(self):
        """The databases other than master."""
        with self._lock:
            return [database for key, database in self._databases.items() if key != "master"]


# sp_datatype_info's rows: TYPE_NAME, DATA_TYPE, PRECISION, LITERAL_PREFIX, LITERAL_SUFFIX,
# CREATE_PARAMS, SEARCHABLE, UNSIGNED_ATTRIBUTE, MONEY, MINIMUM_SCALE, MAXIMUM_SCALE,
# SQL_DATETIME_SUB, NUM_PREC_RADIX. Clients read from it how precisely to send times.
_DATA_TYPES = [
    ("bit", -7, 1, None, None, None, 2, None, 0, 0, 0, None, None),
    ("tinyint", -6, 3, None, None, None, 2, 1, 0, 0, 0, None, 10),
    ("bigint", -5, 19, None, None, None, 2, 0, 0, 0, 0, None, 10),
    ("varbinary", -3, 8000, "0x", None, "max length", 2, None, 0, None, None, None, None),
    ("nvarchar", -9, 4000, "N'", "'", "max length", 3, None, 0, None, None, None, None),
    ("numeric", 2, 38, None, None, "precision,scale", 2, 0, 0, 0, 38, None, 10),
    ("decimal", 3, 38, None, None, "precision,scale", 2, 0, 0, 0, 38, None, 10),
    ("money", 3, 19, "$", None, None, 2, 0, 1, 4, 4, None, 10),
    ("int", 4, 10, None, None, None, 2, 0, 0, 0, 0, None, 10),
    ("smallint", 5, 5, None, None, None, 2, 0, 0, 0, 0, None, 10),
    ("float", 6, 53, None, None, None, 2, 0, 0, None, None, None, 2),
    ("varchar", 12, 8000, "'", "'", "max length", 3, None, 0, None, None, None, None),
    ("datetime", 93, 23, "'", "'", None, 3, None, 0, 3, 3, 3, None),
]


def _datatype_info(wanted, odbc_version):
    small, text = SqlType("smallint"), SqlType("varchar", 32)
    types = [("TYPE_NAME", SqlType("nvarchar", 128)), ("DATA_TYPE", small), ("PRECISION", SqlType("int")),
             ("LITERAL_PREFIX", text), ("LITERAL_SUFFIX", text), ("CREATE_PARAMS", text), ("NULLABLE", small),
             ("CASE_SENSITIVE", small), ("SEARCHABLE", small), ("UNSIGNED_ATTRIBUTE", small), ("MONEY", small),
             ("AUTO_INCREMENT", small), ("LOCAL_TYPE_NAME", SqlType("nvarchar", 128)), ("MINIMUM_SCALE", small),
             ("MAXIMUM_SCALE", small), ("SQL_DATA_TYPE", small), ("SQL_DATETIME_SUB", small),
             ("NUM_PREC_RADIX", SqlType("int")), ("INTERVAL_PRECISION", small), ("USERTYPE", small)]
    rows = []
    for name, code, precision, prefix, suffix, params, searchable, unsigned, money, low, high, sub, radix in (
            _DATA_TYPES):
        if code == 93 and odbc_version < 3:
            code = 11  # ODBC 2 calls the timestamp type 11
        if wanted in (0, code):
            rows.append([name, code, precision, prefix, suffix, params, 1, 0, searchable, unsigned, money, 0, name,
                         low, high, 9 if code == 93 else code, sub, radix, None, None])
    return Result([Column(name, sql_type) for name, sql_type in types], rows, count=len(rows))


class Session:
    """One connection's state: its transaction, options and the identities it made."""

    def __init__(self, database, server_info, catalogue=None):
        self.database = database
        self.info = server_info  # version, product version, collation name, code page, spid
        self.catalogue = catalogue
        self.trancount = 0
        self.descriptor = bytes(8)
        self.implicit_transactions = False
        self.nocount = False
        self.identity_insert = set()
        self.last_identity = None
        self.scope_identity = None

    # ---- transactions

    def begin(self):
        self.trancount += 1
        if self.trancount > 1:
            return []
        self.descriptor = self.database.new_descriptor()
        return [("begin", self.descriptor)]

    def commit(self):
        if not self.trancount:
            raise SqlError(3902, 16, 1, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
        self.trancount -= 1
        if self.trancount:
            return []
        self.database.release(self, "COMMIT")
        return [("commit", self.descriptor)]

    def rollback(self):
        if not self.trancount:
            raise SqlError(3903, 16, 1, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")
        self.trancount = 0
        self.database.release(self, "ROLLBACK")
        return [("rollback", self.descriptor)]

    def close(self):
        if self.trancount:
            self.rollback()

    # ---- statements

    def execute(self, text, params, cancelled):
        """Runs a request's statements: one Result each. Unhandled, before anything ran, when any
        statement is one this server does not run itself."""
        statements = sql.parse(text)
        for statement in statements:
            self._check_handled(statement)
        self.scope_identity = None
        results = []
        for statement in statements:
            try:
                results.append(self._run(statement, params, cancelled))
            except SqlError as error:
                message = (error.number, error.severity, error.state, error.text)
                aborts = error.aborts_batch
                results.append(Result(messages=[message] if aborts else [message, TERMINATED]))
                if aborts:
                    break
        if self.nocount:
            for result in results:
                result.count = None
        return results

    def describe(self, text):
        """The columns of the first result set of a request, without running it (for sp_prepare)."""
        for statement in sql.parse(text):
            self._check_handled(statement)
            if statement[0] == "select":
                return self._select_columns(statement)[1]
            if statement[0] == "select_values":
                return [self._evaluate(expression, {})[1] for expression, _ in statement[1]]
        return []

    def _check_handled(self, statement):
        kind = statement[0]
        if kind == "select" and (self._lists_databases(statement) or self._selects_view(statement)):
            return
        if kind in ("select", "insert", "update", "delete", "identity_insert"):
            try:
                self.database.table(statement[1] if kind != "select" else statement[2])
            except SqlError:
                pass  # the statement runs and fails as on SQL Server
        elif kind in ("create_table", "create_view", "ignored", "create_database") and self.catalogue:
            return
        elif kind == "if":
            for branch in statement[2:]:
                if branch:
                    self._check_handled(branch)
        elif kind not in ("select_values", "set", "begin", "commit", "rollback", "datatype_info"):
            raise sql.Unhandled(f"{kind} is not run here")

    def _run(self, statement, params, cancelled):
        kind = statement[0]
        if kind == "begin":
            return Result(events=self.begin())
        if kind == "commit":
            return Result(events=self.commit())
        if kind == "rollback":
            return Result(events=self.rollback())
        if kind == "set":
            option, words = statement[1], statement[2]
            if option == "IMPLICIT_TRANSACTIONS":
                self.implicit_transactions = words == ["ON"]
            elif option == "NOCOUNT":
                self.nocount = words == ["ON"]
            return Result()
        if kind == "identity_insert":
            table = self.database.table(statement[1]).name.lower()
            (self.identity_insert.add if statement[2] else self.identity_insert.discard)(table)
            return Result()
        if kind == "if":
            value = self._evaluate_condition(statement[1], params)
            branch = statement[2] if value else statement[3]
            return self._run(branch, params, cancelled) if branch else Result()
        if kind == "datatype_info":
            return _datatype_info(statement[1], statement[2])
        if kind == "create_database":
            self.catalogue.add(statement[1])
            return Result()
        if kind == "select" and self._lists_databases(statement):
            return Session(self.catalogue.listing, self.info)._select(statement, params)
        if kind == "select" and self._selects_view(statement):
            # A view holds no rows here: the columns asked for, as text.
            return Result([Column(alias or expression[1], SqlType("nvarchar", 4000)) for expression, alias in
                           statement[1]], [], count=0)
        if kind == "select_values":
            values, columns = [], []
            for expression, alias in statement[1]:
                value, column = self._evaluate(expression, params)
                column.name = alias or ""
                values.append(value)
                columns.append(column)
            return Result(columns, [values], count=1)
        events = self.begin() if self.implicit_transactions and not self.trancount else []
        self.database.acquire(self, cancelled)
        connection = self.database.connection
        try:
            connection.execute("SAVEPOINT statement")
            try:
                result = getattr(self, "_" + kind)(statement, params)
                connection.execute("RELEASE statement")
            except BaseException:
                connection.execute("ROLLBACK TO statement")
                connection.execute("RELEASE statement")
                raise
        finally:
            self.database.release(self)
        result.events = events + result.events
        return result

    def _lists_databases(self, statement):
        return self.catalogue is not None and statement[2].lower() == "sysdatabases"

    def _selects_view(self, statement):
        """A SELECT of named columns from a view, in a server that keeps its databases apart."""
        return (self.database.strict and statement[2].lower() in self.database.views
                and all(expression[0] == "column" for expression, _ in statement[1]))

    # ---- expressions

    def _value(self, expression, params, target):
        """An expression's value as a column of type target stores it."""
        kind = expression[0]
        if kind == "param":
            if expression[1].lower() not in params:
                raise SqlError(137, 15, 2, f'Must declare the scalar variable "{expression[1]}".', True)
            value, source = params[expression[1].lower()]
            return convert(value, source, target, self.database.codec)
        value, column = self._evaluate(expression, params)
        return convert(value, column.type, target, self.database.codec)

    def _evaluate(self, expression, params):
        """A scalar expression without columns: its value and a Column describing it."""
        kind = expression[0]
        if kind == "literal":
            value = expression[1]
            if expression[2].name == "varchar":  # a literal without N is in the database's code page
                value = value.encode(self.database.codec, "replace").decode(self.database.codec)
            return value, Column("", expression[2], nullable=False)
        if kind == "null":
            return None, Column("", SqlType("int"))
        if kind == "param":
            if expression[1].lower() not in params:
                raise SqlError(137, 15, 2, f'Must declare the scalar variable "{expression[1]}".', True)
            value, source = params[expression[1].lower()]
            return value, Column("", source or SqlType("nvarchar", 4000))
        if kind == "cast":
            value, _ = self._evaluate(expression[1], params)
            source = self._evaluate(expression[1], params)[1].type
            stored = convert(value, source, expression[2], self.database.codec)
            return from_storage(stored, expression[2]), Column("", expression[2])
        if kind == "variable":
            variables = {
                "@@TRANCOUNT": (self.trancount, SqlType("int")),
                "@@VERSION": (self.info["version_text"], SqlType("nvarchar", 300)),
                "@@SPID": (self.info["spid"], SqlType("smallint")),
                "@@IDENTITY": (self.last_identity, SqlType("numeric", precision=38, scale=0)),
                "@@SERVERNAME": ("ORVALIS-TEST", SqlType("nvarchar", 128)),
            }
            if expression[1] not in variables:
                raise sql.Unhandled(f"variable {expression[1]}")
            value, sql_type = variables[expression[1]]
            return value, Column("", sql_type, nullable=expression[1] == "@@IDENTITY")
        if kind == "call":
            arguments = [self._evaluate(argument, params)[0] for argument in expression[2]]
            return self._call(expression[1], arguments)
        raise sql.Unhandled(f"{kind} outside a table's statement")

    def _call(self, name, arguments):
        text = SqlType("nvarchar", 128)
        if name == "SCOPE_IDENTITY" and not arguments:
            return self.scope_identity, Column("", SqlType("numeric", precision=38, scale=0))
        if name == "OBJECT_ID" and len(arguments) == 1:
            # [schema.]name of a table or view: a number of its own, NULL for none.
            wanted = str(arguments[0]).split(".")[-1].strip("[]").lower()
            names = sorted([*self.database.tables, *self.database.views])
            return (names.index(wanted) + 1 if wanted in names else None), Column("", SqlType("int"))
        if name == "DB_NAME" and not arguments:
            return self.database.name, Column("", text)
        if name == "GETDATE" and not arguments:
            return _round_datetime(datetime.datetime.now()), Column("", SqlType("datetime"))
        if name == "SERVERPROPERTY" and len(arguments) == 1:
            properties = {"productversion": self.info["product_version"], "edition": "Developer Edition (64-bit)",
                          "productlevel": "RTM", "collation": self.info["collation"], "servername": "ORVALIS-TEST",
                          "machinename": MACHINE_NAME, "instancename": None,
                          "isintegratedsecurityonly": int(self.info["windows_only"])}
            if str(arguments[0]).lower() == "isintegratedsecurityonly":
                return properties["isintegratedsecurityonly"], Column("", SqlType("int"))
            return properties.get(str(arguments[0]).lower()), Column("", text)
        if name == "DATABASEPROPERTYEX" and len(arguments) == 2 and str(arguments[1]).lower() == "collation":
            return self.info["collation"], Column("", text)
        if name == "COLLATIONPROPERTY" and len(arguments) == 2 and str(arguments[1]).lower() == "codepage":
            code_page = self.info["code_page"] if arguments[0] == self.info["collation"] else None
            return code_page, Column("", SqlType("int"))
        raise sql.Unhandled(f"function {name}")

    def _evaluate_condition(self, condition, params):
        kind = condition[0]
        if kind == "and":
            return all(self._evaluate_condition(part, params) for part in condition[1])
        if kind == "is_null":
            return (self._evaluate(condition[1], params)[0] is None) != condition[2]
        left, right = self._evaluate(condition[2], params)[0], self._evaluate(condition[3], params)[0]
        if left is None or right is None:
            return False
        return {"=": left == right, "<>": left != right, "<": left < right, ">": left > right,
                "<=": left <= right, ">=": left >= right}[condition[1]]

    def _where(self, table, condition, params, arguments):
        """SQLite's text for a WHERE condition on table's columns; values appended to arguments."""
        kind = condition[0]
        if kind == "and":
            return " AND ".join(self._where(table, part, params, arguments) for part in condition[1])
        if kind == "is_null":
            if condition[1][0] != "column":
                raise sql.Unhandled("IS NULL on an expression")
            return f"{_quoted(table.column(condition[1][1]).name)} IS {'NOT ' if condition[2] else ''}NULL"
        operator, left, right = condition[1], condition[2], condition[3]
        if left[0] != "column":
            left, right = right, left
            operator = {"<": ">", ">": "<", "<=": ">=", ">=": "<="}.get(operator, operator)
        if left[0] != "column" or right[0] == "column":
            raise sql.Unhandled("a comparison that is not column against value")
        column = table.column(left[1])
        arguments.append(self._value(right, params, column.type))
        return f"{_quoted(column.name)} {operator} ?"

    # ---- table statements

    def _create_table(self, statement, params):
        self.database.build(statement)
        return Result()

    _create_view = _create_table
    _ignored = _create_table

    def _select_columns(self, statement):
        table = self.database.table(statement[2])
        selected, columns = [], []
        for expression, alias in statement[1]:
            if expression[0] == "star":
                selected += [_quoted(column.name) for column in table.columns]
                columns += [Column(c.name, c.type, c.nullable, c.identity) for c in table.columns]
            elif expression[0] == "column":
                column = table.column(expression[1])
                selected.append(_quoted(column.name))
                columns.append(Column(alias or column.name, column.type, column.nullable, column.identity))
            elif expression[0] == "call" and expression[1] == "COUNT" and expression[2] == [("star",)]:
                selected.append("COUNT(*)")
                columns.append(Column(alias or "", SqlType("int")))
            else:
                raise sql.Unhandled("a selected expression on a table")
        return selected, columns

    def _select(self, statement, params):
        table = self.database.table(statement[2])
        selected, columns = self._select_columns(statement)
        arguments = []
        text = f"SELECT {', '.join(selected)} FROM {_quoted(table.name)}"
        if statement[3]:
            text += " WHERE " + self._where(table, statement[3], params, arguments)
        order = [(selected[name - 1] if isinstance(name, int) else _quoted(table.column(name).name), descending)
                 for name, descending in statement[4]]
        # Without ORDER BY, rows come in the clustered key's order, as they mostly do from SQL Server.
        order = order or [(_quoted(name), False) for name in table.primary_key] or [("rowid", False)]
        if "COUNT(*)" not in selected:
            text += " ORDER BY " + ", ".join(name + (" DESC" if descending else "") for name, descending in order)
        rows = self.database.connection.execute(text, arguments).fetchall()
        rows = [[from_storage(value, column.type) for value, column in zip(row, columns)] for row in rows]
        return Result(columns, rows, count=len(rows))

    def _insert(self, statement, params):
        table = self.database.table(statement[1])
        identity = table.identity()
        explicit = identity is not None and table.name.lower() in self.identity_insert
        if statement[2] is None:
            names, rows = [], [[]] if statement[3] is None else statement[3]
        else:
            names = statement[2]
        if statement[2] is None and statement[3] is not None:
            names = [column.name for column in table.columns if not column.identity or explicit]
        targets = [table.column(name) for name in names]
        if identity in targets and not explicit:
            raise SqlError(544, 16, 1, f"Cannot insert explicit value for identity column in table '{table.name}' "
                           "when IDENTITY_INSERT is set to OFF.", True)
        count = 0
        for values in (statement[3] or [[]]):
            if len(values) != len(targets):
                fewer = "fewer" if len(targets) < len(values) else "more"
                number = 110 if fewer == "fewer" else 109
                raise SqlError(number, 15, 1, f"There are {fewer} columns in the INSERT statement than values "
                               "specified in the VALUES clause. The number of values in the VALUES clause must match "
                               "the number of columns specified in the INSERT statement.", True)
            row = {}
            for column, expression in zip(targets, values):
                row[column.name] = self._column_value(table, column, expression, params)
            for column in table.columns:
                if column.name in row:
                    continue
                if column.identity:
                    row[column.name] = table.next_identity
                    table.next_identity += table.identity_increment  # never given back, as SQL Server does
                elif table.defaults[column.name.lower()] is not None:
                    row[column.name] = self._column_value(table, column, ("default",), params)
                else:
                    row[column.name] = None
            if identity is not None and explicit and row[identity.name] is not None:
                table.next_identity = max(table.next_identity, row[identity.name] + table.identity_increment)
            self._check_nulls(table, row, "INSERT")
            columns = list(row)
            text = (f"INSERT INTO {_quoted(table.name)} ({', '.join(map(_quoted, columns))}) "
                    f"VALUES ({', '.join('?' * len(columns))})")
            self._store(table, text, [row[name] for name in columns], "INSERT", lambda: row)
            count += 1
            if identity is not None:
                self.last_identity = self.scope_identity = from_storage(row[identity.name], identity.type)
        return Result(count=count)

    def _column_value(self, table, column, expression, params):
        if expression[0] == "default":
            default = table.defaults[column.name.lower()]
            if column.identity or default is None:
                return None
            expression = default
        return self._value(expression, params, column.type)

    def _check_nulls(self, table, row, verb):
        for column in table.columns:
            if column.name in row and row[column.name] is None and not column.nullable:
                raise SqlError(515, 16, 2, f"Cannot insert the value NULL into column '{column.name}', table "
                               f"'{self.database.name}.dbo.{table.name}'; column does not allow nulls. {verb} fails.")

    def _update(self, statement, params):
        table = self.database.table(statement[1])
        row = {}
        for name, expression in statement[2]:
            column = table.column(name)
            if column.identity:
                raise SqlError(8102, 16, 1, f"Cannot update identity column '{column.name}'.", True)
            row[column.name] = self._column_value(table, column, expression, params)
        self._check_nulls(table, row, "UPDATE")
        arguments = list(row.values())
        text = f"UPDATE {_quoted(table.name)} SET {', '.join(_quoted(name) + ' = ?' for name in row)}"
        where = ""
        if statement[3]:
            where = " WHERE " + self._where(table, statement[3], params, arguments)

        def changed_row():  # the first row the update makes, for a duplicate key's message
            before = self.database.connection.execute(
                f"SELECT * FROM {_quoted(table.name)}{where}", arguments[len(row):]).fetchone()
            return {**dict(zip((c.name for c in table.columns), before or ())), **row}

        return Result(count=self._store(table, text + where, arguments, "UPDATE", changed_row))

    def _delete(self, statement, params):
        table = self.database.table(statement[1])
        arguments = []
        text = f"DELETE FROM {_quoted(table.name)}"
        if statement[2]:
            text += " WHERE " + self._where(table, statement[2], params, arguments)
        return Result(count=self._store(table, text, arguments, "DELETE", dict))

    def _store(self, table, text, arguments, verb, new_row):
        """Runs a change; SQLite's constraint failures as SQL Server reports them."""
        try:
            return self.database.connection.execute(text, arguments).rowcount
        except sqlite3.IntegrityError as error:
            reason = str(error)
            if reason.startswith("UNIQUE"):
                failed = [part.split(".", 1)[1].lower() for part in reason.split(": ", 1)[1].split(", ")]
                primary = failed == [name.lower() for name in table.primary_key]
                row = {name.lower(): value for name, value in new_row().items()}
                key = ", ".join(str(from_storage(row.get(name), table.column(name).type)) for name in failed)
                kind, prefix = ("PRIMARY KEY", "PK") if primary else ("UNIQUE KEY", "UQ")
                raise SqlError(2627, 14, 1, f"Violation of {kind} constraint '{prefix}_{table.name}'. Cannot insert "
                               f"duplicate key in object 'dbo.{table.name}'. The duplicate key value is ({key}).")
            if reason.startswith("FOREIGN KEY"):
                raise self._reference_error(table, verb)
            raise SqlError(515, 16, 2, f"{reason}. {verb} fails.")

    def _reference_error(self, table, verb):
        if verb == "DELETE":  # a child without ON DELETE CASCADE holds the row
            for child in self.database.tables.values():
                for columns, parent, _, cascade in child.references:
                    if parent.lower() == table.name.lower() and not cascade:
                        return SqlError(547, 16, 0, f'The DELETE statement conflicted with the REFERENCE constraint '
                                        f'"FK_{child.name}_{table.name}". The conflict occurred in database '
                                        f'"{self.database.name}", table "dbo.{child.name}", column \'{columns[0]}\'.')
        columns, parent, parent_columns, _ = table.references[0]
        column = (parent_columns or columns)[0]
        return SqlError(547, 16, 0, f'The {verb} statement conflicted with the FOREIGN KEY constraint '
                        f'"FK_{table.name}_{parent}". The conflict occurred in database "{self.database.name}", '
                        f'table "dbo.{parent}", column \'{column}\'.')

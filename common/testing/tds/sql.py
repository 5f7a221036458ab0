"""A parser for the few T-SQL statements the test server runs itself: CREATE TABLE as the schema
writes it, the console's SELECT, INSERT, UPDATE and DELETE on one table, transactions, SET and
SELECT of built-in values. Anything else raises Unhandled, and the server calls it unexpected."""

import decimal
import re

from .wire import SqlType

_TOKEN = re.compile(r"""
    (?P<space>\s+|--[^\n]*|/\*.*?\*/)
  | (?P<string>[Nn]?'(?:[^']|'')*')
  | (?P<bracket>\[(?:[^\]]|\]\])*\])
  | (?P<quoted>"(?:[^"]|"")*")
  | (?P<number>(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)
  | (?P<variable>@@?\w+)
  | (?P<word>[^\W\d]\w*)
  | (?P<operator><>|!=|<=|>=|[-+*/%=<>(),;.])
""", re.S | re.X)

# Words that begin a statement, so that a SET's option ends before them.
_STATEMENT_WORDS = {"SELECT", "INSERT", "UPDATE", "DELETE", "SET", "IF", "BEGIN", "COMMIT", "ROLLBACK", "CREATE",
                    "EXEC", "EXECUTE", "DECLARE", "SAVE", "USE", "GO"}


class Unhandled(Exception):
    """A statement outside what this server runs itself."""


class Token:
    def __init__(self, kind, text, value):
        self.kind = kind  # word, name (bracketed or quoted), string, number, variable, operator
        self.text = text
        self.value = value

    def is_word(self, *words):
        return self.kind == "word" and self.value.upper() in words


def tokenize(text):
    tokens = []
    position = 0
    while position < len(text):
        match = _TOKEN.match(text, position)
        if not match:
            raise Unhandled(f"cannot read {text[position:position + 20]!r}")
        kind, raw = match.lastgroup, match.group()
        position = match.end()
        if kind == "space":
            continue
        if kind == "string":
            national = raw[0] in "Nn"
            tokens.append(Token("string", raw, (raw[2 if national else 1:-1].replace("''", "'"), national)))
        elif kind in ("bracket", "quoted"):
            closer = raw[-1]
            tokens.append(Token("name", raw, raw[1:-1].replace(closer * 2, closer)))
        else:
            tokens.append(Token(kind, raw, raw))
    return tokens


# Expressions are tuples: ("literal", value, SqlType), ("param", "@P1"), ("variable", "@@TRANCOUNT"),
# ("column", name), ("call", NAME, [arguments]), ("cast", expression, SqlType), ("null",),
# ("default",), ("star",), ("compare", operator, left, right), ("is_null", expression, negated),
# ("and", [conditions]).


class Parser:
    def __init__(self, text):
        self.tokens = tokenize(text)
        self.position = 0

    # ---- token access

    def peek(self, offset=0):
        index = self.position + offset
        return self.tokens[index] if index < len(self.tokens) else Token("end", "", "")

    def next(self):
        token = self.peek()
        if token.kind == "end":
            raise Unhandled("statement ends early")
        self.position += 1
        return token

    def accept(self, *words):
        if self.peek().is_word(*words):
            return self.next()
        return None

    def expect(self, *words):
        if not self.accept(*words):
            raise Unhandled(f"expected {' or '.join(words)} at {self.peek().text!r}")

    def accept_operator(self, operator):
        if self.peek().kind == "operator" and self.peek().value == operator:
            return self.next()
        return None

    def expect_operator(self, operator):
        if not self.accept_operator(operator):
            raise Unhandled(f"expected {operator!r} at {self.peek().text!r}")

    def at_end(self):
        return self.peek().kind == "end"

    def name(self):
        token = self.next()
        if token.kind not in ("word", "name"):
            raise Unhandled(f"expected a name at {token.text!r}")
        return token.value

    def object_name(self):
        """The last part of [database.][schema.]name."""
        name = self.name()
        while self.accept_operator("."):
            name = self.name()
        return name

    def name_list(self):
        self.expect_operator("(")
        names = [self.name()]
        while self.accept_operator(","):
            names.append(self.name())
        self.expect_operator(")")
        return names

    # ---- statements

    def statements(self):
        """Every statement of the text; Unhandled for any this server does not run."""
        statements = []
        while not self.at_end():
            if self.accept_operator(";"):
                continue
            statements.append(self.statement())
        return statements

    def statement(self):
        self.accept("EXEC", "EXECUTE")
        token = self.peek()
        if token.kind == "word" and token.value.lower() in ("sp_datatype_info", "sp_datatype_info_90",
                                                             "sp_datatype_info_100"):
            return self.datatype_info()
        handlers = {"SELECT": self.select, "INSERT": self.insert, "UPDATE": self.update, "DELETE": self.delete,
                    "SET": self.set, "IF": self.if_, "BEGIN": self.begin, "COMMIT": self.end_transaction,
                    "ROLLBACK": self.end_transaction, "CREATE": self.create}
        if token.kind != "word" or token.value.upper() not in handlers:
            raise Unhandled(f"no statement begins with {token.text!r}")
        return handlers[token.value.upper()]()

    def datatype_info(self):
        """sp_datatype_info[_100] [type][, [@ODBCVer =] 3], which drivers send for SQLGetTypeInfo."""
        self.next()
        wanted, odbc_version = 0, 2
        if self.peek().kind in ("number", "operator") and self.peek().value != ",":
            wanted = self.expression()[1]
        if self.accept_operator(","):
            if self.peek().kind == "variable":
                self.next()
                self.expect_operator("=")
            odbc_version = self.expression()[1]
        return ("datatype_info", wanted, odbc_version)

    def select(self):
        self.expect("SELECT")
        items = [self.select_item()]
        while self.accept_operator(","):
            items.append(self.select_item())
        if not self.accept("FROM"):
            return ("select_values", items)
        table = self.object_name()
        where = self.condition() if self.accept("WHERE") else None
        order = []
        if self.accept("ORDER"):
            self.expect("BY")
            while True:
                # A number names a selected column by its place.
                column = int(self.next().value) if self.peek().kind == "number" else self.name()
                descending = bool(self.accept("DESC"))
                if not descending:
                    self.accept("ASC")
                order.append((column, descending))
                if not self.accept_operator(","):
                    break
        return ("select", items, table, where, order)

    def select_item(self):
        if self.accept_operator("*"):
            return ("star",), None
        expression = self.expression()
        alias = None
        if self.accept("AS"):
            alias = self.name()
        elif self.peek().kind == "name" or (
                self.peek().kind == "word" and not self.peek().is_word("FROM", *_STATEMENT_WORDS)):
            alias = self.name()
        return expression, alias

    def insert(self):
        self.expect("INSERT")
        self.accept("INTO")
        table = self.object_name()
        if self.accept("DEFAULT"):
            self.expect("VALUES")
            return ("insert", table, None, None)
        columns = self.name_list() if self.peek().value == "(" else None
        self.expect("VALUES")
        rows = []
        while True:
            self.expect_operator("(")
            values = [self.expression()]
            while self.accept_operator(","):
                values.append(self.expression())
            self.expect_operator(")")
            rows.append(values)
            if not self.accept_operator(","):
                break
        return ("insert", table, columns, rows)

    def update(self):
        self.expect("UPDATE")
        table = self.object_name()
        self.expect("SET")
        assignments = []
        while True:
            column = self.name()
            self.expect_operator("=")
            assignments.append((column, self.expression()))
            if not self.accept_operator(","):
                break
        where = self.condition() if self.accept("WHERE") else None
        return ("update", table, assignments, where)

    def delete(self):
        self.expect("DELETE")
        self.accept("FROM")
        table = self.object_name()
        where = self.condition() if self.accept("WHERE") else None
        return ("delete", table, where)

    def set(self):
        self.expect("SET")
        option = self.name().upper()
        if option == "IDENTITY_INSERT":
            table = self.object_name()
            return ("identity_insert", table, self.next().value.upper() == "ON")
        words = []
        while not self.at_end() and self.peek().value != ";" and not (
                self.peek().kind == "word" and self.peek().value.upper() in _STATEMENT_WORDS):
            words.append(self.next().value.upper())
        return ("set", option, words)

    def if_(self):
        self.expect("IF")
        condition = self.condition()
        then = self.statement()
        otherwise = self.statement() if self.accept("ELSE") else None
        return ("if", condition, then, otherwise)

    def begin(self):
        self.expect("BEGIN")
        self.expect("TRAN", "TRANSACTION")
        self._transaction_name()
        return ("begin",)

    def end_transaction(self):
        kind = self.next().value.lower()
        self.accept("TRAN", "TRANSACTION", "WORK")
        self._transaction_name()
        return (kind,)

    def _transaction_name(self):
        if self.peek().kind in ("name", "variable") or (
                self.peek().kind == "word" and self.peek().value.upper() not in _STATEMENT_WORDS):
            self.next()

    # ---- schema

    def create(self):
        self.expect("CREATE")
        if self.accept("TABLE"):
            return self.create_table()
        self.accept("UNIQUE")
        self.accept("CLUSTERED", "NONCLUSTERED")
        if self.accept("INDEX"):
            while not self.at_end() and self.peek().value != ";":  # an index changes no answer
                self.next()
            return ("ignored",)
        if self.accept("VIEW"):  # a view is not run here, only named; it runs to the end of its batch
            name = self.object_name()
            self.position = len(self.tokens)
            return ("create_view", name)
        if self.accept("DATABASE"):
            return ("create_database", self.name())
        raise Unhandled(f"CREATE {self.peek().text}")

    def create_table(self):
        table = {"name": self.object_name(), "columns": [], "primary_key": [], "unique": [], "references": []}
        self.expect_operator("(")
        while True:
            self.table_element(table)
            if not self.accept_operator(","):
                break
        self.expect_operator(")")
        return ("create_table", table)

    def table_element(self, table):
        if self.accept("CONSTRAINT"):
            self.name()
        if self.accept("PRIMARY"):
            self.expect("KEY")
            self.accept("CLUSTERED", "NONCLUSTERED")
            table["primary_key"] = self.name_list()
            return
        if self.accept("UNIQUE"):
            self.accept("CLUSTERED", "NONCLUSTERED")
            table["unique"].append(self.name_list())
            return
        if self.accept("FOREIGN"):
            self.expect("KEY")
            columns = self.name_list()
            table["references"].append((columns, *self.references()))
            return
        column = {"name": self.name(), "nullable": True, "identity": None, "default": None}
        type_text = self.name()
        if self.peek().value == "(":
            self.next()
            arguments = [self.next().value]
            while self.accept_operator(","):
                arguments.append(self.next().value)
            self.expect_operator(")")
            type_text += "(" + ",".join(arguments) + ")"
        try:
            column["type"] = SqlType.parse(type_text)
        except ValueError as error:
            raise Unhandled(str(error)) from error
        table["columns"].append(column)
        while self.peek().kind == "word":
            if self.accept("IDENTITY"):
                seed, increment = 1, 1
                if self.accept_operator("("):
                    seed = int(self.next().value)
                    self.expect_operator(",")
                    increment = int(self.next().value)
                    self.expect_operator(")")
                column["identity"] = (seed, increment)
            elif self.accept("NOT"):
                self.expect("NULL")
                column["nullable"] = False
            elif self.accept("NULL"):
                column["nullable"] = True
            elif self.accept("PRIMARY"):
                self.expect("KEY")
                self.accept("CLUSTERED", "NONCLUSTERED")
                table["primary_key"] = [column["name"]]
            elif self.accept("UNIQUE"):
                table["unique"].append([column["name"]])
            elif self.accept("DEFAULT"):
                column["default"] = self.primary()
            elif self.accept("REFERENCES"):
                table["references"].append(([column["name"]], *self.references()))
            elif self.accept("CONSTRAINT"):
                self.name()
            elif self.accept("COLLATE"):
                self.name()
            else:
                raise Unhandled(f"column option {self.peek().text!r}")
        if column["identity"] or column["name"] in table["primary_key"]:
            column["nullable"] = False

    def references(self):
        parent = self.object_name()
        parent_columns = self.name_list() if self.peek().value == "(" else None
        cascade = False
        while self.accept("ON"):
            action = self.next().value.upper()
            if self.accept("CASCADE"):
                cascade = cascade or action == "DELETE"
            else:
                self.expect("NO")
                self.expect("ACTION")
        return parent, parent_columns, cascade

    # ---- expressions

    def condition(self):
        """Comparisons and IS [NOT] NULL joined by AND: what the console's statements use."""
        conditions = [self.comparison()]
        while self.accept("AND"):
            conditions.append(self.comparison())
        return ("and", conditions)

    def comparison(self):
        left = self.expression()
        if self.accept("IS"):
            negated = bool(self.accept("NOT"))
            self.expect("NULL")
            return ("is_null", left, negated)
        operator = self.next()
        if operator.kind != "operator" or operator.value not in ("=", "<>", "!=", "<", ">", "<=", ">="):
            raise Unhandled(f"comparison {operator.text!r}")
        return ("compare", "<>" if operator.value == "!=" else operator.value, left, self.expression())

    def expression(self):
        if self.accept_operator("-"):
            value = self.primary()
            if value[0] != "literal" or not isinstance(value[1], (int, decimal.Decimal, float)):
                raise Unhandled("minus before a non-number")
            return ("literal", -value[1], value[2])
        self.accept_operator("+")
        return self.primary()

    def primary(self):
        token = self.next()
        if token.kind == "string":
            text, national = token.value
            return ("literal", text, SqlType("nvarchar" if national else "varchar", max(1, len(text))))
        if token.kind == "number":
            return ("literal", *_number(token.value))
        if token.kind == "variable":
            return ("param", token.value) if not token.value.startswith("@@") else ("variable", token.value.upper())
        if token.kind == "operator" and token.value == "(":
            inner = self.expression()
            self.expect_operator(")")
            return inner
        if token.kind == "name":
            return ("column", token.value)
        if token.kind != "word":
            raise Unhandled(f"expression at {token.text!r}")
        word = token.value.upper()
        if word == "NULL":
            return ("null",)
        if word == "DEFAULT":
            return ("default",)
        if word in ("CAST", "CONVERT") and self.peek().value == "(":
            self.next()
            if word == "CONVERT":
                target = self.type_name()
                self.expect_operator(",")
                inner = self.expression()
            else:
                inner = self.expression()
                self.expect("AS")
                target = self.type_name()
            self.expect_operator(")")
            return ("cast", inner, target)
        if self.peek().value == "(":
            self.next()
            arguments = []
            if self.accept_operator("*"):
                arguments.append(("star",))
            elif self.peek().value != ")":
                arguments.append(self.expression())
                while self.accept_operator(","):
                    arguments.append(self.expression())
            self.expect_operator(")")
            return ("call", word, arguments)
        return ("column", token.value)

    def type_name(self):
        text = self.name()
        if self.accept_operator("("):
            text += "(" + self.next().value
            if self.accept_operator(","):
                text += "," + self.next().value
            self.expect_operator(")")
            text += ")"
        try:
            return SqlType.parse(text, default_length=30)
        except ValueError as error:
            raise Unhandled(str(error)) from error


def _number(text):
    if "e" in text.lower():
        return float(text), SqlType("float")
    if "." not in text:
        value = int(text)
        if -(2**31) <= value < 2**31:
            return value, SqlType("int")
    value = decimal.Decimal(text)
    digits = len(value.as_tuple().digits)
    scale = max(0, -value.as_tuple().exponent)
    return value, SqlType("numeric", precision=max(digits, scale, 1), scale=scale)


def parse(text):
    return Parser(text).statements()


def batches(script):
    """A script's batches, separated by lines that say GO."""
    current, result = [], []
    for line in script.splitlines():
        if line.strip().upper() == "GO":
            result.append("\n".join(current))
            current = []
        else:
            current.append(line)
    result.append("\n".join(current))
    return [batch for batch in result if batch.strip()]

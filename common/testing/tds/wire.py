"""The TDS wire format: packets, the tokens a server sends, and the values of the types it speaks.

Values are Python's: int for the whole numbers and bit, str for text, decimal.Decimal for money
and decimal/numeric (never float, so that money stays exact), datetime.datetime, float."""

import datetime
import decimal
import re
import struct
import uuid

# Packet types.
SQL_BATCH = 1
RPC = 3
TABULAR_RESULT = 4
ATTENTION = 6
TRANSACTION_MANAGER = 14
LOGIN7 = 16
PRELOGIN = 18

STATUS_EOM = 0x01
STATUS_RESET_CONNECTION = 0x08
HEADER_SIZE = 8

# PRELOGIN encryption answers.
ENCRYPT_OFF = 0
ENCRYPT_ON = 1
ENCRYPT_NOT_SUP = 2
ENCRYPT_REQ = 3

# DONE status bits.
DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_COUNT = 0x10
DONE_ATTN = 0x20

TOKEN_DONE = 0xFD
TOKEN_DONEPROC = 0xFE
TOKEN_DONEINPROC = 0xFF
TOKEN_ERROR = 0xAA
TOKEN_INFO = 0xAB

ENV_DATABASE = 1
ENV_LANGUAGE = 2
ENV_PACKET_SIZE = 4
ENV_COLLATION = 7
ENV_BEGIN_TRANSACTION = 8
ENV_COMMIT_TRANSACTION = 9
ENV_ROLLBACK_TRANSACTION = 10

# What LOGINACK says for each version, and the minor number a LOGIN7's version asks for.
TDS_VERSIONS = {1: 0x71000001, 2: 0x72090002, 3: 0x730B0003, 4: 0x74000004}

# SQL_Latin1_General_CP1_CI_AS (sort order 52, Windows-1252) and
# Latin1_General_100_CI_AS_SC_UTF8 (a Windows collation with the UTF-8 flag, code page 65001).
COLLATION_CP1252 = bytes.fromhex("0904d00034")
COLLATION_UTF8 = struct.pack("<I", 0x0409 | 0x00D00000 | 0x04000000 | 2 << 28) + b"\x00"
UTF8_FLAG = 0x04000000


# Decimal's default context keeps 28 digits; numeric(38) needs more, and rounding as SQL Server does.
EXACT = decimal.Context(prec=80, rounding=decimal.ROUND_HALF_UP)


class ProtocolError(Exception):
    """The client sent something this server cannot read."""


def minor_version(login_version):
    """The minor number (1 to 4) of the TDS 7 version a LOGIN7 asks for."""
    if login_version >> 24 == 0x07:  # 7.0 and 7.1 as older clients spell them
        return min((login_version >> 16) & 0xFF, 4)
    return max(0, min((login_version >> 24) - 0x70, 4))


def collation_codec(collation):
    """The Python codec of the code page a collation's bytes name."""
    if len(collation) == 5 and struct.unpack("<I", collation[:4])[0] & UTF8_FLAG:
        return "utf-8"
    return "cp1252"


def packets(kind, payload, size, spid=0):
    """A message split into packets of at most size bytes; the last one carries end-of-message."""
    room = size - HEADER_SIZE
    chunks = [payload[i:i + room] for i in range(0, len(payload), room)] or [b""]
    result = []
    for number, chunk in enumerate(chunks, start=1):
        status = STATUS_EOM if number == len(chunks) else 0
        result.append(struct.pack(">BBHHBB", kind, status, len(chunk) + HEADER_SIZE, spid, number % 256, 0) + chunk)
    return result


class Reader:
    """Reads a request's payload front to back; running short is a ProtocolError."""

    def __init__(self, data, position=0):
        self.data = data
        self.position = position

    def take(self, count):
        if count < 0 or self.position + count > len(self.data):
            raise ProtocolError(f"request ends early: {count} bytes wanted at {self.position} of {len(self.data)}")
        chunk = self.data[self.position:self.position + count]
        self.position += count
        return chunk

    def unpack(self, layout):
        return struct.unpack(layout, self.take(struct.calcsize(layout)))[0]

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return self.unpack("<H")

    def u32(self):
        return self.unpack("<I")

    def b_varchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")

    def us_varchar(self):
        return self.take(self.u16() * 2).decode("utf-16-le")

    def at_end(self):
        return self.position >= len(self.data)


def skip_all_headers(reader):
    """Skips the ALL_HEADERS that TDS 7.2 and later put before a request; returns the transaction
    descriptor found there, or None."""
    start = reader.position
    total = reader.u32()
    if total < 4 or start + total > len(reader.data):
        raise ProtocolError(f"ALL_HEADERS of {total} bytes")
    descriptor = None
    while reader.position < start + total:
        length = reader.u32()
        kind = reader.u16()
        body = reader.take(length - 6)
        if kind == 2:
            descriptor = body[:8]
    return descriptor


# ---- Types ---------------------------------------------------------------------------------------

INTEGER_SIZES = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}
INTEGER_RANGES = {
    "tinyint": (0, 255),
    "smallint": (-(2**15), 2**15 - 1),
    "int": (-(2**31), 2**31 - 1),
    "bigint": (-(2**63), 2**63 - 1),
}
MONEY_LIMIT = decimal.Decimal("922337203685477.5807")
ALIASES = {"integer": "int", "dec": "decimal", "char": "varchar", "nchar": "nvarchar", "double": "float"}
_TYPE_TEXT = re.compile(r"^\s*(\w+)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$")


class SqlType:
    """A type as T-SQL names it: int, varchar(300), nvarchar(max) (length -1), numeric(18,0)..."""

    def __init__(self, name, length=0, precision=0, scale=0):
        self.name = name
        self.length = length
        self.precision = precision
        self.scale = scale

    @classmethod
    def parse(cls, text, default_length=1):
        """A type from its T-SQL text; ValueError for one this server does not speak."""
        match = _TYPE_TEXT.match(text)
        if not match:
            raise ValueError(f"not a type: {text!r}")
        name, first, second = match.group(1).lower(), match.group(2), match.group(3)
        name = ALIASES.get(name, name)
        if name in ("varchar", "nvarchar"):
            if first is None:
                return cls(name, default_length)
            length = -1 if first.lower() == "max" else int(first)
            if length == 0 or length > (4000 if name == "nvarchar" else 8000):
                raise ValueError(f"length out of range: {text!r}")
            return cls(name, length)
        if name in ("decimal", "numeric"):
            precision = int(first) if first else 18
            scale = int(second) if second else 0
            if not 1 <= precision <= 38 or scale > precision:
                raise ValueError(f"precision or scale out of range: {text!r}")
            return cls(name, precision=precision, scale=scale)
        if first is None and (name in INTEGER_SIZES or name in ("bit", "datetime", "money", "float")):
            return cls(name)
        raise ValueError(f"not a type this server speaks: {text!r}")

    def __str__(self):
        if self.name in ("varchar", "nvarchar"):
            return f"{self.name}({'max' if self.length < 0 else self.length})"
        if self.name in ("decimal", "numeric"):
            return f"{self.name}({self.precision},{self.scale})"
        return self.name

    def is_text(self):
        return self.name in ("varchar", "nvarchar")

    def is_exact_number(self):
        return self.name in ("money", "decimal", "numeric")


def _decimal_size(precision):
    return 4 if precision <= 9 else 8 if precision <= 19 else 12 if precision <= 28 else 16


def _u16(value):
    return struct.pack("<H", value)


def b_varchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = text.encode("utf-16-le")
    return _u16(len(data) // 2) + data


def type_info(sql_type, nullable, collation):
    """TYPE_INFO: fixed-length types for columns without NULLs, as SQL Server sends them."""
    name = sql_type.name
    if name in INTEGER_SIZES:
        size = INTEGER_SIZES[name]
        return bytes([0x26, size]) if nullable else bytes([{1: 0x30, 2: 0x34, 4: 0x38, 8: 0x7F}[size]])
    fixed = {"bit": (0x68, 1, 0x32), "float": (0x6D, 8, 0x3E), "datetime": (0x6F, 8, 0x3D), "money": (0x6E, 8, 0x3C)}
    if name in fixed:
        variable, size, fixed_code = fixed[name]
        return bytes([variable, size]) if nullable else bytes([fixed_code])
    if name in ("decimal", "numeric"):
        code = 0x6A if name == "decimal" else 0x6C
        return bytes([code, _decimal_size(sql_type.precision) + 1, sql_type.precision, sql_type.scale])
    if name == "varchar":
        return bytes([0xA7]) + _u16(0xFFFF if sql_type.length < 0 else sql_type.length) + collation
    if name == "nvarchar":
        return bytes([0xE7]) + _u16(0xFFFF if sql_type.length < 0 else sql_type.length * 2) + collation
    raise ValueError(f"no TYPE_INFO for {sql_type}")


def datetime_parts(value):
    """Days since 1900-01-01 and three-hundredths of a second since midnight."""
    microseconds = ((value.hour * 60 + value.minute) * 60 + value.second) * 1_000_000 + value.microsecond
    ticks = (microseconds * 300 + 500_000) // 1_000_000
    days = (value.date() - datetime.date(1900, 1, 1)).days
    if ticks >= 300 * 86400:
        days, ticks = days + 1, 0
    return days, ticks


def encode_value(sql_type, value, nullable, codec):
    """One value of a ROW, NBCROW or RETURNVALUE."""
    name = sql_type.name
    if value is None:
        if not nullable:
            raise ValueError(f"NULL in a {sql_type} column that does not allow it")
        if name in ("varchar", "nvarchar"):
            return b"\xff" * 8 if sql_type.length < 0 else b"\xff\xff"
        return b"\x00"
    prefix = (lambda size: bytes([size])) if nullable else (lambda size: b"")
    if name in INTEGER_SIZES:
        size = INTEGER_SIZES[name]
        return prefix(size) + int(value).to_bytes(size, "little", signed=name != "tinyint")
    if name == "bit":
        return prefix(1) + bytes([1 if value else 0])
    if name == "float":
        return prefix(8) + struct.pack("<d", float(value))
    if name == "datetime":
        return prefix(8) + struct.pack("<iI", *datetime_parts(value))
    if name == "money":
        units = int(EXACT.to_integral_value(EXACT.scaleb(decimal.Decimal(value), 4)))
        return prefix(8) + struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)
    if name in ("decimal", "numeric"):
        units = int(EXACT.to_integral_value(EXACT.scaleb(decimal.Decimal(value), sql_type.scale)))
        size = _decimal_size(sql_type.precision)
        return bytes([size + 1, 1 if units >= 0 else 0]) + abs(units).to_bytes(size, "little")
    if name in ("varchar", "nvarchar"):
        data = value.encode("utf-16-le") if name == "nvarchar" else value.encode(codec, "replace")
        if sql_type.length < 0:  # partially length-prefixed: the length, one chunk, a terminator
            chunk = struct.pack("<I", len(data)) + data if data else b""
            return struct.pack("<Q", len(data)) + chunk + b"\x00\x00\x00\x00"
        return _u16(len(data)) + data
    raise ValueError(f"cannot encode a {sql_type}")


# ---- Tokens --------------------------------------------------------------------------------------


class Column:
    def __init__(self, name, sql_type, nullable=True, identity=False):
        self.name = name
        self.type = sql_type
        self.nullable = nullable
        self.identity = identity


def done(token, status, count, minor, command=0):
    layout = "<BHHQ" if minor >= 2 else "<BHHI"
    return struct.pack(layout, token, status, command, count or 0)


def envchange(kind, new, old):
    def part(value):
        return b_varchar(value) if isinstance(value, str) else bytes([len(value)]) + value

    body = bytes([kind]) + part(new) + part(old)
    return bytes([0xE3]) + _u16(len(body)) + body


def message(token, number, state, severity, text, server, minor, procedure="", line=1):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(server)
            + b_varchar(procedure) + (struct.pack("<I", line) if minor >= 2 else _u16(line)))
    return bytes([token]) + _u16(len(body)) + body


def loginack(minor, program, product_version):
    major, minor_number, build = (int(part) for part in (product_version.split(".") + ["0", "0"])[:3])
    body = (bytes([1]) + struct.pack(">I", TDS_VERSIONS[minor]) + b_varchar(program)
            + bytes([major & 0xFF, minor_number & 0xFF, (build >> 8) & 0xFF, build & 0xFF]))
    return bytes([0xAD]) + _u16(len(body)) + body


def _user_type(minor):
    return struct.pack("<I", 0) if minor >= 2 else _u16(0)


def column_flags(column):
    # Nullable, updatability unknown, identity, as SQL Server marks them.
    return (0x01 if column.nullable else 0) | (0x10 if column.identity else 0x08)


def colmetadata(columns, minor, collation):
    body = _u16(len(columns))
    for column in columns:
        body += (_user_type(minor) + _u16(column_flags(column)) + type_info(column.type, column.nullable, collation)
                 + b_varchar(column.name))
    return bytes([0x81]) + body


def row(columns, values, minor, codec):
    """ROW, or NBCROW from TDS 7.3 on when the row holds NULLs, as SQL Server chooses."""
    if minor >= 3 and any(value is None for value in values):
        bitmap = bytearray((len(columns) + 7) // 8)
        data = b""
        for index, (column, value) in enumerate(zip(columns, values)):
            if value is None:
                bitmap[index // 8] |= 1 << (index % 8)
            else:
                data += encode_value(column.type, value, column.nullable, codec)
        return bytes([0xD2]) + bytes(bitmap) + data
    return bytes([0xD1]) + b"".join(
        encode_value(column.type, value, column.nullable, codec) for column, value in zip(columns, values))


def returnstatus(value):
    return bytes([0x79]) + struct.pack("<i", value)


def returnvalue(ordinal, name, sql_type, value, minor, collation, codec):
    return (bytes([0xAC]) + _u16(ordinal) + b_varchar(name) + bytes([0x01]) + _user_type(minor)
            + _u16(0x09) + type_info(sql_type, True, collation) + encode_value(sql_type, value, True, codec))


# ---- Parameters as clients send them --------------------------------------------------------------

# Fixed-length types: code -> (name, size).
_FIXED = {0x1F: ("null", 0), 0x30: ("tinyint", 1), 0x32: ("bit", 1), 0x34: ("smallint", 2), 0x38: ("int", 4),
          0x3A: ("smalldatetime", 4), 0x3B: ("real", 4), 0x3C: ("money", 8), 0x3D: ("datetime", 8),
          0x3E: ("float", 8), 0x7A: ("smallmoney", 4), 0x7F: ("bigint", 8)}
# Types whose values have a one-byte length.
_BYTELEN = {0x24: "uniqueidentifier", 0x26: "int", 0x68: "bit", 0x6A: "decimal", 0x6C: "numeric", 0x6D: "float",
            0x6E: "money", 0x6F: "datetime", 0x28: "date", 0x29: "time", 0x2A: "datetime2", 0x2B: "datetimeoffset"}
# Types whose values have a two-byte length (or are partially length-prefixed when declared max).
_USHORTLEN = {0xA7: "varchar", 0xAF: "char", 0xE7: "nvarchar", 0xEF: "nchar", 0xA5: "varbinary", 0xAD: "binary"}
# Types whose values have a four-byte length.
_LONGLEN = {0x23: "text", 0x63: "ntext", 0x22: "image"}


class TypeInfo:
    """A parameter's TYPE_INFO as read from a request."""

    def __init__(self, code, size=0, precision=0, scale=0, collation=b""):
        self.code = code
        self.size = size
        self.precision = precision
        self.scale = scale
        self.collation = collation

    def name(self):
        """The type as T-SQL names it, for logs and failure messages."""
        code, size = self.code, self.size
        if code in _FIXED:
            return _FIXED[code][0]
        if code == 0x26:
            return {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}.get(size, f"intn({size})")
        if code in (0x6D, 0x6E, 0x6F):
            small = {0x6D: "real", 0x6E: "smallmoney", 0x6F: "smalldatetime"}
            return small[code] if size == 4 else _BYTELEN[code]
        if code in (0x6A, 0x6C):
            return f"{_BYTELEN[code]}({self.precision},{self.scale})"
        if code in (0x29, 0x2A, 0x2B):
            return f"{_BYTELEN[code]}({self.scale})"
        if code in _USHORTLEN:
            if size == 0xFFFF:
                return f"{_USHORTLEN[code]}(max)"
            return f"{_USHORTLEN[code]}({size // 2 if code in (0xE7, 0xEF) else size})"
        return _BYTELEN.get(code) or _LONGLEN[code]

    def is_unicode(self):
        return self.code in (0xE7, 0xEF, 0x63)


def read_type_info(reader):
    code = reader.u8()
    if code in _FIXED or code == 0x28:
        return TypeInfo(code)
    if code in (0x29, 0x2A, 0x2B):
        return TypeInfo(code, scale=reader.u8())
    if code in (0x6A, 0x6C):
        size = reader.u8()
        return TypeInfo(code, size, reader.u8(), reader.u8())
    if code in _BYTELEN:
        return TypeInfo(code, reader.u8())
    if code in _USHORTLEN:
        size = reader.u16()
        collation = reader.take(5) if code in (0xA7, 0xAF, 0xE7, 0xEF) else b""
        return TypeInfo(code, size, collation=collation)
    if code in _LONGLEN:
        size = reader.u32()
        collation = reader.take(5) if code != 0x22 else b""
        return TypeInfo(code, size, collation=collation)
    raise ProtocolError(f"parameter of TDS type 0x{code:02X}, which this server does not read")


def _read_plp(reader):
    total = reader.unpack("<Q")
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    data = b""
    while True:
        length = reader.u32()
        if length == 0:
            return data
        data += reader.take(length)


def _decode_text(info, data):
    if info.code in (0xA5, 0xAD, 0x22):
        return bytes(data)
    return data.decode("utf-16-le" if info.is_unicode() else collation_codec(info.collation), "replace")


def _time_of_day(data, scale):
    units = int.from_bytes(data, "little")
    microseconds = units * 10 ** 6 // 10 ** scale
    return datetime.timedelta(microseconds=microseconds)


def read_value(reader, info):
    """A parameter's value as a Python value (None for NULL)."""
    code = info.code
    if code in _FIXED:
        data = reader.take(_FIXED[code][1])
        return None if code == 0x1F else _fixed_value(code, data)
    if code in _BYTELEN:
        length = reader.u8()
        if length == 0:
            return None
        data = reader.take(length)
        if code == 0x26:
            return int.from_bytes(data, "little", signed=length != 1)
        if code == 0x68:
            return 1 if data[0] else 0
        if code == 0x6D:
            return struct.unpack("<f" if length == 4 else "<d", data)[0]
        if code == 0x6E:
            return _fixed_value(0x7A if length == 4 else 0x3C, data)
        if code == 0x6F:
            return _fixed_value(0x3A if length == 4 else 0x3D, data)
        if code in (0x6A, 0x6C):
            units = int.from_bytes(data[1:], "little")
            return EXACT.scaleb(decimal.Decimal(units if data[0] else -units), -info.scale)
        if code == 0x24:
            return str(uuid.UUID(bytes_le=bytes(data)))
        if code == 0x28:
            return datetime.date(1, 1, 1) + datetime.timedelta(days=int.from_bytes(data, "little"))
        time_size = length - 3 if code == 0x2A else length - 5 if code == 0x2B else length
        time = _time_of_day(data[:time_size], info.scale)
        if code == 0x29:
            return (datetime.datetime(1900, 1, 1) + time).time()
        days = int.from_bytes(data[time_size:time_size + 3], "little")
        return datetime.datetime(1, 1, 1) + datetime.timedelta(days=days) + time
    if code in _USHORTLEN:
        if info.size == 0xFFFF:
            data = _read_plp(reader)
            return None if data is None else _decode_text(info, data)
        length = reader.u16()
        return None if length == 0xFFFF else _decode_text(info, reader.take(length))
    length = reader.unpack("<i")
    return None if length < 0 else _decode_text(info, reader.take(length))


def _fixed_value(code, data):
    if code in (0x30, 0x34, 0x38, 0x7F):
        return int.from_bytes(data, "little", signed=code != 0x30)
    if code == 0x32:
        return 1 if data[0] else 0
    if code == 0x3B:
        return struct.unpack("<f", data)[0]
    if code == 0x3E:
        return struct.unpack("<d", data)[0]
    if code == 0x3C:
        high, low = struct.unpack("<iI", data)
        return EXACT.scaleb(decimal.Decimal((high << 32) | low), -4)
    if code == 0x7A:
        return EXACT.scaleb(decimal.Decimal(struct.unpack("<i", data)[0]), -4)
    if code == 0x3D:
        days, ticks = struct.unpack("<iI", data)
        milliseconds = (ticks * 10 + 1) // 3  # 1/300 s rounds to .000, .003 or .007 as SQL Server shows it
        return datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days, milliseconds=milliseconds)
    if code == 0x3A:
        days, minutes = struct.unpack("<HH", data)
        return datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days, minutes=minutes)
    raise ProtocolError(f"fixed type 0x{code:02X}")

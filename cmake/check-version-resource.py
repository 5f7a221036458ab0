#!/usr/bin/env python3
"""Checks the version resource of a Windows file as Windows and installers read it: the fixed
file and product versions, and in the string table of the first translation the versions, the
product, the publisher, the copyright and a description.

    check-version-resource.py FILE VERSION PRODUCT COMPANY COPYRIGHT"""

import struct
import sys

RT_VERSION = 16


class Invalid(Exception):
    pass


def unpack(data, offset, layout):
    size = struct.calcsize(layout)
    if offset < 0 or offset + size > len(data):
        raise Invalid("truncated")
    return struct.unpack_from(layout, data, offset)


def version_resource(data):
    """The bytes of the first RT_VERSION resource of a PE file."""
    if data[:2] != b"MZ":
        raise Invalid("not a PE file")
    (header,) = unpack(data, 0x3C, "<I")
    if data[header:header + 4] != b"PE\0\0":
        raise Invalid("not a PE file")
    _, sections, _, _, _, optional_size, _ = unpack(data, header + 4, "<HHIIIHH")
    optional = header + 24
    (magic,) = unpack(data, optional, "<H")
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise Invalid("unknown optional header")
    resource_rva, _ = unpack(data, directories + 2 * 8, "<II")
    if resource_rva == 0:
        raise Invalid("carries no resources")
    table = optional + optional_size
    mapping = [unpack(data, table + 40 * i + 8, "<IIII") for i in range(sections)]

    def at(rva):
        for virtual_size, address, raw_size, raw in mapping:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise Invalid(f"address {rva:#x} lies in no section")

    root = at(resource_rva)

    def entries(directory):
        named, numbered = unpack(data, root + directory + 12, "<HH")
        return [unpack(data, root + directory + 16 + 8 * i, "<II") for i in range(named + numbered)]

    version = next((target for name, target in entries(0) if name == RT_VERSION), None)
    if version is None:
        raise Invalid("carries no version resource")
    while version & 0x80000000:  # a subdirectory: name, then language; the first of each
        inner = entries(version & 0x7FFFFFFF)
        if not inner:
            raise Invalid("its version resource is empty")
        version = inner[0][1]
    rva, size, _, _ = unpack(data, root + version, "<IIII")
    start = at(rva)
    return data[start:start + size]


def blocks(data, offset, end):
    """The (key, value bytes, value type, children) of each block between offset and end."""
    while offset + 6 <= end:
        length, value_length, value_type = unpack(data, offset, "<HHH")
        if length < 6 or offset + length > end:
            raise Invalid("a block overruns its parent")
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
            if key_end >= offset + length:
                raise Invalid("a key without its end")
        key = data[offset + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        if value_type == 1 and value_length:  # text, whose length some tools give in bytes: up to its end
            text = data[value:offset + length]
            value_size = next((i for i in range(0, len(text) - 1, 2) if text[i:i + 2] == b"\0\0"), len(text))
            contents = text[:value_size]
            value_size = min(value_size + 2, len(text))
        else:
            value_size = value_length
            contents = data[value:value + value_size]
        children = (value + value_size + 3) & ~3
        yield key, contents, value_type, (children, offset + length)
        offset = (offset + length + 3) & ~3


def read(resource):
    """The fixed file and product versions and the strings of the first translation."""
    root = list(blocks(resource, 0, len(resource)))
    if not root or root[0][0] != "VS_VERSION_INFO":
        raise Invalid("no VS_VERSION_INFO")
    _, fixed, _, (start, end) = root[0]
    signature, _, file_ms, file_ls, product_ms, product_ls = unpack(fixed, 0, "<IIIIII")
    if signature != 0xFEEF04BD:
        raise Invalid("no fixed file information")
    numbers = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    children = {key: (value, span) for key, value, _, span in blocks(resource, start, end)}
    translations = [value for key, value, _, _ in blocks(resource, *children.get("VarFileInfo", (b"", (0, 0)))[1])
                    if key == "Translation"]
    if not translations or len(translations[0]) < 4:
        raise Invalid("no translation")
    language, code_page = unpack(translations[0], 0, "<HH")
    table = f"{language:04X}{code_page:04X}"
    strings = {}
    for key, _, _, span in blocks(resource, *children.get("StringFileInfo", (b"", (0, 0)))[1]):
        if key.upper() == table:
            strings = {name: value.decode("utf-16-le") for name, value, _, _ in blocks(resource, *span)}
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), table, strings


def main():
    path, version, product, company, copyright_text = sys.argv[1:6]
    try:
        with open(path, "rb") as file:
            file_version, product_version, table, strings = read(version_resource(file.read()))
    except (Invalid, OSError, UnicodeDecodeError) as error:
        sys.exit(f"{path}: {error}")
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": product,
                "CompanyName": company, "LegalCopyright": copyright_text}
    wrong = [f"{key} is {strings.get(key)!r}, not {value!r}" for key, value in expected.items()
             if strings.get(key) != value]
    if not strings.get("FileDescription"):
        wrong.append("FileDescription is empty")
    if (file_version, product_version) != (version, version):
        wrong.append(f"the fixed versions are {file_version} and {product_version}, not {version}")
    if wrong:
        sys.exit(f"{path}: in the string table {table} of its version resource, " + "; ".join(wrong))
    print(f"{path}: version {version}, string table {table}:")
    for key, value in sorted(strings.items()):
        print(f"  {key}: {value}")


if __name__ == "__main__":
    main()

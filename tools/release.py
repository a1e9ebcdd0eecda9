#!/usr/bin/python3 -IB
"""Writes the server side of an Orvane release from an installation folder.

Into OUT it writes:

  SEWI.bin                           the server base address, scrambled with the program's
                                     ServerAddressKey; ships beside Orvane.exe (it is also one
                                     of the release files below)
  Version/server_version.ini         the version of INSTALL/Orvane.exe, for the start-up check
  Tavrin/GW2/Update/UpDate.ini       the manifest: every release file and its MD5
  Tavrin/GW2/Update/<files>          the release files
  Tavrin/GW2/UpdateLog/UpdateLog.ini the update log the updater shows

With --signing-key KEY it also writes the detached Ed25519 signatures of the two files the
programs trust everything else by:

  Version/server_version.ini.sig     the raw 64-byte signature of server_version.ini
  Tavrin/GW2/Update/UpDate.ini.sig   the raw 64-byte signature of UpDate.ini

KEY is a private key file made by --make-key-pair DIR, which writes DIR/release-key.private
(base64 of the 32-byte secret seed; keep it off the servers) and DIR/release-key.public (base64
of the 32-byte public key: the deployment setting UpdatePublicKey of every package).

Publish OUT so that the server base address names its root (the companion fetches
"<base>Version/server_version.ini") and the update server's base address (deployment setting
UpdateBaseUrl) names its "Tavrin/GW2/". Earlier output for these names is replaced; anything
else in OUT is left alone.
"""

import argparse
import base64
import binascii
import configparser
import fnmatch
import hashlib
import os
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEPLOY_SETTINGS_SOURCE = os.path.join(HERE, "..", "base", "DeploySettings.cpp")
UPDATE_FOLDER = os.path.join("Tavrin", "GW2", "Update")
UPDATE_LOG_FOLDER = os.path.join("Tavrin", "GW2", "UpdateLog")
# The updater's own working files never belong to a release.
ALWAYS_EXCLUDED = ["UpDate.ini", "LocalDate.ini", "Update_Logo.txt", "delete.bat", "*.tmp",
                   "*.sig"]
PRIVATE_KEY_NAME = "release-key.private"
PUBLIC_KEY_NAME = "release-key.public"


class ReleaseError(Exception):
    pass


# -- the server address file ---------------------------------------------------------------------

def default_key():
    """The program's built-in ServerAddressKey, read from its source so that it cannot drift."""
    with open(DEPLOY_SETTINGS_SOURCE, encoding="utf-8") as f:
        match = re.search(r'serverAddressKey\s*=\s*R"KEY\((.*?)\)KEY"', f.read(), re.DOTALL)
    if not match:
        raise ReleaseError("no serverAddressKey in " + DEPLOY_SETTINGS_SOURCE)
    return match.group(1).encode("ascii")


def key_from_deploy_ini(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8-sig") as f:
        parser.read_file(f)
    value = parser.get("Deploy", "ServerAddressKey", fallback=None)
    return value.encode("ascii") if value else default_key()


def scramble(address, key):
    """Each byte XOR the key byte (i mod key length), written as decimal followed by "^"."""
    if not key:
        raise ReleaseError("the server address key is empty")
    return "".join("%d^" % (byte ^ key[i % len(key)]) for i, byte in enumerate(address)).encode("ascii")


# -- release signatures --------------------------------------------------------------------------

def _nacl_signing():
    try:
        import nacl.signing
    except ImportError:
        raise ReleaseError("signing needs Debian's python3-nacl (scripts/bootstrap installs it)")
    return nacl.signing


def make_key_pair(folder):
    """Writes a new release key pair into `folder`; returns the public key text (base64).
    An existing pair is never overwritten: releases signed with it would stop installing."""
    signing = _nacl_signing()
    private_path = os.path.join(folder, PRIVATE_KEY_NAME)
    public_path = os.path.join(folder, PUBLIC_KEY_NAME)
    if os.path.exists(private_path) or os.path.exists(public_path):
        raise ReleaseError("a key pair already exists in " + folder)
    os.makedirs(folder, exist_ok=True)
    key = signing.SigningKey.generate()
    public = base64.b64encode(key.verify_key.encode()).decode("ascii")
    descriptor = os.open(private_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "w", encoding="ascii") as f:
        f.write(base64.b64encode(key.encode()).decode("ascii") + "\n")
    with open(public_path, "w", encoding="ascii") as f:
        f.write(public + "\n")
    return public


def load_signing_key(path):
    signing = _nacl_signing()
    with open(path, encoding="ascii") as f:
        text = f.read().strip()
    try:
        seed = base64.b64decode(text, validate=True)
    except (binascii.Error, ValueError):
        seed = b""
    if len(seed) != 32:
        raise ReleaseError("%s is not a release private key (base64 of 32 bytes)" % path)
    return signing.SigningKey(seed)


def public_key_text(signing_key):
    return base64.b64encode(signing_key.verify_key.encode()).decode("ascii")


def sign_file(signing_key, path):
    """Writes path + ".sig": the raw 64-byte detached signature of the file's exact bytes."""
    with open(path, "rb") as f:
        signature = signing_key.sign(f.read()).signature
    write_bytes(path + ".sig", signature)


# -- the version resource of a Windows program ---------------------------------------------------

def _u16(data, offset):
    return struct.unpack_from("<H", data, offset)[0]


def _u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def _version_resource(data):
    """The bytes of the first RT_VERSION resource of a PE file."""
    if data[:2] != b"MZ":
        raise ReleaseError("not a Windows program")
    pe = _u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ReleaseError("not a Windows program")
    sections_count = _u16(data, pe + 6)
    optional_size = _u16(data, pe + 20)
    optional = pe + 24
    directories = optional + (96 if _u16(data, optional) == 0x10B else 112)
    resource_rva = _u32(data, directories + 2 * 8)
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, at + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset_of(rva):
        for address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ReleaseError("broken resource section")

    if resource_rva == 0:
        raise ReleaseError("no resources")
    root = offset_of(resource_rva)

    def entries(directory):
        named, numbered = _u16(data, directory + 12), _u16(data, directory + 14)
        for i in range(named + numbered):
            at = directory + 16 + 8 * i
            yield _u32(data, at), _u32(data, at + 4)

    def first_leaf(entry_target):
        while entry_target & 0x80000000:
            directory = root + (entry_target & 0x7FFFFFFF)
            entry_target = next(entries(directory), (None, None))[1]
            if entry_target is None:
                raise ReleaseError("empty resource directory")
        data_rva, size = _u32(data, root + entry_target), _u32(data, root + entry_target + 4)
        start = offset_of(data_rva)
        return data[start:start + size]

    for identifier, target in entries(root):
        if identifier == 16:  # RT_VERSION
            return first_leaf(target)
    raise ReleaseError("no version resource")


def _blocks(data, start, end):
    """The VS_VERSIONINFO-style blocks in data[start:end]: (key, type, value bytes, children)."""
    at = start
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        children_start = (value_start + value_size + 3) & ~3
        yield key, data[value_start:value_start + value_size], (children_start, at + length)
        at = (at + length + 3) & ~3


def file_version_text(path):
    """The FILEVERSION string (any letter case) from the string table of the first translation,
    which is what the companion compares."""
    with open(path, "rb") as f:
        resource = _version_resource(f.read())
    root = next(_blocks(resource, 0, len(resource)), None)
    if root is None or root[0] != "VS_VERSION_INFO":
        raise ReleaseError("broken version resource")
    start, end = root[2]
    tables, translation = {}, None
    for key, value, (child_start, child_end) in _blocks(resource, start, end):
        if key == "StringFileInfo":
            for table, _, (s, e) in _blocks(resource, child_start, child_end):
                tables[table.lower()] = {name.lower(): text.decode("utf-16-le").split("\0")[0]
                                         for name, text, _ in _blocks(resource, s, e)}
        elif key == "VarFileInfo":
            for name, var, _ in _blocks(resource, child_start, child_end):
                if name == "Translation" and len(var) >= 4 and translation is None:
                    translation = "%04x%04x" % struct.unpack_from("<HH", var, 0)
    text = tables.get(translation or "", {}).get("fileversion", "")
    if not text:
        raise ReleaseError("no FileVersion text for the first translation")
    return text


# -- the update tree -----------------------------------------------------------------------------

def release_files(install, excluded):
    """Relative names ("\\"-separated) of the files to publish, in the updater's order: ascending
    UTF-16 code units."""
    names = []
    for folder, subfolders, files in os.walk(install):
        subfolders.sort()
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), install).replace(os.sep, "\\")
            if any(fnmatch.fnmatchcase(relative, p) or fnmatch.fnmatchcase(name, p) for p in excluded):
                continue
            names.append(relative)
    return sorted(names, key=lambda n: n.encode("utf-16-be"))


def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            digest.update(piece)
    return digest.hexdigest()


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_release(install, out, server_base, key, version=None, update_log=None, excluded=(),
                 codepage="gbk", signing_key=None):
    if not re.match(r"^https?://[^/\s]+/(\S*/)?$", server_base):
        raise ReleaseError('the server base address must be an absolute http:// or https:// '
                           'address ending in "/", got %r' % server_base)
    if not os.path.isdir(install):
        raise ReleaseError("no installation folder " + install)
    if version is None:
        program = os.path.join(install, "Orvane.exe")
        if not os.path.isfile(program):
            raise ReleaseError("no Orvane.exe in %s; give --version" % install)
        version = file_version_text(program)

    sewi = scramble(server_base.encode(codepage), key)
    names = release_files(install, list(ALWAYS_EXCLUDED) + list(excluded) + ["SEWI.bin"])
    names = sorted(names + ["SEWI.bin"], key=lambda n: n.encode("utf-16-be"))

    shutil.rmtree(os.path.join(out, UPDATE_FOLDER), ignore_errors=True)
    write_bytes(os.path.join(out, "SEWI.bin"), sewi)
    version_file = os.path.join(out, "Version", "server_version.ini")
    write_bytes(version_file, (version + "\r\n").encode("ascii"))
    # A signature left from an earlier release would not match the new file.
    if os.path.exists(version_file + ".sig"):
        os.remove(version_file + ".sig")

    lines = []
    for name in names:
        destination = os.path.join(out, UPDATE_FOLDER, *name.split("\\"))
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        if name == "SEWI.bin":
            write_bytes(destination, sewi)
        else:
            shutil.copyfile(os.path.join(install, *name.split("\\")), destination)
        try:
            encoded_name = name.encode(codepage)
        except UnicodeEncodeError:
            raise ReleaseError("%r cannot be written in code page %s" % (name, codepage))
        lines.append(encoded_name + b"\t" + md5_of(destination).encode("ascii") + b"\r\n")
    manifest = os.path.join(out, UPDATE_FOLDER, "UpDate.ini")
    write_bytes(manifest, b"".join(lines))
    if signing_key is not None:
        sign_file(signing_key, manifest)
        sign_file(signing_key, version_file)

    if update_log is not None:
        with open(update_log, "rb") as f:
            log = f.read()
    else:
        log = ("版本 %s\r\n" % version).encode(codepage)
    write_bytes(os.path.join(out, UPDATE_LOG_FOLDER, "UpdateLog.ini"), log)
    return version, names


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="release.py", description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--make-key-pair", metavar="DIR",
                        help="only write a new release key pair into DIR and print its public key")
    parser.add_argument("--install", help="the installation folder to publish")
    parser.add_argument("--out", help="folder to write the server side into")
    parser.add_argument("--server-base",
                        help='the companion\'s server base address, for example "http://host/orvane/"')
    parser.add_argument("--signing-key", metavar="FILE",
                        help="sign UpDate.ini and server_version.ini with this private key file")
    key = parser.add_mutually_exclusive_group()
    key.add_argument("--key", help="ServerAddressKey to scramble with (default: the program's built-in key)")
    key.add_argument("--deploy-ini", help="take ServerAddressKey from this deploy.ini (built-in key when absent)")
    parser.add_argument("--version", help="the version to publish (default: FileVersion of INSTALL/Orvane.exe)")
    parser.add_argument("--update-log", help="file to publish as UpdateLog.ini (default: one line naming the version)")
    parser.add_argument("--exclude", action="append", default=[], metavar="PATTERN",
                        help="leave out files whose relative name or file name matches (repeatable)")
    parser.add_argument("--codepage", default="gbk",
                        help="code page of the manifest and the update log (default: gbk, as on a Chinese Windows)")
    args = parser.parse_args(argv)
    if args.make_key_pair is None:
        missing = [name for name in ("install", "out", "server_base") if getattr(args, name) is None]
        if missing:
            parser.error("the following arguments are required: " +
                         ", ".join("--" + name.replace("_", "-") for name in missing))
    return args


def main(argv=None):
    args = parse_arguments(argv)
    if args.make_key_pair is not None:
        try:
            public = make_key_pair(args.make_key_pair)
        except (ReleaseError, OSError) as error:
            print("release.py: %s" % error, file=sys.stderr)
            return 1
        print(public)
        return 0
    try:
        signing_key = load_signing_key(args.signing_key) if args.signing_key else None
        if args.key is not None:
            key = args.key.encode("ascii")
        elif args.deploy_ini:
            key = key_from_deploy_ini(args.deploy_ini)
        else:
            key = default_key()
        version, names = make_release(args.install, args.out, args.server_base, key, args.version,
                                      args.update_log, args.exclude, args.codepage, signing_key)
    except (ReleaseError, OSError) as error:
        print("release.py: %s" % error, file=sys.stderr)
        return 1
    signed = ", signed by %s" % public_key_text(signing_key) if signing_key else ""
    print("release %s: %d files, server base %s%s" % (version, len(names), args.server_base, signed))
    return 0


if __name__ == "__main__":
    sys.exit(main())

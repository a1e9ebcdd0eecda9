#!/usr/bin/python3 -IB
"""Writes the server side of an Orvane release from an installation folder.

Into OUT it writes, TREE being the update tree of this build (--tree, default "GW2"):

  SEWI.bin                             the server base address, scrambled with the program's
                                       ServerAddressKey; ships beside Orvane.exe (it is also one
                                       of the release files below)
  Version/server_version.ini           the version of INSTALL/Orvane.exe, for the companion's
                                       start-up check (shared by every tree of OUT)
  Tavrin/TREE/Version/server_version.ini  the same file, for the updater of this tree
  Tavrin/TREE/Update/UpDate.ini        the manifest: every release file and its MD5
  Tavrin/TREE/Update/<files>           the release files
  Tavrin/TREE/UpdateLog/UpdateLog.ini  the update log the updater shows

With --signing-key KEY every version file and manifest gets its signature beside it
("<file>.sig"): the raw 64-byte detached Ed25519 signature of

  b"Orvane release signature v1\0" + KIND + b"\0" + CHANNEL + b"\0" + VERSION + b"\0" + FILE

KIND being the file's name, CHANNEL the installation's UpdateChannel ("stable" unless its
deploy.ini names another) and VERSION the release version, so that a signed file of another
release or channel never passes for this one.

KEY is a private key file made by --make-key-pair DIR, which writes DIR/release-key.private
(base64 of the 32-byte secret seed; keep it off the servers) and DIR/release-key.public (base64
of the 32-byte public key: the deployment setting UpdatePublicKey of every package).

The installation's deploy.ini (INSTALL/deploy.ini unless --deploy-ini names another) decides:
with --signing-key it must carry that key's public half as UpdatePublicKey, and without one it
must carry none, since its programs would never install a release that does not match.

Publish OUT so that the server base address names its root (the companion fetches
"<base>Version/server_version.ini") and the update server's base address (deployment setting
UpdateBaseUrl) names its "Tavrin/TREE/". The tree is written beside the served one and switched
in by a rename, so that a half-written release is never served; the shared version file, which
announces the release to the companions, goes in place last. Anything else in OUT is left alone.
"""

import argparse
import base64
import binascii
import configparser
import fnmatch
import hashlib
import os
import re
import ctypes
import errno
import shutil
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEPLOY_SETTINGS_SOURCE = os.path.join(HERE, "..", "base", "DeploySettings.cpp")
DEFAULT_TREE = "GW2"
DEFAULT_CHANNEL = "stable"
VERSION_FILE = "server_version.ini"
MANIFEST = "UpDate.ini"
SIGNATURE_CONTEXT = b"Orvane release signature v1"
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


def read_deploy_settings(path):
    """The keys of section [Deploy] of a deploy.ini, named in lower case: the programs look up
    sections and keys in any letter case."""
    parser = configparser.ConfigParser(interpolation=None)
    try:
        with open(path, encoding="utf-8-sig") as f:
            parser.read_file(f)
    except configparser.Error as error:
        raise ReleaseError("%s is not a settings file the programs can read: %s" % (path, error))
    sections = [name for name in parser.sections() if name.lower() == "deploy"]
    if len(sections) > 1:
        raise ReleaseError("%s has more than one [Deploy] section" % path)
    return dict(parser.items(sections[0])) if sections else {}


def server_address_key(settings):
    """The installation's ServerAddressKey, else the program's built-in one."""
    value = settings.get("serveraddresskey")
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


def release_version_text(data):
    """The release version a version file carries, as signatures name it: its last line with
    anything but white space in it, without the surrounding white space."""
    version = b""
    for line in data.split(b"\n"):
        if line.strip():
            version = line.strip()
    return version


def signed_message(kind, channel, version, data):
    """The bytes a release signature covers; the programs build the same."""
    return b"\0".join([SIGNATURE_CONTEXT, kind, channel, version, data])


def signature_of(signing_key, kind, channel, version, data):
    """The raw 64-byte detached signature of `data` as the file `kind` of that release."""
    return signing_key.sign(signed_message(kind, channel, version, data)).signature


def check_release_key(deploy_ini, settings, signing_key):
    """Refuses a release that the installation's programs would not install."""
    public = settings.get("updatepublickey", "").strip()
    if signing_key is None:
        if public:
            raise ReleaseError("%s names the release key %s: an unsigned release would never "
                               "install there; give --signing-key" % (deploy_ini, public))
        return
    ours = public_key_text(signing_key)
    if not public:
        raise ReleaseError("%s names no UpdatePublicKey: its programs would not check the "
                           "signatures; put UpdatePublicKey=%s there" % (deploy_ini, ours))
    if public != ours:
        raise ReleaseError("%s names the release key %s, not the signing key's %s"
                           % (deploy_ini, public, ours))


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


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def replace_file(path, data):
    """Puts `data` at `path` in one step: a reader sees the old file or the new one."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    descriptor, temporary = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(descriptor, "wb") as f:
            f.write(data)
        os.chmod(temporary, 0o666 & ~_umask())
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def _exchange(first, second):
    """Swaps two folders in one step where Linux can (renameat2 with RENAME_EXCHANGE)."""
    renameat2 = getattr(ctypes.CDLL(None, use_errno=True), "renameat2", None)
    if renameat2 is None:
        return False
    at_current_folder, rename_exchange = -100, 2
    if renameat2(at_current_folder, os.fsencode(first), at_current_folder, os.fsencode(second),
                 rename_exchange) == 0:
        return True
    if ctypes.get_errno() in (errno.EINVAL, errno.ENOSYS):  # a file system that cannot
        return False
    raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()), second)


def switch_in(staging, target):
    """Makes the complete folder `staging` the folder `target`; the earlier one goes."""
    if not os.path.lexists(target):
        os.rename(staging, target)
        return
    if _exchange(staging, target):
        shutil.rmtree(staging)
        return
    # Two renames: for a moment there is no tree, but never half of one.
    retired = tempfile.mkdtemp(dir=os.path.dirname(target), prefix="." + os.path.basename(target) + ".old-")
    os.rmdir(retired)
    os.rename(target, retired)
    os.rename(staging, target)
    shutil.rmtree(retired)


def tree_name(tree):
    if (not tree or tree in (".", "..") or tree.startswith(".") or
            any(c in tree for c in "/\\\0") or tree != tree.strip()):
        raise ReleaseError("%r cannot name an update tree (one folder name)" % tree)
    return tree


def version_text(version):
    if not version.strip() or "\n" in version or "\r" in version or not version.isascii():
        raise ReleaseError("%r cannot be a release version (one line of ASCII)" % version)
    return version


def make_release(install, out, server_base, key=None, version=None, update_log=None, excluded=(),
                 codepage="gbk", signing_key=None, tree=DEFAULT_TREE, deploy_ini=None):
    """Publishes INSTALL into OUT; `deploy_ini` names the installation's settings when they are
    not INSTALL/deploy.ini, `key` the ServerAddressKey when not theirs."""
    if not re.match(r"^https?://[^/\s]+/(\S*/)?$", server_base):
        raise ReleaseError('the server base address must be an absolute http:// or https:// '
                           'address ending in "/", got %r' % server_base)
    if not os.path.isdir(install):
        raise ReleaseError("no installation folder " + install)
    tree = tree_name(tree)
    if deploy_ini is None and not os.path.isfile(os.path.join(install, "deploy.ini")):
        settings, deploy_ini = {}, os.path.join(install, "deploy.ini")
    else:
        deploy_ini = deploy_ini or os.path.join(install, "deploy.ini")
        settings = read_deploy_settings(deploy_ini)
    check_release_key(deploy_ini, settings, signing_key)
    channel = settings.get("updatechannel", DEFAULT_CHANNEL).strip()
    if signing_key is not None and (not channel or not channel.isascii() or "\0" in channel):
        raise ReleaseError("%s names the channel %r, which no signature can name" % (deploy_ini, channel))
    if key is None:
        key = server_address_key(settings)
    if version is None:
        program = os.path.join(install, "Orvane.exe")
        if not os.path.isfile(program):
            raise ReleaseError("no Orvane.exe in %s; give --version" % install)
        version = file_version_text(program)
    version = version_text(version)

    sewi = scramble(server_base.encode(codepage), key)
    version_file = (version + "\r\n").encode("ascii")
    names = release_files(install, list(ALWAYS_EXCLUDED) + list(excluded) + ["SEWI.bin"])
    names = sorted(names + ["SEWI.bin"], key=lambda n: n.encode("utf-16-be"))

    def signature(kind, data):
        # Both files are bound to the version that the version file announces.
        return signature_of(signing_key, kind.encode("ascii"), channel.encode("ascii"),
                            release_version_text(version_file), data)

    # The new tree grows beside the served one and replaces it whole.
    trees = os.path.join(out, "Tavrin")
    os.makedirs(trees, exist_ok=True)
    staging = tempfile.mkdtemp(dir=trees, prefix="." + tree + ".new-")
    try:
        os.chmod(staging, 0o777 & ~_umask())
        lines = []
        for name in names:
            destination = os.path.join(staging, "Update", *name.split("\\"))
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
        manifest = b"".join(lines)
        write_bytes(os.path.join(staging, "Update", MANIFEST), manifest)
        write_bytes(os.path.join(staging, "Version", VERSION_FILE), version_file)
        if signing_key is not None:
            write_bytes(os.path.join(staging, "Update", MANIFEST + ".sig"),
                        signature(MANIFEST, manifest))
            write_bytes(os.path.join(staging, "Version", VERSION_FILE + ".sig"),
                        signature(VERSION_FILE, version_file))

        if update_log is not None:
            with open(update_log, "rb") as f:
                log = f.read()
        else:
            log = ("版本 %s\r\n" % version).encode(codepage)
        write_bytes(os.path.join(staging, "UpdateLog", "UpdateLog.ini"), log)
        switch_in(staging, os.path.join(trees, tree))
    finally:
        shutil.rmtree(staging, ignore_errors=True)

    replace_file(os.path.join(out, "SEWI.bin"), sewi)
    # Last, the version file that announces the release to the companions, after its signature:
    # in between, a companion sees a pair that does not verify and simply starts.
    shared = os.path.join(out, "Version", VERSION_FILE)
    if signing_key is not None:
        replace_file(shared + ".sig", signature(VERSION_FILE, version_file))
    elif os.path.lexists(shared + ".sig"):
        os.remove(shared + ".sig")
    replace_file(shared, version_file)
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
    parser.add_argument("--tree", default=DEFAULT_TREE,
                        help='the update tree of this build below OUT/Tavrin/ (default: "GW2")')
    parser.add_argument("--signing-key", metavar="FILE",
                        help="sign UpDate.ini and server_version.ini with this private key file")
    key = parser.add_mutually_exclusive_group()
    key.add_argument("--key", help="ServerAddressKey to scramble with (default: the installation's, "
                                   "else the program's built-in key)")
    key.add_argument("--deploy-ini", help="the installation's settings, when not INSTALL/deploy.ini: "
                                          "UpdatePublicKey, UpdateChannel and ServerAddressKey")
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
        key = args.key.encode("ascii") if args.key is not None else None
        version, names = make_release(args.install, args.out, args.server_base, key, args.version,
                                      args.update_log, args.exclude, args.codepage, signing_key,
                                      args.tree, args.deploy_ini)
    except (ReleaseError, OSError) as error:
        print("release.py: %s" % error, file=sys.stderr)
        return 1
    signed = ", signed by %s" % public_key_text(signing_key) if signing_key else ""
    print("release %s: %d files in tree %s, server base %s%s"
          % (version, len(names), args.tree, args.server_base, signed))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3 -IB
"""Makes the releases the updater's end-to-end tests serve, with the release tool.

OUT/install               an installation: the Orvane stand-in (version 1.0.0.0), the updater
                          and some data files
OUT/server                what the release tool writes for it, as release 1.0.0.0
OUT/install-new-updater   the same with a different Updater.exe
OUT/server-new-updater    its release
OUT/keys                  the release key pair the releases are signed with
OUT/other-keys            another key pair
OUT/server-other-key      the first release signed with the other key
OUT/server-older          the first installation released as 0.9.0.0
OUT/server-beta           the first release signed for the channel "beta"
OUT/install-foreign       the first installation with an updater built for another machine
OUT/server-foreign        its release
OUT/*.ini                 the settings each release is made for (UpdatePublicKey, UpdateChannel)
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_install(folder, orvane, updater, updater_suffix=b""):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(orvane, os.path.join(folder, "Orvane.exe"))
    with open(updater, "rb") as f:
        write(os.path.join(folder, "Updater.exe"), f.read() + updater_suffix)
    rng = random.Random(5)
    write(os.path.join(folder, "readme.txt"), "Orvane 更新测试\r\n".encode("gbk"))
    write(os.path.join(folder, "skin", "ui", "button.png"), rng.randbytes(3000))
    # Large enough for a connection dropped in the middle.
    write(os.path.join(folder, "data", "big.bin"), rng.randbytes(1500000))
    write(os.path.join(folder, "data", "empty.dat"), b"")
    # A name outside ASCII: its URL carries the name's UTF-8 escapes.
    write(os.path.join(folder, "data", "激战2说明.txt"), "激战2 说明\r\n".encode("gbk"))
    # Characters that mean something in a URL: the name must reach the server as it is.
    write(os.path.join(folder, "data", "100% #1.txt"), b"percent and hash\r\n")
    write(os.path.join(folder, "user", "default", "config.ini"), b"[Setting]\r\nClose=1\r\n")


def other_machine(program):
    """The program with the machine of its PE header swapped between x86 and x64: what a
    release made from the other build carries."""
    data = bytearray(program)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0"
    machine = struct.unpack_from("<H", data, header + 4)[0]
    struct.pack_into("<H", data, header + 4, 0x14C if machine == 0x8664 else 0x8664)
    return bytes(data)


def settings(folder, name, keys, channel=None):
    """A deploy.ini naming the key pair in `keys` (and `channel`), made outside the installation
    so that it is not a release file."""
    with open(os.path.join(keys, "release-key.public"), encoding="ascii") as f:
        text = "[Deploy]\r\nUpdatePublicKey=%s\r\n" % f.read().strip()
    if channel is not None:
        text += "UpdateChannel=%s\r\n" % channel
    path = os.path.join(folder, name)
    write(path, text.encode("ascii"))
    return path


def release(tool, install, server, log, keys, deploy_ini, version="1.0.0.0"):
    shutil.rmtree(server, ignore_errors=True)
    subprocess.run([sys.executable, "-I", "-B", tool, "--install", install, "--out", server,
                    "--server-base", "http://127.0.0.1:8080/orvane/", "--version", version,
                    "--update-log", log, "--signing-key", os.path.join(keys, "release-key.private"),
                    "--deploy-ini", deploy_ini],
                   check=True, stdout=subprocess.DEVNULL)


def make_keys(tool, folder):
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([sys.executable, "-I", "-B", tool, "--make-key-pair", folder], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release-tool", required=True)
    parser.add_argument("--orvane", required=True)
    parser.add_argument("--updater", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    out, tool = args.out, args.release_tool
    keys, other_keys = os.path.join(out, "keys"), os.path.join(out, "other-keys")
    make_keys(tool, keys)
    make_keys(tool, other_keys)
    stable = settings(out, "stable.ini", keys)
    log = os.path.join(out, "UpdateLog.ini")
    write(log, "更新日志测试\r\n1. 修正若干问题\r\n".encode("gbk"))
    install = os.path.join(out, "install")
    make_install(install, args.orvane, args.updater)
    release(tool, install, os.path.join(out, "server"), log, keys, stable)
    release(tool, install, os.path.join(out, "server-other-key"), log, other_keys,
            settings(out, "other-key.ini", other_keys))
    release(tool, install, os.path.join(out, "server-older"), log, keys, stable, "0.9.0.0")
    release(tool, install, os.path.join(out, "server-beta"), log, keys,
            settings(out, "beta.ini", keys, "beta"))
    # Extra bytes after a program's image leave it runnable and change its digest.
    make_install(os.path.join(out, "install-new-updater"), args.orvane, args.updater,
                 b"\0newer updater build\0")
    release(tool, os.path.join(out, "install-new-updater"),
            os.path.join(out, "server-new-updater"), log, keys, stable)
    foreign = os.path.join(out, "install-foreign")
    make_install(foreign, args.orvane, args.updater)
    with open(args.updater, "rb") as f:
        write(os.path.join(foreign, "Updater.exe"), other_machine(f.read()))
    release(tool, foreign, os.path.join(out, "server-foreign"), log, keys, stable)
    return 0


if __name__ == "__main__":
    sys.exit(main())

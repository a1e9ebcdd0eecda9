#!/usr/bin/python3 -IB
"""Makes the releases the updater's end-to-end tests serve, with the release tool.

OUT/install               an installation: the Orvane stand-in, the updater and some data files
OUT/server                what the release tool writes for it
OUT/install-new-updater   the same with a different Updater.exe
OUT/server-new-updater    its release
OUT/keys                  the release key pair both releases are signed with
OUT/other-keys            another key pair
OUT/server-other-key      the first release signed with the other key
"""

import argparse
import os
import random
import shutil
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


def release(tool, install, server, log, keys):
    shutil.rmtree(server, ignore_errors=True)
    subprocess.run([sys.executable, "-I", "-B", tool, "--install", install, "--out", server,
                    "--server-base", "http://127.0.0.1:8080/orvane/", "--version", "1.0.0.0",
                    "--update-log", log, "--signing-key", os.path.join(keys, "release-key.private")],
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

    keys, other_keys = os.path.join(args.out, "keys"), os.path.join(args.out, "other-keys")
    make_keys(args.release_tool, keys)
    make_keys(args.release_tool, other_keys)
    log = os.path.join(args.out, "UpdateLog.ini")
    write(log, "更新日志测试\r\n1. 修正若干问题\r\n".encode("gbk"))
    make_install(os.path.join(args.out, "install"), args.orvane, args.updater)
    release(args.release_tool, os.path.join(args.out, "install"), os.path.join(args.out, "server"), log,
            keys)
    release(args.release_tool, os.path.join(args.out, "install"),
            os.path.join(args.out, "server-other-key"), log, other_keys)
    # Extra bytes after a program's image leave it runnable and change its digest.
    make_install(os.path.join(args.out, "install-new-updater"), args.orvane, args.updater,
                 b"\0newer updater build\0")
    release(args.release_tool, os.path.join(args.out, "install-new-updater"),
            os.path.join(args.out, "server-new-updater"), log, keys)
    return 0


if __name__ == "__main__":
    sys.exit(main())

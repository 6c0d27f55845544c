#!/usr/bin/env python3
"""Ed25519 signatures of a release, as the installer checks them.

A signature file (the signed file's name + ".sig") holds one line: the
base64 of the 64-byte Ed25519 signature. The server list is signed as it
is; a manifest ("directory.txt") as its release name, a newline, then its
bytes. Keys are PEM files:

  openssl genpkey -algorithm ed25519 -out release_key.pem     # private: keep it off the mirrors
  openssl pkey -in release_key.pem -pubout -out release_key.pub.pem

Signs with Python's `cryptography` module when it is installed, otherwise
with `openssl pkeyutl -sign -rawin`.

  release_sign.py KEY FILE [--bind NAME]     writes FILE.sig
  release_sign.py --verify PUBKEY FILE [--bind NAME]
"""

import argparse
import base64
import os
import subprocess
import sys
import tempfile

SUFFIX = ".sig"

try:
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives import serialization
    from cryptography.hazmat.primitives.asymmetric import ed25519
except ImportError:  # the openssl command serves instead
    ed25519 = None


class SignError(ValueError):
    pass


def message(data, bind=None):
    """The bytes a signature covers: a manifest's release name and a newline first."""
    return data if bind is None else bind.encode("utf-8") + b"\n" + data


def _openssl(args, data):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "message")
        with open(path, "wb") as f:
            f.write(data)
        run = subprocess.run(["openssl", "pkeyutl", "-rawin", "-in", path] + args,
                             capture_output=True, check=False)
    return run


def sign(key_path, data):
    """The 64-byte signature of data by the private key in key_path (PEM)."""
    if ed25519 is not None:
        with open(key_path, "rb") as f:
            key = serialization.load_pem_private_key(f.read(), password=None)
        if not isinstance(key, ed25519.Ed25519PrivateKey):
            raise SignError("%s is not an Ed25519 private key" % key_path)
        return key.sign(data)
    run = _openssl(["-sign", "-inkey", key_path], data)
    if run.returncode != 0 or len(run.stdout) != 64:
        raise SignError("openssl could not sign with %s: %s" % (key_path, run.stderr.decode(errors="replace")))
    return run.stdout


def verify(public_key_path, data, signature):
    if ed25519 is not None:
        with open(public_key_path, "rb") as f:
            key = serialization.load_pem_public_key(f.read())
        if not isinstance(key, ed25519.Ed25519PublicKey):
            raise SignError("%s is not an Ed25519 public key" % public_key_path)
        try:
            key.verify(signature, data)
            return True
        except InvalidSignature:
            return False
    with tempfile.TemporaryDirectory() as tmp:
        sig_path = os.path.join(tmp, "sig")
        with open(sig_path, "wb") as f:
            f.write(signature)
        run = _openssl(["-verify", "-pubin", "-inkey", public_key_path, "-sigfile", sig_path], data)
    return run.returncode == 0


def signature_line(signature):
    return base64.b64encode(signature) + b"\n"


def read_signature_line(line):
    text = line[:-1] if line.endswith(b"\n") else line
    text = text[:-1] if text.endswith(b"\r") else text
    signature = base64.b64decode(text, validate=True)
    if len(signature) != 64:
        raise SignError("a signature line holds %d bytes, not 64" % len(signature))
    return signature


def write_signature(key_path, path, bind=None):
    """Signs the file at path (bound to bind) into path + ".sig"; returns that path."""
    with open(path, "rb") as f:
        data = f.read()
    target = path + SUFFIX
    with open(target, "wb") as f:
        f.write(signature_line(sign(key_path, message(data, bind))))
    return target


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("key", nargs="?", help="private key (PEM) to sign with")
    p.add_argument("file", help="file to sign (or check)")
    p.add_argument("--bind", metavar="NAME", help="the release name a manifest is bound to")
    p.add_argument("--verify", metavar="PUBKEY", help="check FILE.sig with this public key instead")
    args = p.parse_args(argv)
    try:
        if args.verify:
            with open(args.file + SUFFIX, "rb") as f:
                signature = read_signature_line(f.read())
            with open(args.file, "rb") as f:
                ok = verify(args.verify, message(f.read(), args.bind), signature)
            print("%s: %s" % (args.file, "good signature" if ok else "BAD signature"))
            return 0 if ok else 1
        if not args.key:
            p.error("give the private key to sign with")
        print(write_signature(args.key, args.file, args.bind))
    except (OSError, ValueError, subprocess.SubprocessError) as error:
        print("release_sign: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

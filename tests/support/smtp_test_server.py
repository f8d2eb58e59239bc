#!/usr/bin/python3
"""Local SMTP servers for the mail tests (Debian's aiosmtpd, run by /usr/bin/python3).

    smtp_test_server.py SPOOL_DIR

Makes a test certificate authority and two server certificates in SPOOL_DIR (one for
127.0.0.1/localhost, one for another host name), starts one server per kind on free
loopback ports and prints one line of JSON when all listen:

    {"ca": ".../ca.pem", "starttls": PORT, "implicit": PORT, "wronghost": PORT,
     "plain": PORT, "user": "...", "password": "..."}

  starttls   STARTTLS offered and required before AUTH and MAIL; AUTH PLAIN/LOGIN
  implicit   TLS from the first byte (port 465 style), AUTH required
  wronghost  TLS from the first byte with a certificate for another host name
  plain      no TLS at all (STARTTLS is not offered), no AUTH

Every accepted message is saved as N.json: the envelope, the client's connection, the
authenticated user, and the message as Python's own e-mail parser reads it (decoded
headers, every part with its type, file name, text and SHA-256), plus the raw bytes in
N.eml. A recipient starting with "rechazo@" is refused with 550; after a message to
one starting with "cierre@" the server closes the connection, as servers do with one
left idle. Runs until its standard input closes (the test that started it ends).
"""

import asyncio
import hashlib
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

USER = "facturas@velmora.test"
PASSWORD = "s3cr3to-de-prueba"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(d):
    ca_key, ca = os.path.join(d, "ca.key"), os.path.join(d, "ca.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2",
            "-subj", "/CN=Velmora test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    certs = {}
    for name, san in (("server", "DNS:localhost,IP:127.0.0.1"), ("otro", "DNS:otro.example")):
        key, csr, crt = (os.path.join(d, name + ext) for ext in (".key", ".csr", ".pem"))
        ext = os.path.join(d, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=%s\nextendedKeyUsage=serverAuth\n" % san)
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + name)
        openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", crt,
                "-days", "2", "-extfile", ext)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(crt, key)
        certs[name] = context
    return ca, certs


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def describe(message):
    parts = []
    for part in message.walk():
        if part.is_multipart():
            parts.append({"type": part.get_content_type()})
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "encoding": part.get("Content-Transfer-Encoding", ""),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "sha256": hashlib.sha256(payload).hexdigest(),
            "size": len(payload),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        parts.append(entry)
    return parts


class Spool:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0
        self.lock = threading.Lock()

    def save(self, record, raw):
        with self.lock:
            self.count += 1
            base = os.path.join(self.directory, "%03d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False, indent=1)
        os.rename(base + ".tmp", base + ".json")


class Handler:
    def __init__(self, spool, kind):
        self.spool = spool
        self.kind = kind

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("rechazo@"):
            return "550 5.1.1 Buzón inexistente: " + address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        message = BytesParser(policy=policy.default).parsebytes(raw)
        headers = {}
        for name, value in message.items():
            headers.setdefault(name.lower(), []).append(str(value))
        record = {
            "server": self.kind,
            "connection": "%s:%s" % tuple(session.peer[:2]),
            "tls": session.ssl is not None or self.kind in ("implicit", "wronghost"),
            "login": (session.auth_data.login.decode() if session.auth_data is not None
                      and hasattr(session.auth_data, "login") else None),
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "headers": headers,
            "raw_headers": raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace"),
            "parts": describe(message),
        }
        self.spool.save(record, raw)
        if any(r.lower().startswith("cierre@") for r in envelope.rcpt_tos):
            # After the reply has gone out.
            asyncio.get_running_loop().call_later(0.2, server.transport.close)
        return "250 OK guardado"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == USER and auth_data.password.decode() == PASSWORD
    # handled=False: the server answers a refusal itself (535) instead of waiting.
    return AuthResult(success=ok, auth_data=auth_data, handled=False)


def main():
    spool_dir = sys.argv[1]
    os.makedirs(spool_dir, exist_ok=True)
    ca, certs = make_certificates(spool_dir)
    spool = Spool(spool_dir)
    auth = dict(authenticator=authenticator, auth_required=True)
    # aiosmtpd only knows of TLS begun with STARTTLS: on the implicit-TLS servers the
    # whole connection is encrypted already.
    kinds = {
        "starttls": dict(tls_context=certs["server"], require_starttls=True, auth_require_tls=True, **auth),
        "implicit": dict(ssl_context=certs["server"], auth_require_tls=False, **auth),
        "wronghost": dict(ssl_context=certs["otro"], auth_require_tls=False, **auth),
        "plain": dict(),
    }
    ports = {"ca": ca, "user": USER, "password": PASSWORD}
    controllers = []
    for kind, options in kinds.items():
        port = free_port()
        controller = Controller(Handler(spool, kind), hostname="127.0.0.1", port=port,
                                server_hostname="smtp.velmora.test", **options)
        controller.start()
        controllers.append(controller)
        ports[kind] = port
    print(json.dumps(ports), flush=True)
    try:
        sys.stdin.read()
    finally:
        for controller in controllers:
            controller.stop()


if __name__ == "__main__":
    main()

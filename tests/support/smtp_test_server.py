#!/usr/bin/env python3
"""An SMTP server on 127.0.0.1 for the tests.

Usage: smtp_test_server.py OUTDIR [--silent] [--refuse ADDRESS] [--no-auth]
Prints the port it listens on, then serves until killed. Each message goes to
OUTDIR/N.eml, with its envelope in OUTDIR/N.env (sender line, then one
recipient per line) and the login in OUTDIR/N.auth. --silent accepts
connections and never answers; --refuse refuses that recipient with 550;
--no-auth offers no login at all (a relay that takes every message).
Logins are accepted for user "user" with password "secret" without TLS.
"""
import asyncio
import os
import socket
import sys
import time


def main():
    out = sys.argv[1]
    silent = "--silent" in sys.argv
    refuse = sys.argv[sys.argv.index("--refuse") + 1].lower() if "--refuse" in sys.argv else None
    no_auth = "--no-auth" in sys.argv

    if silent:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(5)
        print(s.getsockname()[1], flush=True)
        held = []
        while True:
            conn, _ = s.accept()
            held.append(conn)

    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    counter = {"n": 0, "login": ""}

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and auth_data.login == b"user" and auth_data.password == b"secret":
            counter["login"] = auth_data.login.decode()
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if refuse and address.lower() == refuse:
                return "550 5.1.1 Recipient refused"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter["n"] += 1
            base = os.path.join(out, str(counter["n"]))
            with open(base + ".eml.part", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".env", "w") as f:
                f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
            with open(base + ".auth", "w") as f:
                f.write(counter["login"])
            os.rename(base + ".eml.part", base + ".eml")
            return "250 Message accepted"

    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    # Without TLS, a server that asks for TLS before a login offers none.
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                            auth_require_tls=no_auth, auth_required=False, decode_data=False)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()

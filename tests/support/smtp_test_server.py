#!/usr/bin/python3
"""A real SMTP server on a free loopback port for the e-mail tests and for trying the program by
hand. It prints the port on its first line, then serves until it is ended.

Every message it accepts is stored in the output folder as N.eml (the bytes received) and
N.json: the envelope (sender, recipients), the account that logged in, whether the connection
was encrypted, and the message as a mail program reads it (headers, the text body, and each
attachment's name, type and bytes in base64).

  smtp_test_server.py --out DIR [--tls plain|starttls|implicit] [--cert C --key K]
                      [--user U --password P] [--port N]
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        os.replace(base + ".eml.part", base + ".eml")
        encrypted = server.transport.get_extra_info("ssl_object") is not None or session.ssl is not None
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login,
            "encrypted": encrypted,
        }
        info.update(parse(envelope.original_content))
        with open(base + ".json.part", "w") as f:
            json.dump(info, f)
        os.replace(base + ".json.part", base + ".json")
        return "250 Message accepted for delivery"


def parse(raw):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    parsed = {
        "headers": {name: str(value) for name, value in message.items()},
        "body": None,
        "attachments": [],
    }
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_filename() is not None:
            parsed["attachments"].append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode(),
            })
        elif part.get_content_type() == "text/plain" and parsed["body"] is None:
            parsed["body"] = part.get_content()
    return parsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--tls", choices=["plain", "starttls", "implicit"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    context = None
    if args.tls != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        good = (
            isinstance(auth_data, LoginPassword)
            and auth_data.login.decode() == args.user
            and auth_data.password.decode() == args.password
        )
        return AuthResult(success=good, handled=False, auth_data=auth_data if good else None)

    handler = Handler(args.out)
    options = {"hostname": "halvorn-test-smtp", "ident": "test server"}
    if args.user is not None:
        options.update(authenticator=authenticator, auth_required=True)
        # With STARTTLS the server refuses a login before the connection is encrypted, which
        # shows that the client did encrypt it; an implicit TLS connection is encrypted from the
        # start (the server does not see that as STARTTLS).
        options["auth_require_tls"] = args.tls == "starttls"
    if args.tls == "starttls":
        options.update(tls_context=context, require_starttls=True)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            lambda: SMTP(handler, **options),
            "127.0.0.1",
            args.port,
            ssl=context if args.tls == "implicit" else None,
        )
        print(server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    try:
        asyncio.run(serve())
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())

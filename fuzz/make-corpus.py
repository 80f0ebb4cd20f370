#!/usr/bin/env python3
# Writes the committed corpus of the fuzz harnesses: small valid samples of each input and the
# inputs fuzzing found (names starting "finding-"). Property-list samples come from Python's
# plistlib and by hand, envelope samples from the openssl tool with the keys of config/app.json,
# so that none of them is made by the code under test. Run it again after changing it; commit
# its output (fuzz/corpus/).
import datetime
import hashlib
import json
import pathlib
import plistlib
import shutil
import struct
import subprocess

here = pathlib.Path(__file__).parent
root = here.parent
corpus = here / "corpus"
BOM = "\ufeff"


def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


for folder in corpus.glob("*"):
    shutil.rmtree(folder)

# ---- JSON ----
write("json", "sample-reply.json",
      '{"respCode":0,"respDesc":"成功","data":{"elements":[{"id":"12","n":3.25,"ok":true}],"totalPages":2}}')
write("json", "sample-numbers.json",
      "[1,-0,0.5,-2.5e-3,1E+2,9223372036854775807,-9223372036854775808,9223372036854775808,"
      "1e21,5e-324,1.7976931348623157e308]")
write("json", "sample-escapes.json", r'["\u0000\ud83d\ude00\"\\\/\b\f\n\r\t","\u4e2d"]')
write("json", "sample-unicode.json", '{"名字":"中文😀","é":["\u2028"]}')
write("json", "sample-literals.json", "[true,false,null,{},[]]")
write("json", "sample-pretty.json", '{\n  "a" : [\n    1,\n    2\n  ],\n  "b" : {\n    "c" : "d"\n  }\n}')
write("json", "sample-fragment-text.json", '"text"')
write("json", "sample-fragment-number.json", "-12.5e3")
write("json", "sample-document-mark.json", BOM + '{"a":1}')
write("json", "sample-deep.json", "[" * 300 + "]" * 300)
write("json", "sample-repeated-name.json", '{"a":1,"a":[2]}')
write("json", "bad-truncated.json", '{"a":[1,2')
write("json", "bad-lone-surrogate.json", r'["\ud800"]')
write("json", "bad-overlong-utf8.json", b'["\xc0\xaf"]')
write("json", "finding-mark-in-string-escaped.json", r'["\ufeffa"]')
write("json", "finding-mark-in-string-raw.json", '["' + BOM + 'a"]')
write("json", "finding-mark-in-key.json", '{"' + BOM + 'k":1}')
write("json", "finding-mark-twice.json", BOM + '["' + BOM + BOM + '"]')
write("json", "finding-whole-reals.json", "[1.0,-0.0,100.0,4503599627370496.0]")

# ---- property lists ----
fixtures = root / "tests" / "fixtures" / "storage"
for name in ("sample.xml.plist", "sample.binary.plist", "profile-version4.plist"):
    write("plist", name, (fixtures / name).read_bytes())
kinds = {
    "text": "智慧豆 & <tags>\r\n",
    "ascii": "plain",
    "long": "x" * 40,
    "emoji": "\U0001F600",
    "integers": [0, 255, 256, 65535, 65536, -1, 2**63 - 1, -2**63, 2**64 - 1],
    "reals": [0.5, -0.0, 1e300, float("inf")],
    "flags": [True, False],
    "data": bytes(range(20)),
    "date": datetime.datetime(2015, 6, 1, 8, 30, 15),
    "uid": plistlib.UID(1500),
    "empty": {"list": [], "dict": {}, "text": ""},
}
write("plist", "sample-kinds.bplist", plistlib.dumps(kinds, fmt=plistlib.FMT_BINARY))
write("plist", "sample-kinds.xml.plist",
      plistlib.dumps({k: v for k, v in kinds.items() if k != "uid"}, fmt=plistlib.FMT_XML))
write("plist", "sample-array.bplist", plistlib.dumps([{"a": 1}, {"a": 2}, ["x"] * 20], fmt=plistlib.FMT_BINARY))
write("plist", "sample-xml-references.plist",
      b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
      b"<key>cr</key><string>a&#13;b</string><key>nan</key><real>nan</real>"
      b"<key>inf</key><real>-infinity</real><key>big</key><integer>18446744073709551615</integer>"
      b"<key>date</key><date>0001-01-01T00:00:00Z</date><key>late</key><date>9999-12-31T23:59:59Z</date>"
      b"<key>data</key><data>\n\tAAEC/w==\n</data><key>t</key><true/></dict></plist>\n")
write("plist", "sample-xml-scalar-root.plist", b"<plist><string>alone</string></plist>")


def handmade(objects, ref_size=1, offset_size=1):
    out = b"bplist00"
    offsets = []
    for obj in objects:
        offsets.append(len(out))
        out += obj
    table = len(out)
    for offset in offsets:
        out += offset.to_bytes(offset_size, "big")
    return out + bytes(6) + bytes([offset_size, ref_size]) + struct.pack(">QQQ", len(objects), 0, table)


write("plist", "sample-shared-container.bplist", handmade([b"\xa2\x01\x01", b"\xa1\x02", b"\x10\x07"]))
write("plist", "sample-sixteen-byte-integer.bplist", handmade([b"\xa1\x01", b"\x14" + bytes(8) + b"\xff" * 8]))
write("plist", "sample-float-and-surrogate.bplist", handmade([b"\xa2\x01\x02", b"\x22\x3f\xc0\x00\x00", b"\x61\xd8\x00"]))
write("plist", "sample-wide-references.bplist", handmade([b"\xa1" + (1).to_bytes(8, "big"), b"\x51a"], 8, 8))
write("plist", "bad-holds-itself.bplist", handmade([b"\xa1\x00"]))
write("plist", "bad-truncated.bplist", bytes.fromhex("62706c6973743030d1010262006100001001080b10"))
write("plist", "finding-nul-in-key.bplist", bytes.fromhex(
    "62706c6973743030d1010262006100001001080b100000000000000101000000000000000300000000000000000000000000000012"))
write("plist", "finding-array-of-one.bplist", bytes.fromhex(
    "62706c6973743030a1011001080a000000000000010100000000000000020000000000000000000000000000000c"))
write("plist", "finding-carriage-return.bplist", bytes.fromhex(
    "62706c6973743030a101510d080a000000000000010100000000000000020000000000000000000000000000000c"))
write("plist", "finding-date-without-zone.plist", b"<plist><date>2015-06-01T08:30:15</date></plist>")
write("plist", "finding-negative-zero.plist", b"<plist><array><real>-0</real></array></plist>")

# ---- envelopes (first byte: 0 reply, 1 request, 2 compose, 3 seal) ----
config = json.loads((root / "config" / "app.json").read_text())
keys = config["envelope"]
CLIENT, VERSION = config["clientType"], config["appVersion"]
TOKEN = b"3fa85f64e5b94c2a9e1d7b6a5c4d3e2f"


def md5hex(data):
    return hashlib.md5(data).hexdigest().upper().encode()


def aes(key_text, data):
    key = key_text[:16].ljust(16, b"\0").hex()
    return subprocess.run(["openssl", "enc", "-aes-128-ecb", "-nosalt", "-K", key],
                          input=data, capture_output=True, check=True).stdout


def request_key(material, position):
    full = md5hex(keys["salt"].encode() + material + b"%d%05d" % (CLIENT, VERSION))
    return (full + full)[position:position + 16]


def envelope(token, body, position):
    material = token if token is not None else keys["defaultKeyMaterial"].encode()
    header_token = token if token is not None else b"000000000"
    h = aes(keys["headerKey"].encode(), b"%d0%05d%02d" % (CLIENT, VERSION, position) + header_token).hex().upper().encode()
    b = aes(request_key(material, position), body).hex().upper().encode()
    length = b"%03d" % len(h)
    return md5hex(h + b + length) + h + b + length


def reply(token, text):
    material = token if token is not None else keys["defaultKeyMaterial"].encode()
    import base64
    return base64.b64encode(aes(md5hex(material + keys["salt"].encode()), text) + (b"\x01" if token is not None else b"\x00"))


def token_part(token):
    if token is None:
        return b"\x00"
    if token == b"":
        return b"\x01"
    # 2 picks a token of twice the next byte in length; 0x80 (also 2 modulo 3) one byte more.
    return (b"\x80" if len(token) % 2 else b"\x02") + bytes([len(token) // 2]) + token


body = b'{"cmd":"Home","pageNo":1,"mobile":"13800138000"}'
write("envelope", "reply-signed-out.bin", b"\x00" + token_part(None) + reply(None, b'{"respCode":0,"respDesc":"ok"}'))
write("envelope", "reply-token.bin", b"\x00" + token_part(TOKEN) + reply(TOKEN, b'{"respCode":0,"data":{"a":1}}'))
write("envelope", "reply-plain-json.bin", b"\x00" + token_part(None) + b'{"respCode":-1}')
write("envelope", "reply-bad-base64.bin", b"\x00" + token_part(None) + b"QUJD=RA==\x00")
write("envelope", "reply-unpadded.bin", b"\x00" + token_part(None) + b"QUJDRA")
write("envelope", "request-signed-out.bin", b"\x01" + envelope(None, body, 0))
write("envelope", "request-token.bin", b"\x01" + envelope(TOKEN, body, 20))
write("envelope", "request-empty-token.bin", b"\x01" + envelope(b"", body, 31))
write("envelope", "compose-signed-out.bin", b"\x02" + token_part(None) + b"\x07\x00\x01\x9a" + body)
write("envelope", "compose-token.bin", b"\x02" + token_part(TOKEN) + b"\x1f\x00\x01\x9a" + body)
write("envelope", "compose-bad-position.bin", b"\x02" + token_part(b"") + b"\x27\x00\x01\x9a" + body)
write("envelope", "compose-placeholder-token.bin", b"\x02" + token_part(b"000000000") + b"\x01\x01\x86\x9f" + body)
write("envelope", "seal-signed-out.bin", b"\x03" + token_part(None) + b'{"respCode":0}')
write("envelope", "seal-token.bin", b"\x03" + token_part(TOKEN) + "{\"respDesc\":\"成功\"}".encode())
write("envelope", "seal-zero-byte.bin", b"\x03" + token_part(b"") + b'{"a":1}\x00tail')
write("envelope", "seal-empty.bin", b"\x03" + token_part(None))

# ---- the script bridge (addresses after "jscall:", and texts for scripts) ----
bridge = {
    "call-plain.txt": "//getUserInfo#p#showNick",
    "call-encoded.txt": "//share#p#%E6%B5%81%E9%87%8F#p#http%3A%2F%2F127.0.0.1%2Fa%3Fb%3D1",
    "call-encoded-separator.txt": "//a%23p%23b#p##p#",
    "call-raw-text.txt": "//流量#p#it's \"quoted\"",
    "call-bad-escape.txt": "//name%ZZ#p#x",
    "call-cut-escape.txt": "//name%E6%B5",
    "call-overlong.txt": "//%C0%AF",
    "call-surrogate.txt": "//%ED%A0%80",
    "finding-mark-after-percent.txt": "//%EF%BB%BFname#p#a%EF%BB%BF%EF%BB%BF",
    "call-full-address.txt": "jscall://changebackcolor#p#255#p#0#p#0",
    "call-other-scheme.txt": "JSCALL://x",
    "script-text.txt": "it's \"quoted\" \\ back\nline\rreturn\f\u2028\u2029 </script> \0 end",
    "script-callback.txt": "function(v){alert('x' + v)}",
}
for name, text in bridge.items():
    write("bridge", name, text)
write("bridge", "script-utf16-halves.bin", "\ud800a\udc00".encode("utf-16-le", "surrogatepass"))

# ---- reply models (first byte picks the model, the rest is its payload) ----
models = ["LoginResponse", "homeModel", "UserInfo", "FlowQueryNewModel", "TicketListNewModel", "PlayHomeModel",
          "MessageListModel", "FlowExchangeDetailModel"]
for index, model in enumerate(models):
    fixture = json.loads((root / "tests" / "fixtures" / "models" / f"{model}.json").read_text())
    payload = json.dumps(fixture["valid"], ensure_ascii=False, separators=(",", ":"))
    write("models", f"{model}.json", bytes([index]) + payload.encode())
write("models", "list-of-user-info.json", b"\x02" + json.dumps(
    [{"mobile": "138", "nickName": "a", "score": 1}, 5, {"mobile": None}], separators=(",", ":")).encode())
write("models", "no-value.json", b"\x00")
write("models", "not-an-object.json", b"\x01" + b'"text"')

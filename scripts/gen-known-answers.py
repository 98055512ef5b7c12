#!/usr/bin/env python3
"""Writes the known-answer files of tests/kat/ that come from Python rather than from
TOVEK's own code, so that a misreading in TOVEK is not shared by its expected values:

    modexp.txt    x^e mod m             Python's built-in pow()
    division.txt  quotient, remainder   Python's divmod()
    md5.txt       MD5 digests           Python's hashlib
    keys.txt      the numbers of the key records TOVEK.Pub and TOVEK.Pri
    vault.txt     the text lines of the vault TOVEK.dic

The key records and the vault themselves were made once by TOVEK (tovek-cli init and
import) and are kept as they are; keys.txt and vault.txt are read from them here by
this script's own reading of the key record, RSA and Base64, and its round trip
checks the pair. random.txt is pinned from TOVEK's generator and not written here.

    scripts/gen-known-answers.py           rewrites the files
    scripts/gen-known-answers.py --check   compares them with what this script writes

File format: records of "name = value" lines, separated by blank lines; lines that
begin with "#" are comments. Numbers are hexadecimal, most significant digit first.
"""
import base64
import difflib
import hashlib
import pathlib
import random
import sys

KAT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "kat"


def hexnum(v, size=0):
    """v in hexadecimal, most significant digit first, at least `size` bytes."""
    return v.to_bytes(max(size, (v.bit_length() + 7) // 8, 1), "big").hex().upper()


def records(header, rows):
    out = "".join(f"# {line}\n" if line else "#\n" for line in header.splitlines())
    for row in rows:
        out += "\n" + "".join(f"{name} = {value}\n" for name, value in row)
    return out


def odd(v):
    return v | 1


def modexp_file():
    rng = random.Random(20240601)
    bits = rng.getrandbits
    cases = [(4, 13, 497), (0, 5, 7), (2, 1, 3), (10, 3, 2**64 - 59)]
    # Moduli of 1 limb to beyond the fixed kernels (16 limbs), odd (Montgomery) and
    # even (long division), with short and full exponents and bases above the modulus.
    for mbits in (64, 127, 128, 192, 256, 320, 511, 512, 520, 768, 1024, 1100, 2048):
        top = 1 << (mbits - 1)
        m_odd = odd(bits(mbits) | top)
        m_even = (bits(mbits) | top) & ~1
        for m in (m_odd, m_even):
            cases.append((bits(mbits) % m, bits(mbits) | (1 << (mbits - 1)), m))
        cases.append((bits(2 * mbits), 65537, m_odd))
        cases.append((m_odd - 1, bits(17) | 1, m_odd))
    # The key size of the program: 512-bit moduli with exponents of every length.
    for ebits in (2, 14, 64, 256, 512):
        m = odd(bits(512) | (1 << 511))
        cases.append((bits(512) % m, bits(ebits) | (1 << (ebits - 1)), m))
    cases.append((2**512, 3, odd(bits(512) | (1 << 511))))  # a base equal to R
    rows = [[("x", hexnum(x)), ("e", hexnum(e)), ("m", hexnum(m)), ("r", hexnum(pow(x, e, m)))]
            for x, e, m in cases]
    return records(
        "x^e mod m (PowerAndMod), from Python's built-in pow(); e >= 1 and m >= 2.\n"
        "Written by scripts/gen-known-answers.py.",
        rows,
    )


def division_file():
    rng = random.Random(20240602)
    bits = rng.getrandbits
    B = 2**64
    cases = [
        (65536, 257),
        (1234, 10),
        (7, 7),
        (6, 7),
        (0, 5),
        (B - 1, 1),
        (B**4 - 1, B**2 - 1),
        (B**3, B + 1),
        # Knuth's estimate two too large, which the add-back step corrects.
        (3 + 2**191, 1 + 2**189),
        # Dividend and divisor with the same top limb (the estimate capped at B - 1).
        (2**191 + 2**127 + 5, 2**127 + 3),
        ((B - 1) * B**2 + (B - 1) * B, (B - 1) * B + 1),
    ]
    for nbits, dbits in ((64, 8), (128, 64), (192, 65), (512, 256), (1024, 512), (1024, 1000),
                         (1031, 17), (2048, 1024), (300, 299), (256, 256)):
        for _ in range(2):
            n = bits(nbits) | (1 << (nbits - 1))
            d = bits(dbits) | (1 << (dbits - 1))
            cases.append((n, d))
    q = bits(512) | 1
    d = bits(512) | (1 << 511)
    cases.append((q * d, d))  # exact
    rows = [[("n", hexnum(n)), ("d", hexnum(d)), ("q", hexnum(n // d)), ("r", hexnum(n % d))]
            for n, d in cases]
    return records(
        "n div d and n mod d (Divide, Modulus; DivideByte and ModByte where d < 256), from\n"
        "Python's divmod(). Written by scripts/gen-known-answers.py.",
        rows,
    )


def md5_file():
    texts = [b"", b"a", b"abc", b"message digest", b"abcdefghijklmnopqrstuvwxyz",
             b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
             b"1234567890" * 8]
    rows = [[("msg", m.hex()), ("md5", hashlib.md5(m).hexdigest())] for m in texts]
    # Lengths at the edges of the 64-byte block and of the length field (56 bytes).
    for length in (55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128, 129, 200):
        m = bytes((7 * i + length) % 256 for i in range(length))
        rows.append([("msg", m.hex()), ("md5", hashlib.md5(m).hexdigest())])
    for piece, count in ((b"a", 1000000), (bytes(range(256)), 17)):
        rows.append([("msg", piece.hex()), ("repeat", str(count)),
                     ("md5", hashlib.md5(piece * count).hexdigest())])
    return records(
        "MD5 of msg (bytes in hexadecimal) repeated `repeat` times (once without it), from\n"
        "Python's hashlib; the first seven are RFC 1321's suite.\n"
        "Written by scripts/gen-known-answers.py.",
        rows,
    )


def read_key_record(data):
    """(modulus bytes, exponent bytes), least significant first, as the record stores
    them: tag and definite length, integers little-endian, a 0x00 before a first byte
    above 0x80."""
    pos = 0

    def header():
        nonlocal pos
        tag = data[pos] & 0x1F
        pos += 1
        length = data[pos]
        pos += 1
        if length & 0x80:
            count = length & 0x7F
            length = int.from_bytes(data[pos:pos + count], "big")
            pos += count
        return tag, length

    tag, _ = header()
    assert tag == 16, "a key record is a sequence"
    numbers = []
    for _ in range(2):
        tag, length = header()
        assert tag == 2 and pos + length <= len(data), "an integer of the record"
        content = data[pos:pos + length]
        pos += length
        if length >= 2 and content[0] == 0 and content[1] > 0x80:
            content = content[1:]
        numbers.append(content)
    assert pos == len(data), "nothing after the exponent"
    return numbers


def key_numbers():
    pub_n, e = read_key_record((KAT / "TOVEK.Pub").read_bytes())
    pri_n, d = read_key_record((KAT / "TOVEK.Pri").read_bytes())
    assert pub_n == pri_n, "one modulus"
    value = lambda b: int.from_bytes(b, "little")
    n = value(pub_n)
    for x in (2, 12345, n - 2, n // 3):
        assert pow(pow(x, value(e), n), value(d), n) == x, "the pair encrypts and decrypts"
    return pub_n, e, d


def keys_file():
    n, e, d = key_numbers()
    big = lambda b: bytes(reversed(b)).hex().upper()
    return records(
        "The numbers of the key records TOVEK.Pub and TOVEK.Pri, which TOVEK made (tovek-cli\n"
        "init) and which are pinned here: hexadecimal, most significant digit first, with\n"
        "exactly the bytes the record holds (a number's Size, leading zero bytes included).\n"
        "Read by scripts/gen-known-answers.py, which checks the pair by a round trip.",
        [[("modulus", big(n)), ("public_exponent", big(e)), ("private_exponent", big(d))]],
    )


def vault_file():
    n, _, d = (int.from_bytes(b, "little") for b in key_numbers())
    armour = (KAT / "TOVEK.dic").read_bytes().splitlines()[-1]
    cipher = base64.b64decode(armour, validate=True)
    assert len(cipher) % 64 == 0
    plain = b""
    for i in range(0, len(cipher), 64):
        block = pow(int.from_bytes(cipher[i:i + 64], "little"), d, n)
        b = block.to_bytes((block.bit_length() + 7) // 8, "little")
        assert b[-1] == 2, "block type 2"
        plain += b[:b.rindex(0, 0, len(b) - 1)]  # the message below the separator
    text = plain.decode("cp932")
    assert text.endswith("\r\n")
    lines = text[:-2].split("\r\n")
    return (
        "# The vault text of TOVEK.dic, one line per line of the vault, in UTF-8. TOVEK\n"
        "# made the vault (tovek-cli import) with the key pair of TOVEK.Pub and TOVEK.Pri;\n"
        "# it is pinned here. scripts/gen-known-answers.py decrypted it on its own (Base64,\n"
        "# RSA with the private key, code page 932) to write these lines.\n"
        + "".join(line + "\n" for line in lines)
    )


FILES = {
    "modexp.txt": modexp_file,
    "division.txt": division_file,
    "md5.txt": md5_file,
    "keys.txt": keys_file,
    "vault.txt": vault_file,
}


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__.split("\n\n")[2])
        return 2
    differ = False
    for name, make in FILES.items():
        path = KAT / name
        text = make()
        if not check:
            path.write_text(text, encoding="utf-8", newline="\n")
            continue
        current = path.read_text(encoding="utf-8") if path.exists() else ""
        if current != text:
            differ = True
            sys.stdout.writelines(difflib.unified_diff(
                current.splitlines(keepends=True), text.splitlines(keepends=True),
                f"tests/kat/{name}", f"tests/kat/{name} (from the script)", n=1))
    if check:
        print("tests/kat/ differs from its generator" if differ else
              "tests/kat/ is what scripts/gen-known-answers.py writes")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

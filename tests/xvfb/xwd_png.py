"""Turns an X window dump (xwd, 24 or 32 bits a pixel, ZPixmap) into a PNG; standard library only."""
import struct
import zlib


def xwd_to_png(xwd_path, png_path):
    data = open(xwd_path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, fmt, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if fmt != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"{xwd_path}: not a 24 or 32-bit ZPixmap dump")
    at = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    raw = bytearray()
    for y in range(height):
        row = data[at + y * bytes_per_line:at + y * bytes_per_line + width * step]
        raw.append(0)
        for x in range(0, width * step, step):
            px = int.from_bytes(row[x:x + step], "little" if order == "<" else "big")
            raw += bytes(((px & red_mask) >> rs, (px & green_mask) >> gs, (px & blue_mask) >> bs))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
    open(png_path, "wb").write(png)


if __name__ == "__main__":
    import sys

    if len(sys.argv) != 3:
        raise SystemExit("usage: xwd_png.py IN.xwd OUT.png")
    xwd_to_png(sys.argv[1], sys.argv[2])

#!/usr/bin/python3
"""Writes the small PDF (and compressed Illustrator EPS) files of the PDF reader's tests into pdf_import/.

Each file is laid out byte by byte here, so that its cross-reference data takes exactly the form a test
needs: tables, incremental updates with /Prev, cross-reference streams with /Index subsections and PNG
predictor rows (Up and Paeth), object streams, a hybrid file with /XRefStm, a /Prev loop, an inherited
MediaBox, /Encrypt, and Illustrator private data blocks. Every page draws the same few filled shapes, so
a renderer's picture of any of them can judge our contours. Run it again after changing it; the files
are committed. `pdfinfo` accepts every file whose name does not start with "bad_".
"""
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pdf_import")

# A square, a triangle, a translated rectangle (re) and a circle of four cubics, on a 200 x 200 page.
K = 30 * 0.5523
SHAPES = (
    b"q\n"
    b"20 20 m 80 20 l 80 80 l 20 80 l h f\n"
    b"120 20 m 180 20 l 150 80 l f\n"
    b"q 1 0 0 1 110 110 cm 0 0 60 40 re f Q\n"
    + (
        "50 120 m %.3f 120 80 %.3f 80 150 c 80 %.3f %.3f 180 50 180 c "
        "%.3f 180 20 %.3f 20 150 c 20 %.3f %.3f 120 50 120 c f\n"
        % (50 + K, 150 - K, 150 + K, 50 + K, 50 - K, 150 + K, 150 - K, 50 - K)
    ).encode()
    + b"Q\n"
)
# The second part of a page whose content is two streams: the first part ends without a line break, so
# the parts must be kept apart where they are joined.
SHAPES_PART2 = b"10 0 m 20 0 l 20 10 l f\n"


class Pdf:
    def __init__(self, version=b"1.4"):
        self.data = bytearray(b"%PDF-" + version + b"\n%\xe2\xe3\xcf\xd3\n")
        self.offsets = {}

    def obj(self, num, body, gen=0):
        self.offsets[num] = len(self.data)
        self.data += b"%d %d obj\n" % (num, gen) + body + b"\nendobj\n"

    def stream(self, num, entries, data, compress=False):
        if compress:
            data = zlib.compress(data)
            entries += b" /Filter /FlateDecode"
        self.obj(num, b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")

    def table(self, entries, trailer):
        """entries: {number: (offset, generation, b'n' or b'f')}; writes the table and its trailer and returns
        the table's offset."""
        at = len(self.data)
        self.data += b"xref\n"
        numbers = sorted(entries)
        runs = []
        for n in numbers:
            if runs and runs[-1][-1] == n - 1:
                runs[-1].append(n)
            else:
                runs.append([n])
        for run in runs:
            self.data += b"%d %d\n" % (run[0], len(run))
            for n in run:
                offset, gen, kind = entries[n]
                self.data += b"%010d %05d %s \n" % (offset, gen, kind)
        self.data += b"trailer\n" + trailer + b"\n"
        return at

    def in_use(self, numbers):
        entries = {0: (0, 65535, b"f")}
        for n in numbers:
            entries[n] = (self.offsets[n], 0, b"n")
        return entries

    def end(self, startxref):
        self.data += b"startxref\n%d\n%%%%EOF\n" % startxref

    def xref_stream(self, num, rows, extra=b"", index=None, widths=(1, 2, 1), row_filters=None, as_arrays=False):
        """rows: [(type, f2, f3)] in object order; written with PNG predictor rows, each row filtered by the
        filter of row_filters (cycled; default Up). as_arrays writes /Filter and /DecodeParms as arrays of
        one element."""
        at = len(self.data)
        self.offsets[num] = at
        columns = sum(widths)
        raw = []
        for t, f2, f3 in rows:
            row = b""
            for value, width in zip((t, f2, f3), widths):
                row += value.to_bytes(width, "big")
            raw.append(row)
        filters = row_filters or [2]
        encoded = bytearray()
        previous = bytes(columns)
        for i, row in enumerate(raw):
            kind = filters[i % len(filters)]
            encoded.append(kind)
            encoded += png_filter(kind, row, previous)
            previous = row
        data = zlib.compress(bytes(encoded))
        entries = b"/Type /XRef /W [%d %d %d] /Size %d" % (widths + (num + 1,))
        if index is not None:
            entries += b" /Index [" + b" ".join(b"%d" % v for v in index) + b"]"
        parms = b"<< /Predictor 12 /Columns %d >>" % columns
        if as_arrays:
            entries += b" /Filter [/FlateDecode] /DecodeParms [" + parms + b"] " + extra
        else:
            entries += b" /Filter /FlateDecode /DecodeParms " + parms + b" " + extra
        self.data += (
            b"%d 0 obj\n<< " % num + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream\nendobj\n"
        )
        return at


def png_filter(kind, row, previous):
    out = bytearray()
    for i, byte in enumerate(row):
        left = row[i - 1] if i > 0 else 0
        up = previous[i]
        up_left = previous[i - 1] if i > 0 else 0
        if kind == 0:
            predicted = 0
        elif kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) // 2
        else:
            p = left + up - up_left
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
            predicted = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
        out.append((byte - predicted) % 256)
    return bytes(out)


def object_stream(objects):
    """objects: [(number, body)]: the data and the /N, /First of an object stream."""
    header = b""
    body = b""
    for number, text in objects:
        header += b"%d %d " % (number, len(body))
        body += text + b"\n"
    return header + body, len(objects), len(header)


CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"
PAGES = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
PAGE = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"


def simple():
    pdf = Pdf()
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /CropBox [0 0 200 200] /Contents [4 0 R 5 0 R] >>")
    pdf.stream(4, b"", SHAPES.rstrip(b"\n"), compress=True)
    # The length of the second part is an object of its own.
    pdf.obj(5, b"<< /Length 6 0 R >>\nstream\n" + SHAPES_PART2 + b"\nendstream")
    pdf.obj(6, b"%d" % len(SHAPES_PART2))
    at = pdf.table(pdf.in_use([1, 2, 3, 4, 5, 6]), b"<< /Size 7 /Root 1 0 R >>")
    pdf.end(at)
    return pdf.data


def incremental():
    """The update replaces the content stream 4 (a small triangle first, all shapes after)."""
    pdf = Pdf()
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, PAGE)
    pdf.stream(4, b"", b"0 0 m 5 0 l 5 5 l f\n")
    first = pdf.table(pdf.in_use([1, 2, 3, 4]), b"<< /Size 5 /Root 1 0 R >>")
    pdf.end(first)
    pdf.stream(4, b"", SHAPES, compress=True)
    second = pdf.table({4: (pdf.offsets[4], 0, b"n")}, b"<< /Size 5 /Root 1 0 R /Prev %d >>" % first)
    pdf.end(second)
    return pdf.data


def xref_stream_index():
    """Catalog, page tree and page in the object stream 10; the cross-reference stream 11 lists objects
    0-4 and 10-11 in two /Index subsections, its rows filtered Up and Paeth by turns."""
    pdf = Pdf(b"1.5")
    data, n, first = object_stream([(1, CATALOG), (2, PAGES), (3, PAGE)])
    pdf.stream(4, b"", SHAPES, compress=True)
    pdf.stream(10, b"/Type /ObjStm /N %d /First %d" % (n, first), data, compress=True)
    rows = [(0, 0, 255), (2, 10, 0), (2, 10, 1), (2, 10, 2), (1, pdf.offsets[4], 0), (1, pdf.offsets[10], 0)]
    at = len(pdf.data)
    rows.append((1, at, 0))
    pdf.xref_stream(11, rows, b"/Root 1 0 R", index=(0, 5, 10, 2), row_filters=[2, 4])
    pdf.end(at)
    return pdf.data


def xref_stream_prev():
    """Two cross-reference streams: the update (newest) replaces the content stream 4 and points back
    with /Prev; its filter and decoding parameters are arrays."""
    pdf = Pdf(b"1.5")
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, PAGE)
    pdf.stream(4, b"", b"0 0 m 5 0 l 5 5 l f\n")
    first = len(pdf.data)
    rows = [(0, 0, 255)] + [(1, pdf.offsets[i], 0) for i in (1, 2, 3, 4)] + [(1, first, 0)]
    pdf.xref_stream(5, rows, b"/Root 1 0 R")
    pdf.end(first)
    pdf.stream(4, b"", SHAPES, compress=True)
    second = len(pdf.data)
    pdf.xref_stream(6, [(1, pdf.offsets[4], 0), (1, second, 0)], b"/Root 1 0 R /Prev %d" % first, index=(4, 1, 6, 1),
                    as_arrays=True)
    pdf.end(second)
    return pdf.data


def hybrid():
    """A table that leaves out the compressed objects 1-3 and names the cross-reference stream 6 with
    /XRefStm, which lists them in the object stream 5."""
    pdf = Pdf(b"1.5")
    data, n, first = object_stream([(1, CATALOG), (2, PAGES), (3, PAGE)])
    pdf.stream(4, b"", SHAPES, compress=True)
    pdf.stream(5, b"/Type /ObjStm /N %d /First %d" % (n, first), data, compress=True)
    stm = pdf.xref_stream(6, [(2, 5, 0), (2, 5, 1), (2, 5, 2)], index=(1, 3))
    entries = {0: (0, 65535, b"f")}
    entries[4] = (pdf.offsets[4], 0, b"n")
    entries[5] = (pdf.offsets[5], 0, b"n")
    entries[6] = (stm, 0, b"n")
    at = pdf.table(entries, b"<< /Size 7 /Root 1 0 R /XRefStm %d >>" % stm)
    pdf.end(at)
    return pdf.data


def prev_loop():
    """The table's /Prev names the table itself."""
    pdf = Pdf()
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, PAGE)
    pdf.stream(4, b"", SHAPES)
    at = len(pdf.data)
    pdf.table(pdf.in_use([1, 2, 3, 4]), b"<< /Size 5 /Root 1 0 R /Prev %d >>" % at)
    pdf.end(at)
    return pdf.data


def inherited_box():
    """The MediaBox stands on the root of the page tree; the page lies under a second /Pages node."""
    pdf = Pdf()
    pdf.obj(1, CATALOG)
    pdf.obj(2, b"<< /Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [0 0 200 200] >>")
    pdf.obj(5, b"<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>")
    pdf.obj(3, b"<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>")
    pdf.stream(4, b"", SHAPES, compress=True)
    at = pdf.table(pdf.in_use([1, 2, 3, 4, 5]), b"<< /Size 6 /Root 1 0 R >>")
    pdf.end(at)
    return pdf.data


def page_tree_loop():
    """The first kid of the second /Pages node is the first one again."""
    pdf = Pdf()
    pdf.obj(1, CATALOG)
    pdf.obj(2, b"<< /Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [0 0 200 200] >>")
    pdf.obj(5, b"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>")
    at = pdf.table(pdf.in_use([1, 2, 5]), b"<< /Size 6 /Root 1 0 R >>")
    pdf.end(at)
    return pdf.data


def encrypted(in_stream):
    """An /Encrypt entry in the trailer, or in the dictionary of a cross-reference stream."""
    pdf = Pdf(b"1.5" if in_stream else b"1.4")
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, PAGE)
    pdf.stream(4, b"", SHAPES)
    pdf.obj(9, b"<< /Filter /Standard /V 1 /R 2 /O <%s> /U <%s> /P -4 >>" % (b"00" * 32, b"00" * 32))
    if in_stream:
        at = len(pdf.data)
        rows = [(0, 0, 255)] + [(1, pdf.offsets[i], 0) for i in (1, 2, 3, 4)] + [(1, at, 0)]
        pdf.xref_stream(5, rows, b"/Root 1 0 R /Encrypt 9 0 R /ID [<00> <00>]", index=(0, 6))
    else:
        at = pdf.table(pdf.in_use([1, 2, 3, 4, 9]), b"<< /Size 10 /Root 1 0 R /Encrypt 9 0 R /ID [<00> <00>] >>")
    pdf.end(at)
    return pdf.data


AI_PAGE = b"20 20 m 80 20 L 80 80 L 20 80 L f\n120 20 m 180 20 L 150 80 L F\n"


def illustrator_eps():
    """The PostScript the private data of an Illustrator file inflates to."""
    return (
        b"%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%%BoundingBox: 0 0 200 200\n%%EndComments\n"
        b"%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n" + AI_PAGE + b"%%PageTrailer\n%%Trailer\n%%EOF\n"
    )


def illustrator(blocks_present):
    """A page with /PieceInfo /Illustrator /Private /NumBlock 2: AIMetaData, then the compressed data cut into
    AIPrivateData1 and AIPrivateData2 (the second left out when blocks_present is false)."""
    pdf = Pdf(b"1.5")
    pdf.obj(1, CATALOG)
    pdf.obj(2, PAGES)
    pdf.obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
            b"/PieceInfo << /Illustrator 5 0 R >> >>")
    pdf.stream(4, b"", SHAPES, compress=True)
    pdf.obj(5, b"<< /LastModified (D:20240101000000Z) /Private 6 0 R >>")
    keys = b"/AIMetaData 7 0 R /AIPrivateData1 8 0 R" + (b" /AIPrivateData2 9 0 R" if blocks_present else b"")
    pdf.obj(6, b"<< /CreatorVersion 24 /ContainerVersion 12 /RoundtripVersion 24 /NumBlock 2 " + keys + b" >>")
    meta = b"%!PS-Adobe-3.0 \n%%Creator: Adobe Illustrator(R) 24.0\n%%BoundingBox: 0 0 200 200\n%%EndComments\n"
    packed = b"%AI12_CompressedData" + zlib.compress(illustrator_eps())
    half = len(packed) // 2
    pdf.stream(7, b"", meta)
    pdf.stream(8, b"", packed[:half])
    numbers = [1, 2, 3, 4, 5, 6, 7, 8]
    if blocks_present:
        pdf.stream(9, b"", packed[half:])
        numbers.append(9)
    at = pdf.table(pdf.in_use(numbers), b"<< /Size 10 /Root 1 0 R >>")
    pdf.end(at)
    return pdf.data


def ai12_eps():
    return b"%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%AI12_CompressedData" + zlib.compress(
        illustrator_eps())


FIXTURES = {
    "simple.pdf": simple,
    "incremental.pdf": incremental,
    "xref_stream_index.pdf": xref_stream_index,
    "xref_stream_prev.pdf": xref_stream_prev,
    "hybrid.pdf": hybrid,
    "inherited_box.pdf": inherited_box,
    "illustrator.pdf": lambda: illustrator(True),
    "illustrator_missing_block.pdf": lambda: illustrator(False),
    "bad_prev_loop.pdf": prev_loop,
    "bad_page_tree_loop.pdf": page_tree_loop,
    "bad_encrypt.pdf": lambda: encrypted(False),
    "bad_encrypt_xref_stream.pdf": lambda: encrypted(True),
    "ai12.eps": ai12_eps,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in FIXTURES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()

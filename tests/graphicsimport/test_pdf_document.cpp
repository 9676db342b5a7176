// The PDF reader on the fixtures of tests/data/gen/make_pdf_fixtures.py: cross-reference tables and
// streams, updates, object streams, hybrid files, loops, inherited boxes, encryption and Illustrator data;
// hostile bytes; and the judges: pdfinfo accepts the valid files, pdftoppm's picture of each page matches
// our contours filled by the core's raster.

#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/contour_mask.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/pdf_document.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(QM_TEST_DATA) / "gen" / "pdf_import";

void WriteText(TMemoryStream& stream, std::string_view text) {
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

// Relative curves are off in this count, also for the EPS sections passed to it. The list is new
// on each call, so only this stream's contours are counted.
int32_t ContourCount(TMemoryStream& page) {
    TOutlineContours contours;
    ConvertContentStreamToContours(page, contours, false);
    return contours.Count();
}

// What one fixture must give. A row with BoxValid false and no contours is a file that loads
// without an exception but yields no page.
struct TFixture {
    const char* Name;
    bool BoxValid;
    int32_t Contours;
    int32_t IllustratorContours; // -1: no Illustrator data
};

// The shapes of every page: square, triangle, rectangle, circle; simple.pdf adds a triangle of its own.
const TFixture kFixtureTable[] = {
    {"simple.pdf", true, 5, -1},
    {"incremental.pdf", true, 4, -1},
    {"xref_stream_index.pdf", true, 4, -1},
    {"xref_stream_prev.pdf", true, 4, -1},
    {"hybrid.pdf", true, 4, -1},
    {"inherited_box.pdf", true, 4, -1},
    {"illustrator.pdf", true, 4, 2},
    {"illustrator_missing_block.pdf", true, 4, -1},
    {"bad_prev_loop.pdf", true, 4, -1},
    {"bad_encrypt.pdf", false, 0, -1},
    {"bad_encrypt_xref_stream.pdf", false, 0, -1},
};

TEST(PdfDocument, FixturesGiveTheFirstPage) {
    for (const TFixture& f : kFixtureTable) {
        TPSDocument document;
        // Each fixture gets a document of its own, so nothing can remain from the file before.
        document.LoadFromFile(Utf8ToUtf16((kFixtures / f.Name).string()));
        EXPECT_EQ(document.TheBoundingBoxValid, f.BoxValid) << f.Name;
        // Once the file is read, the document must no longer point to a stream.
        EXPECT_EQ(document.DocumentStream(), nullptr) << f.Name;
        // The box is the same for every valid row, including the one that inherits it from the
        // page tree.
        if (f.BoxValid) {
            EXPECT_EQ(document.TheBoundingBoxLeft, 0) << f.Name;
            EXPECT_EQ(document.TheBoundingBoxBottom, 0) << f.Name;
            EXPECT_EQ(document.TheBoundingBoxRight, 200) << f.Name;
            EXPECT_EQ(document.TheBoundingBoxTop, 200) << f.Name;
        }
        EXPECT_EQ(ContourCount(document.ContentsStream), f.Contours) << f.Name;
        if (f.IllustratorContours < 0) {
            // Illustrator data with a missing block is treated as if there were none, instead of
            // being handed on in part.
            EXPECT_EQ(document.IllustratorStream.Size(), 0) << f.Name;
            continue;
        }
        TEPSDocument eps;
        // The Illustrator data are themselves a PostScript file with a box and a page section, so
        // they go through the EPS reader before their contours are counted.
        eps.LoadFromStream(document.IllustratorStream);
        EXPECT_TRUE(eps.TheBoundingBoxValid) << f.Name;
        EXPECT_EQ(ContourCount(eps.ContentsStream), f.IllustratorContours) << f.Name;
    }
}

TEST(PdfDocument, ContentPartsAreJoinedBetweenTokens) {
    // The first part ends in "Q" without a line break, the second begins with "10 0 m".
    TPSDocument document;
    document.LoadFromFile(Utf8ToUtf16((kFixtures / "simple.pdf").string()));
    TOutlineContours contours;
    ConvertContentStreamToContours(document.ContentsStream, contours, false);
    // ASSERT, because the next check reads the fifth contour.
    ASSERT_EQ(contours.Count(), 5);
    // Joined without a separator, the parts would run together as "Q10 0 m", and the starting
    // point would lose its x of 10.
    EXPECT_EQ(contours.Items(4)->Items(0)->Coordinate, (TCoordinatePoint{10, 0}));
}

TEST(PdfDocument, PageTreeLoopMakesTheDocumentUnreadable) {
    TPSDocument document;
    try {
        document.LoadFromFile(Utf8ToUtf16((kFixtures / "bad_page_tree_loop.pdf").string()));
        ADD_FAILURE() << "no error";
    } catch (const EPDFError& e) {
        // The error has to name the object at which the loop was noticed. An endless descent would
        // never get this far.
        EXPECT_EQ(std::string(e.what()), "PDF object 2 0: the page tree's Kids lead back to an ancestor");
    }
}

TEST(PdfDocument, CompressedIllustratorEps) {
    TEPSDocument eps;
    eps.LoadFromFile(Utf8ToUtf16((kFixtures / "ai12.eps").string()));
    EXPECT_TRUE(eps.TheBoundingBoxValid);
    EXPECT_EQ(ContourCount(eps.ContentsStream), 2);
}

// A one-page PDF of the given objects (numbered from 1), its table computed.
std::string PdfOf(const std::vector<std::string>& objects, std::string_view trailerExtra = "") {
    // The offsets are taken while the text grows, so nothing may be inserted in front of an object
    // once it is written. The first object starts at byte 9, right behind the header line.
    std::string text = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = text.size();
    // The subsection begins with the free entry for object 0, which is why it counts one entry
    // more than there are objects.
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // A table entry takes exactly 20 bytes: ten digits, a blank, five digits, a blank, the
        // letter, and a blank with the line feed. With the closing zero that makes 21, which fits.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        text += entry;
    }
    // The root is fixed at object 1, so the catalog has to come first in the list. The extra text
    // goes inside the trailer dictionary.
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
            std::string(trailerExtra) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return text;
}

// The references in these two texts fix the numbering: the page tree is object 2 and the page
// object 3, so the lists below start with catalog, tree and page in that order.
const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kPages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

TEST(PdfDocument, HostileBytes) {
    struct TCase {
        const char* What;
        std::string Bytes;
    };
    // Damage that must not raise an error: loading returns normally, with no valid box and no page
    // data. In the literal files, startxref 9 points right behind the header line. With widths of
    // 0 0 0 an entry takes no bytes, so the four bytes of data could never be used up.
    const TCase quiet[] = {
        {"no header", "hello"},
        {"no %%EOF", "%PDF-1.4\nstartxref\n9\n"},
        {"startxref nowhere", "%PDF-1.4\nnothing here\nstartxref\n3\n%%EOF"},
        {"startxref past the end", "%PDF-1.4\nstartxref\n999999\n%%EOF"},
        {"table cut short", "%PDF-1.4\nxref\n0 5\n0000000000 65535 f \nstartxref\n9\n%%EOF"},
        {"catalog of the wrong type", PdfOf({"<< /Type /Pages >>"})},
        {"encryption dictionary in the trailer",
         PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 9 9] >>"},
               "/Encrypt << /Filter /Standard >>")},
        {"zero-width xref stream",
         "%PDF-1.5\n1 0 obj\n<< /Type /XRef /W [0 0 0] /Length 4 >>\nstream\nabcd\nendstream\nendobj\n"
         "startxref\n9\n%%EOF"},
    };
    for (const TCase& c : quiet) {
        TMemoryStream stream;
        WriteText(stream, c.Bytes);
        TPSDocument document;
        document.LoadFromStream(stream);
        EXPECT_FALSE(document.TheBoundingBoxValid) << c.What;
        EXPECT_EQ(document.ContentsStream.Size(), 0) << c.What;
    }
    TMemoryStream longStream;
    // The table and the page are sound, and only the stream in object 4 claims 500 bytes. This
    // must raise an error, not pass for a page with little on it.
    WriteText(longStream, PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 9 9] /Contents 4 0 R >>",
                                 "<< /Length 500 >>\nstream\n0 0 m\nendstream"}));
    TPSDocument document;
    try {
        document.LoadFromStream(longStream);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "PDF object 4 0: the stream's Length (500) reaches past the end of the data");
    }
    // Errors name the object (and the key) they were met in.
    struct TError {
        const char* What;
        std::string Bytes;
        // The whole text is compared, so a change in the wording of a message has to be made here
        // too.
        std::string Message;
    };
    // In the second case the tree announces page object 3, which does not exist; the error in
    // object 2 comes up before that could matter. In the third, the faulty entry is in the table
    // itself, so the message gives the table's offset instead of an object number.
    const TError errors[] = {
        {"Flate data that does not inflate",
         PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 9 9] /Contents 4 0 R >>",
                "<< /Length 3 /Filter /FlateDecode >>\nstream\nabc\nendstream"}),
         "PDF object 4 0: Filter: Decompression failed: incorrect header check"},
        {"a number too long", PdfOf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 99999999999 >>"}),
         "PDF object 2 0: '99999999999' is not a valid integer value"},
        {"an offset too long",
         "%PDF-1.4\nxref\n0 1\n99999999999 00000 n \ntrailer\n<< >>\nstartxref\n9\n%%EOF",
         "PDF cross-reference data at offset 9: '99999999999' is not a valid integer value"},
    };
    for (const TError& c : errors) {
        TMemoryStream stream;
        WriteText(stream, c.Bytes);
        TPSDocument failing;
        try {
            failing.LoadFromStream(stream);
            ADD_FAILURE() << c.What << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.What;
        }
    }
    // A /Length that refers to the stream itself resolves to nothing: the data stay unread.
    TMemoryStream selfLength;
    WriteText(selfLength, PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 9 9] /Contents 4 0 R >>",
                                 "<< /Length 4 0 R >>\nstream\n0 0 m 1 0 l 1 1 l f\nendstream"}));
    TPSDocument self;
    self.LoadFromStream(selfLength);
    // The damage is confined to the page data, and the box is still read.
    EXPECT_TRUE(self.TheBoundingBoxValid);
    EXPECT_EQ(self.ContentsStream.Size(), 0);
}

TEST(PdfDocument, DeepPageTreesAreRefused) {
    // Pages nodes 2 .. 401, each the only kid of the one before.
    std::vector<std::string> objects = {kCatalog};
    // Object 401, the last node of the loop, points to object 402. There is no cycle here, so the
    // depth alone must lead to the refusal.
    for (int i = 2; i <= 401; ++i) {
        objects.push_back("<< /Type /Pages /Count 1 /Kids [" + std::to_string(i + 1) + " 0 R] >>");
    }
    // The catalog and the 400 nodes take the numbers 1 to 401, so the page becomes object 402, as
    // the last node expects.
    objects.push_back("<< /Type /Page /MediaBox [0 0 9 9] >>");
    TMemoryStream stream;
    WriteText(stream, PdfOf(objects));
    TPSDocument document;
    EXPECT_THROW(document.LoadFromStream(stream), EPDFError);
}

TEST(PdfDocument, ContentArraysAndUnsupportedFilters) {
    const std::string page = "<< /Type /Page /MediaBox [0 0 9 9] /Contents [4 0 R 5 0 R] >>";
    // The drawing is 19 bytes long, three groups of six and the final f, and the Length has to
    // agree with it.
    const std::string part = "<< /Length 19 >>\nstream\n0 0 m 1 0 l 1 1 l f\nendstream";
    TMemoryStream both;
    WriteText(both, PdfOf({kCatalog, kPages, page, part, part}));
    TPSDocument document;
    document.LoadFromStream(both);
    // Each part draws the same triangle. Neither ends in a line break, so the reader has to keep
    // the f of the first apart from the 0 that begins the second.
    EXPECT_EQ(ContourCount(document.ContentsStream), 2);

    TMemoryStream unsupported;
    WriteText(unsupported, PdfOf({kCatalog, kPages, page, part,
                                  "<< /Length 3 /Filter /DCTDecode >>\nstream\nabc\nendstream"}));
    document.LoadFromStream(unsupported);
    // One part with an unsupported filter empties the whole page: the readable first part is not
    // kept, and neither are the data of the earlier load into the same document.
    EXPECT_EQ(document.ContentsStream.Size(), 0);

    // The crop box wins over the media box; a page's own box wins over the tree's.
    TMemoryStream boxes;
    WriteText(boxes,
              PdfOf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 /CropBox [0 0 50 50] >>",
                     "<< /Type /Page /MediaBox [0 0 9 9] /CropBox [1 2 3 4] /Contents 4 0 R >>", part}));
    document.LoadFromStream(boxes);
    // The three boxes have the tops 9, 50 and 4, so the value shows which one was taken: the
    // page's own crop box.
    EXPECT_EQ(document.TheBoundingBoxTop, 4);
    EXPECT_EQ(document.TheBoundingBoxLeft, 1);
}

TEST(PdfDocument, DocumentsAreReadSideBySide) {
    // The Length refers to object 4, which holds 19 in the first file and 7 in the second. The
    // same number thus means something different in each document.
    const std::string part = "<< /Length 4 0 R >>\nstream\n0 0 m 1 0 l 1 1 l f\nendstream";
    TMemoryStream first;
    WriteText(first,
              PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 9 9] /Contents 5 0 R >>", "19", part}));
    TMemoryStream second;
    WriteText(second,
              PdfOf({kCatalog, kPages, "<< /Type /Page /MediaBox [0 0 8 8] /Contents 5 0 R >>", "7", part}));
    // Both documents are loaded before either is questioned, so anything they shared by object
    // number would show up as a wrong length.
    TPSDocument a;
    TPSDocument b;
    a.LoadFromStream(first);
    b.LoadFromStream(second);
    // Each resolves its references in its own bytes.
    int32_t length = 0;
    ASSERT_TRUE(a.FindObject({5, 0})->ObjectValue().ValueDictionary->ValueAsInteger("Length", length));
    EXPECT_EQ(length, 19);
    ASSERT_TRUE(b.FindObject({5, 0})->ObjectValue().ValueDictionary->ValueAsInteger("Length", length));
    EXPECT_EQ(length, 7);
    EXPECT_EQ(a.ContentsStream.Size(), 19);
    // The second file cuts the same drawing after seven bytes, at "0 0 m 1".
    EXPECT_EQ(b.ContentsStream.Size(), 7);

    // A dictionary loads an object of its document by number; every object parses on request.
    TDictionary page(first, &a);
    ASSERT_TRUE(page.Load({3, 0}));
    std::string type;
    EXPECT_TRUE(page.ValueAsName("Type", type));
    EXPECT_EQ(type, "Page");
    // The file has no object 9. Load reports that by its result, not by an exception.
    EXPECT_FALSE(page.Load({9, 0}));
    a.ProcessAllObjects();
    for (int32_t i = 0; i < a.Count(); ++i) {
        TPSObject& object = *a.Get(i);
        // The check works in both directions: each entry in use must have been parsed, and a free
        // one, such as object 0 of the table, must stay unprocessed.
        EXPECT_EQ(object.EntryType() == TEntryType::etInUse,
                  object.ObjectValue().ObjectType != TObjectType::otNotProcessed)
            << object.ObjectID();
    }
}

class PdfJudges : public testing::TTempFolderTest {};

TEST_F(PdfJudges, PdfinfoAcceptsTheValidFixtures) {
    for (const TFixture& f : kFixtureTable) {
        // The file name decides here, not BoxValid: bad_prev_loop.pdf has a valid box and is left
        // out, while the picture test below does include it.
        if (std::string_view(f.Name).starts_with("bad_")) {
            continue;
        }
        graphicsimport_test::RunTool("pdfinfo " + graphicsimport_test::Quoted(kFixtures / f.Name), fRoot);
    }
}

TEST_F(PdfJudges, PdftoppmPicturesMatchOurContours) {
    for (const TFixture& f : kFixtureTable) {
        if (!f.BoxValid) {
            continue;
        }
        const std::filesystem::path picture = fRoot / "page";
        // At 72 dots per inch one pixel is one PDF unit, which matches the scale of 1.0 below.
        // With -singlefile the output is page.pgm without a page number. The file is written anew
        // for each fixture, so the test stops if the tool fails; otherwise the picture of the
        // fixture before would be judged.
        ASSERT_TRUE(graphicsimport_test::RunTool("pdftoppm -r 72 -gray -singlefile " +
                                                     graphicsimport_test::Quoted(kFixtures / f.Name) + " " +
                                                     graphicsimport_test::Quoted(picture),
                                                 fRoot));
        TPSDocument document;
        document.LoadFromFile(Utf8ToUtf16((kFixtures / f.Name).string()));
        TOutlineContours contours;
        ConvertContentStreamToContours(document.ContentsStream, contours, false);
        const graphicsimport_test::TInkMask theirs = graphicsimport_test::MaskOfPgm(fRoot / "page.pgm");
        // Our mask takes its size from the picture, so the two can be compared pixel by pixel. It
        // is placed by the box's left and top because the picture's rows run downwards from the
        // top.
        const graphicsimport_test::TInkMask ours =
            graphicsimport_test::MaskOfContours(contours, theirs.Width, theirs.Height,
                                                document.TheBoundingBoxLeft, document.TheBoundingBoxTop, 1.0);
        // The one per cent leaves room for edge pixels that the two rasters fill differently.
        EXPECT_GE(graphicsimport_test::InkOverlap(ours, theirs), 0.99) << f.Name;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm

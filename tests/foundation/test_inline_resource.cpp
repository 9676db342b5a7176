/*
 * Checks two holders of embedded data, one for a plain resource and one for a group of named
 * entries. Their stored form is a header with a length byte and a text naming the maker, followed
 * by the content, which is compressed for groups. The tests write this form to a stream and read
 * it back, or feed in bytes built by hand. Data without a valid header is replaced by a marker
 * text, while a group with bad entries raises only when an entry is looked up.
 */
#include "foundation/inline_resource.h"
#include "foundation/inline_resource_group.h"
#include "foundation/stream_compression.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace qm {
// Needs extern, because a const object at namespace scope would otherwise be local to this source
// and would have to be initialized here.
extern const std::span<const uint8_t> kTestResourceInline;
}

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> Text(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds the content that replaces unusable data: the text's length, 22, in two bytes with the low
// one first, then the text.
std::vector<uint8_t> CorruptMarker() {
    std::vector<uint8_t> v = {22, 0};
    std::vector<uint8_t> t = Text("Corrupt resource data.");
    v.insert(v.end(), t.begin(), t.end());
    return v;
}

// Puts the length in a single byte, so the text may have at most 255 characters. Unlike the
// 64-byte header that WriteData produces, this one has no filling, so the content starts right
// after the text.
std::vector<uint8_t> Header(std::string_view text) {
    std::vector<uint8_t> v = {static_cast<uint8_t>(text.size())};
    v.insert(v.end(), text.begin(), text.end());
    return v;
}

// Takes the first vector by value, so it can be extended and returned without changing the
// caller's.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The source group is gone when this returns, so the tests also depend on SetResource keeping data
// of its own.
void LoadGroup(TztcResourceGroupInline& group, const std::vector<TztcResourceGroupEntry>& entries) {
    TztcResourceGroup source;
    ZtcBuildResourceGroup(source.MemoryStream(), entries);
    group.SetResource(source);
}

} // namespace

TEST(ResourceInline, DataRoundTrip) {
    TztcResourceInline resource;
    resource.Resource().MemoryStream().WriteBuffer("vendor", 6);
    TMemoryStream form;
    // Bytes in front show that WriteData continues at the current position.
    form.WriteBuffer("<<", 2);
    resource.WriteData(form);
    std::vector<uint8_t> data = form.ToBytes();
    // 2 bytes in front, 64 of header and 6 of content make 72.
    ASSERT_EQ(data.size(), 2u + 64 + 6);
    // The length byte itself is not counted: 63 characters plus this byte fill the 64-byte header.
    EXPECT_EQ(data[2], 63);
    EXPECT_NE(std::string(data.begin() + 3, data.begin() + 66).find("Zantrel"), std::string::npos);

    // Bytes behind the property would reveal a reader that runs on to the end of the stream.
    form.WriteBuffer(">>", 2);
    form.SetPosition(2);
    TztcResourceInline copy;
    int changes = 0;
    copy.Resource().OnChange = [&](TztcResource&) { ++changes; };
    copy.ReadData(form, 70);
    EXPECT_EQ(form.Position(), 72); // exactly the property's bytes are consumed
    EXPECT_EQ(copy.Resource().MemoryStream().ToBytes(), Text("vendor"));
    EXPECT_EQ(copy.Resource().MemoryStream().Position(), 0);
    // The whole load gives one notification, not one for each step of it.
    EXPECT_EQ(changes, 1);

    form.SetPosition(2);
    // The stream holds 74 bytes and stands at 2, so 72 are left and a request for 73 must fail.
    EXPECT_THROW(copy.ReadData(form, 73), EReadError);
}

TEST(ResourceInline, CorruptDataHoldsTheMarker) {
    // Covers no header at all, a foreign text and two texts cut short. The last one is short by a
    // single byte: it claims seven and holds six.
    const std::vector<uint8_t> cases[] = {
        {},
        Header("made by someone else"),
        {63, 'Z', 'a', 'n', 't', 'r', 'e', 'l'}, // the header claims more bytes than there are
        {7, 'Z', 'a', 'n', 't', 'r', 'e'},
    };
    for (const std::vector<uint8_t>& data : cases) {
        TztcResourceInline resource;
        resource.LoadData(data);
        EXPECT_EQ(resource.Resource().MemoryStream().ToBytes(), CorruptMarker());
        EXPECT_EQ(resource.Resource().MemoryStream().Position(), 0);
    }
    TztcResourceInline exact;
    exact.LoadData(Concat(Header("Zantrel"), Text("ok")));
    EXPECT_EQ(exact.Resource().MemoryStream().ToBytes(), Text("ok"));
    // A valid header with nothing behind it is an empty resource, not a corrupt one.
    exact.LoadData(Header("Zantrel"));
    EXPECT_EQ(exact.Resource().MemoryStream().Size(), 0);
}

TEST(ResourceInline, CompiledInResource) {
    TztcResourceInline resource;
    resource.LoadData(kTestResourceInline);
    EXPECT_EQ(resource.Resource().MemoryStream().ToBytes(), Text("glyph;uni0041;A\n"));

    TztcResourceInline copy;
    copy.SetResource(resource.Resource());
    EXPECT_EQ(copy.Resource().MemoryStream().ToBytes(), Text("glyph;uni0041;A\n"));
}

TEST(ResourceGroupInline, FindsEntriesIgnoringCase) {
    TztcResourceGroupInline group;
    LoadGroup(group, {{u"Latin1.dat", u"Western", Text("latin one")},
                      {u"cp1250.dat", u"", Text("")},
                      {u"Greek.dat", u"", Text("greek")}});

    TMemoryStream form;
    group.WriteData(form);
    form.SetPosition(0);
    TztcResourceGroupInline loaded;
    loaded.ReadData(form, form.Size());

    TMemoryStream out;
    // Old content in the target shows that saving replaces it and does not append.
    out.WriteBuffer("old", 3);
    loaded.SaveResourceToStream(u"latin1.DAT", out);
    EXPECT_EQ(out.ToBytes(), Text("latin one"));
    // The target is left at its end, 9 being the length of the entry, and is not rewound.
    EXPECT_EQ(out.Position(), 9);
    // This entry is shorter than the one before, so a target that was not cut would still end in "
    // one".
    loaded.SaveResourceToStream(u"GREEK.dat", out);
    EXPECT_EQ(out.ToBytes(), Text("greek"));
    // An entry of size 0 counts as found: the target is emptied and nothing is raised.
    loaded.SaveResourceToStream(u"cp1250.dat", out);
    EXPECT_EQ(out.Size(), 0);

    try {
        loaded.SaveResourceToStream(u"cp1253.dat", out);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Resource cp1253.dat not found.");
    }
}

TEST(ResourceGroupInline, DataIsTheCompressedGroupStream) {
    TztcResourceGroupInline group;
    LoadGroup(group, {{u"a.dat", u"", Text("alpha")}});
    TMemoryStream form;
    group.WriteData(form);
    std::vector<uint8_t> data = form.ToBytes();
    ASSERT_GT(data.size(), 64u);
    // The content starts behind the 64-byte header. It is unpacked in place and must then equal
    // the uncompressed group stream.
    TBytesStream packed(std::vector<uint8_t>(data.begin() + 64, data.end()));
    DecompressMemoryStream(packed);
    EXPECT_EQ(packed.ToBytes(), group.Resource().MemoryStream().ToBytes());

    TztcResourceGroupInline empty;
    TMemoryStream emptyForm;
    empty.WriteData(emptyForm);
    // An empty group is stored as the bare header, without even an empty compressed stream, and
    // reading has to accept that.
    EXPECT_EQ(emptyForm.Size(), 64);
    emptyForm.SetPosition(0);
    TztcResourceGroupInline reloaded;
    reloaded.ReadData(emptyForm, 64);
    EXPECT_EQ(reloaded.Resource().MemoryStream().Size(), 0);
    TMemoryStream out;
    EXPECT_THROW(reloaded.SaveResourceToStream(u"a.dat", out), Exception);
}

TEST(ResourceGroupInline, CorruptAndDamagedData) {
    TztcResourceGroupInline foreign;
    foreign.LoadData(Header("no maker here"));
    EXPECT_EQ(foreign.Resource().MemoryStream().ToBytes(), CorruptMarker());
    TMemoryStream out;
    try {
        // The marker text is not a group, yet a lookup in it reports a missing entry and not a
        // read error.
        foreign.SaveResourceToStream(u"x.dat", out);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Resource x.dat not found.");
    }

    TztcResourceGroupInline damaged;
    // Here the header is valid but the content cannot be unpacked. The exception reaches the
    // caller and the marker is set as well, whereas a foreign header only sets the marker.
    EXPECT_THROW(damaged.LoadData(Concat(Header("Zantrel"), {5, 0, 0, 0, 0x78, 1, 1, 2})),
                 EZDecompressionError);
    EXPECT_EQ(damaged.Resource().MemoryStream().ToBytes(), CorruptMarker());
}

TEST(ResourceGroupInline, EntriesMustLieInsideTheGroup) {
    // Builds a group of one entry: count, name length, name, two zero bytes, offset, size and four
    // bytes of data, with the numbers low byte first. The name length is passed apart from the
    // name so that it can be wrong.
    auto entry = [](uint16_t nameLength, std::string_view name, int32_t offset, int32_t size) {
        std::vector<uint8_t> v = {1, 0, static_cast<uint8_t>(nameLength),
                                  static_cast<uint8_t>(nameLength >> 8)};
        v.insert(v.end(), name.begin(), name.end());
        v.insert(v.end(), {0, 0});
        for (int32_t field : {offset, size}) {
            for (int i = 0; i < 4; ++i) {
                // The cast to unsigned gives negative fields a defined bit pattern: -1 becomes
                // four bytes 0xFF, and 15 becomes 15, 0, 0, 0.
                v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> (8 * i)));
            }
        }
        v.insert(v.end(), {'d', 'a', 't', 'a'});
        return v;
    };
    // The table of a one-entry group named "a" is 2 + 2 + 1 + 2 + 8 = 15 bytes; its data follows.
    const std::vector<uint8_t> cases[] = {
        entry(200, "a", 15, 4), // name runs past the end
        entry(1, "a", 15, 5),   // size runs past the end
        entry(1, "a", 20, 0),   // offset past the end
        entry(1, "a", -1, 1),   // negative offset
        entry(1, "a", 15, -1),  // negative size
        entry(1, "a", 15, 0x7FFFFFFF),
        {1},               // count cut short
        {2, 0, 1, 0, 'a'}, // entry cut short
    };
    // SetResource takes the bytes unchecked, so the lookup must check them. With size 0x7FFFFFFF
    // the sum 15 + 2147483647 exceeds int32_t, so a check that adds in 32 bits would fail to
    // notice it.
    for (const std::vector<uint8_t>& bytes : cases) {
        TztcResourceGroup source;
        source.MemoryStream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        TztcResourceGroupInline group;
        group.SetResource(source);
        TMemoryStream out;
        EXPECT_THROW(group.SaveResourceToStream(u"a", out), EReadError);
    }
    TztcResourceGroup good;
    // The counterpart with true values: 15 + 4 is exactly the length of 19, so an entry may end at
    // the last byte.
    std::vector<uint8_t> bytes = entry(1, "a", 15, 4);
    good.MemoryStream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    TztcResourceGroupInline group;
    group.SetResource(good);
    TMemoryStream out;
    group.SaveResourceToStream(u"A", out);
    EXPECT_EQ(out.ToBytes(), Text("data"));
}

} // namespace QM_UNITY_ID

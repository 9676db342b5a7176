// One fuzz input through the glyf record reader (TOutlineBase::LoadFromGlyfStream) and back through the
// writer.
//
// Input: byte 0 bit 0 picks the stream (set: a stream of the general kind, clear: a memory stream); byte 1
// is StartPos; bytes 2 and 3 are the record's length (big-endian), so EndPos = StartPos + length, which
// may lie past the stream's end; the rest is the stream.
//
// The reader may raise only FontException "Simple Glyph with 0 number of points"; it must leave the stream
// between StartPos and EndPos, and give either no elements or a simple outline of numberOfContours
// non-empty contours or a composite one. What it read must write (unless the writer refuses a value with
// FontException) to a record that reads back to the same outline, with the coordinates clamped to int16
// and every member as offsets, and writes again to the same bytes (an outline without elements writes no
// bytes). Anything else is a finding.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace glyf_records {

// The outline as text, coordinates clamped to int16 and members as the writer puts them when aWritten.
inline std::string Describe(TOutlineBase& aOutline, bool aWritten) {
    std::string s;
    auto number = [&](double v) {
        s += std::to_string(aWritten ? std::clamp(v, -32768.0, 32767.0) : v);
        s += ' ';
    };
    TOutlineElements& elements = aOutline.Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        if (TOutlinePath* path = elements.Items(e)->AsPath()) {
            s += "P ";
            for (int32_t i = 0; i < path->Contour().Count(); ++i) {
                const TTrueTypePoint& p = *path->Contour().Items(i);
                number(p.Coordinate.X);
                number(p.Coordinate.Y);
                s += p.OnCurve ? "1 " : "0 ";
            }
        } else {
            const TCompositeMember& m = elements.Items(e)->AsComponent()->CompositeMember();
            s += "C " + std::to_string(m.GlyphIndexOrg) + ' ';
            const bool xy = aWritten || m.AreXYValues;
            s += xy ? "xy " : "match ";
            number(m.offsetX);
            number(m.offsetY);
            s += std::to_string(xy ? 0 : m.Match1) + ' ' + std::to_string(xy ? 0 : m.Match2) + ' ';
            number(m.xScale);
            number(m.yScale);
            number(m.scale01);
            number(m.scale10);
            s += std::to_string(m.UseRound) + std::to_string(m.UseMetrics) +
                 std::to_string(!aWritten && m.OverlapCompound) + std::to_string(m.ScaledComponentOffset) +
                 std::to_string(m.UnscaledComponentOffset);
        }
        s += "| ";
    }
    return s;
}

inline std::string CheckShape(TOutlineBase& aOutline, const uint8_t* aStream, int64_t aSize, int32_t aStart) {
    const TGlyphType type = aOutline.GlyphType();
    if (type == TGlyphType::gtHybrid) {
        return "the reader made contours and components";
    }
    if (type != TGlyphType::gtSimple) {
        return {};
    }
    const int64_t contours =
        aSize - aStart >= 2 ? static_cast<int16_t>(aStream[aStart] << 8 | aStream[aStart + 1]) : -1000;
    if (aOutline.Elements().Count() != contours) {
        return "the reader made " + std::to_string(aOutline.Elements().Count()) +
               " contours, not numberOfContours";
    }
    if (aOutline.NumberOfPoints() > 65535) {
        return "the reader made more than 65535 points";
    }
    for (int32_t e = 0; e < aOutline.Elements().Count(); ++e) {
        if (aOutline.Elements().Items(e)->AsPath()->Contour().Count() == 0) {
            return "the reader made an empty contour";
        }
    }
    return {};
}

inline std::string CheckRoundTrip(TOutlineBase& aLoaded) {
    TMemoryStream written;
    try {
        aLoaded.SaveToStreamTTF(written, false, true, false);
    } catch (const FontException&) {
        return {}; // a value the record cannot hold, refused
    }
    if (aLoaded.IsEmpty()) {
        // An empty glyph is a record of no bytes, which a font's loca gives no reader to read.
        return written.Size() == 0 ? std::string() : "an empty outline writes bytes";
    }
    TOutlineBase reread(nullptr);
    TWarningCollector::Clear();
    reread.LoadFromGlyfStream(written, 0, 0, static_cast<int32_t>(written.Size()));
    if (written.Position() != written.Size()) {
        return "the written record does not read to its end";
    }
    // A two-by-two other than a quarter turn is reported each time it is read; nothing else may be.
    const TStringList warnings = TWarningCollector::Warnings();
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        if (warnings.Strings(i).rfind(u"Composite glyph member with rare scale (", 0) != 0) {
            return "the written record reads with a warning: " + Utf16ToUtf8(warnings.Strings(i));
        }
    }
    if (Describe(reread, false) != Describe(aLoaded, true)) {
        return "the written record reads back to another outline";
    }
    if (reread.InstructionStream().ToBytes() != aLoaded.InstructionStream().ToBytes()) {
        return "the written record reads back to other instructions";
    }
    TMemoryStream again;
    reread.SaveToStreamTTF(again, false, true, false);
    if (again.ToBytes() != written.ToBytes()) {
        return "a second write differs from the first";
    }
    return {};
}

} // namespace glyf_records

inline std::string FuzzGlyfRecordsInput(const uint8_t* data, size_t size) {
    using namespace glyf_records;
    if (size < 4) {
        return {};
    }
    const bool plain = (data[0] & 1) != 0;
    const int32_t start = data[1];
    const int32_t end = start + (data[2] << 8 | data[3]);
    const uint8_t* stream = data + 4;
    const int64_t streamSize = static_cast<int64_t>(size - 4);
    try {
        TOutlineBase outline(nullptr);
        TWarningCollector::Clear();
        int64_t position = 0;
        try {
            if (plain) {
                TFuzzSpanStream in(stream, static_cast<size_t>(streamSize));
                outline.LoadFromGlyfStream(in, 0, start, end);
                position = in.Position();
            } else {
                TMemoryStream in;
                FuzzFillMemoryStream(in, stream, static_cast<size_t>(streamSize));
                outline.LoadFromGlyfStream(in, 0, start, end);
                position = in.Position();
            }
        } catch (const FontException& e) {
            return Utf16ToUtf8(e.Message()) == "Simple Glyph with 0 number of points" ? std::string()
                                                                                      : FuzzUnexpected(e);
        }
        if (position < start || position > std::max<int64_t>(start, std::min<int64_t>(end, streamSize))) {
            return "the reader left the stream at " + std::to_string(position) + ", outside the record";
        }
        if (std::string finding = CheckShape(outline, stream, streamSize, start); !finding.empty()) {
            return finding;
        }
        return CheckRoundTrip(outline);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz

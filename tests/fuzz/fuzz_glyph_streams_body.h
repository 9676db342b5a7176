// One fuzz input through a reader of a glyph's own records, over a small font of one master: "base" (a
// square), "acomp" (a component of base), "target" (a triangle) and "other" (a square), with the default
// palette. The layers' records are fuzzed by fuzz_outline_streams; these are the records around them.
//
// Input: byte 0 modulo 3 chooses the reader, byte 1 its flags, the rest is the stream:
//   0  TGlyphContainer::LoadGlyphDataFromStream (the clipboard's universal glyph record), pasted into
//      target inside an update: bits 0 to 5 of byte 1 ask for gpfName, gpNoteTagExport, gpType,
//      gpAllLayers, gpExpressions and gpOutlineColor, bits 6 and 7 give the character flag
//   1  TFontContainer::LoadGlyphOutlinesFromStreamQM13 (the older outline block)
//   2  TFontContainer::LoadGlyphPropsFromStreamQM13 (the older property block), for byte 1 modulo 5
//      glyphs
// The input is read through a stream that is not a memory stream, so that the general read path runs.
//
// A pasted record is saved again and pasted, with every part and the code points overruling, into the
// target of a fresh font; what that saves must paste the same way into a third font and save the same
// bytes. A font that has read an older block must save its FONT block to bytes that load again to their
// end and save the same bytes. A finding is a crash, a broken round trip, a reader that leaves the
// stream, or an exception that is not one of the project's own (a hostile count that reaches an
// allocation shows as std::bad_alloc or length_error).
#pragma once

#include "fuzz_font_project_stream_body.h"
#include "fuzz_reader_support.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace qm::fuzz {

class TFuzzGlyphStreamsFont {
public:
    TFuzzGlyphStreamsFont() {
        fFont.FontMasters()->AddDefault();
        fFont.Palettes()->AddDefaultPalette();
        TGlyphContainer* base = AddGlyph(u"base", {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
        AddGlyph(u"acomp", {})
            ->MainOutline()
            ->Elements()
            .AddComponent()
            ->CompositeMember()
            .SetGlyphAndIndex(base);
        fTarget = AddGlyph(u"target", {{10, 10}, {10, 20}, {20, 20}});
        AddGlyph(u"other", {{0, 0}, {0, 50}, {50, 50}, {50, 0}});
        fFont.BeginUpdate();
        fFont.AddCharacter(0x41, 0);
        fFont.AddCharacter(0x42, 2);
        fFont.EndUpdate();
    }

    TFontContainer& Font() { return fFont; }
    TGlyphContainer& Target() { return *fTarget; }

private:
    struct TXY {
        double x;
        double y;
    };
    TGlyphContainer* AddGlyph(const std::u16string& aName, std::initializer_list<TXY> aPoints) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        // A change time the FONT block holds (it counts from 1904), so that a save loads back to itself.
        glyph->fLastChange = EncodeDate(2020, 5, 17);
        glyph->DefaultMetrics()->InitAW(300);
        if (aPoints.size() > 0) {
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            for (const TXY& p : aPoints) {
                contour->AddNewPointDouble(p.x, p.y, true);
            }
            contour->SetClosed(true);
            glyph->MainOutline()->Elements().AddPath(std::move(contour));
        }
        return glyph;
    }

    TFontContainer fFont;
    TGlyphContainer* fTarget = nullptr;
};

// Pastes a universal glyph record into the font's target inside an update closed also on failure.
inline void FuzzPasteGlyphRecord(TFontContainer& aFont, TGlyphContainer& aTarget, TStream& aStream,
                                 TGlyphPropertyFlags aFlags, TCharacterPropertyFlag aCharacters) {
    aFont.BeginUpdate();
    try {
        aTarget.LoadGlyphDataFromStream(aStream, aFlags, {}, aCharacters);
    } catch (...) {
        aFont.EndUpdate();
        throw;
    }
    aFont.EndUpdate();
}

inline std::string FuzzGlyphRecordRoundTrip(TMemoryStream& aSaved) {
    using F = TGlyphPropertyFlag;
    const TGlyphPropertyFlags all{F::gpfName,     F::gpNoteTagExport, F::gpType,
                                  F::gpAllLayers, F::gpExpressions,   F::gpOutlineColor};
    try {
        TMemoryStream saves[2];
        TMemoryStream* from = &aSaved;
        for (TMemoryStream& save : saves) {
            from->SetPosition(0);
            TFuzzGlyphStreamsFont next;
            FuzzPasteGlyphRecord(next.Font(), next.Target(), *from, all, TCharacterPropertyFlag::cpfOverrule);
            if (from->Position() != from->Size()) {
                return "the saved record does not paste to its end";
            }
            next.Target().SaveGlyphDataToStream(save);
            from = &save;
        }
        if (saves[0].ToBytes() != saves[1].ToBytes()) {
            return "a second paste saves other bytes than the first";
        }
    } catch (const std::exception& e) {
        return "saving and pasting again: " + FuzzUnexpected(e);
    }
    return {};
}

inline std::string FuzzGlyphStreamsInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return {};
    }
    const uint8_t reader = data[0] % 3;
    const uint8_t parameter = data[1];
    TFuzzSpanStream in(data + 2, size - 2);
    TFuzzGlyphStreamsFont font;
    try {
        if (reader == 0) {
            using F = TGlyphPropertyFlag;
            const F bits[] = {F::gpfName,     F::gpNoteTagExport, F::gpType,
                              F::gpAllLayers, F::gpExpressions,   F::gpOutlineColor};
            TGlyphPropertyFlags flags;
            for (int32_t i = 0; i < 6; ++i) {
                if ((parameter >> i & 1) != 0) {
                    flags.Include(bits[i]);
                }
            }
            FuzzPasteGlyphRecord(font.Font(), font.Target(), in, flags,
                                 static_cast<TCharacterPropertyFlag>(parameter >> 6));
        } else if (reader == 1) {
            font.Font().LoadGlyphOutlinesFromStreamQM13(in, true);
        } else {
            font.Font().LoadGlyphPropsFromStreamQM13(in, parameter % 5);
        }
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }
    if (reader == 0) {
        TMemoryStream saved;
        try {
            font.Target().SaveGlyphDataToStream(saved);
        } catch (const std::exception& e) {
            return "saving the pasted glyph: " + FuzzUnexpected(e);
        }
        return FuzzGlyphRecordRoundTrip(saved);
    }
    return FuzzFontProjectRoundTrip(font.Font());
}

} // namespace qm::fuzz

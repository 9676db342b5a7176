#pragma once
// A small font for the GPOS lookup tests: .notdef, a to f (glyphs 1 to 6, 1000 units wide) and the mark
// acute (glyph 7), on one default master, with its feature set; classes by glyph names, values, runs.

#include "context_subtable_test_helpers.h"
#include "layout_test_bytes.h"
#include "shaping_test_font.h"

#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qm::layout_test {

inline TOTGPOSValue Value(int16_t aX, int16_t aY, int16_t aW, int16_t aH = 0) {
    TOTGPOSValue value;
    value.fXPlacement = aX;
    value.fYPlacement = aY;
    value.fXAdvance = aW;
    value.fYAdvance = aH;
    return value;
}

inline std::string Hex(const std::vector<uint8_t>& aBytes) {
    std::string text;
    char digits[3];
    for (uint8_t b : aBytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

// Another font for importing masters: .notdef, a to e and z, on one default master.
struct GPOSSourceFont {
    GPOSSourceFont() {
        Font.FontMasters()->AddDefault();
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c", u"d", u"e", u"z"}) {
            Font.AddGlyph()->fName = name;
        }
    }
    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }
    TFontContainer Font;
};

class GPOSTestFont : public ::testing::Test {
protected:
    GPOSTestFont() : fRun(&F.Font) {
        F.Add(u".notdef", -1, 500);
        for (char16_t c = u'a'; c <= u'f'; ++c) {
            F.Add(std::u16string(1, c), c, 1000);
        }
        F.Add(u"acute", 0x301, 0, TGlyphOpenTypeType::gotMark);
    }
    TOpenTypeFeatureSet* Set() const { return F.Font.FeatureSet(); }

    // The one-glyph class of a single name; otherwise a new listed font class of the glyphs.
    TGlyphClass* ClassOf(const std::vector<std::u16string>& aGlyphs) {
        TGlyphClassList* classes = Set()->GlyphClasses();
        if (aGlyphs.size() == 1) {
            return classes->ForceByGlyph(F.G(aGlyphs[0]));
        }
        auto glyphClass = std::make_unique<TGlyphClass>(Set(), TGlyphClassSource::gcsFont);
        std::u16string name = u"cls";
        for (const std::u16string& glyph : aGlyphs) {
            glyphClass->AddGlyphByID(F.G(glyph)->GlyphIndex());
            name += u"_" + glyph;
        }
        glyphClass->SetName(name);
        TGlyphClass* result = glyphClass.get();
        classes->Add(std::move(glyphClass));
        return result;
    }
    // The member names joined by "+".
    static std::string ClassText(const TGlyphClass* aClass) {
        std::string text;
        if (aClass != nullptr) {
            for (const TGlyphContainer* glyph : aClass->Glyphs()) {
                text += (text.empty() ? "" : "+") + Utf8(glyph->fName);
            }
        }
        return text;
    }
    // Glyphs without outlines or code points appended up to aCount glyphs after the first eight.
    void AddGlyphs(int32_t aCount) {
        for (int32_t i = 0; i < aCount; ++i) {
            F.Font.AddGlyph()->fName = u"x" + Utf8ToUtf16(std::to_string(i));
        }
    }
    // A weight axis and a bold master at its end.
    TFontMaster* AddBoldMaster() {
        TVariationAxis* axis = F.Font.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 400;
        axis->defaultValue = 400;
        axis->maxValue = 700;
        F.Font.VariationAxes()->RebuildIds();
        F.Default->SetTuple(TVarTuple{0});
        TFontMaster* bold = F.Font.FontMasters()->AddMaster(TVarTuple{1});
        bold->SetName(u"Bold");
        return bold;
    }
    TScriptSegment& Shape(const std::u16string& aText) {
        fRun.ClearAndInit(false);
        fRun.AddString(aText, nullptr);
        fRun.Prepare(2000);
        return *fRun[0];
    }

    TShapingTestFont F;
    TGlyphRun fRun;
};

} // namespace qm::layout_test

#pragma once
// A small font for the shaping engine's tests: glyphs made by name, code point, advance width and
// GDEF type on one default master, with the program's Unicode data (names, scripts, joining types)
// installed as the process-wide tables while a test runs.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/mirroring_pairs.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <filesystem>
#include <string>

namespace qm::layout_test {

inline std::string Utf8(std::u16string_view aText) {
    return Utf16ToUtf8(aText);
}

// A GPOS anchor at (aX, aY), or a NULL one, as mark and cursive subtables hand anchors to StoreMark.
inline void SetAnchor(TOTGPOSAnchor& aAnchor, int16_t aX, int16_t aY, bool aIsNULL = false) {
    aAnchor.fXCoord = aX;
    aAnchor.fYCoord = aY;
    aAnchor.fIsNULL = aIsNULL;
}

inline std::u16string UnicodeDataFile(const char* aName) {
    const std::string path =
        (std::filesystem::path(QM_TEST_DATA) / "../../resources/data/Unicode" / aName).string();
    return std::u16string(path.begin(), path.end());
}

// The Unicode tables, loaded once per test program.
struct TShapingUnicodeData {
    TUnicodeNames Names;
    TUnicodeScripts Scripts;
    TUnicodeArabicShapingEntries Joining;
    TUnicodeOMPL Mirroring;
    TShapingUnicodeData() {
        TBytesStream mirroring(
            std::vector<uint8_t>(kBuiltinMirroringPairs.begin(), kBuiltinMirroringPairs.end()));
        Mirroring.LoadFromStream(mirroring);
        Names.LoadFromFile(UnicodeDataFile("UnicodeData.txt"));
        Scripts.LoadFromFile(UnicodeDataFile("Scripts.txt"));
        Joining.LoadFromFile(UnicodeDataFile("ArabicShaping.txt"));
    }
    static TShapingUnicodeData& Instance() {
        static TShapingUnicodeData data;
        return data;
    }
};

// Installs the tables for its lifetime and puts back what was there.
class TShapingUnicodeScope {
public:
    TShapingUnicodeScope()
        : fNames(GlobalUnicodeNames), fScripts(GlobalUnicodeScripts), fJoining(GlobalArabicShapingEntries),
          fMirroring(GlobalMirroringPairs) {
        TShapingUnicodeData& data = TShapingUnicodeData::Instance();
        GlobalMirroringPairs = &data.Mirroring;
        GlobalUnicodeNames = &data.Names;
        GlobalUnicodeScripts = &data.Scripts;
        GlobalArabicShapingEntries = &data.Joining;
    }
    TShapingUnicodeScope(const TShapingUnicodeScope&) = delete;
    TShapingUnicodeScope& operator=(const TShapingUnicodeScope&) = delete;
    ~TShapingUnicodeScope() {
        GlobalUnicodeNames = fNames;
        GlobalUnicodeScripts = fScripts;
        GlobalArabicShapingEntries = fJoining;
        GlobalMirroringPairs = fMirroring;
    }

private:
    TUnicodeNames* fNames;
    TUnicodeScripts* fScripts;
    TUnicodeArabicShapingEntries* fJoining;
    TUnicodeOMPL* fMirroring;
};

class TShapingTestFont {
public:
    TShapingTestFont() { Default = Font.FontMasters()->AddDefault(); }

    // A glyph with one layer for the default master; aCodePoint -1 leaves it unmapped.
    TGlyphContainer* Add(const std::u16string& aName, int32_t aCodePoint, double aWidth,
                         TGlyphOpenTypeType aType = TGlyphOpenTypeType::gotBase) {
        TGlyphContainer* glyph = Font.AddGlyph();
        glyph->fName = aName;
        glyph->SetOTType(aType);
        glyph->Layers()->Clear();
        TGlyphLayerMaster* layer = glyph->Layers()->AddMaster(Default);
        GetLayerMetrics(layer)->InitAW(aWidth);
        if (aCodePoint >= 0) {
            Font.AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        return glyph;
    }
    // Draws a rectangle into the glyph's default-master outline.
    static void AddBox(TGlyphContainer* aGlyph, double aLeft, double aBottom, double aRight, double aTop) {
        aGlyph->MainOutline()->Elements().AddPath(qm::testing::Make(
            TBezierCurve::bcQuadraticTTF,
            {{aLeft, aBottom, true}, {aLeft, aTop, true}, {aRight, aTop, true}, {aRight, aBottom, true}}));
    }
    TGlyphContainer* G(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }

    TShapingUnicodeScope Unicode;
    TFontContainer Font;
    TFontMaster* Default = nullptr;
};

} // namespace qm::layout_test

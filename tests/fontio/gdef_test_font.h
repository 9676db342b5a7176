#pragma once
// A font of a given number of glyphs (optionally with a "wght" axis and its default master) for the
// GDEF reader's tests, and a builder of table bytes from 16-bit words.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/gdef_reader.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qm::fontio_test {

using Bytes = std::vector<uint8_t>;

// Big-endian words, as the tables are written.
inline Bytes Words(std::initializer_list<uint32_t> aWords) {
    Bytes out;
    for (uint32_t w : aWords) {
        AppendBigEndian(out, static_cast<uint16_t>(w));
    }
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> aParts) {
    Bytes out;
    for (const Bytes& p : aParts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class TGDEFTestFont {
public:
    explicit TGDEFTestFont(int32_t aGlyphs, bool aWithAxis = false) {
        if (aWithAxis) {
            TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
            axis->AxisTag = TTag::FromBytes("wght");
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
            fFont.VariationAxes()->RebuildIds();
        }
        fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        fFont.SetGlyphCount(aGlyphs);
    }
    ~TGDEFTestFont() { fFont.EndUpdate(false); }

    TFontContainer& Font() { return fFont; }
    TOpenTypeFeatureSet& Set() { return *fFont.FeatureSet(); }

    // Clears the warnings, reads the table and returns the warnings, one a line.
    std::string Read(const Bytes& aTable) {
        TWarningCollector::Clear();
        TBytesStream in(aTable);
        TGDEFOpenTypeFeatureSetReader reader(fFont.FeatureSet());
        reader.LoadFromStream(in);
        const TStringList warnings = TWarningCollector::Warnings();
        std::u16string all;
        for (int32_t i = 0; i < warnings.Count(); ++i) {
            all += warnings[i] + u"\n";
        }
        return Utf16ToUtf8(all);
    }

private:
    TFontContainer fFont;
};

} // namespace qm::fontio_test

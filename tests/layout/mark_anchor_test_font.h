#pragma once
// The anchor test font (one axis, Regular and Bold) with glyph classes in its own feature set, for the
// mark anchor pairs and the anchor sub-tables of the table optimizer.

#include "outline/anchor_test_font.h"

#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

struct TMarkAnchorTestFont : TAnchorTestFont {
    explicit TMarkAnchorTestFont(int32_t aGlyphCount, bool aBold = true)
        : TAnchorTestFont(aGlyphCount, aBold) {}

    // A class of the glyphs at those indexes, appended to the feature set's class list and numbered.
    TGlyphClass* Class(std::u16string aName, const std::vector<int32_t>& aGlyphs) {
        auto glyphClass = std::make_unique<TGlyphClass>(FeatureSet(), TGlyphClassSource::gcsFont);
        glyphClass->SetName(std::move(aName));
        for (int32_t glyph : aGlyphs) {
            glyphClass->AddGlyphByID(glyph);
        }
        TGlyphClass* result = glyphClass.get();
        FeatureSet()->GlyphClasses()->Add(std::move(glyphClass));
        FeatureSet()->RebuildIds();
        return result;
    }
    TAnchorClass* AnchorClass(const std::u16string& aName) { return Classes().ForceClass(aName); }
};

} // namespace qm::testing

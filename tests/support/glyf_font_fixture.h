#pragma once
// A font container whose outlines come from a glyf table through our own reader, for the glyf record
// tests and benchmarks: one default master, a master layer per glyph, and every glyph's record read with
// TOutlineBase::LoadFromGlyfStream at the given loca offsets while the glyph is in gsLoading (so its
// outline keeps the box of the file). The font's update bracket stays open for the fixture's lifetime;
// Finish connects the components by their glyph indexes and ends the loading state.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/state_flags.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "support/stream_test_bytes.h"
#include "variation/font_masters.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

class TGlyfFontFixture {
public:
    // aLoca holds the glyph count + 1 offsets into aGlyf.
    TGlyfFontFixture(const std::vector<uint8_t>& aGlyf, const std::vector<int64_t>& aLoca) {
        if (aLoca.empty()) {
            throw std::runtime_error("glyf font fixture: no loca offsets");
        }
        fGlyf.WriteBuffer(aGlyf.data(), static_cast<int64_t>(aGlyf.size()));
        fLoca = aLoca;
        TFontMaster* master = fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        fOpen = true;
        fFont.SetGlyphCount(static_cast<int32_t>(aLoca.size() - 1));
        for (TGlyphContainer* glyph : fFont) {
            glyph->Layers()->AddMaster(master);
            glyph->DoStateChange({TGlyphContainerState::gsLoading}, {});
            fOutlines.push_back(glyph->MainOutline());
        }
        ReadAll(fGlyf);
    }
    ~TGlyfFontFixture() {
        if (fOpen) {
            fFont.EndUpdate(false);
        }
    }
    TGlyfFontFixture(const TGlyfFontFixture&) = delete;
    TGlyfFontFixture& operator=(const TGlyfFontFixture&) = delete;

    TFontContainer& Font() { return fFont; }
    TMemoryStream& Glyf() { return fGlyf; }
    const std::vector<int64_t>& Loca() const { return fLoca; }
    // The default master layer's outline of each glyph (the layers stay, only their elements change).
    TOutlineBase& Outline(int32_t aGlyph) { return *fOutlines.at(static_cast<size_t>(aGlyph)); }
    int32_t Count() const { return static_cast<int32_t>(fOutlines.size()); }

    // Every glyph's record read again from aGlyf, into the outlines there are.
    void ReadAll(TStream& aGlyf) {
        for (int32_t i = 0; i < Count(); ++i) {
            Outline(i).LoadFromGlyfStream(aGlyf, i, static_cast<int32_t>(fLoca[i]),
                                          static_cast<int32_t>(fLoca[i + 1]));
        }
    }

    // Components connected, cycles broken, loading ended (the glyphs leave gsLoading), inside the
    // bracket, which the fixture closes without dispatching when it ends.
    void Finish() { fFont.InitCompositeConnections(); }

private:
    TFontContainer fFont;
    TMemoryStream fGlyf;
    std::vector<int64_t> fLoca;
    std::vector<TOutlineBase*> fOutlines;
    bool fOpen = false;
};

} // namespace qm::testing

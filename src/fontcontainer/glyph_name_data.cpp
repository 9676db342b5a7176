#include "fontcontainer/glyph_name_data.h"

#include <array>
#include <string_view>

namespace qm {

namespace {

constexpr std::array<std::u16string_view, 24> kPreferredNameSuffixes = {
    u"liga", u"dlig", u"hlig", u"rlig", u"smcp", u"pcap", u"c2sc", u"c2pc",
    u"sups", u"subs", u"tnum", u"onum", u"numr", u"case", u"lnum", u"pnum",
    u"dnom", u"frac", u"salt", u"init", u"fina", u"medi", u"isol", u"locl"};

int32_t PreferredSuffixRank(const std::u16string& aSuffix) {
    if (aSuffix == u"aalt") {
        return 10000;
    }
    for (size_t i = 0; i < kPreferredNameSuffixes.size(); ++i) {
        if (aSuffix == kPreferredNameSuffixes[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return 100;
}

} // namespace

std::span<const std::u16string_view> PreferredGlyphNameSuffixes() {
    return kPreferredNameSuffixes;
}

TGNDSubst::TGNDSubst(bool aSingle) : Single(aSingle) {}

TGNDSubst::~TGNDSubst() = default;

TGlyphNameData::TGlyphNameData(TGlyphContainer* aGlyph) : fGlyph(aGlyph), fList(true) {}

TGlyphNameData::~TGlyphNameData() = default;

TGNDSubst* TGlyphNameData::AddFromSingle() {
    return fList.Items(fList.Add(std::make_unique<TGNDSubst>(true)));
}

TGNDSubst* TGlyphNameData::AddFromLigature() {
    return fList.Items(fList.Add(std::make_unique<TGNDSubst>(false)));
}

void TGlyphNameData::SetSuffix(const std::u16string& aSuffix) {
    for (int32_t i = fLastSuffixIndex + 1; i < fList.Count(); ++i) {
        fList.Items(i)->Suffix = aSuffix;
    }
    fLastSuffixIndex = fList.Count() - 1;
}

void TGlyphNameData::SortByPreferredPrefix() {
    fList.Sort([](TGNDSubst* const& a, TGNDSubst* const& b) {
        const int32_t rankA = PreferredSuffixRank(a->Suffix);
        const int32_t rankB = PreferredSuffixRank(b->Suffix);
        if (rankA != rankB) {
            return rankA < rankB ? -1 : 1;
        }
        return a->Suffix < b->Suffix ? -1 : (b->Suffix < a->Suffix ? 1 : 0);
    });
}

} // namespace qm

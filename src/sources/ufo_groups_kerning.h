#pragma once
// The rest of a UFO font: groups.plist (named glyph groups, which become glyph classes), kerning.plist
// (which becomes the pair-positioning lookup "Kerning" of the kern feature) and the lib.plist keys of
// glyph order, language tags, glyph categories, export flags and Unicode variation sequences. The
// importer walks each plist's root dict and hands every pair to its handler (ufo_importer.h).

#include "sources/ufo_plist.h"

#include <cstdint>

namespace qm {

class TFontContainer;
class TGlyphContainer;

// The second sides of one kerning first side.
class TDictKerning : public TBaseDictUFO {
    QM_CLASS(TDictKerning, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// public.openTypeMeta: the design and supported language tags.
class TDictOpenTypeMeta : public TBaseDictUFO {
    QM_CLASS(TDictOpenTypeMeta, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// public.openTypeCategories: glyph name to OpenType glyph class.
class TDictOpenTypeCategories : public TBaseDictUFO {
    QM_CLASS(TDictOpenTypeCategories, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// public.unicodeVariationSequences: selector to a dict of base code point to glyph name.
class TDictUnicodeVariationSequences : public TBaseDictUFO {
    QM_CLASS(TDictUnicodeVariationSequences, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// The sequences of one variation selector.
class TDictSequence : public TBaseDictUFO {
    QM_CLASS(TDictSequence, TBaseDictUFO)
public:
    TDictSequence(TUFOImporter* aUFOImporter, int32_t aSelector)
        : TBaseDictUFO(aUFOImporter), Selector(aSelector) {}

    int32_t fBase = 0;
    TGlyphContainer* fGlyph = nullptr;
    int32_t Selector;

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// public.skipExportGlyphs: the glyphs left out of exported fonts.
class TSkipExportGlyphs : public TBaseXML {
    QM_CLASS(TSkipExportGlyphs, TBaseXML)
public:
    explicit TSkipExportGlyphs(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

    void Process(const TXmlNode& array);

private:
    TFontContainer* fFontContainer;
};

} // namespace qm

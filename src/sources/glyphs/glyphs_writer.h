#pragma once
// TGlyphsDecompiler: writes a font as a .glyphs document of format version 3. It works on its own copy
// of the font (glyph names made valid and unique, empty lookups removed there), builds the document
// tree (glyphs_storage.h), renders it and replaces the target file with the text in one write, so a
// failure or an abort leaves the file that was there. Intermediate masters are written as layers of the
// default master located by "attr" coordinates; the layout becomes feature-file pieces.
//
// Abort points: before the masters, before the instances, before the glyphs. Once the glyphs are begun
// the document is completed and written.

#include "sources/glyphs/glyphs_storage.h"
#include "sources/source_exporter.h"

#include <string>
#include <vector>

namespace qm {

class TCompositeMember;
class TContour;
class TFeatureParams;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TGlyphLayerMaster;
class TVarCoordinates;
class TVarInstance;
class TVariationAxes;

class TGlyphsDictionaryRoot : public TGlyphsDictionaryBase {
public:
    void CustomParameters(TFontContainer& aFont);
    void AddAxes(TFontContainer& aFont);
    void AddMetrics(TFontContainer& aFont);
    void AddProperties(TFontContainer& aFont);
    void AddMasters(TFontContainer& aFont);
    void AddInstances(TFontContainer& aFont);
    void AddGlyphs(TFontContainer& aFont);
    void AddFeatureData(TFontContainer& aFont);
};

class TGlyphsDictionaryMaster : public TGlyphsDictionaryBase {
public:
    void Decompose(TFontContainer& aFont, TFontMaster& aMaster);

private:
    void AddCustomParameters(TFontContainer& aFont, TFontMaster& aMaster);
    void AddMetricValues(TFontMaster& aMaster);
};

class TGlyphsDictionaryInstance : public TGlyphsDictionaryBase {
public:
    void Decompose(TFontContainer& aFont, TVarInstance& aInstance);

private:
    void AddProperties(TVarInstance& aInstance);
};

class TGlyphsDictionaryGlyph : public TGlyphsDictionaryBase {
public:
    void Decompose(TFontContainer& aFont, TGlyphContainer& aGlyph);

private:
    void AddLayers(TFontContainer& aFont, TGlyphContainer& aGlyph);
};

class TGlyphsDictionaryLayer : public TGlyphsDictionaryBase {
public:
    void Decompose(TFontContainer& aFont, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);

private:
    void AddAnchors(TFontContainer& aFont, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);
    void AddShapes(TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer);
};

class TGlyphsDictionaryShape : public TGlyphsDictionaryBase {
public:
    void AddPath(const TContour& aContour);
    // aGlyph names the glyph in the warning about a skewed component.
    void AddComponent(const TGlyphContainer& aGlyph, const TCompositeMember& aMember);
};

// The node texts of a contour: "(x,y,type)", the type by the point and its cyclic predecessor.
void AssignNodeList(TNodeList& aNodes, const TContour& aContour);

// The placement of a component in the terms of a .glyphs file: the 2x2 part as scale after rotation
// (x' = sx (cos a x - sin a y), y' = sy (sin a x + cos a y)), then the translation. Skew is what the
// form cannot hold: the cosine of the angle between the two rows' normal, 0 for none.
struct TGlyphsComponentPlacement {
    double X = 0;
    double Y = 0;
    double ScaleX = 1;
    double ScaleY = 1;
    double AngleDegrees = 0;
    double Skew = 0;
};
TGlyphsComponentPlacement DecomposeGlyphsTransform(const TCompositeMember& aMember);

class TGlyphsDecompiler : public TBaseExporter {
    QM_CLASS(TGlyphsDecompiler, TBaseExporter, .LogTagName = u"GlyphsDecompiler")
public:
    TGlyphsDecompiler();
    ~TGlyphsDecompiler() override;

    // Writes aFont to aFileName; the caller's font is only read while it is copied. An abort returns
    // without writing; failures raise (EFCreateError naming the file when it cannot be written).
    void ExportToFile(TFontContainer& aFont, const std::u16string& aFileName);
    // Builds, renders and writes the document of aFont (the copy).
    void BuildDocument(TFontContainer& aFont, const std::u16string& aFileName);
    // The text of the document of aFont, as BuildDocument renders it (no abort points).
    static std::u16string DocumentText(TFontContainer& aFont);
};

} // namespace qm

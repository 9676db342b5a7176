#pragma once
// TDesignSpaceExporter: writes a font as a designspace 5.0 document with one UFO package per master
// in the folder "masters" beside it. The document is built from a working copy of the font (glyph
// names made valid and unique there, never in the caller's font); the packages are written into a
// temporary folder beside "masters" and moved into place with the document only once all of them are
// complete, so an abort or a failure leaves the packages and the document already there as they were.

#include "sources/source_exporter.h"
#include "sources/ufo_plist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TSingleNameList;
class TStatAxisValue;
class TVarCoordinates;
class TVariationAxis;

// Document text built line by line with an indentation of two blanks a level.
class TStringBuilderEx : public TObjectEx {
    QM_CLASS(TStringBuilderEx, TObjectEx)
public:
    void Append(std::u16string_view aLine);
    // Appends the line (unless empty), then indents the following lines.
    void BeginIndent(std::u16string_view aLine);
    // Outdents, then appends the line (unless empty).
    void EndIndent(std::u16string_view aLine);
    // One "<key xml:lang=..>" line per name that is not in the default language.
    void ExportLocalisedNames(std::u16string_view aKey, const TSingleNameList& aNames);
    void ExportLabelnames(const TSingleNameList& aNames) { ExportLocalisedNames(u"labelname", aNames); }
    // The lines joined by CR LF, no break after the last one.
    std::u16string Text() const;

    std::vector<std::u16string> fLines;
    int32_t fIndent = 0;
};

class TDesignSpaceExporter : public TBaseExporter {
    QM_CLASS(TDesignSpaceExporter, TBaseExporter, .LogTagName = u"DesignSpaceExporter",
             .Exception = &ExceptionClassOf<EUFOException>)
public:
    TDesignSpaceExporter();
    ~TDesignSpaceExporter() override;

    // Writes the document aFileName and its master packages. Returns False when aborted (nothing
    // changed on disk); failures raise EUFOException.
    bool ExportToFile(TFontContainer& aFontContainer, const std::u16string& aFileName);

    // The shortest text that reads back as the same number, without exponent.
    static std::u16string NumberText(double aValue);
    static std::u16string NumberText(float aValue);

    // The working copy the document is built from, owned.
    std::unique_ptr<TFontContainer> fFontContainer;
    TStringBuilderEx fBuilder;
    int32_t fMasterCount = 0;
    int32_t fMasterIndex = -1;
    uint32_t fRulesFeature = 0;
    // Per master of the copy, in list order: the package's base name (without ".ufo"), unique.
    std::vector<std::u16string> fMasterFileNames;

private:
    void PrepareCopy(TFontContainer& aSource);
    bool BuildDocument();
    void ExportAxes();
    void ExportAxisLabels(const TVariationAxis& aAxis);
    void ExportLabel(const TStatAxisValue& aValue);
    void ExportLocationLabels();
    void ExportLocation(const TVarCoordinates& aCoordinates);
    void ExportSources();
    void ExportInstances();
    void ExportRules();
    void ExportVariableFonts();
    void ExportLib();
    bool ExportMasters(const std::string& aWorkFolder);
};

} // namespace qm

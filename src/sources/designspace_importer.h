#pragma once
// The designspace importer: a .designspace document and the UFO packages it names become one variable
// font in an empty font container: the design axes with their value maps, the STAT labels, the named
// instances, one master per source, the lib keys the system understands, the substitution rules as
// feature variations and the variable-font subsets. Each source package is read by the UFO importer
// into a font container of its own, merged afterwards as a master at the source's location.
//
// A failure on an element begins with where the element stands ("font.designspace:12:5: xvalue not
// found").

#include "fontdata/kinds/bezier_curves.h"
#include "foundation/progress_results.h"
#include "layout/model/feature_tags.h"
#include "sources/ufo_plist.h"
#include "ui/dialogs/progress_thread.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TFontContainer;
class TGlobalMetrics;
class TSingleNameList;
class TVarCoordinates;

class TDesignSpaceImporter : public TBaseXML {
    QM_CLASS(TDesignSpaceImporter, TBaseXML, .LogTagName = u"DesignSpaceImporter")
public:
    // Imports aResource (the document's path) into aFontContainer (not owned).
    TDesignSpaceImporter(TFontContainer* aFontContainer, std::u16string aResource);
    ~TDesignSpaceImporter() override;

    // Reads the whole document into the container. Raises on failure (what was added stays); returns
    // quietly when fOnCheckAbort answers true.
    void Import();

    // ---- the lib readers' entries

    void ProcessLibKey(const TXmlNode& key, const TXmlNode& value);
    void ProcessAdditionalLocationsKey(const TXmlNode& key, const TXmlNode& value);

    TFontContainer* fFontContainer;
    TGlobalMetrics* fGlobalMetrics;
    std::u16string fResource;
    int32_t fSourceCount = 0;
    int32_t fSourcesProcessed = 0;
    TBezierCurve fPreferredBezierCurve = TBezierCurve::bcQuadraticTTF;
    uint32_t fRulesFeature;
    TOnCheckAbortEx fOnCheckAbort;

private:
    bool CheckAborted();
    double NumberAttribute(const TXmlNode& element, std::string_view name) const;
    void ReadLabelNames(const TXmlNode& element, TSingleNameList& aNames) const;
    void ProcessAxes(const TXmlNode& axes);
    void ProcessAxisLabels(const TXmlNode& labels, int32_t aAxisIndex);
    void ReadDimensions(const TXmlNode& location, TVarCoordinates& aCoordinates) const;
    void ReadLocation(const TXmlNode& element, TVarCoordinates& aCoordinates) const;
    void ProcessLocationLabels(const TXmlNode& labels);
    void ProcessInstances(const TXmlNode& instances);
    void ProcessSources(const TXmlNode& sources);
    void MergeSource(const TXmlNode& source, const TVarCoordinates& aCoordinates);
    void ApplyMarkColors();
    void ProcessRules(const TXmlNode& rules);
    void ProcessRule(const TXmlNode& rule);
    void ProcessVariableFonts(const TXmlNode& variableFonts);
    void Finish();
};

// The readers of the document's lib dicts: each serves one designspace importer.
class TBaseDictDS : public TBaseDict {
    QM_CLASS(TBaseDictDS, TBaseDict)
public:
    explicit TBaseDictDS(TDesignSpaceImporter* aDesignSpaceImporter)
        : fDesignSpaceImporter(aDesignSpaceImporter) {}

protected:
    void EndProcess() override {}

    TDesignSpaceImporter* fDesignSpaceImporter;
};

// The document's top-level lib.
class TDictDSLib : public TBaseDictDS {
    QM_CLASS(TDictDSLib, TBaseDictDS)
public:
    using TBaseDictDS::TBaseDictDS;

protected:
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// One entry of the feature-writers array: a well-formed dict whose keys are not used.
class TDictDSFeatureWriters : public TBaseDictDS {
    QM_CLASS(TDictDSFeatureWriters, TBaseDictDS)
public:
    using TBaseDictDS::TBaseDictDS;

protected:
    void ProcessKey(const TXmlNode&, const TXmlNode&) override {}
};

// The additional STAT locations (statmake's "Italic").
class TDictDSAdditionalLocations : public TBaseDictDS {
    QM_CLASS(TDictDSAdditionalLocations, TBaseDictDS)
public:
    using TBaseDictDS::TBaseDictDS;

protected:
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;
};

// Opening a designspace document as long document work under the progress dialog: imports it into the
// given (new, empty) font container; the container's progress reaches the dialog and Cancel stops the
// import between steps.
class TDesignSpaceImporterThread : public TProgressThreadEx {
    QM_CLASS(TDesignSpaceImporterThread, TProgressThreadEx)
public:
    TDesignSpaceImporterThread(TFontContainer* aFontContainer, std::u16string aFilename);
    ~TDesignSpaceImporterThread() override;

    TDesignSpaceImporter* Importer() const { return fImporter.get(); }

protected:
    void DoWork() override;

private:
    TFontContainer* fFontContainer;
    std::unique_ptr<TDesignSpaceImporter> fImporter;
};

} // namespace qm

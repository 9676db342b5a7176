/*
 * Holds the steps that GPOS subtable items have in common: comparing, loading and evaluating value
 * layers, referencing and importing glyph classes, and guarding reads from project streams and
 * font tables. The functions keep no state of their own and work on the objects passed in. The
 * count and size checks belong before any allocation or loop that relies on the number read.
 */
#include "layout/lookups/gpos/gpos_item_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

namespace qm {

TValueFormats LayerValueFormats(const TGPOSValueLayers& aLayers) {
    // A lone layer is its own default (whichever master it is) and differs from nothing: its value's
    // formats, without the search for the default master that asks every layer's master.
    if (aLayers.Count() == 1) {
        return aLayers.Items(0)->fValue->ValueFormats();
    }
    return aLayers.Count() > 0 ? aLayers.GetValueFormats() : TValueFormats();
}

// The order of the layers does not matter: masters M1, M2 match M2, M1 if the values agree per
// master. Comparing in one direction is enough because the counts are equal, provided that a
// master occurs only once in a list.
bool SameLayerValues(const TGPOSValueLayers& a, const TGPOSValueLayers& b) {
    if (a.Count() != b.Count()) {
        return false;
    }
    for (int32_t i = 0; i < a.Count(); ++i) {
        const TGPOSValueLayerMasterPrimary* layer = a.Items(i);
        // Layers are usually in the same order: look there first.
        const TGPOSValueLayerMasterPrimary* other = b.Items(i);
        if (other->fMaster != layer->fMaster) {
            other = nullptr;
            for (const TGPOSValueLayerMasterPrimary* candidate : b) {
                if (candidate->fMaster == layer->fMaster) {
                    other = candidate;
                    break;
                }
            }
        }
        if (other == nullptr || !layer->fValue->Matches(other->fValue.get())) {
            return false;
        }
    }
    return true;
}

void LoadLayersFromProjectStream(TGPOSValueLayers& aLayers, TStream& aStream, int32_t aVersion) {
    if (aVersion >= 11) {
        aLayers.LoadFromStreamQM14(aStream);
    } else {
        aLayers.LoadFromStreamQM13(aStream);
    }
}

// Falls back in steps: the value at aLayer, then the default master's value when aLayer is null or
// the instance has no layer, then a default-constructed value when there is no default master.
TOTGPOSValue ValueAtLayer(TGPOSValueLayers& aLayers, TBaseLayer* aLayer) {
    if (aLayer != nullptr) {
        const std::unique_ptr<TGPOSLayerInstance> instance = aLayers.InstanceNeededEx(aLayer);
        if (instance->Layer() != nullptr) {
            // Returned as a copy, since the instance is destroyed on leaving this block.
            return *instance->Layer()->Value();
        }
    }
    const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
    return layer != nullptr ? *layer->Value() : TOTGPOSValue();
}

void ForceEveryMaster(TGPOSValueLayers& aLayers) {
    TOpenTypeFeatureSet* featureSet = aLayers.FeatureSet();
    TFontMasters* masters = featureSet != nullptr && featureSet->FontContainer() != nullptr
                                ? featureSet->FontContainer()->FontMasters()
                                : nullptr;
    // Without a font container there are no masters to add, and the layers stay as they are.
    if (masters == nullptr) {
        return;
    }
    for (TFontMaster* master : *masters) {
        aLayers.ForceMaster(master, false);
    }
}

bool ClassMarkedForDeletion(const TGlyphClass* aClass) {
    return aClass != nullptr && aClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion);
}

// Unless aIncludeAll is set, a single class whose source is neither gcsFont nor gcsUser is passed
// over. Null is ignored.
void ReferenceItemClass(TGlyphClass* aClass, bool aIncludeAll) {
    if (aClass != nullptr &&
        (aIncludeAll || !aClass->IsSingleClass() || aClass->Source() == TGlyphClassSource::gcsFont ||
         aClass->Source() == TGlyphClassSource::gcsUser)) {
        aClass->Reference();
    }
}

int32_t PrimaryIndexOf(const TGlyphClass* aClass) {
    return aClass != nullptr ? aClass->PrimaryGlyphIndex() : -1;
}

// Finds or makes the counterpart of aSource in aFeatureSet. Glyphs and classes are matched by
// name, because the source's pointers belong to its own set. A class already there under the name
// is returned without comparing its glyphs. Callers have to expect null, which reports a glyph
// name that this font does not have.
TGlyphClass* ImportedClass(TOpenTypeFeatureSet& aFeatureSet, const TGlyphClass& aSource) {
    TGlyphClassList& classes = *aFeatureSet.GlyphClasses();
    if (aSource.GlyphCount() == 1 && aSource.IsSingleClass()) {
        TGlyphClass* found = nullptr;
        return classes.ForceByGlyphName(aSource.Glyphs().First()->fName, found) ? found : nullptr;
    }
    if (TGlyphClass* existing = classes.GetClassByName(aSource.Name()); existing != nullptr) {
        return existing;
    }
    TGlyphClass* made = classes.ForceByName(aSource.Name());
    for (const TGlyphContainer* glyph : aSource.Glyphs()) {
        TGlyphContainer* own = nullptr;
        if (!aFeatureSet.FontContainer()->GlyphByName(glyph->fName, own)) {
            return nullptr;
        }
        made->AddUniqueByGlyph(own);
    }
    return made;
}

bool SameLookupKind(const TAbstractFeatureSetLookupSub& a, const TAbstractFeatureSetLookupSub& b) {
    // Two subtables without a parent count as the same kind; one with and one without do not.
    if (a.Parent() == nullptr || b.Parent() == nullptr) {
        return a.Parent() == b.Parent();
    }
    return a.Parent()->GetLookupType() == b.Parent()->GetLookupType();
}

void SortCoverageUnique(TOpenTypeCoverageTable& aCoverage) {
    // Sorting puts equal glyphs side by side, so a comparison with the last one kept finds every
    // duplicate. 5, 3, 5, 3 becomes 3, 3, 5, 5; 3 and 5 are moved to the front, kept is 2, and the
    // last 2 entries are deleted.
    aCoverage.SortByGlyphIndex();
    int32_t kept = 0;
    for (int32_t i = 0; i < aCoverage.Count(); ++i) {
        if (kept == 0 || aCoverage.Items(i) != aCoverage.Items(kept - 1)) {
            aCoverage.Items(kept++) = aCoverage.Items(i);
        }
    }
    aCoverage.DeleteRange(kept, aCoverage.Count() - kept);
}

int32_t ReadProjectCount(TStream& aStream, int64_t aMinRecordBytes, std::u16string_view aWhat) {
    const int32_t count = StreamReadInteger(aStream);
    // The product is computed in 64 bits, so a large count cannot wrap around. With 8 bytes per
    // record, 5 records pass with 40 bytes left and fail with 39. aMinRecordBytes must not exceed
    // the smallest real record, or intact streams would be refused.
    if (count < 0 || count * aMinRecordBytes > aStream.Size() - aStream.Position()) {
        throw EReadError(
            Format(u"%s: %d entries run past the end of the stream", {std::u16string(aWhat), count}));
    }
    return count;
}

// For a count known only after its items are written: an integer must already stand at aPosition,
// and it is overwritten in place. The stream then returns to where it was, so writing can go on.
void PatchCount(TStream& aStream, int64_t aPosition, int32_t aCount) {
    const int64_t end = aStream.Position();
    aStream.SetPosition(aPosition);
    StreamWriteInteger(aStream, aCount);
    aStream.SetPosition(end);
}

void RaiseShortLayoutTable(std::u16string_view aTable, std::u16string_view aField) {
    throw EOTLFTableReaderException(
        Format(u"Failed to read %s: %s", {std::u16string(aTable), std::u16string(aField)}));
}

void CheckTableBytes(TStream& aStream, int64_t aBytes, std::u16string_view aTable,
                     std::u16string_view aField) {
    // A table that ends exactly with the stream passes. The position does not change, so the
    // caller can read on directly.
    if (aBytes > aStream.Size() - aStream.Position()) {
        RaiseShortLayoutTable(aTable, aField);
    }
}

} // namespace qm

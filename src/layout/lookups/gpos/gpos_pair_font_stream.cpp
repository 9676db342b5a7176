// A pair adjustment subtable in the font: PairPosFormat1 (a PairSet of second glyphs for each first glyph
// of the coverage) and PairPosFormat2 (a Class1Record of Class2Records for the classes of two ClassDef
// tables), read into pairs and written from them, with the format chosen and oversized subtables split,
// and pairs without a second value parted from those with one.

#include "layout/lookups/gpos/gpos_pair.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

constexpr int64_t kMostOffset16 = 0xFFFF;

// The one-glyph class of a glyph of the table; null, with a warning, for a glyph the font lacks (its
// records are skipped: reading it as glyph 0 would kern .notdef).
TGlyphClass* FontGlyphClass(TOpenTypeFeatureSet& aSet, uint16_t aGlyphId) {
    if (!aSet.FontContainer()->ValidGlyphId(aGlyphId)) {
        LogFontWarningFmt(u"Pair adjustment: glyph %d is not in the font; its pairs are skipped", {aGlyphId});
        return nullptr;
    }
    return aSet.GlyphClasses()->ForceByGlyphId(aGlyphId);
}

// The class of the glyphs of a class definition's class, found or made with a "KernClass" name; null
// for a class without glyphs of the font.
TGlyphClass* KernClassOf(TOpenTypeFeatureSet& aSet, const TGlyphIdList& aIds) {
    TGlyphIdList ids;
    for (const uint16_t id : aIds) {
        if (aSet.FontContainer()->ValidGlyphId(id)) {
            ids.Add(id);
        } else {
            LogFontWarningFmt(u"Pair adjustment: glyph %d is not in the font; it is left out of its class",
                              {id});
        }
    }
    if (ids.Count() == 0) {
        return nullptr;
    }
    TGlyphClass* found = nullptr;
    if (aSet.GlyphClasses()->ForceByGlyphIds(ids, found)) {
        aSet.GlyphClasses()->CreateUniqueAutoClassName(found, u"KernClass");
    }
    return found;
}

// Class 0 of a ClassDef2: the glyphs of the font that no other class lists.
TGlyphIdList UnlistedGlyphs(TOpenTypeFeatureSet& aSet, const TOTClassDef& aClassDef) {
    std::vector<bool> listed(static_cast<size_t>(aSet.FontContainer()->Count()), false);
    for (int32_t c = 1; c < aClassDef.ClassCount(); ++c) {
        for (const uint16_t id : aClassDef.GetClass(c)) {
            if (id < listed.size()) {
                listed[id] = true;
            }
        }
    }
    TGlyphIdList ids;
    for (size_t id = 0; id < listed.size() && id <= 0xFFFF; ++id) {
        if (!listed[id]) {
            ids.Add(static_cast<uint16_t>(id));
        }
    }
    return ids;
}

// The fields of a ValueRecord of that format at aWords (big-endian); its device offsets are passed over.
void DecodeValueFields(const uint8_t* aWords, uint16_t aFormat, TOTGPOSValue& aValue) {
    int16_t fields[4] = {};
    for (int32_t k = 0; k < 4; ++k) {
        if ((aFormat & (1u << k)) != 0) {
            fields[k] = LoadBigEndian<int16_t>(aWords);
            aWords += 2;
        }
    }
    aValue.fXPlacement = fields[0];
    aValue.fYPlacement = fields[1];
    aValue.fXAdvance = fields[2];
    aValue.fYAdvance = fields[3];
}

TFontMaster* DefaultMasterOf(TOpenTypeFeatureSet& aSet) {
    TFontMasters* masters = aSet.FontContainer()->FontMasters();
    return masters != nullptr ? masters->DefaultMaster() : nullptr;
}

// The class records of a font without variations: their device offsets are never followed, so the
// records are read in one block and only the cells with a value become pairs, each with the one
// default-master layer per side that ReadValueRecord would give.
template <class TSecondOf>
void ReadFormat2Records(TOpenTypeFeatureSet& aSet, TGPOSPairList& aItems, TOpenTypeFeatureFontStream& aStream,
                        TOTClassDef& aClassDef1, uint16_t aValueFormat1, uint16_t aValueFormat2,
                        int32_t aClass2Count, const TSecondOf& aSecondOf) {
    const int32_t class1Count = aClassDef1.ClassCount();
    const size_t words1 = static_cast<size_t>(GetValueRecordSize(aValueFormat1) / 2);
    const size_t words2 = static_cast<size_t>(GetValueRecordSize(aValueFormat2) / 2);
    const size_t cellWords = words1 + words2;
    std::vector<uint8_t> block(cellWords * 2 * static_cast<size_t>(class1Count) *
                               static_cast<size_t>(aClass2Count));
    aStream.ReadBuffer(block.data(), static_cast<int64_t>(block.size()));
    TFontMaster* defaultMaster = DefaultMasterOf(aSet);
    const uint8_t* at = block.data();
    for (int32_t c1 = 0; c1 < class1Count; ++c1) {
        TGlyphClass* first = KernClassOf(aSet, aClassDef1.GetClass(c1));
        for (int32_t c2 = 0; c2 < aClass2Count; ++c2, at += cellWords * 2) {
            if (first == nullptr) {
                continue;
            }
            TOTGPOSValue value1;
            TOTGPOSValue value2;
            DecodeValueFields(at, aValueFormat1, value1);
            DecodeValueFields(at + words1 * 2, aValueFormat2, value2);
            if (value1.Empty() && value2.Empty()) {
                continue;
            }
            TGlyphClass* second = aSecondOf(c2);
            if (second == nullptr) {
                continue;
            }
            auto pair = std::make_unique<TGPOSPair>(&aSet, first, second);
            *pair->fLayersFirst->AddMaster(defaultMaster)->fValue = value1;
            *pair->fLayersSecond->AddMaster(defaultMaster)->fValue = value2;
            aItems.Add(std::move(pair));
        }
    }
}

// The pairs of one first glyph as a PairSet table; fUse is an earlier identical one whose bytes serve.
struct TPairSetTable {
    std::vector<TGPOSPair*> fPairs;
    int32_t fOffset = 0;
    const TPairSetTable* fUse = nullptr;

    bool Matches(const TPairSetTable& aOther) const {
        if (fPairs.size() != aOther.fPairs.size()) {
            return false;
        }
        for (size_t i = 0; i < fPairs.size(); ++i) {
            const TGPOSPair* a = fPairs[i];
            const TGPOSPair* b = aOther.fPairs[i];
            if (PrimaryIndexOf(a->ClassSecond()) != PrimaryIndexOf(b->ClassSecond()) ||
                !a->fLayersFirst->Matches(*b->fLayersFirst) ||
                !a->fLayersSecond->Matches(*b->fLayersSecond)) {
                return false;
            }
        }
        return true;
    }
};

using TPairSetTables = std::vector<TPairSetTable>;

constexpr uint16_t kDeviceOffsetBits = 0x00F0;

// The int16 fields of the bits 0x0001-0x0008 of aFormat of the default master's value at aAt, as
// WriteValueRecord writes them (zeros without layers); the position behind them.
uint8_t* StoreValueFields(uint8_t* aAt, uint16_t aFormat, const TGPOSValueLayers& aLayers) {
    // A lone layer is the default, as DefaultMaster answers without a call.
    const TGPOSValueLayerMasterPrimary* layer =
        aLayers.Count() == 1 ? aLayers.Items(0) : aLayers.DefaultMaster();
    const TOTGPOSValue* value = layer != nullptr ? layer->Value() : nullptr;
    const int16_t fields[4] = {value != nullptr ? value->fXPlacement.Get() : int16_t{0},
                               value != nullptr ? value->fYPlacement.Get() : int16_t{0},
                               value != nullptr ? value->fXAdvance.Get() : int16_t{0},
                               value != nullptr ? value->fYAdvance.Get() : int16_t{0}};
    for (int32_t k = 0; k < 4; ++k) {
        if ((aFormat & (1u << k)) != 0) {
            StoreBigEndian(aAt, fields[k]);
            aAt += 2;
        }
    }
    return aAt;
}

// The PairSet tables of value records without device offsets, laid end to end: a table's bytes are
// aBytes[aStarts[i], aStarts[i + 1]).
void BuildPlainPairSets(const TPairSetTables& aTables, uint16_t aValueFormat1, uint16_t aValueFormat2,
                        std::vector<uint8_t>& aBytes, std::vector<size_t>& aStarts) {
    const size_t recordBytes = static_cast<size_t>(kPairValueRecordHeadLayout.Size) +
                               static_cast<size_t>(GetValueRecordSize(aValueFormat1)) +
                               static_cast<size_t>(GetValueRecordSize(aValueFormat2));
    aStarts.clear();
    aStarts.reserve(aTables.size() + 1);
    size_t total = 0;
    for (const TPairSetTable& table : aTables) {
        aStarts.push_back(total);
        total += static_cast<size_t>(kPairSetHeadLayout.Size) + table.fPairs.size() * recordBytes;
    }
    aStarts.push_back(total);
    aBytes.assign(total, 0);
    uint8_t* at = aBytes.data();
    for (const TPairSetTable& table : aTables) {
        StoreBigEndian(at, static_cast<uint16_t>(table.fPairs.size()));
        at += 2;
        for (const TGPOSPair* pair : table.fPairs) {
            StoreBigEndian(at, static_cast<uint16_t>(PrimaryIndexOf(pair->ClassSecond())));
            at += 2;
            at = StoreValueFields(at, aValueFormat1, *pair->fLayersFirst);
            at = StoreValueFields(at, aValueFormat2, *pair->fLayersSecond);
        }
    }
}

// OptimizeDuplicates for the tables of BuildPlainPairSets. Without device offsets every layer of a value
// holds the default's fields, so tables that match write the same bytes: only the earlier tables with
// the same bytes are asked whether they match, in the same order.
void OptimizePlainDuplicates(TPairSetTables& aTables, const std::vector<uint8_t>& aBytes,
                             const std::vector<size_t>& aStarts) {
    const auto bytesOf = [&](size_t aIndex) {
        return std::string_view(reinterpret_cast<const char*>(aBytes.data()) + aStarts[aIndex],
                                aStarts[aIndex + 1] - aStarts[aIndex]);
    };
    std::unordered_map<std::string_view, std::vector<size_t>> byBytes;
    for (size_t i = 0; i < aTables.size(); ++i) {
        std::vector<size_t>& candidates = byBytes[bytesOf(i)];
        for (const size_t earlier : candidates) {
            if (aTables[i].Matches(aTables[earlier])) {
                aTables[i].fUse = &aTables[earlier];
                break;
            }
        }
        if (aTables[i].fUse == nullptr) {
            candidates.push_back(i);
        }
    }
}

// Every later pair set equal to an earlier one uses that one's bytes.
void OptimizeDuplicates(TPairSetTables& aTables) {
    std::unordered_map<size_t, std::vector<const TPairSetTable*>> bySize;
    for (TPairSetTable& table : aTables) {
        std::vector<const TPairSetTable*>& candidates = bySize[table.fPairs.size()];
        for (const TPairSetTable* earlier : candidates) {
            if (table.Matches(*earlier)) {
                table.fUse = earlier;
                break;
            }
        }
        if (table.fUse == nullptr) {
            candidates.push_back(&table);
        }
    }
}

// Class 2 0 stands for every glyph that ClassDef2 leaves out. When the second classes (disjoint, as
// class definitions are, and after the placeholder class 0 at aSeconds[0]) take in every glyph of the
// font, the largest of them, the earliest among equals, is left out as class 0.
void UnlistSecondClass0(const TFontContainer* aFont, std::vector<TGlyphClass*>& aSeconds) {
    if (aFont == nullptr || aSeconds.size() < 2) {
        return;
    }
    int64_t glyphs = 0;
    size_t largest = 1;
    for (size_t i = 1; i < aSeconds.size(); ++i) {
        if (aSeconds[i] == nullptr) {
            return;
        }
        glyphs += aSeconds[i]->GlyphCount();
        if (aSeconds[i]->GlyphCount() > aSeconds[largest]->GlyphCount()) {
            largest = i;
        }
    }
    if (glyphs != aFont->Count()) {
        return;
    }
    aSeconds[0] = aSeconds[largest];
    aSeconds.erase(aSeconds.begin() + static_cast<std::ptrdiff_t>(largest));
}

std::atomic<int32_t> gAutoSplitCounter{0};

} // namespace

void TGPOSPairLookupSub::DetermineFormat() {
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
    if (fPairPosFormat1) {
        return;
    }
    for (const TGPOSPair* pair : *fItems) {
        if ((pair->ClassFirst() != nullptr && !pair->ClassFirst()->IsSingleClass()) ||
            (pair->ClassSecond() != nullptr && !pair->ClassSecond()->IsSingleClass())) {
            fSaveFormat = TPairLookupSaveFormat::plsfClasses;
            return;
        }
    }
}

void TGPOSPairLookupSub::ChooseSaveFormat() {
    if (KeepsClasses()) {
        fSaveFormat = TPairLookupSaveFormat::plsfClasses;
        return;
    }
    if (!fPairPosFormat1 && OverlappingClasses().IsOverlapping) {
        BreakReferencedClasses();
    }
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
}

void TGPOSPairLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TSubtableFormat posFormat;
    ReadTableRecord(aStream, u"PairPos", kPosFormatLayout, posFormat);
    // Each format reads its header from posFormat on.
    aStream.SetPosition(start);
    if (posFormat.format == 1) {
        ReadFormat1(aStream, start);
    } else if (posFormat.format == 2) {
        ReadFormat2(aStream, start);
    }
    // The subtable's bytes are reached through offsets; the caller's position stays where it was.
    aStream.SetPosition(start);
}

void TGPOSPairLookupSub::ReadFormat1(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TPairPosFormat1Head head;
    ReadTableRecord(aStream, u"PairPosFormat1", kPairPosFormat1HeadLayout, head);
    CheckTableBytes(aStream, 2LL * head.pairSetCount, u"PairPosFormat1", u"pairSetOffsets");
    std::vector<uint16_t> pairSetOffsets(head.pairSetCount);
    for (uint16_t& offset : pairSetOffsets) {
        offset = ReadBigEndian<uint16_t>(aStream, u"pairSetOffsets");
    }
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, head.coverageOffset, u"PairPosFormat1 coverageOffset");
    coverage.LoadFromStream(aStream);
    // A shaper reaches the PairSet of each covered glyph by its coverage index: sets beyond the coverage
    // are never reached, and covered glyphs beyond the sets have no pairs.
    const int32_t pairSetCount = std::min<int32_t>(head.pairSetCount, coverage.Count());
    if (coverage.Count() != head.pairSetCount) {
        LogFontWarningFmt(
            u"[GPOS] PairPosFormat1 pairSetCount %d differs from its coverage's glyph count %d; "
            u"only the %d pair sets the coverage reaches are read",
            {int32_t{head.pairSetCount}, coverage.Count(), pairSetCount});
    }
    const int64_t recordBytes = kPairValueRecordHeadLayout.Size + GetValueRecordSize(head.valueFormat1) +
                                GetValueRecordSize(head.valueFormat2);
    // Without variations the device offsets are never followed: each PairSet's records are read in one
    // block, every pair with the one default-master layer per side that ReadValueRecord would give.
    const bool variable = FeatureSet()->FontContainer()->IsVariable();
    TFontMaster* defaultMaster = DefaultMasterOf(*FeatureSet());
    constexpr size_t kSecondGlyphAt = kPairValueRecordHeadLayout.OffsetOf(u"secondGlyph");
    const size_t values1At = kPairValueRecordHeadLayout.Size;
    const size_t values2At = values1At + static_cast<size_t>(GetValueRecordSize(head.valueFormat1));
    std::vector<uint8_t> block;
    // The one-glyph class of each second glyph met, so that the thousands of pairs naming the same second
    // glyphs look each up once; glyphs the font lacks are asked (and warned about) every time.
    std::vector<TGlyphClass*> secondClasses;
    const auto secondClassOf = [&](uint16_t aGlyphId) {
        if (aGlyphId < secondClasses.size() && secondClasses[aGlyphId] != nullptr) {
            return secondClasses[aGlyphId];
        }
        TGlyphClass* found = FontGlyphClass(*FeatureSet(), aGlyphId);
        if (found != nullptr) {
            if (aGlyphId >= secondClasses.size()) {
                secondClasses.resize(static_cast<size_t>(aGlyphId) + 1, nullptr);
            }
            secondClasses[aGlyphId] = found;
        }
        return found;
    };
    for (int32_t i = 0; i < pairSetCount; ++i) {
        TGlyphClass* first = FontGlyphClass(*FeatureSet(), coverage.Items(i));
        if (first == nullptr) {
            continue;
        }
        aStream.SeekOffset(aStart, pairSetOffsets[i], u"PairPosFormat1 pairSetOffsets");
        const int64_t pairSetStart = aStream.Position();
        TSubtableArrayHead pairSet;
        ReadTableRecord(aStream, u"PairSet", kPairSetHeadLayout, pairSet);
        const uint16_t count = pairSet.count;
        CheckTableBytes(aStream, recordBytes * count, u"PairSet", u"pairValueRecords");
        if (!variable) {
            block.resize(static_cast<size_t>(recordBytes * count));
            aStream.ReadBuffer(block.data(), static_cast<int64_t>(block.size()));
            for (size_t at = 0; at < block.size(); at += static_cast<size_t>(recordBytes)) {
                const auto secondGlyph = LoadBigEndian<uint16_t>(&block[at + kSecondGlyphAt]);
                auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, nullptr);
                DecodeValueFields(&block[at + values1At], head.valueFormat1,
                                  *pair->fLayersFirst->AddMaster(defaultMaster)->fValue);
                DecodeValueFields(&block[at + values2At], head.valueFormat2,
                                  *pair->fLayersSecond->AddMaster(defaultMaster)->fValue);
                pair->SetClassSecond(secondClassOf(secondGlyph));
                if (pair->ClassSecond() != nullptr) {
                    fItems->Add(std::move(pair));
                }
            }
            continue;
        }
        for (int32_t j = 0; j < count; ++j) {
            TPairValueRecordHead record;
            ReadTableRecord(aStream, u"PairSet", kPairValueRecordHeadLayout, record);
            const uint16_t secondGlyph = record.secondGlyph;
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, nullptr);
            pair->fLayersFirst->ReadValueRecord(aStream, pairSetStart, head.valueFormat1);
            pair->fLayersSecond->ReadValueRecord(aStream, pairSetStart, head.valueFormat2);
            pair->SetClassSecond(FontGlyphClass(*FeatureSet(), secondGlyph));
            if (pair->ClassSecond() != nullptr) {
                fItems->Add(std::move(pair));
            }
        }
    }
}

void TGPOSPairLookupSub::ReadFormat2(TOpenTypeFeatureFontStream& aStream, int64_t aStart) {
    TPairPosFormat2Head head;
    ReadTableRecord(aStream, u"PairPosFormat2", kPairPosFormat2HeadLayout, head);
    const int64_t recordBytes = GetValueRecordSize(head.valueFormat1) + GetValueRecordSize(head.valueFormat2);
    CheckTableBytes(aStream, recordBytes * head.class1Count * head.class2Count, u"PairPosFormat2",
                    u"class1Records");
    TOpenTypeCoverageTable coverage(FeatureSet());
    aStream.SeekOffset(aStart, head.coverageOffset, u"PairPosFormat2 coverageOffset");
    coverage.LoadFromStream(aStream);

    TOTClassDef classDef1;
    TOTClassDef classDef2;
    if (head.classDef1Offset != 0) {
        aStream.SeekOffset(aStart, head.classDef1Offset, u"PairPosFormat2 classDef1Offset");
        classDef1.LoadFromStream(aStream);
    }
    if (head.class1Count > 0) {
        classDef1.ForceClass(head.class1Count - 1);
    }
    // FillClass0: the covered glyphs no other class lists are class 0. A listed glyph outside the
    // coverage is never kerned by the subtable, so it is no member of its class either.
    const std::unordered_set<uint16_t> covered(coverage.begin(), coverage.end());
    std::unordered_set<uint16_t> listed;
    for (int32_t c = 1; c < classDef1.ClassCount(); ++c) {
        TGlyphIdList& ids = classDef1.GetClass(c);
        TGlyphIdList kept;
        for (const uint16_t id : ids) {
            if (covered.count(id) != 0) {
                kept.Add(id);
            }
        }
        listed.insert(kept.begin(), kept.end());
        ids = kept;
    }
    // A coverage that lists a glyph twice (a damaged table) still makes it one member of class 0: a
    // doubled member would count twice when the writer picks the largest class as its class 0, so the
    // bytes written would change between one reading and the next.
    TGlyphIdList& class0 = classDef1.GetClass(0);
    class0.Clear();
    for (const uint16_t id : coverage) {
        if (listed.insert(id).second) {
            class0.Add(id);
        }
    }
    if (head.classDef2Offset != 0) {
        aStream.SeekOffset(aStart, head.classDef2Offset, u"PairPosFormat2 classDef2Offset");
        classDef2.LoadFromStream(aStream);
    }
    if (head.class2Count > 0) {
        classDef2.ForceClass(head.class2Count - 1);
    }
    if (classDef1.ClassCount() != head.class1Count || classDef2.ClassCount() != head.class2Count) {
        LogFontWarningFmt(
            u"Pair adjustment: the class definitions have %d and %d classes where the subtable "
            u"counts %d and %d; its pairs are skipped",
            {classDef1.ClassCount(), classDef2.ClassCount(), head.class1Count, head.class2Count});
        return;
    }
    if (recordBytes == 0) {
        // Neither value format has a field: no record holds a value, and no pair is made. The first
        // classes are made as the records would make them, without going through up to 65,535 times
        // 65,535 empty records.
        for (int32_t c1 = 0; c1 < head.class1Count; ++c1) {
            KernClassOf(*FeatureSet(), classDef1.GetClass(c1));
        }
        return;
    }
    aStream.SetPosition(aStart + kPairPosFormat2HeadLayout.Size);
    std::vector<TGlyphClass*> seconds(head.class2Count, nullptr);
    std::vector<bool> secondKnown(head.class2Count, false);
    const auto secondOf = [&](int32_t aClass2) {
        if (!secondKnown[static_cast<size_t>(aClass2)]) {
            seconds[static_cast<size_t>(aClass2)] =
                KernClassOf(*FeatureSet(), aClass2 == 0 ? UnlistedGlyphs(*FeatureSet(), classDef2)
                                                        : classDef2.GetClass(aClass2));
            secondKnown[static_cast<size_t>(aClass2)] = true;
        }
        return seconds[static_cast<size_t>(aClass2)];
    };
    if (!FeatureSet()->FontContainer()->IsVariable()) {
        ReadFormat2Records(*FeatureSet(), *fItems, aStream, classDef1, head.valueFormat1, head.valueFormat2,
                           head.class2Count, secondOf);
        return;
    }
    TGPOSValueLayers layersFirst(FeatureSet());
    TGPOSValueLayers layersSecond(FeatureSet());
    for (int32_t c1 = 0; c1 < head.class1Count; ++c1) {
        TGlyphClass* first = KernClassOf(*FeatureSet(), classDef1.GetClass(c1));
        for (int32_t c2 = 0; c2 < head.class2Count; ++c2) {
            layersFirst.Clear();
            layersSecond.Clear();
            layersFirst.ReadValueRecord(aStream, aStart, head.valueFormat1);
            layersSecond.ReadValueRecord(aStream, aStart, head.valueFormat2);
            if (first == nullptr || (layersFirst.AllEmpty() && layersSecond.AllEmpty())) {
                continue;
            }
            TGlyphClass* second = secondOf(c2);
            if (second == nullptr) {
                continue;
            }
            auto pair = std::make_unique<TGPOSPair>(FeatureSet(), first, second);
            pair->fLayersFirst->Assign(layersFirst);
            pair->fLayersSecond->Assign(layersSecond);
            fItems->Add(std::move(pair));
        }
    }
}

void TGPOSPairLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    if (aOptimizer == nullptr) {
        RaiseError(u"A pair adjustment subtable is written through a table optimizer");
    }
    // Classes edited into overlaps after the format was chosen cannot be class definitions.
    if (fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses()) {
        WriteFormat2(aStream, aOptimizer);
    } else {
        WriteFormat1(aStream, aOptimizer);
    }
}

void TGPOSPairLookupSub::WriteFormat1(TStream& aStream, TTableOptimizer* aOptimizer) {
    BreakAllItems();
    SortPairs();
    fItems->RemoveDuplicates();
    const uint16_t valueFormat1 = ValueFormatsToWord(GetValueFormatsLeft());
    const uint16_t valueFormat2 = ValueFormatsToWord(GetValueFormatsRight());
    const int64_t start = aStream.Position();
    TOpenTypeCoverageTable coverage(FeatureSet());
    TPairSetTables pairSets;
    int32_t previous = -1;
    for (TGPOSPair* pair : *fItems) {
        const int32_t first = PrimaryIndexOf(pair->ClassFirst());
        if (pairSets.empty() || first != previous) {
            coverage.Add(static_cast<uint16_t>(first));
            pairSets.emplace_back();
            previous = first;
        }
        pairSets.back().fPairs.push_back(pair);
    }
    // Without device offsets the records are the default master's fields alone: each PairSet is laid
    // out once as bytes, compared as bytes and written in one piece.
    const bool plainValues = ((valueFormat1 | valueFormat2) & kDeviceOffsetBits) == 0;
    std::vector<uint8_t> plainBytes;
    std::vector<size_t> plainStarts;
    if (plainValues) {
        BuildPlainPairSets(pairSets, valueFormat1, valueFormat2, plainBytes, plainStarts);
        OptimizePlainDuplicates(pairSets, plainBytes, plainStarts);
    } else {
        OptimizeDuplicates(pairSets);
    }
    kPairPosFormat1HeadLayout.Write(
        aStream,
        TPairPosFormat1Head{.posFormat = 1,
                            .coverageOffset = aOptimizer->OptStoreCoverageField(
                                aStream, start, kPairPosFormat1HeadLayout, u"coverageOffset", &coverage),
                            .valueFormat1 = valueFormat1,
                            .valueFormat2 = valueFormat2,
                            .pairSetCount = static_cast<uint16_t>(pairSets.size())});
    // The PairSet offsets are patched once the sets are laid out.
    for (size_t i = 0; i < pairSets.size(); ++i) {
        WriteUInt16BE(aStream, 0);
    }
    // Device offsets inside a PairSet count from the PairSet.
    const int32_t subOffset = aOptimizer->SubOffset();
    for (size_t i = 0; i < pairSets.size(); ++i) {
        TPairSetTable& pairSet = pairSets[i];
        if (pairSet.fUse != nullptr) {
            pairSet.fOffset = pairSet.fUse->fOffset;
            continue;
        }
        pairSet.fOffset = static_cast<int32_t>(aStream.Position() - start);
        aOptimizer->SetSubOffset(static_cast<int32_t>(aStream.Position()));
        if (plainValues) {
            aStream.WriteBuffer(plainBytes.data() + plainStarts[i],
                                static_cast<int64_t>(plainStarts[i + 1] - plainStarts[i]));
            continue;
        }
        kPairSetHeadLayout.Write(aStream, TSubtableArrayHead{static_cast<uint16_t>(pairSet.fPairs.size())});
        for (TGPOSPair* pair : pairSet.fPairs) {
            kPairValueRecordHeadLayout.Write(
                aStream, TPairValueRecordHead{static_cast<uint16_t>(PrimaryIndexOf(pair->ClassSecond()))});
            WriteValueRecord(aStream, valueFormat1, *pair->fLayersFirst, aOptimizer);
            WriteValueRecord(aStream, valueFormat2, *pair->fLayersSecond, aOptimizer);
        }
    }
    aOptimizer->SetSubOffset(subOffset);
    const int64_t end = aStream.Position();
    aStream.SetPosition(start + kPairPosFormat1HeadLayout.Size);
    for (const TPairSetTable& pairSet : pairSets) {
        if (pairSet.fOffset > kMostOffset16) {
            aStream.SetPosition(end);
            throw TableOptimizerOffsetException(
                Format(u"Pair adjustment: a PairSet at offset %d is beyond the reach of 16-bit offsets",
                       {pairSet.fOffset}));
        }
        WriteUInt16BE(aStream, static_cast<uint16_t>(pairSet.fOffset));
    }
    aStream.SetPosition(end);
}

void TGPOSPairLookupSub::WriteFormat2(TStream& aStream, TTableOptimizer* aOptimizer) {
    TGlyphClassReferenceList firstList(FeatureSet());
    TGlyphClassReferenceList secondList(FeatureSet());
    fItems->BuildClassLists(firstList, secondList);
    std::vector<TGlyphClass*> firsts;
    for (int32_t i = 1; i < firstList.Count(); ++i) {
        firsts.push_back(firstList.Items(i));
    }
    std::vector<TGlyphClass*> seconds;
    for (int32_t i = 0; i < secondList.Count(); ++i) {
        seconds.push_back(secondList.Items(i));
    }
    // Ascending by primary glyph; the largest class, the earliest among equals, becomes the unlisted
    // class 0.
    std::stable_sort(firsts.begin(), firsts.end(), [](const TGlyphClass* a, const TGlyphClass* b) {
        return PrimaryIndexOf(a) < PrimaryIndexOf(b);
    });
    if (!firsts.empty()) {
        const auto largest =
            std::max_element(firsts.begin(), firsts.end(), [](const TGlyphClass* a, const TGlyphClass* b) {
                return a->GlyphCount() < b->GlyphCount();
            });
        std::rotate(firsts.begin(), largest, largest + 1);
    }
    TOTClassDef classDef1;
    classDef1.ClearFull();
    TOpenTypeCoverageTable coverage(FeatureSet());
    for (TGlyphClass* first : firsts) {
        classDef1.AddFromGlyphClass(first);
        for (const TGlyphContainer* glyph : first->Glyphs()) {
            coverage.Add(static_cast<uint16_t>(glyph->GlyphIndex()));
        }
    }
    SortCoverageUnique(coverage);
    UnlistSecondClass0(FeatureSet()->FontContainer(), seconds);
    TOTClassDef classDef2;
    for (size_t i = 1; i < seconds.size(); ++i) {
        classDef2.AddFromGlyphClass(seconds[i]);
    }
    const uint16_t valueFormat1 = ValueFormatsToWord(GetValueFormatsLeft());
    const uint16_t valueFormat2 = ValueFormatsToWord(GetValueFormatsRight());
    const int64_t start = aStream.Position();
    // The optimizer stores the tables in the order of their fields.
    kPairPosFormat2HeadLayout.Write(
        aStream,
        TPairPosFormat2Head{.posFormat = 2,
                            .coverageOffset = aOptimizer->OptStoreCoverageField(
                                aStream, start, kPairPosFormat2HeadLayout, u"coverageOffset", &coverage),
                            .valueFormat1 = valueFormat1,
                            .valueFormat2 = valueFormat2,
                            .classDef1Offset = aOptimizer->OptStoreClassDefinitionField(
                                aStream, start, kPairPosFormat2HeadLayout, u"classDef1Offset", &classDef1),
                            .classDef2Offset = aOptimizer->OptStoreClassDefinitionField(
                                aStream, start, kPairPosFormat2HeadLayout, u"classDef2Offset", &classDef2),
                            .class1Count = static_cast<uint16_t>(firsts.size()),
                            .class2Count = static_cast<uint16_t>(seconds.size())});
    // The first pair of each two classes; a missing cell is a record of zeros. The cells are a matrix
    // of the rows and columns of the classes (the first row or column of a class listed twice).
    std::unordered_map<const TGlyphClass*, size_t> rowOf;
    std::unordered_map<const TGlyphClass*, size_t> columnOf;
    for (size_t i = 0; i < firsts.size(); ++i) {
        rowOf.emplace(firsts[i], i);
    }
    for (size_t i = 0; i < seconds.size(); ++i) {
        columnOf.emplace(seconds[i], i);
    }
    std::vector<TGPOSPair*> cells(firsts.size() * seconds.size(), nullptr);
    for (TGPOSPair* pair : *fItems) {
        const auto row = rowOf.find(pair->ClassFirst());
        const auto column = columnOf.find(pair->ClassSecond());
        if (row != rowOf.end() && column != columnOf.end()) {
            TGPOSPair*& cell = cells[row->second * seconds.size() + column->second];
            if (cell == nullptr) {
                cell = pair;
            }
        }
    }
    // Runs of empty records go out in one write.
    const size_t emptyBytes =
        2 * static_cast<size_t>(std::popcount(static_cast<uint32_t>(valueFormat1 & 0xFF)) +
                                std::popcount(static_cast<uint32_t>(valueFormat2 & 0xFF)));
    std::vector<uint8_t> zeros;
    size_t pendingEmpty = 0;
    const auto flushEmpty = [&] {
        if (pendingEmpty > 0 && emptyBytes > 0) {
            zeros.assign(pendingEmpty * emptyBytes, 0);
            aStream.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
        }
        pendingEmpty = 0;
    };
    std::vector<size_t> columns;
    columns.reserve(seconds.size());
    for (const TGlyphClass* second : seconds) {
        columns.push_back(columnOf.find(second)->second);
    }
    for (const TGlyphClass* first : firsts) {
        const size_t row = rowOf.find(first)->second * seconds.size();
        for (const size_t column : columns) {
            const TGPOSPair* cell = cells[row + column];
            if (cell == nullptr) {
                ++pendingEmpty;
            } else {
                flushEmpty();
                WriteValueRecord(aStream, valueFormat1, *cell->fLayersFirst, aOptimizer);
                WriteValueRecord(aStream, valueFormat2, *cell->fLayersSecond, aOptimizer);
            }
        }
    }
    flushEmpty();
}

int64_t TGPOSPairLookupSub::MeasureFontSize() {
    TMemoryStream stream;
    TTableOptimizer optimizer;
    try {
        SaveToFontStream(stream, &optimizer);
    } catch (const TableOptimizerOffsetException&) {
        return kMostOffset16 + 1 + stream.Size();
    }
    return stream.Size() + optimizer.StreamSize();
}

bool TGPOSPairLookupSub::FitsWithoutMeasuring() {
    const uint16_t valueFormat1 = ValueFormatsToWord(GetValueFormatsLeft());
    const uint16_t valueFormat2 = ValueFormatsToWord(GetValueFormatsRight());
    if (((valueFormat1 | valueFormat2) & kDeviceOffsetBits) != 0) {
        return false;
    }
    const int64_t recordBytes = 2 * static_cast<int64_t>(std::popcount(static_cast<uint32_t>(valueFormat1)) +
                                                         std::popcount(static_cast<uint32_t>(valueFormat2)));
    // A Coverage table of n glyphs: format 1 takes 4 + 2n bytes, format 2 at most 4 + 6n.
    const auto coverageBound = [](int64_t aGlyphs) { return 4 + 6 * aGlyphs; };
    int64_t bound = 0;
    if (fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses()) {
        // PairPosFormat2: at most a row for each first class and a column for each second class and
        // class 0; a ClassDef takes the larger of its two forms at most: 6 bytes and 2 for each glyph
        // id of its span, or 4 and 6 for each glyph.
        const auto classesBound = [](const std::vector<TGlyphClass*>& aClasses, int64_t& aGlyphs) {
            aGlyphs = 0;
            int32_t first = -1;
            int32_t last = -1;
            for (const TGlyphClass* glyphClass : aClasses) {
                for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                    const int32_t index = glyph->GlyphIndex();
                    first = first < 0 ? index : std::min(first, index);
                    last = std::max(last, index);
                    ++aGlyphs;
                }
            }
            return std::max<int64_t>(6 + 2 * (last >= first ? int64_t{last} - first + 1 : 0),
                                     4 + 6 * aGlyphs);
        };
        std::vector<TGlyphClass*> firsts;
        std::vector<TGlyphClass*> seconds;
        std::unordered_set<const TGlyphClass*> firstSeen;
        std::unordered_set<const TGlyphClass*> secondSeen;
        for (TGPOSPair* pair : *fItems) {
            if (pair->ClassFirst() != nullptr && firstSeen.insert(pair->ClassFirst()).second) {
                firsts.push_back(pair->ClassFirst());
            }
            if (pair->ClassSecond() != nullptr && secondSeen.insert(pair->ClassSecond()).second) {
                seconds.push_back(pair->ClassSecond());
            }
        }
        int64_t firstGlyphs = 0;
        int64_t secondGlyphs = 0;
        const int64_t classDefs = classesBound(firsts, firstGlyphs) + classesBound(seconds, secondGlyphs);
        bound = 16 +
                static_cast<int64_t>(firsts.size()) * static_cast<int64_t>(seconds.size() + 1) * recordBytes +
                coverageBound(firstGlyphs) + classDefs;
    } else {
        // PairPosFormat1 of the glyph pairs: a PairSet, with its offset and count, for each first glyph
        // (the sets that repeat an earlier one counted too), and a record for each pair.
        BreakAllItems();
        SortPairs();
        fItems->RemoveDuplicates();
        const int64_t pairs = fItems->Count();
        int64_t firstGlyphs = 0;
        int32_t previous = -1;
        for (const TGPOSPair* pair : *fItems) {
            const int32_t first = PrimaryIndexOf(pair->ClassFirst());
            if (firstGlyphs == 0 || first != previous) {
                ++firstGlyphs;
                previous = first;
            }
        }
        bound = 10 + firstGlyphs * (2 + 2) + pairs * (2 + recordBytes) + coverageBound(firstGlyphs);
    }
    return bound <= kMostOffset16;
}

void TGPOSPairLookupSub::SplitOversized() {
    if (Parent() == nullptr || fItems->Count() == 0) {
        return;
    }
    if (fSaveFormat == TPairLookupSaveFormat::plsfSingle) {
        BreakAllItems();
        SortPairs();
        fItems->RemoveDuplicates();
    }
    SplitMixedSecondValues(fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses());
    if (FitsWithoutMeasuring()) {
        return;
    }
    while (MeasureFontSize() > kMostOffset16) {
        if (!SplitIntoQuarters()) {
            return; // the writer reports the overflow
        }
    }
}

void TGPOSPairLookupSub::SplitMixedSecondValues(bool aByClasses) {
    const auto hasSecond = [](const TGPOSPair* aPair) { return !aPair->GetValueFormatsSecond().IsEmpty(); };
    const auto mixed = [&] {
        bool withSecond = false;
        bool withoutSecond = false;
        for (const TGPOSPair* pair : *fItems) {
            (hasSecond(pair) ? withSecond : withoutSecond) = true;
        }
        return withSecond && withoutSecond;
    };
    if (!mixed()) {
        return;
    }
    if (aByClasses) {
        // In PairPosFormat2 a covered first glyph ends the search of the subtable, whatever the second
        // glyph: the pairs of a first class must stay together, so only first classes whose pairs are
        // all of one kind are parted.
        std::unordered_map<const TGlyphClass*, bool> kindOf;
        for (const TGPOSPair* pair : *fItems) {
            const auto [at, added] = kindOf.emplace(pair->ClassFirst(), hasSecond(pair));
            if (!added && at->second != hasSecond(pair)) {
                return;
            }
        }
    } else {
        // As the pairs are written: glyph pairs, sorted, repeats gone. No glyph pair is then in both
        // parts, so their order does not change which pair applies.
        BreakAllItems();
        SortPairs();
        fItems->RemoveDuplicates();
        if (!mixed()) {
            return;
        }
    }
    const bool keepsSecond = hasSecond(*fItems->begin());
    TFeatureSetLookupSubList& subTables = Parent()->SubTables();
    std::unique_ptr<TAbstractFeatureSetLookupSub> created = Parent()->CreateSubTable();
    auto* target = CheckedCast<TGPOSPairLookupSub>(created.get());
    target->fSaveFormat = fSaveFormat;
    target->fPairPosFormat1 = fPairPosFormat1;
    std::vector<TGPOSPair*> pairs(fItems->begin(), fItems->end());
    fItems->SetOwnsObjects(false);
    fItems->Clear();
    fItems->SetOwnsObjects(true);
    for (TGPOSPair* pair : pairs) {
        (hasSecond(pair) == keepsSecond ? *fItems : target->Items()).Add(std::unique_ptr<TGPOSPair>(pair));
    }
    if (aByClasses && (!KeepsClasses() || !target->KeepsClasses())) {
        // A part written glyph pair by glyph pair would no longer end the search at its first glyphs
        // where no second class holds the second glyph: the subtable stays whole.
        target->Items().SetOwnsObjects(false);
        target->Items().Clear();
        fItems->SetOwnsObjects(false);
        fItems->Clear();
        fItems->SetOwnsObjects(true);
        for (TGPOSPair* pair : pairs) {
            fItems->Add(std::unique_ptr<TGPOSPair>(pair));
        }
        return;
    }
    target->SetName(Format(u"AutoSplit_%d", {gAutoSplitCounter.fetch_add(1)}));
    subTables.Insert(subTables.IndexOf(this) + 1, created.release());
}

bool TGPOSPairLookupSub::SplitIntoQuarters() {
    TFeatureSetLookupSubList& subTables = Parent()->SubTables();
    const int32_t at = subTables.IndexOf(this);
    TGlyphClassReferenceList firstList(FeatureSet());
    TGlyphClassReferenceList secondList(FeatureSet());
    fItems->BuildClassLists(firstList, secondList);
    std::unordered_map<const TGlyphClass*, int32_t> firstAt;
    std::unordered_map<const TGlyphClass*, int32_t> secondAt;
    for (int32_t i = 0; i < firstList.Count(); ++i) {
        firstAt.emplace(firstList.Items(i), i);
    }
    for (int32_t i = 0; i < secondList.Count(); ++i) {
        secondAt.emplace(secondList.Items(i), i);
    }
    // In PairPosFormat2 a covered first glyph ends the lookup, so the pairs of a first class must stay
    // together: the first classes are halved.
    const bool byFirstClass = fSaveFormat == TPairLookupSaveFormat::plsfClasses && KeepsClasses();
    if (byFirstClass && firstList.Count() <= 2) {
        throw TableOptimizerOffsetException(
            Format(u"Pair adjustment: the pairs of class %s do not fit one subtable",
                   {firstList.Count() == 2 ? firstList.Items(1)->DisplayName() : std::u16string()}));
    }
    const int32_t firstHalf = byFirstClass ? 1 + (firstList.Count() - 1) / 2 : firstList.Count() / 2;
    const int32_t secondHalf = secondList.Count() / 2;

    std::vector<TGPOSPair*> pairs(fItems->begin(), fItems->end());
    fItems->SetOwnsObjects(false);
    fItems->Clear();
    fItems->SetOwnsObjects(true);
    std::vector<TGPOSPairLookupSub*> targets;
    for (int32_t k = 0; k < 3; ++k) {
        std::unique_ptr<TAbstractFeatureSetLookupSub> created = Parent()->CreateSubTable();
        auto* target = CheckedCast<TGPOSPairLookupSub>(created.get());
        target->SetName(Format(u"AutoSplit_%d", {gAutoSplitCounter.fetch_add(1)}));
        target->fSaveFormat = fSaveFormat;
        target->fPairPosFormat1 = fPairPosFormat1;
        subTables.Insert(at + 1 + k, created.release());
        targets.push_back(target);
    }
    for (TGPOSPair* pair : pairs) {
        const bool firstLow = firstAt[pair->ClassFirst()] < firstHalf;
        const bool secondLow = byFirstClass || secondAt[pair->ClassSecond()] < secondHalf;
        TGPOSPairList& list = firstLow ? (secondLow ? *fItems : targets[2]->Items())
                                       : (secondLow ? targets[0]->Items() : targets[1]->Items());
        list.Add(std::unique_ptr<TGPOSPair>(pair));
    }
    // This subtable keeps the first part that is not empty, so that no empty subtable stays behind.
    for (TGPOSPairLookupSub* target : targets) {
        if (fItems->Count() == 0 && !target->Empty()) {
            std::swap(fItems, target->fItems);
        }
    }
    int32_t kept = 0;
    for (int32_t k = 2; k >= 0; --k) {
        if (targets[k]->Empty()) {
            subTables.Delete(subTables.IndexOf(targets[k]));
        } else {
            ++kept;
        }
    }
    return kept > 0;
}

} // namespace qm

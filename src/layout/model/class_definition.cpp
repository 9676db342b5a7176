#include "layout/model/class_definition.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/coverage_table.h"
#include "layout/model/glyph_class.h"
#include "layout/model/layout_table_words.h"
#include "rtl/format.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace qm {

namespace {

// A ClassDef lists each glyph id at most once in a sound font: 65,536 ids. More can only come from
// hostile ranges, which could otherwise list four billion.
constexpr int64_t kMostClassDefIds = 65536;
// The largest count, span and class value that a ClassDef's 16-bit fields hold.
constexpr int64_t kMostClassDefWord = 65535;

// What the two forms of a ClassDef need: the span of format 1 and the runs of format 2.
struct TClassDefFormatPlan {
    bool Format1Fits = false;
    int32_t FirstGlyph = 0;
    int32_t LastGlyph = -1;
    bool Format2Fits = false;
    TClassRangeList Runs;

    int64_t Format1Size() const {
        return kClassDefFormat1HeadLayout.Size + 2 * (static_cast<int64_t>(LastGlyph) - FirstGlyph + 1);
    }
    int64_t Format2Size() const {
        return kClassDefFormat2HeadLayout.Size +
               kClassRangeRecordLayout.Size * static_cast<int64_t>(Runs.Count());
    }
};

// Format 1 covers the span from the lowest to the highest id of the classes 1 on; it cannot be written
// when no such class holds an id, when the span exceeds 65,535 ids or when a listed class value does
// not fit a word.
void PlanClassDefFormat1(const TOTGlyphClassList& aClasses, TClassDefFormatPlan& aPlan) {
    int32_t first = std::numeric_limits<int32_t>::max();
    int32_t last = -1;
    bool valueTooLarge = false;
    for (int32_t value = 1; value < aClasses.Count(); ++value) {
        const std::vector<uint16_t>& ids = aClasses.Items(value)->Vector();
        if (ids.empty()) {
            continue;
        }
        valueTooLarge = valueTooLarge || value > kMostClassDefWord;
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        first = std::min<int32_t>(first, *low);
        last = std::max<int32_t>(last, *high);
    }
    aPlan.FirstGlyph = last < 0 ? 0 : first;
    aPlan.LastGlyph = last;
    aPlan.Format1Fits = last >= 0 && !valueTooLarge && last - first + 1 <= kMostClassDefWord;
}

// Format 2 holds the runs of the classes 1 on (sorted ascending first), sorted by start; it cannot be
// written when runs overlap (a glyph in two classes, or twice in one), when there are more than 65,535
// runs or when a listed class value does not fit a word.
void PlanClassDefFormat2(TOTGlyphClassList& aClasses, TClassDefFormatPlan& aPlan) {
    aClasses.SortClasses();
    bool valueTooLarge = false;
    for (int32_t value = 1; value < aClasses.Count(); ++value) {
        const TOTGlyphClass* glyphClass = aClasses.Items(value);
        if (glyphClass->Count() == 0) {
            continue;
        }
        valueTooLarge = valueTooLarge || value > kMostClassDefWord;
        aPlan.Runs.SetClassId(value);
        aPlan.Runs.Assign(*glyphClass);
    }
    aPlan.Runs.SortByRange();
    bool overlap = false;
    int32_t previousEnd = -1;
    for (const TGlyphRangeEntry& run : aPlan.Runs) {
        overlap = overlap || run.StartGlyph <= previousEnd;
        previousEnd = run.EndGlyph;
    }
    aPlan.Format2Fits = !overlap && !valueTooLarge && aPlan.Runs.Count() <= kMostClassDefWord;
}

// Every glyph of the span gets the value of the lowest class that lists it, 0 when none does: the
// entries of a glyph-to-class list gathered class by class and sorted stably by glyph, looked up once
// per glyph of the span, give the same values.
void WriteClassDefFormat1Body(const TOTGlyphClassList& aClasses, const TClassDefFormatPlan& aPlan,
                              TStream& aStream) {
    const size_t span = static_cast<size_t>(aPlan.LastGlyph - aPlan.FirstGlyph + 1);
    std::vector<uint16_t> values(span, 0);
    for (int32_t value = 1; value < aClasses.Count(); ++value) {
        for (uint16_t id : aClasses.Items(value)->Vector()) {
            uint16_t& slot = values[static_cast<size_t>(id - aPlan.FirstGlyph)];
            if (slot == 0) {
                slot = static_cast<uint16_t>(value);
            }
        }
    }
    TLayoutTableWordWriter out(aStream);
    out.WriteRecord(
        kClassDefFormat1HeadLayout,
        TClassDefFormat1Head{1, static_cast<uint16_t>(aPlan.FirstGlyph), static_cast<uint16_t>(span)});
    for (uint16_t value : values) {
        out.Word(value);
    }
    out.Flush();
}

void WriteClassDefFormat2Body(const TClassDefFormatPlan& aPlan, TStream& aStream) {
    TLayoutTableWordWriter out(aStream);
    out.WriteRecord(kClassDefFormat2HeadLayout,
                    TClassDefFormat2Head{2, static_cast<uint16_t>(aPlan.Runs.Count())});
    for (const TGlyphRangeEntry& run : aPlan.Runs) {
        out.WriteRecord(kClassRangeRecordLayout, TGlyphRangeRecord{static_cast<uint16_t>(run.StartGlyph),
                                                                   static_cast<uint16_t>(run.EndGlyph),
                                                                   static_cast<uint16_t>(run.Data)});
    }
    out.Flush();
}

} // namespace

// Classes ---------------------------------------------------------------------------------------------

TOTGlyphClass::~TOTGlyphClass() = default;

void TOTGlyphClass::Assign(const TOTGlyphClass& aSource) {
    if (this != &aSource) {
        RawItems() = aSource.Vector();
    }
}

void TOTGlyphClass::SortClass() {
    // Equal ids cannot be told apart, so the order of equal keys is of no matter here. Classes read
    // from a font are mostly in order already.
    std::vector<uint16_t>& ids = RawItems();
    if (!std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
    }
}

TOTGlyphClassList::~TOTGlyphClassList() = default;

void TOTGlyphClassList::Assign(const TOTGlyphClassList& aSource) {
    if (this == &aSource) {
        return;
    }
    Clear();
    SetCapacity(aSource.Count());
    for (const TOTGlyphClass* source : aSource) {
        auto copy = std::make_unique<TOTGlyphClass>();
        copy->Assign(*source);
        Add(copy.release());
    }
}

void TOTGlyphClassList::SortClasses() {
    for (TOTGlyphClass* glyphClass : *this) {
        glyphClass->SortClass();
    }
}

// Class definition ------------------------------------------------------------------------------------

TOTClassDef::TOTClassDef() : fClasses(std::make_unique<TOTGlyphClassList>()) {
    Clear();
}

TOTClassDef::~TOTClassDef() = default;

void TOTClassDef::Clear() {
    fClasses->Clear();
    fClasses->Add(new TOTGlyphClass());
}

void TOTClassDef::ClearFull() {
    fClasses->Clear();
}

TGlyphIdList& TOTClassDef::GetClass(int32_t aClassValue) {
    return *fClasses->Items(aClassValue);
}

const TGlyphIdList& TOTClassDef::GetClass(int32_t aClassValue) const {
    return *fClasses->Items(aClassValue);
}

int32_t TOTClassDef::ClassOf(int32_t aGlyphId) const {
    const auto id = static_cast<uint16_t>(aGlyphId);
    for (int32_t value = 0; value < fClasses->Count(); ++value) {
        if (fClasses->Items(value)->Contains(id)) {
            return value;
        }
    }
    return -1;
}

void TOTClassDef::ForceClass(int32_t aClassValue) {
    if (aClassValue < 0) {
        RaiseListIndexError(aClassValue, fClasses->Count());
    }
    if (aClassValue >= fClasses->Capacity()) {
        // Grown geometrically: classes forced one by one must not copy the list each time.
        fClasses->SetCapacity(std::max(aClassValue + 1, 2 * fClasses->Capacity()));
    }
    while (fClasses->Count() <= aClassValue) {
        fClasses->Add(new TOTGlyphClass());
    }
}

void TOTClassDef::AddSingle(int32_t aClassValue, int32_t aGlyphId) {
    ForceClass(aClassValue);
    fClasses->Items(aClassValue)->Add(static_cast<uint16_t>(aGlyphId));
}

void TOTClassDef::ForceValue(int32_t aClassValue, int32_t aValue) {
    AddSingle(aClassValue, aValue);
}

void TOTClassDef::AddRange(int32_t aClassValue, int32_t aStart, int32_t aEnd) {
    ForceClass(aClassValue);
    const int32_t start = static_cast<uint16_t>(aStart);
    const int32_t end = static_cast<uint16_t>(aEnd);
    if (end < start) {
        return;
    }
    // A class holds plain ids and notifies nobody: the run is appended in one piece.
    std::vector<uint16_t>& ids = fClasses->Items(aClassValue)->RawItems();
    const size_t first = ids.size();
    ids.resize(first + static_cast<size_t>(end - start + 1));
    for (int32_t id = start; id <= end; ++id) {
        ids[first + static_cast<size_t>(id - start)] = static_cast<uint16_t>(id);
    }
}

void TOTClassDef::AddFromGlyphClass(TObjectEx* aGlyphClass) {
    const TGlyphClass* glyphClass = CheckedCast<TGlyphClass>(aGlyphClass);
    if (glyphClass == nullptr) {
        throw EInvalidCast(std::u16string(SInvalidCast));
    }
    auto added = std::make_unique<TOTGlyphClass>();
    glyphClass->GetGlyphIdList(*added);
    fClasses->Add(added.release());
}

void TOTClassDef::MoveToClass(int32_t aGlyphId, int32_t aOldClassValue, int32_t aNewClassValue) {
    if (aOldClassValue == aNewClassValue) {
        return;
    }
    TOTGlyphClass* oldClass = fClasses->Items(aOldClassValue);
    ForceClass(aNewClassValue);
    const auto id = static_cast<uint16_t>(aGlyphId);
    oldClass->Delete(oldClass->IndexOf(id));
    fClasses->Items(aNewClassValue)->Add(id);
}

void TOTClassDef::Assign(const TOTClassDef& aSource) {
    fClasses->Assign(*aSource.fClasses);
}

void TOTClassDef::LoadFromStream(TStream& aStream) {
    Clear();
    const int64_t start = aStream.Position();
    TLayoutTableBodyReader body(aStream);
    uint16_t format = 0;
    body.TakeWord(format);
    if (format == 1) {
        aStream.SetPosition(start);
        ReadFormat1(aStream);
    } else if (format == 2) {
        aStream.SetPosition(start);
        ReadFormat2(aStream);
    } else {
        LogDebugFmt(u"Unsupported classtable version %u", {format});
    }
}

void TOTClassDef::ReadFormat1(TStream& aStream) {
    TLayoutTableBodyReader body(aStream);
    TClassDefFormat1Head head;
    TBoundedReader values;
    if (!body.TakeRecord(kClassDefFormat1HeadLayout, head) ||
        !body.Take(2 * static_cast<int64_t>(head.glyphCount), values) || head.glyphCount == 0) {
        return;
    }
    const size_t glyphCount = head.glyphCount;
    const auto valueAt = [&values](size_t i) {
        return values.ReadUnchecked<uint16_t>(2 * static_cast<int64_t>(i));
    };
    uint16_t highest = 0;
    for (size_t i = 0; i < glyphCount; ++i) {
        highest = std::max(highest, valueAt(i));
    }
    ForceClass(highest);
    for (size_t i = 0; i < glyphCount; ++i) {
        fClasses->Items(valueAt(i))->RawItems().push_back(static_cast<uint16_t>(head.startGlyphID + i));
    }
}

void TOTClassDef::ReadFormat2(TStream& aStream) {
    TLayoutTableBodyReader body(aStream);
    TClassDefFormat2Head head;
    if (!body.TakeRecord(kClassDefFormat2HeadLayout, head)) {
        return;
    }
    const TLayoutRangeRecords records = TakeLayoutRangeRecords(body, head.classRangeCount);
    if (records.Count() == 0) {
        return;
    }
    const int64_t total = records.IdCount();
    if (total > kMostClassDefIds) {
        throw EOTLFTableReaderException(
            Format(u"ClassDef table: ClassRangeRecord lists %d glyph ids, more than 65536", {total}));
    }
    uint16_t highest = 0;
    for (size_t r = 0; r < records.Count(); ++r) {
        highest = std::max(highest, records.Value(r));
    }
    ForceClass(highest);
    // Ranges in ascending order that do not overlap, as every sound table has them, go in whole.
    bool disjoint = true;
    int32_t lastEnd = -1;
    for (size_t r = 0; r < records.Count() && disjoint; ++r) {
        if (records.End(r) >= records.Start(r)) {
            disjoint = records.Start(r) > lastEnd;
            lastEnd = records.End(r);
        }
    }
    std::vector<bool> listed;
    if (!disjoint) {
        listed.resize(65536);
    }
    for (size_t r = 0; r < records.Count(); ++r) {
        if (records.End(r) < records.Start(r)) {
            LogWarning(u"- TOTClassDef.ReadFormat2 -> vPivot^.Start > vPivot^.EndGlyph");
        }
        if (disjoint) {
            AddRange(records.Value(r), records.Start(r), records.End(r));
            continue;
        }
        // Overlapping ranges (a damaged table) list a glyph more than once: it belongs to the class of
        // the first range that lists it, once, so that what is read writes the same bytes every time.
        std::vector<uint16_t>& ids = fClasses->Items(records.Value(r))->RawItems();
        for (int32_t id = records.Start(r); id <= records.End(r); ++id) {
            if (!listed[static_cast<size_t>(id)]) {
                listed[static_cast<size_t>(id)] = true;
                ids.push_back(static_cast<uint16_t>(id));
            }
        }
    }
}

bool TOTClassDef::WriteFormat1(TStream& aStream) const {
    TClassDefFormatPlan plan;
    PlanClassDefFormat1(*fClasses, plan);
    if (!plan.Format1Fits) {
        return false;
    }
    WriteClassDefFormat1Body(*fClasses, plan, aStream);
    return true;
}

bool TOTClassDef::WriteFormat2(TStream& aStream) {
    TClassDefFormatPlan plan;
    PlanClassDefFormat2(*fClasses, plan);
    if (!plan.Format2Fits) {
        return false;
    }
    WriteClassDefFormat2Body(plan, aStream);
    return true;
}

void TOTClassDef::SaveToStream(TStream& aStream) {
    TClassDefFormatPlan plan;
    PlanClassDefFormat2(*fClasses, plan);
    PlanClassDefFormat1(*fClasses, plan);
    if (plan.Format1Fits && (!plan.Format2Fits || plan.Format1Size() < plan.Format2Size())) {
        WriteClassDefFormat1Body(*fClasses, plan, aStream);
    } else if (plan.Format2Fits) {
        WriteClassDefFormat2Body(plan, aStream);
    } else {
        RaiseError(
            u"Cannot write a ClassDef table of %d classes: format 1 needs a span of %d glyph ids "
            u"and format 2 %d ClassRangeRecords without overlaps, and no class value may exceed "
            u"65535",
            {ClassCount(), static_cast<int64_t>(plan.LastGlyph) - plan.FirstGlyph + 1, plan.Runs.Count()});
    }
}

} // namespace qm

// STAT axis values and named instances made from each other: records from the instances' style names
// (split into words per axis), records of the registered axes' usual names, and instances as every
// combination of the records' values.
#include "fontcontainer/font_container.h"
#include "fontcontainer/var_instance_names.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/var_tuples.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace qm {

namespace {

// An absolute tolerance in user units. Axis values pass through the design space conversion, so
// two instances at the same weight may differ in the last digits: 400 and 400.00005 count as
// equal, 400 and 400.001 do not.
constexpr double kValueTolerance = 1e-4;

bool SameValue(double a, double b) {
    return std::fabs(a - b) < kValueTolerance;
}

// Joins the words from aFirst up to, but not including, aEnd. An empty range gives an empty
// string, which is how an instance name ends up empty once all its words are taken.
std::u16string JoinWords(const TStringList& aWords, int32_t aFirst, int32_t aEnd) {
    std::u16string text;
    for (int32_t i = aFirst; i < aEnd; ++i) {
        if (!text.empty()) {
            text += u' ';
        }
        text += aWords[i];
    }
    return text;
}

// Duplicates are accepted because matching goes by word position: dropping a repeated word would
// shift all the words after it.
TStringList NewWordList() {
    TStringList words;
    words.SetDelimiter(u' ');
    words.SetDuplicates(TDuplicates::dupAccept);
    words.SetCaseSensitive(true);
    return words;
}

} // namespace

// Splits at every character up to and including the space, so tabs and control characters separate
// words too, while a no-break space stays inside its word. Runs of separators yield no empty
// words: " Light  Italic" gives "Light" and "Italic".
TStringList NameWords(const std::u16string& aName) {
    TStringList words = NewWordList();
    size_t at = 0;
    while (at < aName.size()) {
        while (at < aName.size() && aName[at] <= u' ') {
            ++at;
        }
        const size_t start = at;
        while (at < aName.size() && aName[at] > u' ') {
            ++at;
        }
        // With trailing blanks the skip above reaches the end of the name and nothing follows; the
        // test keeps an empty word out of the list.
        if (at > start) {
            words.Add(std::u16string_view(aName).substr(start, at - start));
        }
    }
    return words;
}

TVarInstanceName::~TVarInstanceName() = default;

// The comparison gives 0 for entries of equal standing, and the stable sort then keeps their
// order. With the default instance at the end, FindMatching takes its reference words from another
// entry whenever the group has one, since the default's name may be empty.
void TVarInstanceNamesRef::SortDefaultLast() {
    StableSort([](TVarInstanceName* const& a, TVarInstanceName* const& b) {
        return static_cast<int>(a->fIsDefault) - static_cast<int>(b->fIsDefault);
    });
}

TVarAxisValueGroup::TVarAxisValueGroup()
    : fVarInstanceNamesRef(std::make_unique<TVarInstanceNamesRef>()),
      fMatchingWords(std::make_unique<TStringList>(NewWordList())) {}

TVarAxisValueGroup::~TVarAxisValueGroup() = default;

// Counts the leading words both lists share, not common words in general: "Light Condensed" and
// "Light Italic" share 1, "Light Condensed" and "Condensed Light" share 0.
int32_t TVarAxisValueGroup::CountCommonWords(const TStringList& aWords, const TStringList& aOther) {
    const int32_t shorter = std::min(aWords.Count(), aOther.Count());
    int32_t common = 0;
    while (common < shorter && aWords[common] == aOther[common]) {
        ++common;
    }
    return common;
}

// Finds how many leading words all names of the group share. fMatchingWords keeps the whole name
// of the first entry, and fMatchCount says how many of its words count, so ProcessAxis can shorten
// the match by lowering the number alone. The entries' names are not changed here; SplitMatching
// does that.
bool TVarAxisValueGroup::FindMatching() {
    fVarInstanceNamesRef->SortDefaultLast();
    fMatchingWords->Clear();
    fMatchCount = 0;
    if (fVarInstanceNamesRef->Count() == 0) {
        return false;
    }
    *fMatchingWords = NameWords(fVarInstanceNamesRef->Items(0)->fName);
    // The first name starts as a full match and each further name can only shorten it. A group
    // holding nothing but an unnamed default instance gets 0 here and so returns false.
    fMatchCount = fMatchingWords->Count();
    for (int32_t i = 1; i < fVarInstanceNamesRef->Count(); ++i) {
        const TVarInstanceName* entry = fVarInstanceNamesRef->Items(i);
        // The default instance often bears no word of its own on this axis ("Regular" elided).
        if (entry->fIsDefault && entry->fName.empty()) {
            continue;
        }
        fMatchCount = std::min(fMatchCount, CountCommonWords(*fMatchingWords, NameWords(entry->fName)));
    }
    return fMatchCount > 0;
}

// Moves the matched words out of the entries' names into the group's name. A group with "Light"
// and "Light Italic" becomes "Light", and its entries keep "" and "Italic" for the axes still to
// come. Without a match, names stay as they are.
void TVarAxisValueGroup::SplitMatching() {
    if (fMatchCount <= 0) {
        return;
    }
    fName = JoinWords(*fMatchingWords, 0, fMatchCount);
    for (TVarInstanceName* entry : *fVarInstanceNamesRef) {
        const TStringList words = NameWords(entry->fName);
        // An entry with fewer shared words than the match is the unnamed default instance that
        // FindMatching passed over. Cutting from word 0 leaves its name as it is instead of
        // starting past its end.
        const int32_t first = CountCommonWords(*fMatchingWords, words) >= fMatchCount ? fMatchCount : 0;
        entry->fName = JoinWords(words, first, words.Count());
    }
}

// Adds the entry to the first group whose value is equal within the tolerance, or opens a new
// group. The group keeps the value of its first entry, so later near-equal values do not move it.
void TVarAxisValueGroups::AddByValue(double aValue, TVarInstanceName* aVarInstanceName) {
    for (TVarAxisValueGroup* group : *this) {
        if (SameValue(group->fValue, aValue)) {
            group->fVarInstanceNamesRef->Add(aVarInstanceName);
            return;
        }
    }
    auto group = std::make_unique<TVarAxisValueGroup>();
    group->fValue = aValue;
    group->fVarInstanceNamesRef->Add(aVarInstanceName);
    Add(std::move(group));
}

void TVarAxisValueGroups::SortByValue() {
    // Compares by sign, because a difference cut to an integer would make 0.5 and 1 equal.
    // GenerateAxisValuesFromInstances needs the ascending order to find the neighbours of an
    // optical size.
    Sort([](TVarAxisValueGroup* const& a, TVarAxisValueGroup* const& b) {
        return a->fValue < b->fValue ? -1 : (a->fValue > b->fValue ? 1 : 0);
    });
}

void TVarAxisValueGroups::SplitMatching() {
    for (TVarAxisValueGroup* group : *this) {
        group->SplitMatching();
    }
}

TVarInstanceNames::TVarInstanceNames() : fVarAxisValueGroups(std::make_unique<TVarAxisValueGroups>()) {}

TVarInstanceNames::~TVarInstanceNames() = default;

void TVarInstanceNames::AddInstance(TVarInstance* aVarInstance, bool aIsDefault) {
    auto entry = std::make_unique<TVarInstanceName>();
    entry->fVarInstance = aVarInstance;
    entry->fIsDefault = aIsDefault;
    // A working copy of the style name: SplitMatching takes words away from it axis by axis, while
    // the instance's own fStyleName stays untouched.
    entry->fName = aVarInstance->fStyleName.DefaultName();
    Add(std::move(entry));
}

namespace {

// An entry's value on the axis: its user coordinate on a used axis; on an unused one what its classes
// or its name say of the registered axes, else 0.
double EntryValue(const TVariationAxis& aAxis, const TVarInstanceName& aEntry) {
    const TVarInstance& instance = *aEntry.fVarInstance;
    if (aAxis.axisUsed) {
        const int32_t location = aAxis.LocationIndex();
        // An instance without a coordinate for this axis counts as standing at the axis default.
        if (!instance.fCoordinates.ValidIndex(location)) {
            return aAxis.defaultValue;
        }
        // Instances hold design space coordinates, but STAT records hold user values, so the
        // coordinate is converted before it is grouped.
        return aAxis.DesignSpaceToUser(instance.fCoordinates.Items(location));
    }
    if (aAxis.AxisTag == Tag("wght")) {
        return instance.fWeightClass;
    }
    if (aAxis.AxisTag == Tag("wdth")) {
        return WidthClassToPercent(instance.fWidthClass);
    }
    if (aAxis.AxisTag == Tag("ital")) {
        // The whole remaining name must be "Italic". "Light Italic" gives 0 until the weight axis
        // has taken "Light", so the result depends on which axes were processed before.
        return aEntry.fName == u"Italic" ? 1 : 0;
    }
    return 0;
}

} // namespace

// Groups the instances by their value on the axis and tries to give each group a name from their
// leading words. A return of false leaves all the entries' names unchanged, so the caller may try
// the axis again later; true means the words found were taken out of the names.
bool TVarInstanceNames::ProcessAxis(TVariationAxis* aVariationAxis) {
    TVarAxisValueGroups& groups = *fVarAxisValueGroups;
    groups.Clear();
    for (TVarInstanceName* entry : *this) {
        groups.AddByValue(EntryValue(*aVariationAxis, *entry), entry);
    }
    groups.SortByValue();
    int32_t matches = 0;
    for (TVarAxisValueGroup* group : groups) {
        // Must run for each group, even once the outcome is clear, since it also sets the match
        // count that the steps below read.
        matches += group->FindMatching() ? 1 : 0;
    }
    // One group may go without a name, usually the one whose word is elided. Weights 300, 400 and
    // 700 named "Light", "" and "Bold" give 2 matches for 3 groups and pass; a second unnamed
    // group fails the axis. A single group passes even with no match.
    if (matches < groups.Count() - 1) {
        return false;
    }
    // Words every group ends its match with belong to a later axis ("Condensed" of Light Condensed and
    // Bold Condensed).
    if (groups.Count() >= 2) {
        // Drops one shared last word per round. "Light Condensed" and "Bold Condensed" both go
        // from 2 words to 1, then "Light" and "Bold" differ and the loop stops. It ends in any
        // case, as the first group's count falls each round. If the counts reach 0, the words stay
        // with the entries.
        for (;;) {
            const TVarAxisValueGroup* first = groups.Items(0);
            if (first->fMatchCount <= 0) {
                break;
            }
            const std::u16string last = first->fMatchingWords->Strings(first->fMatchCount - 1);
            const bool shared =
                std::all_of(groups.begin(), groups.end(), [&last](const TVarAxisValueGroup* g) {
                    // A group without a match makes the test fail, so the trimming stops as soon
                    // as one group has no name and no count drops below 0.
                    return g->fMatchCount > 0 && g->fMatchingWords->Strings(g->fMatchCount - 1) == last;
                });
            if (!shared) {
                break;
            }
            for (TVarAxisValueGroup* group : groups) {
                --group->fMatchCount;
            }
        }
    }
    // Has to follow the trimming: it cuts the names at fMatchCount, and words cut too early would
    // be lost to the later axes.
    groups.SplitMatching();
    // EntryValue reports 1 for a name that is exactly "Italic". Names such as "Italic Text" and
    // "Italic Display" are grouped at 0 instead, and this sets the group to 1 once "Italic" proves
    // to be their shared word.
    if (!aVariationAxis->axisUsed && groups.Count() == 1 && aVariationAxis->AxisTag == Tag("ital") &&
        groups.Items(0)->fName == u"Italic") {
        groups.Items(0)->fValue = 1.0;
    }
    return true;
}

// ---- adding records

TStatAxisValue* TFontContainer::AddAxisValue(TVariationAxis* aVariationAxis, double aValue,
                                             const std::u16string& aName, bool aElided) {
    // Values outside the axis add no record and return null. The tables of usual names rely on
    // this: they are offered in full, and a weight axis from 400 to 700 keeps just Regular,
    // Medium, SemiBold and Bold.
    if (!aVariationAxis->InRange(aValue)) {
        return nullptr;
    }
    TStatAxisValue* record = fStyleAttributes->StatAxisValues.AddStatAxisValue();
    record->AddAxisValue(aVariationAxis, aValue);
    // Formats follow the STAT axis value tables: 1 is a single value, 2 a range, 3 a value with a
    // linked one, 4 a combination of axes. The other adding methods raise the format after calling
    // this one or set it themselves.
    record->format = 1;
    record->ValueNames.SetDefaultName(aName);
    record->fElidable = aElided;
    return record;
}

TStatAxisValue* TFontContainer::AddAxisValueLinked(TVariationAxis* aVariationAxis, double aValue,
                                                   double aLinkedValue, const std::u16string& aName,
                                                   bool aElided) {
    TStatAxisValue* record = AddAxisValue(aVariationAxis, aValue, aName, aElided);
    // If the linked value lies outside the axis, the record remains a plain format 1. On a weight
    // axis from 300 to 600, Regular at 400 is kept but has no link to 700.
    if (record != nullptr && aVariationAxis->InRange(aLinkedValue)) {
        record->format = 3;
        record->linkedValue = aLinkedValue;
    }
    return record;
}

TStatAxisValue* TFontContainer::AddAxisValueCombi(TVariationAxis* aVariationAxis1, double aValue1,
                                                  TVariationAxis* aVariationAxis2, double aValue2,
                                                  const std::u16string& aName, bool aElided) {
    TStatAxisValue* record = AddAxisValue(aVariationAxis1, aValue1, aName, aElided);
    // Range checking covers aValue1 alone; aValue2 is stored as given. The first axis matters
    // later, because the instance generator applies a combined record at its first axis.
    if (record != nullptr) {
        record->format = 4;
        record->AddAxisValue(aVariationAxis2, aValue2);
    }
    return record;
}

TStatAxisValue* TFontContainer::AddAxisValueRange(TVariationAxis* aVariationAxis, TFixedRec aMin,
                                                  double aValue, TFixedRec aMax, const std::u16string& aName,
                                                  bool aElided) {
    // The nominal value decides whether the record is made. The range ends are stored unchecked,
    // which lets the largest optical size run open-ended.
    if (!aVariationAxis->InRange(aValue)) {
        return nullptr;
    }
    TStatAxisValue* record = fStyleAttributes->StatAxisValues.AddStatAxisValue();
    record->AddAxisValue(aVariationAxis, aValue);
    record->format = 2;
    record->ValueNames.SetDefaultName(aName);
    record->rangeMinValue = aMin;
    record->rangeMaxValue = aMax;
    record->fElidable = aElided;
    return record;
}

// ---- records of the registered axes

namespace {

// One usual name at a user value of an axis. Elided marks a name that is left out when instance
// names are put together.
struct TDefaultAxisValue {
    double Value;
    const char16_t* Name;
    bool Elided;
};

constexpr TDefaultAxisValue kWidthDefaults[] = {
    {50, u"UltraCondensed", false},  {62.5, u"ExtraCondensed", false}, {75, u"Condensed", false},
    {87.5, u"SemiCondensed", false}, {100, u"Normal", true},           {112.5, u"SemiExpanded", false},
    {125, u"Expanded", false},       {150, u"ExtraExpanded", false},   {200, u"UltraExpanded", false}};
// The row between 12 and 24 pt is 16 pt, named after its value as every other row.
constexpr TDefaultAxisValue kOpticalSizeDefaults[] = {
    {8, u"8pt", false},   {12, u"12pt", false}, {16, u"16pt", false}, {24, u"24pt", false},
    {36, u"36pt", false}, {48, u"48pt", false}, {72, u"72pt", false}, {96, u"96pt", false}};
// Starts at 500, because the names below 400 depend on where the axis begins and 400 itself needs
// a linked record; GenerateDefaultAxisValues adds those first.
constexpr TDefaultAxisValue kWeightDefaults[] = {{500, u"Medium", false}, {600, u"SemiBold", false},
                                                 {700, u"Bold", false},   {800, u"ExtraBold", false},
                                                 {900, u"Black", false},  {1000, u"ExtraBlack", false}};

} // namespace

// Adds records for the registered axes the font uses and leaves existing records in place, so a
// second call adds them again. Values beyond an axis's limits drop out in AddAxisValue.
void TFontContainer::GenerateDefaultAxisValues() {
    const auto addRows = [this](TVariationAxis* aAxis, std::initializer_list<TDefaultAxisValue> aRows) {
        for (const TDefaultAxisValue& row : aRows) {
            AddAxisValue(aAxis, row.Value, row.Name, row.Elided);
        }
    };
    const auto addTable = [this](TVariationAxis* aAxis, std::span<const TDefaultAxisValue> aRows) {
        for (const TDefaultAxisValue& row : aRows) {
            AddAxisValue(aAxis, row.Value, row.Name, row.Elided);
        }
    };
    TVariationAxis* axis = nullptr;
    if (fVariationAxes->FindUsedByTag(Tag("wght"), axis)) {
        // An axis reaching below 75 shifts the light names down by a step: Thin sits at 50, Light
        // at 200, and SemiLight fills 300. An axis from 100 has Thin at 100 and Light at 300, with
        // no SemiLight.
        if (axis->minValue < 75) {
            addRows(axis, {{50, u"Thin", false},
                           {100, u"ExtraLight", false},
                           {200, u"Light", false},
                           {300, u"SemiLight", false}});
        } else {
            addRows(axis, {{100, u"Thin", false}, {200, u"ExtraLight", false}, {300, u"Light", false}});
        }
        // The link from 400 to 700 pairs Regular with its bold counterpart. Bold itself still gets
        // its own record from the table that follows.
        AddAxisValueLinked(axis, 400, 700, u"Regular", true);
        addTable(axis, kWeightDefaults);
    }
    if (fVariationAxes->FindUsedByTag(Tag("wdth"), axis)) {
        addTable(axis, kWidthDefaults);
    }
    if (fVariationAxes->FindUsedByTag(Tag("opsz"), axis)) {
        addTable(axis, kOpticalSizeDefaults);
    }
    if (fVariationAxes->FindUsedByTag(Tag("ital"), axis)) {
        AddAxisValueLinked(axis, 0, 1, u"Roman", true);
        AddAxisValue(axis, 1, u"Italic", false);
    }
    if (fVariationAxes->FindUsedByTag(Tag("CASL"), axis)) {
        addRows(axis, {{0, u"Linear", true}, {1, u"Casual", false}});
    }
    if (fVariationAxes->FindUsedByTag(Tag("slnt"), axis)) {
        const double minimum = axis->minValue;
        const double maximum = axis->maxValue;
        // A separate pointer, so that axis still refers to the slant axis after the search for the
        // second one.
        TVariationAxis* cursive = nullptr;
        // With both axes in use and a negative slant available, upright and italic are each
        // described by one combined record. No single-axis slant records are added then, and this
        // matters: the generator turns to combined records just for axes that have no single ones.
        if (fVariationAxes->FindUsedByTag(Tag("CRSV"), cursive) && minimum < 0) {
            AddAxisValueCombi(axis, 0, cursive, 0.5, u"Upright", true);
            AddAxisValueCombi(axis, minimum, cursive, 1.0, u"Italic", false);
        } else {
            // On an axis from -10 to 0, Slanted is placed at -10, and Upright at 0 is linked to
            // -10. With no negative side there is nothing to link to, and Upright becomes a plain
            // record whose name is shown.
            if (minimum < 0) {
                AddAxisValue(axis, minimum, u"Slanted", false);
                AddAxisValueLinked(axis, 0, minimum, u"Upright", true);
            } else {
                AddAxisValue(axis, 0, u"Upright", false);
            }
            if (maximum > 0) {
                AddAxisValue(axis, maximum, u"Backslanted", false);
            }
        }
    }
    if (fVariationAxes->FindUsedByTag(Tag("FILL"), axis)) {
        addRows(axis, {{0, u"Normal", true}, {1, u"Fill", false}});
    }
    if (fVariationAxes->FindUsedByTag(Tag("MONO"), axis)) {
        addRows(axis, {{0, u"Proportional", true}, {1, u"Mono", false}});
    }
    if (fVariationAxes->FindUsedByTag(Tag("WONK"), axis)) {
        addRows(axis, {{0, u"Normal", true}, {1, u"Wonky", false}});
    }
}

// ---- records from the named instances

namespace {

// A range end halfway between two optical sizes, to one decimal.
TFixedRec OpticalSizeBoundary(double a, double b) {
    TFixedRec boundary;
    // Dividing the sum by 0.2 gives ten times the mean, which is rounded and scaled back: 9.25 and
    // 14 give 116.25, then 116, then 11.6.
    DoubleToFixedRec(boundary, RoundToInt((a + b) / 0.2) / 10.0);
    return boundary;
}

} // namespace

// Reads the axis names out of the style names of the included instances. Each axis that
// ProcessAxis can name gets one record per distinct value; an axis it never manages to name gets
// none. Existing records are kept.
void TFontContainer::GenerateAxisValuesFromInstances() {
    TVarInstanceNames names;
    for (TVarInstance* instance : *fVarInstances) {
        if (instance->fInclude) {
            names.AddInstance(instance, fVariationAxes->IsDefault(instance->fCoordinates));
        }
    }
    TVariationAxesRef pending;
    for (TVariationAxis* axis : *fVariationAxes) {
        pending.Add(axis);
    }
    pending.SortByOrder();
    const std::u16string elidedFallback = fStyleAttributes->ElidedFallbackNames.DefaultName();
    int32_t i = 0;
    // Each round either moves on or removes an axis, so the loop ends. An axis that fails is
    // skipped for now and tried again after another one succeeds.
    while (i < pending.Count()) {
        TVariationAxis* axis = pending.Axes(i);
        if (!names.ProcessAxis(axis)) {
            ++i;
            continue;
        }
        // This refers to the groups of the current axis, which the next ProcessAxis call clears;
        // all records must be made before then.
        const TVarAxisValueGroups& groups = *names.fVarAxisValueGroups;
        for (int32_t g = 0; g < groups.Count(); ++g) {
            const TVarAxisValueGroup& group = *groups.Items(g);
            const double value = group.fValue;
            std::u16string name = group.fName;
            bool elided = false;
            if (!name.empty()) {
                // A name found in the instances is normally shown. The exception is the weight at
                // 400 when its name equals the elided fallback name, for instance "Regular" for
                // both.
                elided = axis->AxisTag == Tag("wght") && SameValue(value, 400) && name == elidedFallback;
            } else {
                // No word in the instance names stands for this value, so the record gets a
                // substitute name and is elidable; otherwise generated names would contain a word
                // the instances never had.
                name = u"Regular";
                if (axis->AxisTag == Tag("wdth") && SameValue(value, 100)) {
                    name = u"Normal";
                } else if (axis->AxisTag == Tag("ital") && SameValue(value, 0)) {
                    name = u"Roman";
                } else if (axis->AxisTag == Tag("YTDE")) {
                    name = u"Default";
                }
                elided = true;
            }
            if (axis->AxisTag == Tag("wght") && SameValue(value, 400)) {
                AddAxisValueLinked(axis, 400, 700, name, elided);
            } else if (axis->AxisTag == Tag("ital") && SameValue(value, 0)) {
                AddAxisValueLinked(axis, 0, 1, name, elided);
            } else if (axis->AxisTag == Tag("opsz")) {
                TFixedRec minimum;
                TFixedRec maximum;
                // The largest size has no upper neighbour and keeps the maximum. Inner ends are
                // shared by neighbours: for sizes 8, 12 and 24, the record at 12 runs from 10 to
                // 18.
                maximum.SetIsMax();
                if (g > 0) {
                    minimum = OpticalSizeBoundary(groups.Items(g - 1)->fValue, value);
                }
                if (g + 1 < groups.Count()) {
                    maximum = OpticalSizeBoundary(value, groups.Items(g + 1)->fValue);
                }
                AddAxisValueRange(axis, minimum, value, maximum, name, elided);
            } else {
                AddAxisValue(axis, value, name, elided);
            }
        }
        pending.Delete(i);
        // Starting over matters because removing words can uncover those of an axis that failed
        // before. With width first, "Light Condensed" and "Bold Condensed" share no leading word;
        // once the weight axis has taken "Light" and "Bold", "Condensed" leads and the width axis
        // succeeds.
        i = 0;
    }
}

// ---- instances from the records

namespace {

// Walks the axes depth first, one level per axis, trying each of that axis's records and adding an
// instance at the end of each path. Three weight records and two width records lead to six paths.
class TInstanceGenerator {
public:
    TInstanceGenerator(TFontContainer& aFont, TVarInstances& aInstances, std::vector<TVariationAxis*> aAxes)
        : fFont(aFont), fInstances(aInstances), fAxes(std::move(aAxes)) {
        aFont.VariationAxes()->ZeroCoordinates(fCoordinates);
    }

    // Name, classes and PANOSE are passed down by value, so each record starts from what the
    // levels above decided. At the last level the coordinates are complete and the instance is
    // added.
    void AddInstancesForAxis(size_t aLevel, const std::u16string& aName, int32_t aWeight, int32_t aWidth,
                             TPanose aPanose) {
        if (aLevel == fAxes.size()) {
            AddInstance(aName, aWeight, aWidth, aPanose);
            return;
        }
        TVariationAxis* axis = fAxes[aLevel];
        const TStatAxisValues& records = fFont.StyleAttributes()->StatAxisValues;
        bool found = false;
        for (const TStatAxisValue* record : records) {
            // Takes the records of formats 1 to 3, which describe this axis alone. When there is
            // at least one, combined records that include the axis are not looked at on this
            // level.
            if (record->format < 1 || record->format > 3 || record->axisCombinations.Count() == 0 ||
                record->axisCombinations.AxisItems(0)->axis != axis) {
                continue;
            }
            found = true;
            int32_t weight = aWeight;
            int32_t width = aWidth;
            Place(*axis, record->axisCombinations.AxisItems(0)->value, weight, width);
            // The trim removes the leading space that WithRecordName leaves when the name so far
            // is empty.
            AddInstancesForAxis(aLevel + 1, Trim(WithRecordName(aName, *record)), weight, width, aPanose);
        }
        if (found) {
            return;
        }
        for (const TStatAxisValue* record : records) {
            if (record->format != 4 || !record->axisCombinations.IncludesAxis(axis)) {
                continue;
            }
            found = true;
            int32_t weight = aWeight;
            int32_t width = aWidth;
            std::u16string name = aName;
            // A combined record speaks once, at its first axis; at its other axes it only passes through.
            if (record->axisCombinations.AxisItems(0)->axis == axis) {
                for (const TAxisItem* item : record->axisCombinations) {
                    if (item->axis != nullptr && item->axis->axisUsed) {
                        Place(*item->axis, item->value, weight, width);
                    }
                }
                name = WithRecordName(aName, *record);
            }
            // Passing through repeats paths: two combined records over two axes give two branches
            // on each level, four ends in all. The repeated ends have the same coordinates, and
            // AddInstance drops them, leaving two instances.
            AddInstancesForAxis(aLevel + 1, Trim(name), weight, width, aPanose);
        }
        if (found) {
            return;
        }
        // An axis without records adds no branch and no word. Its coordinate is set to the design
        // space default so that the instance does not keep the starting zero there.
        if (axis->axisUsed && fCoordinates.ValidIndex(axis->LocationIndex())) {
            fCoordinates.SetItems(axis->LocationIndex(), static_cast<float>(axis->DesignSpaceDef()));
        }
        AddInstancesForAxis(aLevel + 1, Trim(aName), aWeight, aWidth, aPanose);
    }

private:
    static std::u16string WithRecordName(const std::u16string& aName, const TStatAxisValue& aRecord) {
        return aRecord.fElidable ? aName : aName + u" " + aRecord.ValueNames.DefaultName();
    }

    // The record's value on a used axis: the location, and the classes of the weight and width axes.
    void Place(const TVariationAxis& aAxis, double aValue, int32_t& aWeight, int32_t& aWidth) {
        if (!aAxis.axisUsed) {
            return;
        }
        if (aAxis.AxisTag == Tag("wght")) {
            aWeight = RoundToInt(aValue);
        } else if (aAxis.AxisTag == Tag("wdth")) {
            aWidth = WidthPercentToWidthClass(static_cast<float>(aValue));
        }
        if (fCoordinates.ValidIndex(aAxis.LocationIndex())) {
            // The reverse of the conversion in EntryValue: the record's user value becomes a
            // design space coordinate, while the classes above are taken from the user value
            // itself.
            fCoordinates.SetItems(aAxis.LocationIndex(), static_cast<float>(aAxis.UserToDesignSpace(aValue)));
        }
    }

    void AddInstance(const std::u16string& aName, int32_t aWeight, int32_t aWidth, TPanose aPanose) {
        // The first path to reach a location wins; a later one is dropped along with its name and
        // classes.
        if (fInstances.FindByCoordinates(fCoordinates) >= 0) {
            return;
        }
        std::u16string name = aName;
        // An empty name means that all records on the path were elidable. The elided fallback name
        // comes first, then the name of a master at this location, and "Regular" last.
        if (name.empty()) {
            name = fFont.StyleAttributes()->ElidedFallbackNames.DefaultName();
        }
        if (name.empty()) {
            TFontMaster* master = nullptr;
            name = fFont.FontMasters()->FindByCoordinates(fCoordinates, master) ? master->Name() : u"Regular";
        }
        TVarInstance* instance = fInstances.AddInstance();
        instance->fInclude = true;
        instance->fStyleName.SetDefaultName(name);
        instance->fWeightClass = aWeight;
        instance->fWidthClass = aWidth;
        // For these family types the weight digit follows the instance's own weight class; other
        // types keep the digit of the default instance. aPanose is a copy, so the change does not
        // reach other paths.
        if (aPanose.FamilyType >= 2 && aPanose.FamilyType <= 4) {
            aPanose.Weight = static_cast<uint8_t>(WeightToWeightIndex(aWeight));
        }
        instance->fPanose = aPanose;
        instance->fCoordinates.Assign(fCoordinates);
    }

    TFontContainer& fFont;
    TVarInstances& fInstances;
    std::vector<TVariationAxis*> fAxes;
    // Shared by all levels, each overwriting its own axis's place.
    TVarCoordinates fCoordinates;
};

} // namespace

// Replaces the whole content of aVarInstances with instances built from the records. A default
// instance must exist, as its PANOSE is the starting point for all of them.
void TFontContainer::GenerateInstancesFromAxisValues(TVarInstances& aVarInstances) {
    // Taken before the list is cleared: the default instance may be one of its instances.
    const TPanose panose = GetDefaultVarInstance()->fPanose;
    aVarInstances.Clear();
    fVariationAxes->RebuildIds();
    std::vector<TVariationAxis*> axes;
    // The order of the axes sets the order of the words in the names: with weight before width the
    // result is "Light Condensed", the other way round "Condensed Light". Without a valid
    // ordering, the axes are taken as they stand in the list.
    if (fVariationAxes->HasValidOrdering()) {
        for (int32_t order = 0; order < fVariationAxes->Count(); ++order) {
            axes.push_back(fVariationAxes->AxisByOrder(order));
        }
    } else {
        axes.assign(fVariationAxes->begin(), fVariationAxes->end());
    }
    TInstanceGenerator generator(*this, aVarInstances, std::move(axes));
    // Weight class 400 and width class 5 are the normal values, and they remain for fonts whose
    // weight or width axis places no value.
    generator.AddInstancesForAxis(0, std::u16string(), 400, 5, panose);
    aVarInstances.SortByTags();
}

} // namespace qm

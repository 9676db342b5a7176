// The font manager's font-wide operations: properties and names of the font, its axes, style axis
// values, masters and instances; gasp ranges, masters and layers, instances, axes and axis values,
// automatic metrics and new glyphs. Each fills one action and hands it to the runner; a property change
// that would leave the value as it is runs nothing.

#include "actions/font_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/format.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <memory>

namespace qm {

namespace {

using P = TUniversalFontProperty;

// Both ends belong to the range. The test relies on the declaration order of the enumeration, so a
// new property has to be declared between the First and Last markers of its group to be
// recognised.
bool InRange(P aProperty, P aFirst, P aLast) {
    return aProperty >= aFirst && aProperty <= aLast;
}

// Equal on a combined value: one item or several with one value, and that value.
bool FontOpsEqual(const TCombinedInteger& aValue, int64_t aNew) {
    // The bounds are tested before the cast. Without them 4294967396, which is 2 to the power of
    // 32 plus 100, would typically shrink to 100 and pass for an unchanged value of 100.
    return aNew >= INT32_MIN && aNew <= INT32_MAX && aValue.Equals(static_cast<int32_t>(aNew));
}

// A value counts as the same only if the combined state stands for one definite number. For mixed
// items fValue is not consulted, so setting them all to one value still runs. The comparison is
// exact, without a tolerance.
bool SameDouble(const TCombinedDouble& aValue, double aNew) {
    return (aValue.fCombined == TCombinedProperty::cpSingle ||
            aValue.fCombined == TCombinedProperty::cpSame) &&
           aValue.fValue == aNew;
}

bool SameLocation(const TAxesLocation& aLocation, int32_t aIndex, double aNew) {
    // An index outside the location gives false, which means 'not the same', so the action runs
    // instead of being dropped here.
    return aIndex >= 0 && aIndex < static_cast<int32_t>(aLocation.size()) &&
           SameDouble(aLocation[aIndex], aNew);
}

// Maps a property to its name list inside the font; the pointer refers to the font's own data and
// is valid no longer than that. Null also tells FontPropertyVoid that the property is not kept as
// a name list.
TSingleNameList* FontNameList(TFontContainer& aFont, P aProperty) {
    TGlobalMetrics& metrics = *aFont.GlobalMetrics();
    switch (aProperty) {
    case P::ufpFontName:
        return &metrics.FontName();
    case P::ufpFontCopyright:
        return &metrics.NameCopyright();
    case P::ufpFontTrademark:
        return &metrics.NameTrademark();
    case P::ufpFontDescription:
        return &metrics.NameDescription();
    case P::ufpFontLicense:
        return &metrics.NameLicense();
    case P::ufpFontLicenseURL:
        return &metrics.NameLicenseURL();
    case P::ufpFontVendor:
        return &metrics.NameVendor();
    case P::ufpFontVendorURL:
        return &metrics.NameVendorURL();
    case P::ufpFontDesigner:
        return &metrics.NameDesigner();
    case P::ufpFontDesignerURL:
        return &metrics.NameDesignerURL();
    case P::ufpFontSample:
        return &metrics.NameSample();
    case P::ufpFontVarPostScriptPrefix:
        return &metrics.NameVarPostScriptPrefix();
    case P::ufpFontElidedFallbackName:
        // This list belongs to the style attributes, unlike the others, which are part of the
        // global metrics. That is why the function takes the font and not just its metrics.
        return &aFont.StyleAttributes()->ElidedFallbackNames;
    default:
        return nullptr;
    }
}

// True means that the change would leave the font as it is, and ActionFontPropertyChange then does
// nothing.
bool FontPropertyVoid(TFontContainer& aFont, const TChangedFontData& d) {
    const TGlobalMetrics& m = *aFont.GlobalMetrics();
    // Name properties are settled here first, so the switch below has no cases for them. The new
    // text is compared with the default name of the list and not with its other entries.
    if (TSingleNameList* names = FontNameList(aFont, d.FontProperty)) {
        return names->DefaultName() == d.ValueText;
    }
    switch (d.FontProperty) {
    case P::ufpFontUnitsPerEm:
        return m.fUnitsPerEm == d.ValueInteger;
    case P::ufpFontCreated:
        return m.fCreated == d.ValueInteger;
    case P::ufpFontModified:
        return m.fModified == d.ValueInteger;
    case P::ufpFontEmbedding:
        return m.fFontEmbedding == d.ValueInteger;
    case P::ufpFontRevision:
        // Both halves of the fixed-point number must agree: a change from 1.0 to 1.5 differs in
        // the minor part alone and still has to run.
        return m.fFontRevision.Minor == d.ValueFixed.Minor && m.fFontRevision.Major == d.ValueFixed.Major;
    case P::ufpFontVendorID:
        // Both sides pass through the same normalisation, so a difference in form alone, as
        // between a short vendor ID and its padded form, is not taken for a change.
        return NormalizeTag(StringToPaddedTag(d.ValueText)) == NormalizeTag(m.fVendID);
    case P::ufpFontUnicodeCharacterRanges:
        // The four words are one property and are compared together; a single differing bit in one
        // of them is enough to run the change.
        return m.fUnicodeRange1 == d.ValueRanges[0] && m.fUnicodeRange2 == d.ValueRanges[1] &&
               m.fUnicodeRange3 == d.ValueRanges[2] && m.fUnicodeRange4 == d.ValueRanges[3];
    case P::ufpFontCodePageRanges:
        return m.fCodePageRange1 == d.ValueRanges[0] && m.fCodePageRange2 == d.ValueRanges[1];
    case P::ufpFontLastResort:
        return m.LastResort() == d.ValueBoolean;
    case P::ufpFontUseTypoMetrics:
        return m.fUseTypoMetrics == d.ValueBoolean;
    case P::ufpFontDesignLanguages:
        return m.fDataDlng == d.ValueText;
    case P::ufpFontSupportedLanguages:
        return m.fDataSlng == d.ValueText;
    default:
        // A property without a case is reported as changed. That is the cautious side: the worst
        // result is an action that sets an equal value, whereas true would silently drop the
        // user's edit.
        return false;
    }
}

// Compares against the values combined over several axes. Text fields decide for themselves
// through IgnoreUpdate, and the ordering goes through the range-checked integer comparison.
bool AxisPropertyVoid(const TCombinedAxisProperties& c, const TChangedFontData& d) {
    switch (d.FontProperty) {
    case P::ufpAxisTag:
        return c.fTag.IgnoreUpdate(d.ValueText);
    case P::ufpAxisName:
        return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpAxisMapping:
        return c.fAxisMappings.IgnoreUpdate(d.ValueText);
    case P::ufpAxisOrdering:
        return FontOpsEqual(c.fOrdering, d.ValueInteger);
    case P::ufpAxisHidden:
        return c.fAxisHidden.Equals(d.ValueBoolean);
    case P::ufpAxisDiscrete:
        return c.fAxisDiscrete.Equals(d.ValueBoolean);
    default:
        return false;
    }
}

// The same test for style axis values. Note which member of the change each property reads: the
// minimum and maximum compare a fixed-point value, the default and linked values a double.
bool AxisValuePropertyVoid(const TCombinedAxisValueProperties& c, const TChangedFontData& d) {
    switch (d.FontProperty) {
    case P::ufpAxisValueName:
        return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpAxisValueFormat:
        return FontOpsEqual(c.fFormat, d.ValueInteger);
    case P::ufpAxisValueAxis:
        return FontOpsEqual(c.fAxisIndex, d.ValueInteger);
    case P::ufpAxisValueMin:
        return c.fValueMin.Equals(d.ValueFixed);
    case P::ufpAxisValueMax:
        return c.fValueMax.Equals(d.ValueFixed);
    case P::ufpAxisValueDefault:
        return SameDouble(c.fValueDefault, d.ValueDouble);
    case P::ufpAxisValueLinked:
        return SameDouble(c.fValueLinked, d.ValueDouble);
    case P::ufpAxisValueElidable:
        return c.fElidable.Equals(d.ValueBoolean);
    case P::ufpAxisValueOlderSiblingFont:
        return c.fOlderSiblingFont.Equals(d.ValueBoolean);
    default:
        return false;
    }
}

// Gathers the plain integer metrics of a master, so that MasterPropertyVoid can compare them all
// in one place. A new integer metric needs a case here; without it the result is null and the
// change runs even when the value is equal.
const TCombinedInteger* MasterIntegerField(const TCombinedMasterProperties& c, P aProperty) {
    switch (aProperty) {
    case P::ufpMasterTypoAscender:
        return &c.fTypoAscender;
    case P::ufpMasterTypoDescender:
        return &c.fTypoDescender;
    case P::ufpMasterTypoLineGap:
        return &c.fTypoLineGap;
    case P::ufpMasterWinAscent:
        return &c.fWinAscent;
    case P::ufpMasterWinDescent:
        return &c.fWinDescent;
    case P::ufpMasterAscender:
        return &c.fAscender;
    case P::ufpMasterDescender:
        return &c.fDescender;
    case P::ufpMasterLineGap:
        return &c.fLineGap;
    case P::ufpMasterCapHeight:
        return &c.fCapHeight;
    case P::ufpMasterxHeight:
        return &c.fxHeight;
    case P::ufpMasterCaretOffset:
        return &c.fCaretOffset;
    case P::ufpMasterVertTypoAscender:
        return &c.fVertTypoAscender;
    case P::ufpMasterVertTypoDescender:
        return &c.fVertTypoDescender;
    case P::ufpMasterVertTypoLineGap:
        return &c.fVertTypoLineGap;
    case P::ufpMasterVertCaretOffset:
        return &c.fVertCaretOffset;
    case P::ufpMasterSubscriptXSize:
        return &c.fSubscriptXSize;
    case P::ufpMasterSubscriptYSize:
        return &c.fSubscriptYSize;
    case P::ufpMasterSubscriptXOffset:
        return &c.fSubscriptXOffset;
    case P::ufpMasterSubscriptYOffset:
        return &c.fSubscriptYOffset;
    case P::ufpMasterSuperscriptXSize:
        return &c.fSuperscriptXSize;
    case P::ufpMasterSuperscriptYSize:
        return &c.fSuperscriptYSize;
    case P::ufpMasterSuperscriptXOffset:
        return &c.fSuperscriptXOffset;
    case P::ufpMasterSuperscriptYOffset:
        return &c.fSuperscriptYOffset;
    case P::ufpMasterStrikeoutPosition:
        return &c.fStrikeoutPosition;
    case P::ufpMasterStrikeoutSize:
        return &c.fStrikeoutSize;
    case P::ufpMasterUnderlinePosition:
        return &c.fUnderlinePosition;
    case P::ufpMasterUnderlineThickness:
        return &c.fUnderlineThickness;
    default:
        return nullptr;
    }
}

bool MasterPropertyVoid(const TCombinedMasterProperties& c, const TChangedFontData& d) {
    switch (d.FontProperty) {
    case P::ufpMasterName:
        return c.fName.IgnoreUpdate(d.ValueText);
    case P::ufpMasterNote:
        return c.fNote.Equals(d.ValueText);
    case P::ufpMasterIncludeMetrics:
        return c.fIncludeMetrics.Equals(d.ValueBoolean);
    case P::ufpMasterLocation:
        // Index says which axis of the location is meant and ValueDouble gives its new coordinate.
        // With combined coordinates 400 and 700, a change of index 1 to 700 is void, while index 0
        // to 700 is not.
        return SameLocation(c.fAxesLocation, d.Index, d.ValueDouble);
    case P::ufpMasterItalicAngle:
        return SameDouble(c.fItalicAngle, d.ValueDouble);
    case P::ufpMasterCaretSlope:
        return SameDouble(c.fCaretSlope, d.ValueDouble);
    case P::ufpMasterVertCaretSlope:
        return SameDouble(c.fVertCaretSlope, d.ValueDouble);
    default:
        // Everything not handled above is looked up among the integer metrics; a property that is
        // not found there either is treated as changed.
        if (const TCombinedInteger* field = MasterIntegerField(c, d.FontProperty)) {
            return FontOpsEqual(*field, d.ValueInteger);
        }
        return false;
    }
}

// Picks the combined name for an instance's name properties. Null sends InstancePropertyVoid on to
// its switch, so a name property missing here would end there as 'changed'.
const TCombinedName* InstanceNameField(const TCombinedInstanceProperties& c, P aProperty) {
    switch (aProperty) {
    case P::ufpInstanceName:
        return &c.fName;
    case P::ufpInstanceTypographicFamily:
        return &c.fNameTypographicFamily;
    case P::ufpInstanceTypographicSubfamily:
        return &c.fNameTypographicSubfamily;
    case P::ufpInstanceFontFamily:
        return &c.fNameFontFamily;
    case P::ufpInstanceFontSubfamily:
        return &c.fNameFontSubfamily;
    case P::ufpInstanceFullFontName:
        return &c.fNameFullFontName;
    case P::ufpInstanceVersion:
        return &c.fNameVersion;
    case P::ufpInstanceUniqueFontID:
        return &c.fNameUniqueFontID;
    case P::ufpInstancePostScript:
        return &c.fNamePostscript;
    case P::ufpInstanceWWSFamily:
        return &c.fNameWWSFamily;
    case P::ufpInstanceWWSSubfamily:
        return &c.fNameWWSSubfamily;
    case P::ufpInstancePostScriptCIDFindfontName:
        return &c.fNamePostScriptCIDFindfontName;
    case P::ufpInstanceCompatibleFull:
        return &c.fNameCompatibleFull;
    default:
        return nullptr;
    }
}

// The PANOSE digit numbered 1 (family type) to 10 (x-height); null for another number.
const TCombinedInteger* PanoseDigit(const TCombinedPanose& p, int32_t aIndex) {
    const TCombinedInteger* digits[] = {&p.fFamilyType, &p.fSerifStyle,      &p.fWeight,   &p.fProportion,
                                        &p.fContrast,   &p.fStrokeVariation, &p.fArmStyle, &p.fLetterform,
                                        &p.fMidline,    &p.fXHeight};
    // The numbering starts at 1 and the array at 0: index 3 gives digits[2], the weight, while 0
    // and 11 give null.
    return aIndex >= 1 && aIndex <= 10 ? digits[aIndex - 1] : nullptr;
}

bool InstancePropertyVoid(const TCombinedInstanceProperties& c, const TChangedFontData& d) {
    // All name properties share this one comparison; only the remaining properties reach the
    // switch.
    if (const TCombinedName* name = InstanceNameField(c, d.FontProperty)) {
        return name->IgnoreUpdate(d.ValueText);
    }
    switch (d.FontProperty) {
    case P::ufpInstanceInclude:
        return c.fInclude.Equals(d.ValueBoolean);
    case P::ufpInstanceLocation:
        return SameLocation(c.fAxesLocation, d.Index, d.ValueDouble);
    case P::ufpInstanceWeightClass:
        return FontOpsEqual(c.fWeightClass, d.ValueInteger);
    case P::ufpInstanceWidthClass:
        return FontOpsEqual(c.fWidthClass, d.ValueInteger);
    case P::ufpInstancePanose:
        return c.fPanose.Equals(d.ValuePanose);
    case P::ufpInstancePanoseField: {
        const TCombinedInteger* digit = PanoseDigit(c.fPanose, d.Index);
        // An index outside 1 to 10 has no digit, and the result is then false, so the change is
        // passed on to the action.
        return digit != nullptr && FontOpsEqual(*digit, d.ValueInteger);
    }
    case P::ufpInstanceFamilyClassification:
        // The first range value is the main class and the second the subclass. A subclass of -1 is
        // left out of the comparison: with 8 and -1 the change is void as soon as the main class
        // is 8, whatever the subclass is.
        return FontOpsEqual(c.fFamilyClass.fMain, d.ValueRanges[0]) &&
               (d.ValueRanges[1] == -1 || FontOpsEqual(c.fFamilyClass.fSub, d.ValueRanges[1]));
    default:
        return false;
    }
}

// Chooses the action type by the group the property belongs to. The last return takes whatever is
// in none of the four tested ranges, so the caller has to make sure beforehand that the property
// lies within the known groups.
TActionType SingleNameType(P aProperty) {
    if (InRange(aProperty, P::ufpFontFirst, P::ufpFontLast)) {
        return TActionType::atFontSetSingleName;
    }
    if (InRange(aProperty, P::ufpAxisFirst, P::ufpAxisLast)) {
        return TActionType::atFontAxesSetSingleName;
    }
    if (InRange(aProperty, P::ufpAxisValueFirst, P::ufpAxisValueLast)) {
        return TActionType::atFontAxisValuesSetSingleName;
    }
    if (InRange(aProperty, P::ufpMasterFirst, P::ufpMasterLast)) {
        return TActionType::atFontMastersSetSingleName;
    }
    return TActionType::atFontInstancesSetSingleName;
}

} // namespace

// ---- properties and names

void TTrueTypeFontManager::ActionFontPropertyChange(const TChangedFontData& aChangedFontData) {
    // The range of the property settles two things together: the type of action and the comparison
    // that can make the change unnecessary. The properties of axes, axis values, masters and
    // instances are compared in their combined form, those of the font directly.
    const P property = aChangedFontData.FontProperty;
    TFontContainer& font = *fFontContainer;
    TActionType type;
    bool isVoid;
    if (InRange(property, P::ufpFontFirst, P::ufpFontLast)) {
        type = TActionType::atFontPropertyChange;
        isVoid = FontPropertyVoid(font, aChangedFontData);
    } else if (InRange(property, P::ufpAxisFirst, P::ufpAxisLast)) {
        type = TActionType::atFontAxesPropertyChange;
        isVoid = AxisPropertyVoid(font.VariationAxes()->CalcCombinedProperties(), aChangedFontData);
    } else if (InRange(property, P::ufpAxisValueFirst, P::ufpAxisValueLast)) {
        type = TActionType::atFontAxisValuesPropertyChange;
        isVoid = AxisValuePropertyVoid(font.StyleAttributes()->StatAxisValues.CalcCombinedProperties(),
                                       aChangedFontData);
    } else if (InRange(property, P::ufpMasterFirst, P::ufpMasterLast)) {
        type = TActionType::atFontMastersPropertyChange;
        isVoid = MasterPropertyVoid(font.FontMasters()->CalcCombinedProperties(), aChangedFontData);
    } else if (InRange(property, P::ufpInstanceFirst, P::ufpInstanceLast)) {
        type = TActionType::atFontInstancesPropertyChange;
        isVoid = InstancePropertyVoid(font.VarInstances()->CalcCombinedProperties(), aChangedFontData);
    } else {
        // A property outside the five groups is ignored, so type and isVoid are set whenever the
        // code below is reached.
        return;
    }
    if (isVoid) {
        // Returning before the action is created keeps the history free of steps that change
        // nothing, for instance when a field is left without editing its value.
        return;
    }
    // The template argument is the common base, because the type found above decides which kind of
    // property change is meant. The filled-in data is the same for all five.
    auto action = CreateActionOf<TActionFontPropertyChangeBase>(*this, type, TSelectionTarget::stFont);
    action->fChangedFontData = aChangedFontData;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontSetSingleName(TUniversalFontProperty aFontProperty,
                                                   TSingleNameList* aSingleNameList) {
    // This check gives SingleNameType its precondition: without it, a property outside the groups
    // would be taken for an instance name.
    if (!InRange(aFontProperty, P::ufpFontFirst, P::ufpInstanceLast)) {
        return;
    }
    auto action = CreateActionOf<TActionFontSetSingleNameBase>(*this, SingleNameType(aFontProperty),
                                                               TSelectionTarget::stFont);
    action->fFontProperty = aFontProperty;
    // The action gets the pointer to the caller's list, so the list must stay alive at least until
    // the action has run. Unlike a property change, this is not compared with the present names
    // first.
    action->fSingleNameList = aSingleNameList;
    PerformSelectionAction(*action);
}

// ---- gasp ranges

namespace {

// Shared by the four gasp methods below, which differ in the range action and in the values they
// supply. A method without a value of its own passes 0 for it.
void RunGaspRange(TTrueTypeFontManager& aManager, TRangeAction aRangeAction, int32_t aIndex, int32_t aMaxPPEM,
                  int32_t aBehavior) {
    auto action = CreateActionOf<TActionFontMastersGaspRange>(aManager, TActionType::atFontGaspRange,
                                                              TSelectionTarget::stFont);
    action->fRangeAction = aRangeAction;
    action->fRangeIndex = aIndex;
    action->fRangeMaxPPEM = aMaxPPEM;
    action->fRangeGaspBehavior = aBehavior;
    aManager.PerformSelectionAction(*action);
}

} // namespace

// A new range has no position yet, so the index is given as 0 and the range is described by its
// size limit and behavior.
void TTrueTypeFontManager::ActionFontGaspRangeAdd(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
    RunGaspRange(*this, TRangeAction::raAdd, 0, aRangeMaxPPEM, aRangeGaspBehavior);
}

// Of the four gasp methods this is the one that passes an index from its caller.
void TTrueTypeFontManager::ActionFontGaspRangeChange(int32_t aIndex, int32_t aRangeMaxPPEM,
                                                     int32_t aRangeGaspBehavior) {
    RunGaspRange(*this, TRangeAction::raChange, aIndex, aRangeMaxPPEM, aRangeGaspBehavior);
}

// The caller names no range here; the zeros are fillers for the shared helper, and the range
// action says what is to be done.
void TTrueTypeFontManager::ActionFontGaspRangeDelete() {
    RunGaspRange(*this, TRangeAction::raDelete, 0, 0, 0);
}

void TTrueTypeFontManager::ActionFontGaspRangesGenerate() {
    RunGaspRange(*this, TRangeAction::raGenerate, 0, 0, 0);
}

// ---- new glyphs

void TTrueTypeFontManager::ActionFontGlyphNew(TInsertGlyphTarget aInsertGlyphTarget, int32_t aCount) {
    auto action =
        CreateActionOf<TActionFontGlyphNew>(*this, TActionType::atFontGlyphNew, TSelectionTarget::stFont);
    // The target is passed as a choice, not as a position: unlike InsertGlyphsByName, this method
    // leaves it to the action to find the place.
    action->fInsertGlyphTarget = aInsertGlyphTarget;
    action->fCount = aCount;
    PerformSelectionAction(*action);
}

// Expects a position already worked out and lines already filtered, as InsertGlyphsByName provides
// them. Nothing is checked again here.
void TTrueTypeFontManager::ActionFontFormulaNew(int32_t aStartIndex, const TStringList& aFormulas) {
    auto action =
        CreateActionOf<TActionFontFormulaNew>(*this, TActionType::atFontFormulaNew, TSelectionTarget::stFont);
    action->fStartIndex = aStartIndex;
    action->fFormulas = aFormulas;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontGlyphsFromStream(const std::u16string& aName, TMemoryStream* aStreamData,
                                                      bool aSameFont, double aScale,
                                                      TPasteDestination aPasteDestination,
                                                      TGlyphPropertyFlags aGlyphPropertyFlags,
                                                      TMetricsPropertyFlags aMetricsPropertyFlags,
                                                      TCharacterPropertyFlag aCharacterPropertyFlag) {
    auto action = CreateActionOf<TActionFontGlyphsFromStream>(*this, TActionType::atFontGlyphsFromStream,
                                                              TSelectionTarget::stFont);
    action->SetName(aName);
    // The stream is handed over by pointer and its position is not touched here. The caller must
    // keep it alive at least until the runner returns.
    action->fStreamGlyphData = aStreamData;
    action->fSameFont = aSameFont;
    action->fScale = aScale;
    action->fPasteDestination = aPasteDestination;
    action->fGlyphPropertyFlags = aGlyphPropertyFlags;
    action->fMetricsPropertyFlags = aMetricsPropertyFlags;
    action->fCharacterPropertyFlag = aCharacterPropertyFlag;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::RemoveExistingGlyphDefinitions(TStringList& aList) {
    for (int32_t i = aList.Count() - 1; i >= 0; --i) {
        TLigatureDefinition definition(aList[i]);
        // A line is dropped if no glyph name can be read from it or if the font already has a
        // glyph of that name. What remains defines names that are new to the font.
        if (definition.GlyphName().empty() || fFontContainer->GlyphIndexByName(definition.GlyphName()) >= 0) {
            aList.Delete(i);
        }
    }
}

// ---- instances and masters

void TTrueTypeFontManager::ActionFontInstancesAdd(TBaseLayer* aLayer) {
    // The layer must not be null: its tuple is read here, before the action runs, and gives the
    // coordinates of the new instance.
    auto action = CreateActionOf<TActionFontInstancesAdd>(*this, TActionType::atFontInstancesAdd,
                                                          TSelectionTarget::stFont);
    // The axes of the font do the conversion, so the coordinates fit the axes as they are at this
    // moment.
    fFontContainer->VariationAxes()->SetCoordinates(action->fCoordinates, *aLayer->Tuple(), false);
    PerformSelectionAction(*action);
}

// Deleting needs no values beyond the action type and the target, so the general runner is enough
// and no action is filled here.
void TTrueTypeFontManager::ActionFontInstancesDelete() {
    PerformActionByType(TActionType::atFontInstancesDelete, TSelectionTarget::stFont, u"");
}

void TTrueTypeFontManager::ActionFontInstancesGenerate() {
    PerformActionByType(TActionType::atFontInstancesGenerate, TSelectionTarget::stFont, u"");
}

void TTrueTypeFontManager::ActionFontMastersAdd(TFontContainer* aFontContainer, TFontMaster* aFontMaster,
                                                const TVarTuple& aTuple) {
    auto action =
        CreateActionOf<TActionFontMastersAdd>(*this, TActionType::atFontMastersAdd, TSelectionTarget::stFont);
    // The source container and the source master are passed as pointers and must outlive the run,
    // whereas the tuple is assigned into the action's own one.
    action->fFontContainerSrc = aFontContainer;
    action->fFontMasterSrc = aFontMaster;
    action->fTuple.Assign(aTuple);
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontMastersAddLayer(TFontMaster* aFontMaster) {
    // Adding a layer is aimed at the glyphs, unlike adding a master above, which is aimed at the
    // font.
    auto action = CreateActionOf<TActionFontMastersAddLayer>(*this, TActionType::atFontMastersAddLayer,
                                                             TSelectionTarget::stGlyphs);
    action->fFontMaster = aFontMaster;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontMastersCalc(TCalcProperty aCalcProperty) {
    auto action = CreateActionOf<TActionFontMastersCalc>(*this, TActionType::atFontMastersCalc,
                                                         TSelectionTarget::stFont);
    // The property chosen by the caller is the one setting of this calculation; it is passed on
    // without a check for whether anything would change.
    action->fCalcProperty = aCalcProperty;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontMastersDelete() {
    PerformActionByType(TActionType::atFontMastersDelete, TSelectionTarget::stFont, u"");
}

// Has the glyphs as its target, in contrast to ActionFontMastersDelete, which works on the font.
// Mixing up the two targets would change what the runner acts on.
void TTrueTypeFontManager::ActionFontMastersDeleteLayer() {
    PerformActionByType(TActionType::atFontMastersDeleteLayer, TSelectionTarget::stGlyphs, u"");
}

void TTrueTypeFontManager::ActionFontMastersInterpolate() {
    PerformActionByType(TActionType::atFontMastersInterpolate, TSelectionTarget::stGlyphs, u"");
}

// Like interpolation and the layer methods, this is run for the glyphs; setting the default
// master, just below, is run for the font.
void TTrueTypeFontManager::ActionFontMastersMakeCompatible() {
    PerformActionByType(TActionType::atFontMastersMakeCompatible, TSelectionTarget::stGlyphs, u"");
}

void TTrueTypeFontManager::ActionFontMastersSetAsDefault() {
    PerformActionByType(TActionType::atFontMastersSetAsDefault, TSelectionTarget::stFont, u"");
}

// ---- metrics

void TTrueTypeFontManager::ActionFontAutoMetrics(bool aWholeFont, TSelectionTarget aApplyTo,
                                                 TAutoMetricsOption aAutoMetricsOption,
                                                 const TAutoMetricsData& aAutoMetricsData) {
    // Two targets meet here: the action itself is created for the font's glyphs, while aApplyTo is
    // the choice made by the user and travels along as a setting. ShowAutoMetrics works out
    // aWholeFont from the dialog's answers.
    auto action = CreateActionOf<TActionFontAutoMetrics>(*this, TActionType::atFontAutoMetrics,
                                                         TSelectionTarget::stFontGlyphs);
    action->fWholeFont = aWholeFont;
    action->fApplyTo = aApplyTo;
    action->fAutoMetricsOption = aAutoMetricsOption;
    action->fAutoMetricsData = aAutoMetricsData;
    // The action receives the address of the application settings and not a copy, so it sees their
    // values at the time it reads them.
    action->fAppSettings = &AppSettings();
    PerformSelectionAction(*action);
}

// ---- axes and axis values

void TTrueTypeFontManager::ActionFontAxesAdd(const std::u16string& aAxisTag) {
    auto action =
        CreateActionOf<TActionFontAxesAdd>(*this, TActionType::atFontAxesAdd, TSelectionTarget::stFont);
    // A tag has at most four characters, so a longer text is cut: 'weight' becomes 'weig'. A
    // shorter or empty text passes through unchanged, since substr accepts a length beyond the
    // end.
    action->fAxisTag = aAxisTag.substr(0, 4);
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontAxesAddGlobal() {
    auto action =
        CreateActionOf<TActionFontAxesAdd>(*this, TActionType::atFontAxesAdd, TSelectionTarget::stFont);
    // Uses the same action type as adding a single axis; this flag is what tells the two apart,
    // and no tag is set.
    action->fIsGlobal = true;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontAxesDelete() {
    PerformActionByType(TActionType::atFontAxesDelete, TSelectionTarget::stFont, u"");
}

// The caller gives the kind of move but no axis, so which axis is moved is not decided here.
void TTrueTypeFontManager::ActionFontAxisMove(TOrderAction aOrderAction) {
    auto action =
        CreateActionOf<TActionFontAxisOrder>(*this, TActionType::atFontAxisOrder, TSelectionTarget::stFont);
    action->fOrderAction = aOrderAction;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontAxisValuesAdd(int32_t aFormat) {
    auto action = CreateActionOf<TActionFontAxisValuesAdd>(*this, TActionType::atFontAxisValuesAdd,
                                                           TSelectionTarget::stFont);
    // The format number goes to the action as it is, without a range check, so callers have to
    // pass one that the action knows.
    action->fFormat = aFormat;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionFontAxisValuesDelete() {
    PerformActionByType(TActionType::atFontAxisValuesDelete, TSelectionTarget::stFont, u"");
}

void TTrueTypeFontManager::ActionFontAxisValuesGenerate(bool aFromInstances) {
    auto action = CreateActionOf<TActionFontAxisValuesGenerate>(*this, TActionType::atFontAxisValuesGenerate,
                                                                TSelectionTarget::stFont);
    // One action type covers both ways of generating the values, and this flag selects between
    // them.
    action->fFromInstances = aFromInstances;
    PerformSelectionAction(*action);
}

namespace {

// Shared by adding, changing and deleting an entry of a multi-axis value. The three differ in the
// action type; the index of the axis value is supplied by each of them.
void RunAxisValuesMulti(TTrueTypeFontManager& aManager, TActionType aType, int32_t aStatAxisValueIndex,
                        TVariationAxis* aAxis, double aValue) {
    auto action = CreateActionOf<TActionFontAxisValuesMulti>(aManager, aType, TSelectionTarget::stFont);
    action->fStatAxisValueIndex = aStatAxisValueIndex;
    // The axis is stored by its index and not by its pointer. A null axis becomes 0, so the action
    // cannot tell it from an axis whose index is 0.
    action->fAxisIndex = aAxis != nullptr ? aAxis->ItemIndex() : 0;
    action->fValue = aValue;
    aManager.PerformSelectionAction(*action);
}

} // namespace

void TTrueTypeFontManager::ActionFontAxisValuesMultiAdd(int32_t aStatAxisValueIndex, TVariationAxis* aAxis,
                                                        double aValue) {
    RunAxisValuesMulti(*this, TActionType::atFontAxisValuesMultiAdd, aStatAxisValueIndex, aAxis, aValue);
}

// Differs from adding only in the action type: axis and value are passed in the same way, and an
// equal value is not filtered out beforehand.
void TTrueTypeFontManager::ActionFontAxisValuesMultiChange(int32_t aStatAxisValueIndex, TVariationAxis* aAxis,
                                                           double aValue) {
    RunAxisValuesMulti(*this, TActionType::atFontAxisValuesMultiChange, aStatAxisValueIndex, aAxis, aValue);
}

void TTrueTypeFontManager::ActionFontAxisValuesMultiDelete(int32_t aStatAxisValueIndex) {
    // Deletion takes neither an axis nor a value from its caller; null and 0 fill the two places,
    // so the action receives axis index 0.
    RunAxisValuesMulti(*this, TActionType::atFontAxisValuesMultiDelete, aStatAxisValueIndex, nullptr, 0);
}

} // namespace qm

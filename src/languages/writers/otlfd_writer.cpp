#include "languages/writers/otlfd_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "languages/framework/glyph_range_text.h"
#include "languages/otlfd/otlfd_tokenizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "variation/font_masters.h"

#include <unordered_set>
#include <utility>

namespace qm {

namespace {

// A rule operand: a one-glyph class as its glyph's name, any other class as "@" and its name.
std::u16string OTLFDClassReference(const TGlyphClass* aClass) {
    // A missing class still yields a token, so the operands after it keep their place in the rule.
    if (aClass == nullptr) {
        return u"@";
    }
    // The count is tested because Items(0) needs a glyph. A one-glyph class without its glyph
    // falls through to the "@" form.
    if (aClass->IsSingleClass() && aClass->GlyphCount() > 0) {
        return OTLFDNameText(aClass->Glyphs().Items(0)->fName);
    }
    return u"@" + OTLFDNameText(aClass->Name());
}

// The references separated by one blank; from the last to the first with aReversed (a backtrack is
// stored nearest glyph first).
std::u16string OTLFDClassReferences(const TGlyphClassReferenceList& aClasses, bool aReversed) {
    std::u16string text;
    const int32_t count = aClasses.Count();
    for (int32_t k = 0; k < count; ++k) {
        if (k > 0) {
            text += u' ';
        }
        // With three classes stored as c, b, a and aReversed set, k = 0 picks index 2 and the text
        // is "a b c". Without aReversed it is "c b a".
        text += OTLFDClassReference(aClasses.Items(aReversed ? count - 1 - k : k));
    }
    return text;
}

// A missing anchor and one flagged as null give the same text. An anchor at the origin stays
// distinct from both, as "0 0".
std::u16string OTLFDAnchorText(const TOTGPOSAnchor* aAnchor) {
    if (aAnchor == nullptr || aAnchor->fIsNULL) {
        return u"NULL";
    }
    return Format(u"%d %d", {aAnchor->fXCoord, aAnchor->fYCoord});
}

// The value in the subtable's format of that side: the four numbers when a placement is in it, x and
// y advance with a y advance, else the x advance alone (also for an empty format).
std::u16string OTLFDValueRecord(const TOTGPOSValue* aValue, const TValueFormats& aFormats) {
    // A missing value is replaced by a default-constructed one, so the record still has as many
    // numbers as the format asks for. The reference may point at this local because only text
    // leaves the function.
    const TOTGPOSValue zero;
    const TOTGPOSValue& value = aValue != nullptr ? *aValue : zero;
    // The tests run from the widest form to the narrowest. A format with an x placement and a y
    // advance has to be caught here, as the two-number form below would drop the placement. The
    // form depends on the format alone, so a value whose placements happen to be 0 still gets four
    // numbers.
    if (aFormats.Contains(TValueFormat::vfXPlacement) || aFormats.Contains(TValueFormat::vfYPlacement)) {
        return Format(u"<%d %d %d %d>", {value.fXPlacement.Get(), value.fYPlacement.Get(),
                                         value.fXAdvance.Get(), value.fYAdvance.Get()});
    }
    if (aFormats.Contains(TValueFormat::vfYAdvance)) {
        return Format(u"<%d %d>", {value.fXAdvance.Get(), value.fYAdvance.Get()});
    }
    return Format(u"<%d>", {value.fXAdvance.Get()});
}

// Gives null when the feature set has no font or the font has no masters. The anchor writers pass
// the result straight on to the anchor searches.
const TBaseLayer* DefaultLayer(const TOpenTypeFeatureSet* aFeatureSet) {
    const TFontContainer* font = aFeatureSet->FontContainer();
    return font != nullptr && font->FontMasters() != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
}

} // namespace

std::u16string OTLFDNameText(std::u16string_view aName) {
    // Two separate tests are needed: a keyword can be well formed as a name, yet written bare it
    // would be read as the keyword.
    if (IsValidOTLFDNameEx(aName, false) && !IsOTLFDKeyword(aName)) {
        return std::u16string(aName);
    }
    std::u16string text = u"\"";
    // The inner quote is added a second time right after itself, so a"b comes out as "a""b". Other
    // characters are copied unchanged.
    for (const char16_t c : aName) {
        text += c;
        if (c == u'"') {
            text += u'"';
        }
    }
    text += u'"';
    return text;
}

TOTLFDDecompiler::TOTLFDDecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName,
                                   std::u16string aCopyright)
    : TAbstractOpenTypeDecompiler(aFeatureSet, std::move(aFontName), std::move(aCopyright)) {
    SetIndentChar(u' ');
    SetIndentSize(2);
}

TOTLFDDecompiler::~TOTLFDDecompiler() = default;

// ---- document

void TOTLFDDecompiler::DecompileDocument() {
    // Scripts name features, and features name parameter blocks and lookups, before those blocks
    // appear in the text. A reader therefore has to resolve these names after the whole document
    // is known.
    for (const TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        WriteScript(script);
    }
    WriteClasses();
    WriteFeatures();
    WriteFeatureParams();
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        InternalDecompileLookup(lookup);
    }
}

void TOTLFDDecompiler::WriteScript(const TOpenTypeFeatureScript* aScript) {
    WriteLine(u"script " + OTLFDNameText(aScript->Tag().ToString()) + u" {");
    Indent();
    // The default language is held apart from the Languages list and may be absent. Writing it
    // first puts its features at the top of the script block, ahead of the nested language blocks.
    if (aScript->DefaultLanguage() != nullptr) {
        WriteLanguage(aScript->DefaultLanguage());
    }
    for (const TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        WriteLanguage(language);
    }
    Unindent();
    WriteLine(u"}");
    RequestEmptyLine();
}

void TOTLFDDecompiler::WriteLanguage(const TOpenTypeFeatureLanguage* aLanguage) {
    // The default language gets no block of its own: its feature lines stand directly in the
    // script block. The same flag guards the opening and the closing part, so braces and
    // indentation stay paired.
    const bool isDefault = aLanguage->Tag().Signature == DefaultLanguageTag;
    if (!isDefault) {
        WriteLine(u"language " + LanguageTagToTrimmedString(aLanguage->Tag().Signature) + u" {");
        Indent();
    }
    for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
        WriteLine(u"feature " + OTLFDNameText(feature->Name()) + u";");
    }
    if (!isDefault) {
        Unindent();
        WriteLine(u"}");
    }
}

void TOTLFDDecompiler::WriteClasses() {
    bool written = false;
    for (const TGlyphClass* glyphClass : *fFeatureSet->GlyphClasses()) {
        // One-glyph classes need no definition, because OTLFDClassReference writes them in rules
        // as the glyph's name.
        if (glyphClass->IsSingleClass()) {
            continue;
        }
        const TGlyphContainerList& glyphs = glyphClass->Glyphs();
        std::u16string list;
        for (int32_t i = 0; i < glyphs.Count(); ++i) {
            if (i > 0) {
                list += u' ';
            }
            int32_t end = 0;
            // On a range, end receives the index of its last glyph. If glyphs 0 to 3 form a range,
            // the text is first name, "-", last name; i becomes 3 and the loop goes on at 4. Each
            // end is quoted on its own, which keeps the joining hyphen outside the quotes.
            if (FindGlyphRangeEnd(glyphs, i, end) != TLoopType::ltNone) {
                list +=
                    OTLFDNameText(glyphs.Items(i)->fName) + u"-" + OTLFDNameText(glyphs.Items(end)->fName);
                i = end;
            } else {
                list += OTLFDNameText(glyphs.Items(i)->fName);
            }
        }
        WriteLine(u"class @" + OTLFDNameText(glyphClass->Name()) + u" [" + list + u"];");
        written = true;
    }
    // The separating line is asked for once after the whole group, and not at all if no class was
    // written.
    if (written) {
        RequestEmptyLine();
    }
}

void TOTLFDDecompiler::WriteFeatures() {
    const TFeatureParams* params = fFeatureSet->FeatureParams();
    for (const TOpenTypeFeature* feature : *fFeatureSet->Features()) {
        const TOpenTypeFeatureTagRec tag = feature->Tag();
        WriteLine(u"feature " + OTLFDNameText(feature->Name()) + u" " +
                  FeatureTagToTrimmedString(tag.Signature) + u" {");
        Indent();
        // The params line may appear only if WriteFeatureParams writes a block of that name. These
        // conditions and the skip conditions in the three parameter writers must be changed
        // together, or a feature would refer to a block that is not in the document.
        if (params != nullptr) {
            const int32_t number = tag.TagIndex();
            const TFeatureParamGroup group = tag.FeatureParamGroup();
            bool hasParams = false;
            if (group == TFeatureParamGroup::fpgStylisticSet) {
                // The range is tested first, so a number outside 1 to kStylisticSetCount never
                // reaches the query.
                hasParams = number >= 1 && number <= kStylisticSetCount &&
                            params->OTLFFeatureParamStylisticSets()->IncludesStylisticSet(number);
            } else if (group == TFeatureParamGroup::fpgCharacterVariants) {
                const TCharacterVariants* variants = params->OTLFFeatureParamCharacterVariants()->Items();
                // Numbers start at 1 and list indexes at 0, and the list may be shorter than
                // kCharacterVariantCount. Number 3 reads Items(2) and so needs at least three
                // entries; the short circuit keeps Items from being called otherwise.
                hasParams = number >= 1 && number <= kCharacterVariantCount && number <= variants->Count() &&
                            !variants->Items(number - 1)->IsEmpty();
            } else if (group == TFeatureParamGroup::fpgOpticalSize) {
                hasParams = params->OTLFFeatureParamOpticalSize()->IncludesContent();
            }
            if (hasParams) {
                // The tag's text has to match the suffix used by the block writers, which is
                // "size" or "ss" or "cv" with a number of at least two digits.
                WriteLine(u"params FeatureParams_" + tag.ToWideString() + u";");
            }
        }
        for (const TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            WriteLine(u"lookup " + OTLFDNameText(lookup->Name()) + u";");
        }
        Unindent();
        WriteLine(u"}");
        RequestEmptyLine();
    }
}

void TOTLFDDecompiler::WriteFeatureParams() {
    // This is the only null check for the parameters: the three writers below dereference them
    // directly and must not be called without it.
    if (fFeatureSet->FeatureParams() == nullptr) {
        return;
    }
    WriteSizeParams();
    WriteStylisticSetParams();
    WriteCharacterVariantParams();
}

void TOTLFDDecompiler::WriteNameLine(const TNameInfo& aName) {
    // The name string is joined on after formatting, so a percent sign in it is never taken by
    // Format as a placeholder.
    WriteLine(Format(u"name %d ", {aName.LanguageID}) + OTLFDNameText(aName.NameString) + u";");
    WriteLanguageIdComment(aName.LanguageID);
}

void TOTLFDDecompiler::WriteSizeParams() {
    const TFeatureParamOpticalSize* size = fFeatureSet->FeatureParams()->OTLFFeatureParamOpticalSize();
    // The same test decides on the params line in WriteFeatures, so the reference and the block
    // appear together or not at all.
    if (!size->IncludesContent()) {
        return;
    }
    WriteLine(u"params FeatureParams_size sizeparams {");
    Indent();
    WriteLine(u"designsize %d;", {size->DesignSize});
    WriteLine(u"subfamily %d;", {size->SubfamilyValue});
    WriteLine(u"range %d %d;", {size->RangeStartAfter, size->RangeEndAt});
    for (const TNameInfo* name : *size->Names()) {
        WriteNameLine(*name);
    }
    Unindent();
    WriteLine(u"}");
    RequestEmptyLine();
}

void TOTLFDDecompiler::WriteStylisticSetParams() {
    const TFeatureParamStylisticSets* sets = fFeatureSet->FeatureParams()->OTLFFeatureParamStylisticSets();
    for (int32_t number = 1; number <= kStylisticSetCount; ++number) {
        // A fresh list for each number keeps the names of one set from showing up in the next.
        TNameInfoList names;
        sets->GetNamesByStylisticSet(number, names);
        if (names.Count() == 0) {
            continue;
        }
        // The precision pads to two digits: 1 gives "ss01" and 12 gives "ss12".
        WriteLine(u"params FeatureParams_ss%.2d ssetparams {", {number});
        Indent();
        for (const TNameInfo* name : names) {
            WriteNameLine(*name);
        }
        Unindent();
        WriteLine(u"}");
        RequestEmptyLine();
    }
}

void TOTLFDDecompiler::WriteCharacterVariantParams() {
    const TCharacterVariants* variants =
        fFeatureSet->FeatureParams()->OTLFFeatureParamCharacterVariants()->Items();
    // Both limits are needed, as the list may hold fewer entries than kCharacterVariantCount. An
    // empty entry is skipped without shifting the numbers of the later ones, because the number
    // comes from the position.
    for (int32_t number = 1; number <= kCharacterVariantCount && number <= variants->Count(); ++number) {
        const TCharacterVariant* variant = variants->Items(number - 1);
        if (variant->IsEmpty()) {
            continue;
        }
        WriteLine(u"params FeatureParams_cv%.2d cvarparams {", {number});
        if (variant->Names()->Count() > 0) {
            TNameInfoList names;
            // The names belong to the variant and are only borrowed here. If this list owned them,
            // they would be freed when it goes out of scope. Sorting the borrowed list also leaves
            // the variant's own order alone.
            names.SetOwnsObjects(false);
            for (TNameInfo* name : *variant->Names()) {
                names.Add(name);
            }
            // The loop opens a group whenever the id changes, so names with equal ids must be
            // neighbours. Unsorted, the ids 1, 2, 1 would produce two label groups.
            names.SortByNameId();
            Indent();
            // A negative value means that no group is open yet, so the first name opens one
            // without closing another.
            int32_t previous = -1;
            for (const TNameInfo* name : names) {
                const int32_t id = name->NameID;
                if (id != previous) {
                    if (previous >= 0) {
                        Unindent();
                        WriteLine(u"}");
                    }
                    if (id == 1) {
                        WriteLine(u"label {");
                    } else if (id == 2) {
                        WriteLine(u"tooltip {");
                    } else if (id == 3) {
                        WriteLine(u"sampletext {");
                    } else {
                        // Parameter label k has the id 99 + k: a missing one keeps its place as an empty
                        // group, so that the labels after it keep their numbers.
                        if (id > kFirstParamLabelRole && id != previous + 1) {
                            // Fills only the gap after the last written id. With previous = 101
                            // and id = 104, k runs from 100 to 103 but only 102 and 103 pass the
                            // test, giving empty groups marked 3 and 4. If the last group was a
                            // label, tooltip or sample text, or there was none, each k from the
                            // first parameter label up to id - 1 is written.
                            for (int32_t k = kFirstParamLabelRole; k < id; ++k) {
                                if (k > previous) {
                                    WriteLine(u"variant {} # %d", {k - (kFirstParamLabelRole - 1)});
                                }
                            }
                        }
                        WriteLine(u"variant {");
                    }
                    Indent();
                    previous = id;
                }
                WriteNameLine(*name);
            }
            // The loop closes a group only when the next one starts, so the last one is closed
            // here. The Unindent after the brace undoes the Indent made before the loop. This
            // relies on the count test above: with no names, no group would be open.
            Unindent();
            WriteLine(u"}");
            Unindent();
        }
        const TCharacterSelection* characters = variant->Characters();
        if (characters->Count() > 0) {
            std::u16string list;
            // Characters are written as decimal numbers, not as text: 97 and 98 give "characters
            // [97 98];".
            for (int32_t i = 0; i < characters->Count(); ++i) {
                list += (i > 0 ? u" " : u"") + Format(u"%d", {characters->Items(i)});
            }
            // The names part has returned to the level of the block by now, so this line indents
            // for itself and comes out the same with or without names.
            Indent();
            WriteLine(u"characters [" + list + u"];");
            Unindent();
        }
        WriteLine(u"}");
        RequestEmptyLine();
    }
}

// ---- lookups

void TOTLFDDecompiler::BeginLookup(TAbstractFeatureSetLookup* aLookup) {
    WriteLine(u"lookup " + OTLFDNameText(aLookup->Name()) + u" {");
    Indent();
    const TOTLFLookupFlags flags = aLookup->Flags();
    const TOTLFLookupFlags written =
        lfRightToLeft | lfIgnoreBaseGlyphs | lfIgnoreLigatures | lfIgnoreMarks | lfUseMarkFilteringSet;
    // The mask leaves out flag bits that this writer does not put into the text, so a lookup with
    // only such bits gets no flags line. A filter class is enough by itself to start the line.
    if ((flags & written) != 0 || aLookup->FilterClass() != nullptr) {
        std::u16string line = u"lookupflags";
        // The table order fixes the order in the text: right-to-left plus ignore marks gives
        // "lookupflags RightToLeft IgnoreMarks;". The filtering-set bit has no entry, since its
        // keyword needs a class after it and is written below.
        static constexpr std::pair<TOTLFLookupFlags, std::u16string_view> kNames[] = {
            {lfRightToLeft, u"RightToLeft"},
            {lfIgnoreBaseGlyphs, u"IgnoreBaseGlyphs"},
            {lfIgnoreLigatures, u"IgnoreLigatures"},
            {lfIgnoreMarks, u"IgnoreMarks"}};
        for (const auto& [bit, name] : kNames) {
            if ((flags & bit) != 0) {
                line += u' ';
                line += name;
            }
        }
        if (aLookup->FilterClass() != nullptr) {
            line += u" UseMarkFilteringSet " + OTLFDClassReference(aLookup->FilterClass());
        }
        WriteLine(line + u";");
        RequestEmptyLine();
    }
}

void TOTLFDDecompiler::EndLookup(TAbstractFeatureSetLookup*) {
    Unindent();
    WriteLine(u"}");
    RequestEmptyLine();
}

void TOTLFDDecompiler::BeginSubTable(TAbstractFeatureSetLookup* aLookup,
                                     TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    // The subtable frame is left out only for a lone subtable that has the default name, and only
    // when the option does not ask for the frame. Any other name would be lost without it, and
    // several subtables would run together. The result is kept in the field because EndSubTable
    // has to make the same choice.
    fSubSyntaxAdded = fOptions.Contains(TDecompilerOption::doIncludeSubtableSyntax) ||
                      aLookup->SubTables().Count() > 1 || (aIndex == 0 && aSubTable->Name() != u"Subtable 1");
    if (fSubSyntaxAdded) {
        WriteLine(u"subtable " + OTLFDNameText(aSubTable->Name()) + u" {");
        Indent();
    }
}

void TOTLFDDecompiler::EndSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*, int32_t) {
    // Uses the decision of the latest BeginSubTable, so each subtable must be ended before the
    // next one begins.
    if (fSubSyntaxAdded) {
        Unindent();
        WriteLine(u"}");
    }
}

void TOTLFDDecompiler::DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSSingleLookupSub>(aSubTable);
    // The format is asked of the subtable, not of the single item, so all records of one subtable
    // have the same number of values.
    const TValueFormats formats = subTable->GetValueFormats();
    for (const TGPOSSingle* item : subTable->Items()) {
        WriteLine(u"pos " + OTLFDClassReference(item->GlyphClass()) + u" " +
                  OTLFDValueRecord(DefaultValue(item->Layers()), formats) + u";");
    }
}

void TOTLFDDecompiler::DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSPairLookupSub>(aSubTable);
    if (subTable->PairPosFormat1()) {
        WriteLine(u"option PairPosFormat1;");
    }
    // Each side has its own format, so the two records of a pair may differ in width. With an x
    // advance on the left and an empty format on the right, a pair can read "pos A V <-40> <0>;".
    // The right record is written even then, which keeps the number of operands fixed.
    const TValueFormats left = subTable->GetValueFormatsLeft();
    const TValueFormats right = subTable->GetValueFormatsRight();
    for (const TGPOSPair* pair : subTable->Items()) {
        WriteLine(u"pos " + OTLFDClassReference(pair->ClassFirst()) + u" " +
                  OTLFDClassReference(pair->ClassSecond()) + u" " +
                  OTLFDValueRecord(DefaultValue(*pair->fLayersFirst), left) + u" " +
                  OTLFDValueRecord(DefaultValue(*pair->fLayersSecond), right) + u";");
    }
}

void TOTLFDDecompiler::DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSCursiveLookupSub>(aSubTable);
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    const TBaseLayer* layer = DefaultLayer(fFeatureSet);
    const TAnchorClass* anchorClass = subTable->AnchorClass();
    // Entry anchors are kept on the mark side of the cursive class, exit anchors on the base side.
    for (const bool entry : {true, false}) {
        // All entry lines come before the first exit line, and a glyph found on both sides gets
        // one line of each kind.
        const TGlyphClassReferenceList& classes = entry ? subTable->Marks() : subTable->Bases();
        for (const TGlyphClass* glyphClass : classes) {
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                // The entry flag also serves as the argument that selects the mark side, so it
                // must match the list chosen above. A glyph whose anchor is not found still gets
                // its line, with NULL.
                const TOTGPOSAnchor* anchor = anchors->FindAnchor(glyph, anchorClass, entry, 0, layer);
                WriteLine(u"cursive " + OTLFDNameText(glyph->fName) + (entry ? u" entry " : u" exit ") +
                          OTLFDAnchorText(anchor) + u";");
            }
        }
    }
}

void TOTLFDDecompiler::DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSMarkToXXXLookupSub>(aSubTable);
    // Without a parent, the fallback matches neither the test for 6 nor the one for 4 below, so
    // the base lines take the plain "pos" form.
    const uint8_t kind = subTable->Parent() != nullptr ? subTable->Parent()->GetLookupType() : 3;
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    const TBaseLayer* layer = DefaultLayer(fFeatureSet);
    // Each mark class forms a group: its anchor line, its marks, then all bases. The bases are
    // repeated for each mark class because their anchors are looked up by that class's anchor
    // class.
    for (const TGlyphClass* markClass : subTable->Marks()) {
        const TAnchorClass* anchorClass = subTable->Pairs().FindAnchor(markClass);
        WriteLine(u"anchor " + OTLFDNameText(anchorClass != nullptr ? anchorClass->Name() : u"") + u";");
        for (const TGlyphContainer* glyph : markClass->Glyphs()) {
            WriteLine(u"mark " + OTLFDNameText(glyph->fName) + u" " +
                      OTLFDAnchorText(anchors->FindAnchor(glyph, anchorClass, true, 0, layer)) + u";");
        }
        // A glyph may be a mark and a base of one subtable (marks stacking on marks): its base line is
        // written too. Only a glyph of an earlier base class already has its base line.
        std::unordered_set<const TGlyphContainer*> written;
        for (const TGlyphClass* baseClass : subTable->Bases()) {
            for (const TGlyphContainer* glyph : baseClass->Glyphs()) {
                // The insertion fails for a glyph seen in an earlier base class. The set is new
                // for each mark class, so the next group lists the glyph again with its own
                // anchor.
                if (!written.insert(glyph).second) {
                    continue;
                }
                const std::u16string name = OTLFDNameText(glyph->fName);
                if (kind == 6) {
                    const TOTGPOSAnchorList* list = anchors->FindBaseAnchors(glyph, anchorClass, layer);
                    // A glyph with no anchors still gets one line, so it remains named as a base
                    // of this subtable.
                    if (list == nullptr || list->Count() == 0) {
                        WriteLine(u"pos " + name + u" index 1 mark NULL;");
                    } else {
                        // List positions start at 0 and written indexes at 1, so two anchors give
                        // index 1 and index 2. A null entry is written as NULL instead of being
                        // skipped, which keeps the later indexes right.
                        for (int32_t l = 0; l < list->Count(); ++l) {
                            WriteLine(u"pos " + name + Format(u" index %d mark ", {l + 1}) +
                                      OTLFDAnchorText(list->Items(l)) + u";");
                        }
                    }
                } else {
                    const std::u16string anchor =
                        OTLFDAnchorText(anchors->FindAnchor(glyph, anchorClass, false, 0, layer));
                    WriteLine((kind == 4 ? u"pos mark " : u"pos ") + name + u" mark " + anchor + u";");
                }
            }
        }
    }
}

void TOTLFDDecompiler::DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractContextBaseLookupSub>(aSubTable);
    const std::pair<std::u16string_view, const TGlyphClassReferenceList*> includes[] = {
        {u"backtrack", &subTable->BackTrackExcl()},
        {u"input", &subTable->InputExcl()},
        {u"lookahead", &subTable->LookAheadExcl()}};
    for (const auto& [what, classes] : includes) {
        // These class lists are written in stored order, the backtrack too; only the backtrack of
        // a rule is turned round.
        if (classes->Count() > 0) {
            WriteLine(u"include " + std::u16string(what) + u" " + OTLFDClassReferences(*classes, false) +
                      u";");
        }
    }
    for (const TContextRule* rule : subTable->Rules()) {
        // The choice depends on the number of records alone, so a rule whose records have no
        // lookup is still written as "context", just without sub lines.
        std::u16string line = rule->SubstTables().Count() == 0 ? u"ignore context" : u"context";
        // The first parenthesised part is read as the backtrack: a lookahead right after the keyword
        // needs an empty one before it.
        if (rule->BackTrack().Count() > 0 || (rule->Input().Count() == 0 && rule->LookAhead().Count() > 0)) {
            // With a backtrack stored as b, a, the input x and the lookahead y, the line becomes
            // "context (a b) x (y);". With the lookahead alone it becomes "context () (y);", as an
            // empty list gives empty text.
            line += u" (" + OTLFDClassReferences(rule->BackTrack(), true) + u")";
        }
        if (rule->Input().Count() > 0) {
            line += u" " + OTLFDClassReferences(rule->Input(), false);
        }
        if (rule->LookAhead().Count() > 0) {
            line += u" (" + OTLFDClassReferences(rule->LookAhead(), false) + u")";
        }
        WriteLine(line + u";");
        for (const TContextSubstTable* record : rule->SubstTables()) {
            // A record without a lookup has no name to write. The sequence number is written as
            // stored, without the shift by one that the anchor indexes get.
            if (record->Table() != nullptr) {
                WriteLine(Format(u"sub %d ", {record->Sequence()}) + OTLFDNameText(record->Table()->Name()) +
                          u";");
            }
        }
    }
}

void TOTLFDDecompiler::DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        // A rule without input has nothing to match and is left out.
        if (item->Input().Count() == 0) {
            continue;
        }
        std::u16string line = u"sub";
        for (const TGlyphClass* input : item->Input()) {
            line += u" " + OTLFDClassReference(input);
        }
        line += u" ->";
        // The literal carries its own quotes and does not pass through OTLFDNameText. A rule with
        // the input a and no output reads: sub a -> "<delete>";
        if (item->Output().Count() == 0) {
            line += u" \"<delete>\"";
        }
        // Input and output are both plain loops, so one to one, one to many and many to one need
        // no separate cases: "sub f i -> f_i;" and "sub f_i -> f i;" take the same path.
        for (const TGlyphClass* output : item->Output()) {
            line += u" " + OTLFDClassReference(output);
        }
        WriteLine(line + u";");
    }
}

void TOTLFDDecompiler::DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        // Items(0) below needs an input. Unlike in the simple form, an empty output does not mean
        // deletion here: the rule is dropped.
        if (item->Input().Count() == 0 || item->Output().Count() == 0) {
            continue;
        }
        WriteLine(u"sub " + OTLFDClassReference(item->Input().Items(0)) + u" -> [" +
                  OTLFDClassReferences(item->Output(), false) + u"];");
    }
}

void TOTLFDDecompiler::DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    DecompileGPOSContext(aSubTable, aIndex);
}

void TOTLFDDecompiler::DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGSUBRevChainingContextLookupSub>(aSubTable);
    // A subtable of this kind holds a single rule, so there is no loop over rules and no "ignore"
    // form.
    const TContextRule& rule = subTable->Rule();
    std::u16string line = u"reverse context";
    // The first parenthesised part is read as the backtrack: a lookahead alone needs an empty one first.
    if (rule.BackTrack().Count() > 0 || rule.LookAhead().Count() > 0) {
        // No input goes on this line, so any context at all calls for the first pair of
        // parentheses. With neither side present the line is just "reverse context;".
        line += u" (" + OTLFDClassReferences(rule.BackTrack(), true) + u")";
    }
    if (rule.LookAhead().Count() > 0) {
        line += u" (" + OTLFDClassReferences(rule.LookAhead(), false) + u")";
    }
    WriteLine(line + u";");
    for (const TContextSubstTable* record : rule.SubstTables()) {
        if (record->Table() != nullptr) {
            // No sequence number is written: a reverse chaining substitution replaces exactly one
            // glyph, so there is no position to choose.
            WriteLine(u"sub " + OTLFDNameText(record->Table()->Name()) + u";");
        }
    }
}

} // namespace qm

#include "languages/writers/volt_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/unicode/character_selection.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace qm {

namespace {

// Renames the glyph classes to names unique without regard to case for as long as it lives, and gives
// every class back the name it had at its position when it goes, also when writing raises.
class TClassNameScope {
public:
    // The old names go into the writer's own vector, so they can still be looked up during the
    // run. They must be saved before ForceUniqueCI changes them.
    TClassNameScope(TGlyphClassList* aClasses, std::vector<std::u16string>& aOrgNames)
        : fClasses(aClasses), fOrgNames(aOrgNames) {
        fOrgNames.clear();
        for (const TGlyphClass* glyphClass : *fClasses) {
            // A null class still takes a slot, since the names are given back by position;
            // skipping it would shift every later name by one class.
            fOrgNames.push_back(glyphClass != nullptr ? glyphClass->Name() : std::u16string());
        }
        fClasses->ForceUniqueCI();
    }
    ~TClassNameScope() {
        // The smaller count keeps the loop inside both lists should the class list change length
        // during the run. Reordering the classes would still hand names to the wrong ones.
        const int32_t count = std::min<int32_t>(fClasses->Count(), static_cast<int32_t>(fOrgNames.size()));
        for (int32_t i = 0; i < count; ++i) {
            if (TGlyphClass* glyphClass = fClasses->Items(i)) {
                glyphClass->SetName(fOrgNames[static_cast<size_t>(i)]);
            }
        }
    }
    // A copy would restore the names a second time, and earlier than intended if it went first.
    TClassNameScope(const TClassNameScope&) = delete;
    TClassNameScope& operator=(const TClassNameScope&) = delete;

private:
    TGlyphClassList* fClasses;
    std::vector<std::u16string>& fOrgNames;
};

bool HoldsBlankOrLineBreak(std::u16string_view aName) {
    return aName.find_first_of(u" \t\r\n") != std::u16string_view::npos;
}

} // namespace

TVOLTDecompiler::TVOLTDecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName,
                                 std::u16string aCopyright)
    : TAbstractOpenTypeDecompiler(aFeatureSet, std::move(aFontName), std::move(aCopyright)) {
    // The base starts with an indent size of 0; the setters are used because they also rebuild the
    // cached indentation string.
    SetIndentChar(u' ');
    SetIndentSize(2);
}

TVOLTDecompiler::~TVOLTDecompiler() = default;

// The quote is noted, not escaped: a"b comes out as "a"b". The note waits in fQuoteFaults until
// the next Line call, so text built with Quoted has to be written through Line, not WriteLine, for
// the fault to appear in the right place.
std::u16string TVOLTDecompiler::Quoted(std::u16string_view aName) {
    if (aName.find(u'"') != std::u16string_view::npos) {
        fQuoteFaults.emplace_back(aName);
    }
    std::u16string text = u"\"";
    text += aName;
    text += u'"';
    return text;
}

void TVOLTDecompiler::Line(std::u16string_view aText) {
    // Notes are not merged: a statement that holds the same faulty name twice gets two such lines
    // before it.
    for (const std::u16string& name : fQuoteFaults) {
        WriteLine(u"Bummer; VOLT does not support double quotes in names: " + name);
    }
    fQuoteFaults.clear();
    WriteLine(aText);
}

void TVOLTDecompiler::DecompileDocument() {
    // Drops notes left behind by an earlier run that raised between Quoted and Line; they would
    // otherwise appear before the first statement here.
    fQuoteFaults.clear();
    // The scope needs a name to live until the end of the method; an unnamed temporary would give
    // the old names back before the first section. Groups and lookups must both be written within
    // it so that references match the group definitions.
    const TClassNameScope names(fFeatureSet->GlyphClasses(), fOrgClassNames);
    WriteGlyphDefinitions();
    WriteScripts();
    WriteGroups();
    WriteLookups();
    WriteAnchors();
    Line(u"COMPILER_USEEXTENSIONLOOKUPS");
    Line(u"END");
}

void TVOLTDecompiler::WriteGlyphDefinitions() {
    TFontContainer* font = fFeatureSet->FontContainer();
    // Without a font there are no glyph definitions, but the remaining sections are still written.
    if (font == nullptr) {
        return;
    }
    for (const TGlyphContainer* glyph : *font) {
        std::u16string line =
            u"DEF_GLYPH " + Quoted(glyph->Name()) + Format(u" ID %d", {glyph->GlyphIndex()});
        const TCharacterSelection& codePoints = glyph->Codepoints();
        // One code point is written in decimal, so U+0041 gives UNICODE 65. A glyph without code
        // points gets neither form.
        if (codePoints.Count() == 1) {
            line += Format(u" UNICODE %d", {codePoints.Items(0)});
        } else if (codePoints.Count() > 1) {
            // VOLT's own form: hexadecimal "U+" numbers separated by commas.
            line += u" UNICODEVALUES \"";
            // Code points 65 and 913 give "U+0041,U+0391"; four digits are the minimum, so larger
            // values simply run longer.
            for (int32_t i = 0; i < codePoints.Count(); ++i) {
                line += Format(i > 0 ? u",U+%.4X" : u"U+%.4X", {codePoints.Items(i)});
            }
            line += u'"';
        }
        switch (glyph->OTTypeUsed()) {
        case TGlyphOpenTypeType::gotBase:
            line += u" TYPE BASE";
            break;
        case TGlyphOpenTypeType::gotLigature:
            line += u" TYPE LIGATURE";
            // A count of 1 or less is left out, so such a ligature is written with its type alone.
            if (glyph->LigaCompCountUsed() > 1) {
                line += Format(u" COMPONENTS %d", {glyph->LigaCompCountUsed()});
            }
            break;
        case TGlyphOpenTypeType::gotMark:
            line += u" TYPE MARK";
            break;
        case TGlyphOpenTypeType::gotComponent:
            line += u" TYPE COMPONENT";
            break;
        default:
            break;
        }
        Line(line + u" END_GLYPH");
    }
    RequestEmptyLine();
}

void TVOLTDecompiler::WriteScripts() {
    // WriteGlyphDefinitions may have requested the empty line already; the request is a flag, so
    // asking again adds nothing, and it is needed here when that section returned early.
    RequestEmptyLine();
    for (const TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        const uint32_t tag = script->Tag().Signature;
        Line(u"DEF_SCRIPT NAME " + Quoted(ScriptCodeToName(tag)) + u" TAG " +
             Quoted(TOpenTypeFeatureTagRec(tag).ToWideString()));
        // The default language system is held apart from the language list, so it is written on
        // its own, ahead of the others and under the fixed tag dflt.
        if (script->DefaultLanguage() != nullptr) {
            WriteLanguageSystem(u"Default", u"dflt", script->DefaultLanguage());
        }
        for (const TOpenTypeFeatureLanguage* language : *script->Languages()) {
            WriteLanguageSystem(GetLanguageDescription(language->Tag().Signature),
                                language->Tag().ToWideString(), language);
        }
        Line(u"END_SCRIPT");
    }
    RequestEmptyLine();
}

void TVOLTDecompiler::WriteLanguageSystem(std::u16string_view aName, std::u16string_view aTag,
                                          const TOpenTypeFeatureLanguage* aLanguage) {
    Line(u"DEF_LANGSYS NAME " + Quoted(aName) + u" TAG " + Quoted(aTag));
    for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
        WriteFeature(feature);
    }
    Line(u"END_LANGSYS");
}

void TVOLTDecompiler::WriteFeature(const TOpenTypeFeature* aFeature) {
    Line(u"DEF_FEATURE NAME " + Quoted(aFeature->Name()) + u" TAG " + Quoted(aFeature->Tag().ToWideString()));
    std::u16string references;
    // VOLT refuses a lookup a feature names twice; a feature applies each of its lookups once anyway.
    std::unordered_set<const TAbstractFeatureSetLookup*> written;
    for (TAbstractFeatureSetLookup* lookup : *aFeature->Lookups()) {
        // The insert succeeds only on the first meeting, which keeps the order of first mention:
        // lookups A, B, A give the references of A, then B.
        if (written.insert(lookup).second) {
            references += LookupReferences(lookup);
        }
    }
    // All references of the feature share one line. A feature without lookups still gets this
    // line, with no text of its own.
    Line(references);
    Line(u"END_FEATURE");
}

void TVOLTDecompiler::WriteGroups() {
    RequestEmptyLine();
    for (const TGlyphClass* glyphClass : *fFeatureSet->GlyphClasses()) {
        // Null entries and classes that report IsSingleClass get no group definition.
        if (glyphClass == nullptr || glyphClass->IsSingleClass()) {
            continue;
        }
        Line(u"DEF_GROUP " + Quoted(glyphClass->Name()));
        // The two blanks are part of the text and come on top of whatever indentation BeginLine
        // adds.
        std::u16string line = u"  ENUM";
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            line += u" GLYPH " + Quoted(glyph->Name());
        }
        Line(line + u" END_ENUM");
        Line(u"END_GROUP");
    }
    RequestEmptyLine();
}

void TVOLTDecompiler::WriteLookups() {
    // A lookup that only serves contextual rules is written inside the lookups that call it.
    std::unordered_set<const TAbstractFeatureSetLookup*> called;
    // All callees are collected before anything is written, because a called lookup may stand
    // ahead of its caller in the list.
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        TLookupList used;
        lookup->GetUsedLookups(&used, 2);
        for (const TAbstractFeatureSetLookup* callee : used) {
            called.insert(callee);
        }
    }
    const TOpenTypeFeatureList* features = fFeatureSet->Features();
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        // Only a lookup that is called and that no feature includes is left out. If a feature
        // holds A and A calls B, B is skipped as a lookup of its own; a lookup that is neither
        // called nor in a feature is still written.
        if (features->IncludesLookup(lookup) || !called.contains(lookup)) {
            InternalDecompileLookup(lookup);
        }
    }
}

void TVOLTDecompiler::WriteAnchors() {
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    // This works on the feature set's own anchors, not on a copy, and the order is not put back
    // afterwards.
    anchors->SortEx();
    for (const TAnchorContainer* container : *anchors) {
        const TGlyphContainer* glyph = container->Glyph();
        // VOLT writes the glyph name bare; only one that would not read back as one word is quoted.
        const bool quoted = HoldsBlankOrLineBreak(glyph->Name());
        // The name is added to the lines without passing through Quoted, so a double quote in it
        // has to be detected separately.
        const bool quoteFault = glyph->Name().find(u'"') != std::u16string::npos;
        const std::u16string glyphName = quoted ? u"\"" + glyph->Name() + u"\"" : glyph->Name();
        for (const TVarAnchorSet* set : *container->AnchorSets()) {
            const TVarAnchorLayerPrimary* layer = set->AnchorsLayers()->DefaultMaster();
            // A set without a default master layer yields no definitions, since only that layer's
            // anchors are written.
            if (layer == nullptr) {
                continue;
            }
            const std::u16string className = set->AnchorClass() != nullptr ? set->AnchorClass()->Name() : u"";
            std::u16string anchorName;
            // Base and mark anchors of one class are tied together by name: class top gives top on
            // the base and MARK_top on the mark. Entry and exit anchors use fixed names and ignore
            // the class.
            switch (set->AnchorType()) {
            case TAnchorType::atEntry:
                anchorName = u"entry";
                break;
            case TAnchorType::atExit:
                anchorName = u"exit";
                break;
            case TAnchorType::atBase:
                anchorName = className;
                break;
            case TAnchorType::atMark:
                anchorName = u"MARK_" + className;
                break;
            }
            const TOTGPOSAnchorList* list = layer->Anchors();
            // Components count from 1, so a list of two anchors gives COMPONENT 1 and COMPONENT 2.
            for (int32_t c = 0; c < list->Count(); ++c) {
                const TOTGPOSAnchor* anchor = list->Items(c);
                std::u16string line = u"DEF_ANCHOR " + Quoted(anchorName) +
                                      Format(u" ON %d GLYPH ", {glyph->GlyphIndex()}) + glyphName +
                                      Format(u" COMPONENT %d AT POS", {c + 1});
                // A missing or null anchor still gets its line, which keeps the component numbers
                // complete. Its position is empty and reads the same as an anchor at 0, 0; X 250
                // with Y 0 gives only DX 250.
                if (anchor != nullptr && !anchor->fIsNULL) {
                    if (anchor->fXCoord != 0) {
                        line += Format(u" DX %d", {static_cast<int32_t>(anchor->fXCoord)});
                    }
                    if (anchor->fYCoord != 0) {
                        line += Format(u" DY %d", {static_cast<int32_t>(anchor->fYCoord)});
                    }
                }
                // Line clears the notes each time, so the fault is noted again for every
                // definition that holds the name.
                if (quoteFault) {
                    fQuoteFaults.push_back(glyph->Name());
                }
                Line(line + u" END_POS END_ANCHOR");
            }
        }
    }
}

} // namespace qm

/*
 * Compiles VOLT source over a fixed font of 17 glyphs and turns the outcome into short strings
 * that tests can compare. A test sets the switches it needs, calls Compile, then reads the
 * messages and the dumps. Compile fills the message list through a callback and leaves the new
 * feature set in fResult, from which the lookup and feature dumps are made; the glyph dump reads
 * the font itself. The font lives as long as the fixture, so glyph data applied by one compile is
 * still there for the next.
 */
#pragma once
// A small font and a VOLT compile over it for the VOLT tests, with a text form of what a compile made:
// its messages ("level line:col text"), the glyph data and every lookup with its subtables and items.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/volt/volt_compiler.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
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
#include "rtl/strings.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

// The glyphs of the test font, in glyph order; "A" carries U+0041 and "B" U+0042.
inline const char16_t* const kVOLTTestGlyphs[] = {u".notdef", u"a",     u"b",     u"c",     u"d",     u"e",
                                                  u"f",       u"i",     u"f_i",   u"acute", u"grave", u"A",
                                                  u"B",       u"a.alt", u"b.alt", u"a.sc",  u"b.sc"};

// The glyph definitions of every test font glyph, by its own name and id.
inline std::string VOLTGlyphDefinitions() {
    // Ids count up from 0 in table order, so they equal the glyph indexes of the test font. The
    // ninth name, for instance, gives DEF_GLYPH "f_i" ID 8 TYPE LIGATURE COMPONENTS 2 END_GLYPH.
    std::string text;
    int id = 0;
    for (const char16_t* name : kVOLTTestGlyphs) {
        std::string type = " TYPE BASE";
        const std::u16string n(name);
        if (n == u"acute" || n == u"grave") {
            type = " TYPE MARK";
        } else if (n == u"f_i") {
            type = " TYPE LIGATURE COMPONENTS 2";
        }
        text += "DEF_GLYPH \"" + Utf16ToUtf8(n) + "\" ID " + std::to_string(id) + type + " END_GLYPH\n";
        ++id;
    }
    return text;
}

// Fixture around one font. Set the public switches before Compile, since they are copied into a
// new compiler at each call.
class TVOLTTestCompile {
public:
    TVOLTTestCompile() {
        for (const char16_t* name : kVOLTTestGlyphs) {
            fFont.AddGlyph()->fName = name;
        }
        // 11 and 12 are the places of "A" and "B" in kVOLTTestGlyphs; a glyph inserted ahead of
        // them means changing these numbers too.
        fFont.AddCharacter(0x41, 11);
        fFont.AddCharacter(0x42, 12);
    }

    // Compiles the source (UTF-8) into fResult; the status and messages are kept.
    TCompileStatus Compile(const std::string& aSource, TVOLTParserOptions aOptions = {},
                           TOTLFCompilerOptions aCompilerOptions = {}) {
        fMessages.clear();
        fCompiler = std::make_unique<TVOLTCompiler>(fFont.FeatureSet());
        fCompiler->fVOLTOptions = aOptions;
        fCompiler->fOptions = aCompilerOptions;
        fCompiler->fSyntaxCheck = fSyntaxCheck;
        fCompiler->fApplyGlyphData = fApplyGlyphData;
        // With fAbortAfter at N, the first N abort checks pass and the next one throws: 2 lets two
        // through and stops at the third. The throw leaves the counter at -1, so a later Compile
        // installs no hook unless it is set again. If the compile ends before the count runs out,
        // the remainder carries over to the next one.
        if (fAbortAfter >= 0) {
            fCompiler->fOnCheckAbort = [this]() {
                if (fAbortAfter-- == 0) {
                    throw ECompilerAborted(u"");
                }
            };
        }
        // The callback has to be in place before CompileFeatureSet runs, or the messages of the
        // compile would not be collected.
        fCompiler->Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                                 int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed by the numeric value of the level, so the names must stay in the order of
            // TCompilerMessageLevel.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            // The elapsed time differs from run to run and would make the message list unstable.
            if (aMessage.starts_with(u"Elapsed time")) {
                return;
            }
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
        fCompiler->CompileFeatureSet(Utf8ToUtf16(aSource), fResult);
        return fCompiler->Status();
    }

    // The messages but infos and the status line, joined by " | ".
    std::string Messages() const {
        // Hints, warnings and errors remain, in the order raised; an empty string means there were
        // none.
        std::string text;
        for (const std::string& m : fMessages) {
            if (m.starts_with("info") || m.starts_with("status")) {
                continue;
            }
            text += (text.empty() ? "" : " | ") + m;
        }
        return text;
    }

    static std::string ClassText(const TGlyphClass* aClass) {
        if (aClass == nullptr) {
            return "<none>";
        }
        std::string text;
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(glyph->fName);
        }
        return aClass->GlyphCount() == 1 ? text : "[" + text + "]";
    }
    // Classes are separated by one space and an empty list gives an empty string, which leaves
    // doubled spaces in the dumps built from it.
    static std::string ListText(const TGlyphClassReferenceList& aList) {
        std::string text;
        for (const TGlyphClass* glyphClass : aList) {
            text += (text.empty() ? "" : " ") + ClassText(glyphClass);
        }
        return text;
    }
    // Only the default master is read, as x placement, y placement and x advance: a kern of -50
    // reads "0,0,-50". "-" means there is no such layer, which differs from a layer of zeros,
    // "0,0,0".
    static std::string ValueText(const TGPOSValueLayers& aLayers) {
        const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
        if (layer == nullptr) {
            return "-";
        }
        const TOTGPOSValue& v = *layer->Value();
        return std::to_string(v.fXPlacement.Get()) + "," + std::to_string(v.fYPlacement.Get()) + "," +
               std::to_string(v.fXAdvance.Get());
    }

    // Every lookup of the result: "name kind flags", then per subtable its items.
    std::string LookupDump() const {
        std::string dump;
        if (fResult == nullptr) {
            return "<none>";
        }
        for (const TAbstractFeatureSetLookup* lookup : *fResult->Lookups()) {
            dump += Utf16ToUtf8(lookup->Name()) + " " + std::to_string(lookup->GetLookupType()) + " " +
                    std::to_string(lookup->Flags());
            if (lookup->FilterClass() != nullptr) {
                dump += " filter " + Utf16ToUtf8(lookup->FilterClass()->Name());
            }
            dump += "\n";
            for (const TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                dump += " sub " + Utf16ToUtf8(sub->Name()) + ":";
                // The first cast that matches decides how the subtable is written, so a new branch
                // for a more derived type belongs ahead of its base. A subtable that matches none
                // shows only its name.
                if (const auto* simple = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(sub)) {
                    for (const TGSUBSimpleItem* item : simple->Items()) {
                        // A ligature of f and i is written "f i > f_i;".
                        dump += " " + ListText(item->Input()) + " > " + ListText(item->Output()) + ";";
                    }
                } else if (const auto* context = dynamic_cast<const TAbstractContextBaseLookupSub*>(sub)) {
                    for (const TContextRule* rule : context->Rules()) {
                        // Backtrack, input and lookahead stand between bars, followed by the names
                        // of the lookups called. A rule on a alone that calls x reads "  | a |  =>
                        // x;", with the spaces of the empty lists kept.
                        dump += " " + ListText(rule->BackTrack()) + " | " + ListText(rule->Input()) + " | " +
                                ListText(rule->LookAhead()) + " =>";
                        for (const TContextSubstTable* record : rule->SubstTables()) {
                            // A record without a lookup is written as "?" and so stays visible in
                            // the dump.
                            dump += " " + (record->Table() != nullptr ? Utf16ToUtf8(record->Table()->Name())
                                                                      : std::string("?"));
                        }
                        dump += ";";
                    }
                } else if (const auto* single = dynamic_cast<const TGPOSSingleLookupSub*>(sub)) {
                    for (const TGPOSSingle* item : single->Items()) {
                        dump += " " + ClassText(item->GlyphClass()) + " " + ValueText(item->Layers()) + ";";
                    }
                } else if (const auto* pairs = dynamic_cast<const TGPOSPairLookupSub*>(sub)) {
                    if (pairs->PairPosFormat1()) {
                        dump += " format1";
                    }
                    for (const TGPOSPair* pair : pairs->Items()) {
                        // Both classes come first, then both values: a kern between a and b with
                        // no second value reads "a b 0,0,-50 -;".
                        dump += " " + ClassText(pair->ClassFirst()) + " " + ClassText(pair->ClassSecond()) +
                                " " + ValueText(*pair->fLayersFirst) + " " + ValueText(*pair->fLayersSecond) +
                                ";";
                    }
                } else if (const auto* marks = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(sub)) {
                    // Each mark class is joined to the name of its anchor class, as in
                    // "acute@top". Anchor coordinates are not part of the dump, so a test of
                    // positions has to read them from the pairs.
                    dump += " bases " + ListText(marks->Bases()) + " marks";
                    for (const TMarkBaseSetAnchorPair* pair : marks->Pairs()) {
                        dump += " " + ClassText(pair->MarkClass()) + "@" +
                                Utf16ToUtf8(pair->AnchorClass()->Name());
                    }
                } else if (const auto* cursive = dynamic_cast<const TGPOSXXXLookupSub*>(sub)) {
                    dump += " exit " + ListText(cursive->Bases()) + " enter " + ListText(cursive->Marks());
                }
                dump += "\n";
            }
        }
        return dump;
    }

    // Scripts, languages and their features with the features' lookups.
    std::string FeatureDump() const {
        std::string dump;
        if (fResult == nullptr) {
            return "<none>";
        }
        // Writes one language system as " TAG: feat(lookup;lookup;)". Lookups appear in the order
        // the feature holds them, and one listed twice is written twice.
        const auto language = [&dump](const TOpenTypeFeatureLanguage* aLanguage) {
            dump += " " + Utf16ToUtf8(aLanguage->Tag().ToWideString()) + ":";
            for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
                dump += " " + Utf16ToUtf8(feature->Tag().ToWideString()) + "(";
                for (const TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    dump += Utf16ToUtf8(lookup->Name()) + ";";
                }
                dump += ")";
            }
        };
        for (const TOpenTypeFeatureScript* script : *fResult->Scripts()) {
            dump += Utf16ToUtf8(script->Tag().ToString());
            // The default language comes ahead of the listed ones and is marked only by its own
            // tag.
            if (script->DefaultLanguage() != nullptr) {
                language(script->DefaultLanguage());
            }
            for (const TOpenTypeFeatureLanguage* item : *script->Languages()) {
                language(item);
            }
            dump += "\n";
        }
        return dump;
    }

    // Writes "name:type:components " for each glyph in index order, the type as its enum number.
    // It needs no fResult, so it also shows the glyphs before a compile or after a failed one.
    std::string GlyphDump() {
        std::string dump;
        for (int32_t i = 0; i < fFont.Count(); ++i) {
            const TGlyphContainer* glyph = fFont.Items(i);
            dump += Utf16ToUtf8(glyph->fName) + ":" + std::to_string(static_cast<int>(glyph->OTType())) +
                    ":" + std::to_string(glyph->LigaCompCount()) + " ";
        }
        return dump;
    }

    // Declared first and so destroyed last: the compiler is built on this font's feature set, and
    // the dumps of fResult read glyphs through pointers.
    TFontContainer fFont;
    std::unique_ptr<TVOLTCompiler> fCompiler;
    std::unique_ptr<TOpenTypeFeatureSet> fResult;
    std::vector<std::string> fMessages;
    bool fSyntaxCheck = false;
    bool fApplyGlyphData = true;
    // Negative means no abort hook is installed; 0 aborts at the first check.
    int fAbortAfter = -1;
};

} // namespace qm::testing

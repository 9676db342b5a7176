// The otlfd mark attachment runs (`anchor`, `mark` and base `pos` entries), the cursive runs and their
// anchors, which go into the font's glyph anchors; and the backup of those anchors that a failed compile
// of one lookup restores.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "variation/font_masters.h"

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

// A null token simply answers false, so callers need no check of their own.
bool IsAnchorToken(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

} // namespace

// ---- backup

TOTLFDAnchorBackup::TOTLFDAnchorBackup(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet), fSaved(std::make_unique<TGlyphAnchors>(aFeatureSet)) {}

// Defined here, where glyph_anchors.h makes TGlyphAnchors a complete type, as the unique_ptr
// member needs for its deletion.
TOTLFDAnchorBackup::~TOTLFDAnchorBackup() = default;

// Must run before the glyph's anchors are changed. Only the first call for a glyph saves anything:
// by a second call the live anchors may already hold edits of the running compile, and saving
// those would spoil the restore.
void TOTLFDAnchorBackup::Note(TGlyphContainer* aGlyph) {
    if (!fTouchedSet.insert(aGlyph).second) {
        return;
    }
    // Listed even when the glyph has no anchors yet, so that Restore also removes anchors the
    // compile gave to a glyph that had none.
    fTouched.push_back(aGlyph);
    TVarAnchorSetList* sets = nullptr;
    if (fFeatureSet->Anchors()->FindByGlyph(aGlyph, sets) && sets != nullptr) {
        fSaved->ForceByGlyph(aGlyph)->Merge(*sets);
    }
}

// Puts each noted glyph back as it was at its first Note. A glyph without saved sets ends up
// without anchors.
void TOTLFDAnchorBackup::Restore() {
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    for (TGlyphContainer* glyph : fTouched) {
        // Deleting comes first, because merging the saved sets into the live ones would leave the
        // newly added anchors in place.
        anchors->DeleteByGlyph(glyph);
        TVarAnchorSetList* sets = nullptr;
        if (fSaved->FindByGlyph(glyph, sets) && sets != nullptr) {
            anchors->ForceByGlyph(glyph)->Merge(*sets);
        }
    }
    Clear();
}

// The list, the set and the saved anchors are reset together. A glyph left in fTouchedSet would
// make the next Note return early and save nothing for it.
void TOTLFDAnchorBackup::Clear() {
    fTouched.clear();
    fTouchedSet.clear();
    fSaved = std::make_unique<TGlyphAnchors>(fFeatureSet);
}

// ---- classes built while reading

std::unique_ptr<TGlyphClass> TOTLFDParser::NewBuiltClass(TGlyphClassSource aSource) {
    // The class starts without a name and belongs to the caller until FinishBuiltClass takes it
    // over.
    std::unique_ptr<TGlyphClass> glyphClass = fFeatureSet->GlyphClasses()->AddGlyphClass(aSource, u"");
    // One token serves as both declaration and reference, so call this while the pivot still
    // stands on the text that the class comes from.
    AttachDeclaration(glyphClass.get(), fWalker->Pivot())->fRefToken = fWalker->Pivot();
    return glyphClass;
}

// Takes the class over and returns the one to refer to, which may be another object. Callers must
// therefore use the result and drop every pointer to the class they passed in.
TGlyphClass* TOTLFDParser::FinishBuiltClass(std::unique_ptr<TGlyphClass> aClass, bool aBase) {
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    // A single glyph is represented by the class the list holds for that glyph. With only `acute`
    // collected, that class is returned and the built one is destroyed on return.
    if (aClass->GlyphCount() == 1) {
        return classes->ForceByGlyph(aClass->Glyphs().Items(0));
    }
    TGlyphClass* found = nullptr;
    // A generated name is given only to a class that has none, so a class already named keeps its
    // name.
    if (classes->ForceByClass(std::move(aClass), found) && found->Name().empty()) {
        classes->CreateUniqueM2XClassName(found, true, aBase);
    }
    return found;
}

// ---- anchors

TOTGPOSAnchor* TOTLFDParser::ForceGlyphAnchor(TGlyphContainer* aGlyph, bool aMark, TAnchorClass* aAnchorClass,
                                              int32_t aComponent) {
    TFontContainer* font = fFeatureSet->FontContainer();
    TFontMaster* master = font != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
    // The anchors go into the default master's layer, so without that master there is nowhere to
    // put them.
    if (master == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"The font has no default master for the anchor");
    }
    // Noted before the chain below, which may already add an anchor set to the glyph. Other parse
    // modes make no backup here.
    if (fParseMode == TParseMode::pmLookup && fAnchorBackup != nullptr) {
        fAnchorBackup->Note(aGlyph);
    }
    // Goes from the set for this glyph, class and side (mark or base) through the default master's
    // layer to the anchor numbered aComponent, counted from 0.
    return fFeatureSet->Anchors()
        ->ForceAnchorSet(aGlyph, aAnchorClass, aMark)
        ->AnchorsLayers()
        ->ForceMaster(master, false)
        ->Anchors()
        ->ForceAnchor(aComponent);
}

// Expects the pivot on the token before the value and leaves it on the token after, which the
// callers check to be a semicolon. From `mark acute 120 500;` with the pivot on `acute`, it stores
// x 120 and y 500. With a null glyph the same tokens are consumed and nothing is stored.
void TOTLFDParser::ParseAnchor(TGlyphContainer* aGlyph, bool aMark, TAnchorClass* aAnchorClass,
                               int32_t aComponent) {
    // The anchor is made before its value is read, so a NULL entry also has an anchor to flag, and
    // an error in the numbers below can leave a new one behind for the backup to undo.
    TOTGPOSAnchor* anchor =
        aGlyph != nullptr ? ForceGlyphAnchor(aGlyph, aMark, aAnchorClass, aComponent) : nullptr;
    if (TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot()) != nullptr &&
        TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot())->IsKeyword(KW::kwNULL)) {
        fWalker->Next();
        if (aGlyph != nullptr) {
            fErrors->RaiseWarning(fWalker->Pivot(), u"No anchor defined for glyph \"%s\"", {aGlyph->fName});
        }
        fWalker->NextCheckEOF();
        if (anchor != nullptr) {
            // Only the flag is set; the coordinates are left as they are.
            anchor->fIsNULL = true;
        }
        return;
    }
    fWalker->NextCheckEOF();
    const int32_t x = ParseRuleNumber(-32768, 32767);
    fWalker->NextCheckEOF();
    // The second number may be missing: `120;` gives the anchor 120, 0.
    int32_t y = 0;
    if (!IsAnchorToken(fWalker->Pivot(), TT::ttSemicolon)) {
        y = ParseRuleNumber(-32768, 32767);
        fWalker->NextCheckEOF();
    }
    if (anchor != nullptr) {
        anchor->fXCoord = static_cast<int16_t>(x);
        anchor->fYCoord = static_cast<int16_t>(y);
    }
}

// Reads over an anchor value whose glyph is unknown or whose entry is dropped. The null glyph
// keeps ForceGlyphAnchor from being called, so no anchor is made and no glyph is noted.
void TOTLFDParser::SkipAnchor() {
    ParseAnchor(nullptr, false, nullptr, 0);
}

// Moves to the entry's glyph name and looks it up. The callers treat a null result as an unknown
// glyph and still read the rest of the entry, to stay in step with the text.
TGlyphContainer* TOTLFDParser::NextEntryGlyph() {
    fWalker->NextCheckEOF();
    const TOTLFDToken* token = fWalker->Pivot();
    if (token->fTokenType != TT::ttIdentifier && token->fTokenType != TT::ttQuotedText) {
        fWalker->NextExpectType(TT::ttIdentifier);
    }
    return FindPivotGlyph();
}

// ---- mark attachment

void TOTLFDParser::ParseMarkAttachment(TLookupBlock& aBlock) {
    // The casts below rely on this call: it either sets the block's lookup to one of this class or
    // raises an error when an earlier run used another class.
    PrepareLookup(aBlock, &TGPOSMarkToXXXLookup::Create);
    auto* lookup = static_cast<TGPOSMarkToXXXLookup*>(aBlock.Lookup);
    auto* subTable = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
    subTable->SetName(aBlock.SectionName);
    AttachDeclaration(subTable, fWalker->Pivot());
    TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
    // One base class serves all groups of the run. The first group fills it, and the later ones
    // are only compared with it.
    std::unique_ptr<TGlyphClass> bases;
    bool first = true;
    while (!IsAnchorToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        TAnchorClass* anchorClass = nullptr;
        if (fWalker->Pivot()->IsKeyword(KW::kwAnchor)) {
            fWalker->NextCheckEOF();
            const TOTLFDToken* nameToken = fWalker->Pivot();
            if (nameToken->fTokenType != TT::ttIdentifier && nameToken->fTokenType != TT::ttQuotedText) {
                fErrors->RaiseUnExpectError(nameToken);
            }
            anchorClass = anchorClasses->ForceClass(GetTokenText(nameToken));
            fWalker->NextCheckEOF();
            fWalker->CheckPivotType(TT::ttSemicolon);
            fWalker->NextCheckEOF();
        } else {
            // A group without an `anchor` statement gets a class of its own, so its anchors stay
            // apart from those of other groups on the same glyphs.
            anchorClass = anchorClasses->CreateUniqueClass();
        }
        // At least one `mark` entry is demanded here, which also guarantees that every pass of the
        // loop consumes tokens.
        ParseMarks(subTable, anchorClass);
        if (bases == nullptr) {
            bases = NewBuiltClass(TGlyphClassSource::gcsFont);
        }
        ParseMarkBases(lookup, subTable, anchorClass, bases.get(), first);
        first = false;
    }
    // Finished only after the last group, since FinishBuiltClass may replace the object that
    // ParseMarkBases is given as a raw pointer. A run whose base glyphs were all missing adds no
    // base class.
    if (bases != nullptr && bases->GlyphCount() > 0) {
        subTable->Bases().Add(FinishBuiltClass(std::move(bases), true));
    }
}

void TOTLFDParser::ParseMarks(TGPOSMarkToXXXLookupSub* aSubTable, TAnchorClass* aAnchorClass) {
    std::unique_ptr<TGlyphClass> marks = NewBuiltClass(TGlyphClassSource::gcsUser);
    fWalker->CheckPivotKeyword(KW::kwMark);
    while (fWalker->Pivot()->IsKeyword(KW::kwMark)) {
        TGlyphContainer* glyph = NextEntryGlyph();
        if (glyph != nullptr) {
            marks->AddGlyphByID(glyph->GlyphIndex());
        }
        // A mark has a single anchor per class, hence component 0. It is parsed even for an
        // unknown glyph, which only stays out of the class.
        ParseAnchor(glyph, true, aAnchorClass, 0);
        fWalker->CheckPivotType(TT::ttSemicolon);
        fWalker->NextCheckEOF();
    }
    // When no mark glyph was found, the subtable gets neither a pair nor a mark class for this
    // anchor class.
    if (marks->GlyphCount() == 0) {
        return;
    }
    // The pair and the mark list must refer to the same object, so both use the returned class and
    // not the one built above.
    TGlyphClass* markClass = FinishBuiltClass(std::move(marks), false);
    aSubTable->Pairs().ForceAnchor(markClass, aAnchorClass);
    aSubTable->Marks().Add(markClass);
}

// Reads the `pos` entries of one group and settles the lookup's mark type from their form: `mark`
// before the glyph means mark to mark, `index` after it means mark to ligature. For `pos f_i index
// 1 mark 100 600; pos f_i index 2 mark 300 600;` the base class gets f_i once, and its anchors 0
// and 1 are set.
void TOTLFDParser::ParseMarkBases(TGPOSMarkToXXXLookup* aLookup, TGPOSMarkToXXXLookupSub* aSubTable,
                                  TAnchorClass* aAnchorClass, TGlyphClass* aBaseClass, bool aFirst) {
    (void)aSubTable;
    // Counts the entries with component 1 whose glyph was found. In later groups it is also the
    // position of the next expected base glyph.
    int32_t count = 0;
    // The glyph of the section's last entry with component 1: the ligature every further component
    // entry belongs to.
    const TGlyphContainer* ligature = nullptr;
    // A section may hold marks without a base: the writer gives such a subtable's anchor class its
    // marks alone.
    while (fWalker->Pivot()->IsKeyword(KW::kwPos)) {
        fWalker->NextCheckEOF();
        TOTLFDToken* token = fWalker->Pivot();
        if (token->IsKeyword(KW::kwMark)) {
            // Only the lookup's first subtable, before any base of the group is counted, may turn
            // the lookup into mark to mark. Later entries have to agree with the type.
            if (aLookup->SubTables().Count() == 1 && count == 0) {
                aLookup->SetMarkType(TMarkType::mtMarkToMark);
            } else if (aLookup->MarkType() != TMarkType::mtMarkToMark) {
                fErrors->RaiseUnExpectError(token);
            }
            fWalker->NextCheckEOF();
        } else if (aLookup->MarkType() == TMarkType::mtMarkToMark) {
            fErrors->RaiseExpectError(token, u"mark");
        }
        TGlyphContainer* glyph = FindPivotGlyph();
        int32_t component = 1;
        if (aLookup->MarkType() != TMarkType::mtMarkToMark) {
            // Looks ahead without moving, so that the pivot stays on the glyph when no index
            // follows.
            const TOTLFDToken* next = TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot());
            if (next != nullptr && next->IsKeyword(KW::kwIndex)) {
                fWalker->Next();
                aLookup->SetMarkType(TMarkType::mtMarkToLigature);
                fWalker->NextCheckEOF();
                component = ParseRuleNumber(1, 255);
            } else if (aLookup->MarkType() == TMarkType::mtMarkToLigature) {
                fWalker->NextCheckEOF();
                fErrors->RaiseExpectError(fWalker->Pivot(), u"index");
            }
        }
        // An unknown glyph skips the checks and is not counted. It is missing from the base class
        // too, so the positions of the other glyphs still agree.
        if (glyph != nullptr) {
            if (aFirst) {
                if (component == 1) {
                    if (aBaseClass->HasGlyph(glyph)) {
                        fErrors->RaiseWarning(fWalker->Pivot(), u"Duplicate glyph entry - Ignored");
                    } else {
                        aBaseClass->AddGlyphByID(glyph->GlyphIndex());
                    }
                } else if (ligature == nullptr) {
                    // A further component before any first one: the glyph would never become a base.
                    fErrors->RaiseUnExpectError(fWalker->Pivot());
                } else if (ligature != glyph) {
                    fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Unexpected glyph \"%s\", expecting \"%s\"",
                                              {glyph->fName, ligature->fName});
                }
            } else {
                // A further component belongs to the base counted last. With bases f_i, f_l, the
                // entry f_i index 1 is compared with position 0, f_i index 2 again with 0 (count
                // is now 1), and f_l index 1 with position 1. A group that opens with index 2
                // gives -1 and is rejected.
                const int32_t position = component == 1 ? count : count - 1;
                if (position < 0 || position >= aBaseClass->GlyphCount()) {
                    fErrors->RaiseUnExpectError(fWalker->Pivot());
                }
                const TGlyphContainer* expected = aBaseClass->Glyphs().Items(position);
                if (expected != glyph) {
                    fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Unexpected glyph \"%s\", expecting \"%s\"",
                                              {glyph->fName, expected->fName});
                }
            }
            if (component == 1) {
                ++count;
                ligature = glyph;
            }
        }
        fWalker->NextExpectKeyword(KW::kwMark);
        if (glyph != nullptr) {
            // Components are written from 1 but stored from 0: index 3 goes to anchor 2, and an
            // entry without an index to anchor 0.
            ParseAnchor(glyph, false, aAnchorClass, component - 1);
        } else {
            SkipAnchor();
        }
        fWalker->CheckPivotType(TT::ttSemicolon);
        fWalker->NextCheckEOF();
    }
}

// ---- cursive attachment

void TOTLFDParser::ParseCursive(TLookupBlock& aBlock) {
    PrepareLookup(aBlock, &TGPOSCursiveLookup::Create);
    auto* subTable = static_cast<TGPOSCursiveLookupSub*>(aBlock.Lookup->AddSubTable());
    subTable->SetName(aBlock.SectionName);
    AttachDeclaration(subTable, fWalker->Pivot());
    // All cursive anchors share this one class. Entry and exit of a glyph are told apart by the
    // mark flag alone.
    TAnchorClass* entryExit = fFeatureSet->AnchorClasses()->EntryExitClass();
    // Each class is made at the first glyph found for its side, so a null pointer below means that
    // the side is absent from the run.
    std::unique_ptr<TGlyphClass> entries;
    std::unique_ptr<TGlyphClass> exits;
    fWalker->CheckPivotKeyword(KW::kwCursive);
    while (fWalker->Pivot()->IsKeyword(KW::kwCursive)) {
        TGlyphContainer* glyph = NextEntryGlyph();
        fWalker->NextCheckEOF();
        fWalker->CheckPivotKeyword();
        const TOTLFDToken* side = fWalker->Pivot();
        if (!side->IsKeyword(KW::kwEntry) && !side->IsKeyword(KW::kwExit)) {
            fErrors->RaiseUnExpectError(side);
        }
        const bool entry = side->IsKeyword(KW::kwEntry);
        std::unique_ptr<TGlyphClass>& glyphs = entry ? entries : exits;
        // Duplicates are looked for on one side only, as a glyph may have both an entry and an
        // exit. The anchor of a repeated entry is read and dropped, so the first one stays.
        if (glyph != nullptr && glyphs != nullptr && glyphs->HasGlyph(glyph)) {
            fErrors->RaiseWarning(fWalker->Pivot(), u"Duplicate glyph entry - Ignored");
            SkipAnchor();
        } else if (glyph != nullptr) {
            if (glyphs == nullptr) {
                glyphs = NewBuiltClass(TGlyphClassSource::gcsUser);
            }
            glyphs->AddGlyphByID(glyph->GlyphIndex());
            // Entry anchors are stored as mark anchors and exit anchors as base anchors, which
            // matches the Marks and Bases lists filled below.
            ParseAnchor(glyph, entry, entryExit, 0);
        } else {
            SkipAnchor();
        }
        fWalker->CheckPivotType(TT::ttSemicolon);
        fWalker->NextCheckEOF();
    }
    if (exits != nullptr) {
        subTable->Bases().Add(FinishBuiltClass(std::move(exits), true));
    }
    if (entries != nullptr) {
        subTable->Marks().Add(FinishBuiltClass(std::move(entries), false));
    }
}

} // namespace qm

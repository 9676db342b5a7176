// The feature set's project streams: the version-12 body with its offset table, the older bodies, the
// undo records, whole-set copies and comparison, and what a damaged stream does.
#include "layout/layout_test_bytes.h"
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "outline/anchor_classes.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// A font of four glyphs and a weight axis, and a model over it with something in every block.
class FeatureSetStreams : public ::testing::Test {
protected:
    FeatureSetStreams() {
        // The order fixes the glyph ids that the tests use: b is 1 and d is 3, the two members of
        // the Marks class.
        for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
            fFont.AddGlyph()->fName = name;
        }
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        // The axis runs from 100 to 900 with 400 as default, so the condition 600 .. 900 of
        // AddVariation lies inside it and ends at its maximum.
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        fFont.VariationAxes()->RebuildIds();
    }

    // Glyph classes and lookups only, or every block; with aSubTables the lookups carry subtables
    // (whose records changed at project version 10).
    void BuildModel(TOpenTypeFeatureSet& aSet, bool aEveryBlock, bool aSubTables = true) {
        auto glyphClass = std::make_unique<TGlyphClass>(&aSet, TGlyphClassSource::gcsFont);
        glyphClass->SetName(u"Marks");
        glyphClass->AddGlyphByID(1);
        glyphClass->AddGlyphByID(3);
        // The plain pointer is taken before the move, because glyphClass is null afterwards and
        // the subtable below still has to refer to the class.
        TGlyphClass* marks = glyphClass.get();
        aSet.GlyphClasses()->Add(std::move(glyphClass));

        // The order of the three lookups fixes their ids: Single 0, Context 1, Pair 2. Adding one
        // in between would shift the references that the tests compare.
        TAbstractFeatureSetLookup* single = aSet.AddLookup(11);
        single->SetName(u"Single");
        TAbstractFeatureSetLookup* context = aSet.AddLookup(15);
        context->SetName(u"Context");
        TAbstractFeatureSetLookup* pair = aSet.AddLookup(2);
        pair->SetName(u"Pair");
        if (aSubTables) {
            // The cast depends on the test kinds being registered, which fRegistration does for
            // the life of the fixture.
            auto* sub = static_cast<TStreamTestSubTable*>(context->AddSubTable(u"rules"));
            sub->fValue = 7;
            sub->fClass = marks;
            // A reference from one lookup to another. It has to survive a round trip as a pointer
            // to the reader's own Single, not to the one of the source set.
            sub->fNested = single;
        }
        if (!aEveryBlock) {
            return;
        }
        TOpenTypeFeature* liga = aSet.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
        liga->SetName(u"liga");
        liga->Lookups()->Add(context);
        TOpenTypeFeature* kern = aSet.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
        kern->SetName(u"kern");
        // Pair comes before Single here, the reverse of the set's order. A reader or writer that
        // sorted the list would change the feature's line in Structure.
        kern->Lookups()->Add(pair);
        kern->Lookups()->Add(single);
        // Shares the tag kern, has no lookups and is in no language system. It is there as the
        // target of AddVariation, and it shows that features are told apart by more than their
        // tag.
        TOpenTypeFeature* kernAlt = aSet.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
        kernAlt->SetName(u"kern2");
        TOpenTypeFeatureScript* latn = aSet.AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
        TOpenTypeFeatureLanguage* dflt = aSet.AddLanguage(latn, TOpenTypeLanguageTag(DefaultLanguageTag));
        dflt->Features()->Add(liga);
        dflt->Features()->Add(kern);
        TOpenTypeFeatureLanguage* trk = aSet.AddLanguage(latn, TOpenTypeLanguageTag(FeatureTag("TRK ")));
        trk->Features()->Add(kern);
        TOpenTypeFeatureScript* arab = aSet.AddScript(TOpenTypeScriptTag(ScriptTag("arab")));
        // The arab script has a named language but no default one, so the streams must also carry
        // a script whose default language is null.
        aSet.AddLanguage(arab, TOpenTypeLanguageTag(FeatureTag("URD ")))->Features()->Add(liga);
        // The same two values, 100 and 139, are written by hand in the older parameter block
        // further down. They must stay equal for the content comparison there to hold.
        aSet.FeatureParams()->OTLFFeatureParamOpticalSize()->DesignSize = 100;
        aSet.FeatureParams()->OTLFFeatureParamOpticalSize()->RangeEndAt = 139;
        aSet.AnchorClasses()->CreateClass(u"top");
        aSet.AnchorClasses()->CreateClass(u"bottom");
    }
    // A feature variation from kern to kern2 at wght 600 .. 900 (over a model of BuildModel).
    void AddVariation(TOpenTypeFeatureSet& aSet) {
        TOpenTypeFeatureVariation* variation = aSet.Variations()->AddVariation();
        variation->Conditions()->AddConditionUser(fFont.VariationAxes()->Items(0), 600, 900);
        // Relies on the feature order of BuildModel: 1 is kern and 2 is kern2. A model built
        // without every block has no features, so it cannot be used here.
        variation->Substitutions()->AddSubstitution(aSet.Features()->Items(1), aSet.Features()->Items(2));
    }

    // The bytes serve in two ways: compared with expected bytes they check the writer, and taken
    // before and after an operation they show whether the model has changed.
    static std::vector<uint8_t> Body(TOpenTypeFeatureSet& aSet) {
        TMemoryStream stream;
        aSet.SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    static std::vector<uint8_t> Block(void (*aWrite)(TOpenTypeFeatureSet&, TStream&),
                                      TOpenTypeFeatureSet& aSet) {
        TMemoryStream stream;
        aWrite(aSet, stream);
        return stream.ToBytes();
    }
    static std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& aBytes) {
        auto stream = std::make_unique<TMemoryStream>();
        // An empty vector may have a null data pointer, so nothing is written for it.
        if (!aBytes.empty()) {
            stream->WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        }
        // Writing leaves the position at the end. Without going back to 0 a reader would find
        // nothing to read.
        stream->SetPosition(0);
        return stream;
    }
    // Puts four bytes together with the lowest first, so 20 00 00 00 in hex gives 32. The shifts
    // are done unsigned because a high last byte shifted by 24 would not fit a signed value. The
    // caller must see to it that four bytes are there.
    static int32_t Int32At(const std::vector<uint8_t>& aBytes, size_t aAt) {
        return static_cast<int32_t>(
            static_cast<uint32_t>(aBytes[aAt]) | static_cast<uint32_t>(aBytes[aAt + 1]) << 8 |
            static_cast<uint32_t>(aBytes[aAt + 2]) << 16 | static_cast<uint32_t>(aBytes[aAt + 3]) << 24);
    }
    // What a reader made of the model, told by the references that matter.
    static std::vector<std::u16string> Structure(TOpenTypeFeatureSet& aSet) {
        // The lines print ids, which are right just after a rebuild. The rebuild also means that
        // the set passed in has its ids renewed.
        aSet.RebuildIds();
        std::vector<std::u16string> lines;
        for (TOpenTypeFeatureScript* script : *aSet.Scripts()) {
            auto languageLine = [&](TOpenTypeFeatureLanguage* aLanguage) {
                std::u16string line =
                    script->Tag().ToString() + u"/" + IntToStr(aLanguage->Tag().Signature) + u":";
                for (TOpenTypeFeature* feature : *aLanguage->Features()) {
                    line += u" " + feature->Name() + u"#" + IntToStr(feature->Id234());
                }
                lines.push_back(line);
            };
            // The default language is held apart from the Languages list, so it needs a line of
            // its own. It may be null, as for arab in BuildModel.
            if (script->DefaultLanguage() != nullptr) {
                languageLine(script->DefaultLanguage());
            }
            for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
                languageLine(language);
            }
        }
        for (TOpenTypeFeature* feature : *aSet.Features()) {
            std::u16string line = feature->Name() + u" ->";
            for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                // Name and id together show both the target and its place; kern gives "kern ->
                // Pair#2 Single#0".
                line += u" " + lookup->Name() + u"#" + IntToStr(lookup->Id234());
            }
            lines.push_back(line);
        }
        for (TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
            std::u16string line = lookup->Name() + u" kind " + IntToStr(lookup->GetLookupType());
            for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                auto* own = static_cast<TStreamTestSubTable*>(sub);
                // A missing reference prints as a dash, so one lost in reading changes the line.
                // The subtable of Context gives [7 Marks Single]. The cast needs the set to hold
                // test subtables and no others.
                line += u" [" + IntToStr(own->fValue) + u" " + (own->fClass ? own->fClass->Name() : u"-") +
                        u" " + (own->fNested ? own->fNested->Name() : u"-") + u"]";
            }
            lines.push_back(line);
        }
        // These lines come last, which a test uses when it looks at the final entry. Anchors and
        // feature parameters are not listed, so they need their own checks.
        for (TOpenTypeFeatureVariation* variation : *aSet.Variations()) {
            for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
                lines.push_back(u"variation " + substitution->FeatureFrom()->Name() + u" -> " +
                                substitution->FeatureTo()->Name());
            }
        }
        return lines;
    }

    // Declared first so that the kinds are registered before a set is made and stay so until the
    // sets are gone. fSet in turn takes the address of fFont and therefore comes after it.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(FeatureSetStreams, AnEmptySetWritesOnlyTheFeatureParameterBlockAtOffset32) {
    // The version is followed by eight offsets, 32 bytes in all. Offsets count from behind the
    // version number, so the first block after the table is at 32. The entry in use is number 6,
    // the feature parameters, which are written even for an empty set.
    std::vector<uint8_t> expected = Int32Bytes({12, 0, 0, 0, 0, 0, 0, 32, 0});
    TMemoryStream params;
    fSet.FeatureParams()->SaveToProjectStream(params);
    const std::vector<uint8_t> paramBytes = params.ToBytes();
    expected.insert(expected.end(), paramBytes.begin(), paramBytes.end());
    EXPECT_EQ(Body(fSet), expected);

    // Glyph classes and lookups without anchors: the glyph-class block follows the table at once.
    BuildModel(fSet, false);
    const std::vector<uint8_t> bytes = Body(fSet);
    // Byte 4 holds entry 0, so entry n is found at 4 + 4 * n. The 32 at byte 12 is entry 2, the
    // glyph classes, and byte 16 is entry 3, the lookups.
    EXPECT_EQ(Int32At(bytes, 4), 0);
    EXPECT_EQ(Int32At(bytes, 8), 0);
    EXPECT_EQ(Int32At(bytes, 12), 32);
    EXPECT_GT(Int32At(bytes, 16), 32);
    // These numbers count the version as word 0, so 5, 6 and 8 are the entries 4, 5 and 7:
    // features, scripts and variations, all absent in this model.
    for (size_t entry : {5u, 6u, 8u}) {
        EXPECT_EQ(Int32At(bytes, 4 * entry), 0) << entry;
    }
    EXPECT_GT(Int32At(bytes, 28), Int32At(bytes, 16));
}

TEST_F(FeatureSetStreams, WritingReadingAndWritingAgainGivesTheSameBytesAndTheSameModel) {
    BuildModel(fSet, true);
    const std::vector<uint8_t> first = Body(fSet);
    // Every block but the anchors and the variations, which have nothing to hold.
    for (size_t entry = 0; entry < 8; ++entry) {
        // Compares two truth values: an offset must be there exactly when the entry is neither 1
        // nor 7.
        EXPECT_EQ(Int32At(first, 4 + 4 * entry) > 0, entry != 1 && entry != 7) << entry;
    }
    // The copy is made over the same font, so glyph ids and the axis mean the same to the reader
    // as to the writer.
    TOpenTypeFeatureSet copy(&fFont);
    auto streamHolder = StreamOf(first);
    TMemoryStream& stream = *streamHolder;
    copy.LoadFromProjectStreamEx(stream);
    // The reader must stop exactly behind the last block; bytes left over would mean that a block
    // was skipped or cut short.
    EXPECT_EQ(stream.Position(), stream.Size());
    // The bytes check what the writer puts out, while Structure and EqualContent check the model
    // in memory, so a mistake made alike in reading and writing has less chance to pass.
    EXPECT_EQ(Body(copy), first);
    EXPECT_EQ(Structure(copy), Structure(fSet));
    EXPECT_TRUE(copy.EqualContent(&fSet));
    EXPECT_EQ(copy.AnchorClasses()->Count(), 2);
    EXPECT_EQ(copy.FeatureParams()->OTLFFeatureParamOpticalSize()->RangeEndAt, 139);

    // The undo snapshot of the layout designer: the bare body, read back with version 12 into a set
    // that has changed meanwhile; the stream is left at its end even when it was longer before.
    TMemoryStream snapshot;
    // Old content is put in first, so the save has to overwrite it from the start. The 200 bytes
    // are taken from the saved body, which must be at least that long.
    snapshot.WriteBuffer(first.data(), 200);
    snapshot.SetPosition(0);
    fSet.SaveToProjectStreamRecent(snapshot);
    EXPECT_EQ(snapshot.Position(), snapshot.Size());
    // The change makes the two sets differ before the load. Without it, a load that did nothing
    // would still pass the comparison after it.
    copy.Lookups()->Items(0)->SetName(u"Renamed");
    EXPECT_FALSE(copy.EqualContent(&fSet));
    snapshot.SetPosition(0);
    // The version is given by the caller here, while LoadFromProjectStreamEx takes it from the
    // start of the stream.
    copy.LoadFromProjectStreamRecent(snapshot, 12);
    EXPECT_TRUE(copy.EqualContent(&fSet));
    EXPECT_TRUE(fSet.EqualContent(&fSet));
}

TEST_F(FeatureSetStreams, FeatureVariationsComeLastAndKeepTheirFeatures) {
    // The lookups are left without subtables because the set is also copied below with AssignQM14,
    // and the check is of the set's own lists.
    BuildModel(fSet, true, false);
    AddVariation(fSet);
    const std::vector<uint8_t> first = Body(fSet);
    EXPECT_GT(Int32At(first, 4 + 4 * 7), Int32At(first, 4 + 4 * 6));
    TOpenTypeFeatureSet copy(&fFont);
    auto streamHolder = StreamOf(first);
    copy.LoadFromProjectStreamEx(*streamHolder);
    EXPECT_EQ(streamHolder->Position(), streamHolder->Size());
    EXPECT_EQ(Body(copy), first);
    EXPECT_EQ(Structure(copy), Structure(fSet));
    EXPECT_EQ(Structure(copy).back(), u"variation kern -> kern2");
    ASSERT_EQ(copy.Variations()->Count(), 1);
    EXPECT_EQ(copy.Variations()->Items(0)->Conditions()->Items(0)->Min(), 600);

    // Copies of the whole set carry the variation, pointing at the copy's own features.
    TOpenTypeFeatureSet assigned(&fFont);
    assigned.AssignQM14(&fSet);
    EXPECT_TRUE(assigned.EqualContent(&fSet));
    TVarFeatureSubstitution* substitution = assigned.Variations()->Items(0)->Substitutions()->Items(0);
    // Compared by address with the copy's features. A pointer still leading to fSet's feature
    // would have the same name and pass a check by name.
    EXPECT_EQ(substitution->FeatureFrom(), assigned.Features()->Items(1));
    EXPECT_EQ(substitution->FeatureTo(), assigned.Features()->Items(2));
    // The alternate feature is counted through the variation, the replaced one through the languages.
    EXPECT_EQ(assigned.Features()->Items(2)->RefCount(), 1);

    // Deleting the replaced feature takes the substitution with it.
    assigned.DeleteFeature(assigned.Features()->Items(1));
    // The variation itself stays, now without substitutions. The two features left are liga and
    // kern2.
    EXPECT_EQ(assigned.Variations()->Items(0)->Substitutions()->Count(), 0);
    EXPECT_EQ(assigned.Features()->Count(), 2);
}

TEST_F(FeatureSetStreams, TheOlderBodiesAreRead) {
    TOpenTypeFeatureSet model(&fFont);
    BuildModel(model, true, false);
    // The bodies put together below have no anchor block, so the model gives up its anchor
    // classes; otherwise the content could not be equal after reading.
    model.AnchorClasses()->Clear();
    // The blocks refer to other objects by id, and the feature records below write Id234
    // themselves, so the ids must be right before anything is saved.
    model.RebuildIds();
    TMemoryStream classes;
    model.GlyphClasses()->SaveToProjectStream(classes);
    TMemoryStream lookups;
    model.Lookups()->SaveToProjectStream(lookups);
    TMemoryStream scripts;
    model.Scripts()->SaveToProjectStream(scripts);
    // The feature records by hand: before version 9 they have no FeatureParams size.
    auto features = [&](bool aWithParamsSize) {
        TProjectBytes bytes;
        // The layout of a record is the name, an empty text, four tag bytes, the number of lookups
        // and their ids. For kern the ids are 2 and 0, in the feature's own order.
        bytes.Int(model.Features()->Count());
        for (TOpenTypeFeature* feature : *model.Features()) {
            bytes.Text(feature->Name()).Text(u"");
            const auto tag = feature->Tag().Tag();
            bytes.Raw({static_cast<uint8_t>(tag[0]), static_cast<uint8_t>(tag[1]),
                       static_cast<uint8_t>(tag[2]), static_cast<uint8_t>(tag[3])});
            bytes.Int(feature->Lookups()->Count());
            for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                bytes.Int(lookup->Id234());
            }
            if (aWithParamsSize) {
                bytes.Int(0);
            }
        }
        return bytes.Bytes();
    };
    // The older feature parameters: flag byte, four big-endian values, size names, flag byte, set names,
    // flag byte, and a word other than the character-variant marker.
    const std::vector<uint8_t> oldParams =
        TProjectBytes().Raw({1, 0, 100, 0, 0, 0, 0, 0, 139}).Int(0).Raw({1}).Int(0).Raw({0, 0, 0}).Bytes();

    struct TCase {
        int32_t Version;
        bool ParamsSize;
        bool OldParams;
    };
    // The lookups have no subtables, so the same lookup bytes can serve versions 8, 9 and 10
    // alike. What differs is the size field in the feature records and the parameter block at the
    // end.
    for (const TCase& c : {TCase{10, true, true}, TCase{9, true, true}, TCase{8, false, false}}) {
        std::vector<uint8_t> bytes = Int32Bytes({c.Version});
        // Features name lookups by id and scripts name features, so a block stands behind the one
        // that it points into.
        for (const std::vector<uint8_t>& part :
             {classes.ToBytes(), lookups.ToBytes(), features(c.ParamsSize), scripts.ToBytes()}) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        if (c.OldParams) {
            bytes.insert(bytes.end(), oldParams.begin(), oldParams.end());
        }
        TOpenTypeFeatureSet set(&fFont);
        auto streamHolder = StreamOf(bytes);
        TMemoryStream& stream = *streamHolder;
        set.LoadFromProjectStreamEx(stream);
        EXPECT_EQ(stream.Position(), stream.Size()) << c.Version;
        EXPECT_EQ(Structure(set), Structure(model)) << c.Version;
        // 139 is the last of the four values, written high byte first as 0, 139. The version 8
        // body ends before any parameters, so the field keeps its 0, and full equality with the
        // model is not asked for.
        EXPECT_EQ(set.FeatureParams()->OTLFFeatureParamOpticalSize()->RangeEndAt, c.OldParams ? 139 : 0);
        if (c.OldParams) {
            EXPECT_TRUE(set.EqualContent(&model)) << c.Version;
        }
    }

    // Version 11: the eight blocks one after the other, empty ones included.
    BuildModel(fSet, true);
    TMemoryStream qm14;
    // SaveToProjectStream does not write a version, so the number is put in front by hand for the
    // reader to find.
    StreamWriteInteger(qm14, 11);
    fSet.SaveToProjectStream(qm14);
    TOpenTypeFeatureSet set(&fFont);
    // Loading replaces the content. If this lookup survived, the set would have one lookup too
    // many and the comparisons would fail.
    set.AddLookup(11); // emptied first
    qm14.SetPosition(0);
    set.LoadFromProjectStreamEx(qm14);
    EXPECT_EQ(qm14.Position(), qm14.Size());
    EXPECT_TRUE(set.EqualContent(&fSet));
    // A set read from the version 11 form writes the same version 12 body as the set that it came
    // from.
    EXPECT_EQ(Body(set), Body(fSet));
}

TEST_F(FeatureSetStreams, AnUnknownVersionIsRefusedBeforeAnythingIsRead) {
    BuildModel(fSet, true);
    // The set is filled beforehand, so a loader that emptied it and then refused the version would
    // be noticed.
    const std::vector<uint8_t> before = Body(fSet);
    for (int32_t version : {1, 14, -1, 0}) {
        auto streamHolder = StreamOf(Int32Bytes({version, 0, 0, 0}));
        TMemoryStream& stream = *streamHolder;
        try {
            fSet.LoadFromProjectStreamEx(stream);
            ADD_FAILURE() << version;
        } catch (const EFeatureSetException& e) {
            // The message shows the version as eight hex digits, so 14 reads 0000000E.
            EXPECT_EQ(e.Message(), Format(u"Unsupported OpenType feature format %.8x", {version}));
        }
        EXPECT_EQ(Body(fSet), before);
    }
    // Nothing follows the version here. The same exception is still expected, which shows that the
    // version is judged before the table is read.
    auto streamHolder = StreamOf(Int32Bytes({-1}));
    TMemoryStream& stream = *streamHolder;
    EXPECT_THROW(fSet.LoadFromProjectStreamEx(stream), EFeatureSetException);
    EXPECT_EQ(Format(u"Unsupported OpenType feature format %.8x", {-1}),
              u"Unsupported OpenType feature format FFFFFFFF");
}

TEST_F(FeatureSetStreams, DamagedOffsetsAndCountsGiveAClearError) {
    BuildModel(fSet, true);
    const std::vector<uint8_t> good = Body(fSet);
    struct TCase {
        const char* What;
        size_t Entry;  // offset-table entry to overwrite
        int32_t Value; // its new value
        const char16_t* Block;
    };
    // Offsets 4 and 31 fall inside the 32-byte table. The size of the whole body counts the 4
    // version bytes, which offsets do not, so as an offset it lies 4 bytes behind the end. Entry 7
    // was 0, since the model has no variations, and is set just for this case.
    for (const TCase& c :
         {TCase{"into the table", 3, 4, u"lookup"}, TCase{"past the end", 4, 1 << 30, u"feature"},
          TCase{"just past the end", 7, static_cast<int32_t>(good.size()), u"variation"},
          TCase{"into the table", 0, 31, u"anchor-class"}}) {
        std::vector<uint8_t> bytes = good;
        const std::vector<uint8_t> value = Int32Bytes({c.Value});
        // Overwrites one entry in place; entry 3, for example, starts at byte 16. The length of
        // the body does not change.
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(4 + 4 * c.Entry));
        TOpenTypeFeatureSet set(&fFont);
        auto streamHolder = StreamOf(bytes);
        TMemoryStream& stream = *streamHolder;
        try {
            set.LoadFromProjectStreamEx(stream);
            ADD_FAILURE() << c.What;
        } catch (const EFeatureSetException& e) {
            // The message must name the block, so that the entry at fault can be told. The offset
            // printed behind it is not compared.
            EXPECT_NE(e.Message().find(std::u16string(u"Invalid ") + c.Block + u" block offset "),
                      std::u16string::npos)
                << c.What;
        }
    }

    // A negative offset counts as absent: that block is skipped and its list stays empty.
    {
        std::vector<uint8_t> bytes = good;
        const std::vector<uint8_t> value = Int32Bytes({-5});
        // Byte 4 is the start of entry 0, the anchor classes.
        std::copy(value.begin(), value.end(), bytes.begin() + 4);
        TOpenTypeFeatureSet set(&fFont);
        auto streamHolder = StreamOf(bytes);
        TMemoryStream& stream = *streamHolder;
        set.LoadFromProjectStreamEx(stream);
        EXPECT_EQ(set.AnchorClasses()->Count(), 0);
        // The blocks behind the skipped one are still read in full: Single, Context and Pair are
        // all there.
        EXPECT_EQ(set.Lookups()->Count(), 3);
    }

    // A truncated table, and a hostile count inside a block.
    for (std::vector<uint8_t> bytes :
         {Int32Bytes({12, 0, 0, 0}), Int32Bytes({12, 0, 0, 0, 32, 0, 0, 0, 0, 0x7FFFFFFF, 1})}) {
        TOpenTypeFeatureSet set(&fFont);
        auto streamHolder = StreamOf(bytes);
        TMemoryStream& stream = *streamHolder;
        // The first stream ends after three of the eight offsets. The second has a valid lookup
        // offset of 32, but the count found there is 2147483647 with just 4 bytes left. Both must
        // end in a read error and not in an offset error.
        EXPECT_THROW(set.LoadFromProjectStreamEx(stream), EReadError);
    }
}

TEST_F(FeatureSetStreams, UndoRecordsRestoreWhatTheyRecorded) {
    BuildModel(fSet, true, false);
    const std::vector<uint8_t> before = Body(fSet);

    // Glyph deletion: the record is made before the glyphs' entries go, and read back after.
    fFont.Items(3)->fStates.Include(TGlyphContainerState::gsDeletePending);
    TMemoryStream record;
    fSet.SaveToUndoStream(record);
    fSet.DeleteMarkedGlyphs();
    EXPECT_EQ(fSet.GlyphClasses()->Items(0)->GlyphCount(), 1);
    // The glyph itself was never taken out of the font, just marked. With the mark cleared, id 3
    // in the record again names an ordinary glyph.
    fFont.Items(3)->fStates.Exclude(TGlyphContainerState::gsDeletePending);
    record.SetPosition(0);
    fSet.LoadFromUndoStream(record);
    EXPECT_EQ(record.Position(), record.Size());
    EXPECT_EQ(fSet.GlyphClasses()->Items(0)->GlyphCount(), 2);
    EXPECT_EQ(Body(fSet), before);

    TMemoryStream masters;
    fSet.SaveToUndoStreamMasters(masters);
    masters.SetPosition(0);
    // Read back into an unchanged set, the record must be used up completely and leave the body as
    // it was.
    fSet.LoadFromUndoStreamMasters(masters);
    EXPECT_EQ(masters.Position(), masters.Size());
    EXPECT_EQ(Body(fSet), before);
}

TEST_F(FeatureSetStreams, CopiesAndMergesTranslateEveryReference) {
    // Subtables copy themselves (their own tests); the set's part is every list and reference.
    BuildModel(fSet, true, false);
    TOpenTypeFeatureSet copy(&fFont);
    // The target starts with an anchor class and a lookup of its own. Both must be gone after the
    // assignment, unlike in the merge further down.
    copy.AnchorClasses()->CreateClass(u"own");
    copy.AddLookup(2);
    copy.AssignQM14(&fSet);
    EXPECT_EQ(copy.UpdateCount(), 0);
    EXPECT_TRUE(copy.EqualContent(&fSet));
    EXPECT_EQ(Structure(copy), Structure(fSet));
    // Every reference points into the copy.
    for (TOpenTypeFeature* feature : *copy.Features()) {
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            // Checked by address, because a pointer into the source set would print the same name
            // and id in Structure.
            EXPECT_TRUE(copy.Lookups()->Contains(lookup));
        }
    }
    // The copy's own counts are up to date: the batch ended with a recount.
    EXPECT_EQ(copy.Features()->Items(1)->RefCount(), 2);

    TOpenTypeFeatureSet merged(&fFont);
    merged.AnchorClasses()->CreateClass(u"own");
    // top exists on both sides and must not be doubled. The merge adds just bottom, which gives
    // own, top, bottom.
    merged.AnchorClasses()->CreateClass(u"top");
    merged.Merge(&fSet);
    ASSERT_EQ(merged.AnchorClasses()->Count(), 3);
    EXPECT_EQ(merged.AnchorClasses()->Items(0)->Name(), u"own");
    EXPECT_EQ(merged.AnchorClasses()->Items(2)->Name(), u"bottom");
    // Structure leaves anchors out, and merged had no lookups or features before, so the lines
    // match ids and all. EqualContent does look at the anchor classes and finds own, which fSet
    // lacks.
    EXPECT_EQ(Structure(merged), Structure(fSet));
    EXPECT_FALSE(merged.EqualContent(&fSet));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm

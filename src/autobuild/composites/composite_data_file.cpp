// The composites data file: a "Data" root holding "Composites" elements, each holding "Composite"
// recipes. Element names are matched ignoring case; an element's value is the text of its only child
// node (several child nodes, or one that is no text, read as empty text).

#include "autobuild/composites/common_composites.h"
#include "foundation/code_and_number_text.h"
#include "platform/xml_dom.h"
#include "rtl/strings.h"

#include <memory>

namespace qm {

// Builds recipes from the DOM tree into the one set it is given. A recipe is filled completely
// before the set receives it, so an error midway drops that recipe but leaves the ones read
// earlier in the set. Inside a recipe an unknown element is an error; at the two outer levels it
// is skipped in silence.
class TCompositeDataReader {
public:
    explicit TCompositeDataReader(TCommonCompositesInstance& aSet) : fSet(aSet) {}

    void ReadDocument(const TXmlNode& aRoot) {
        // A root with another name is no error: nothing is read and the set stays as it was.
        if (!NameIs(aRoot, u"Data")) {
            return;
        }
        for (TXmlNode list = aRoot.FirstChild(); list; list = list.NextSibling()) {
            if (!list.IsElement() || !NameIs(list, u"Composites")) {
                continue;
            }
            for (TXmlNode item = list.FirstChild(); item; item = item.NextSibling()) {
                if (item.IsElement() && NameIs(item, u"Composite")) {
                    // The location gets finer as reading goes down: the recipe here, then its
                    // children and their children. Nothing moves it back on the way up, so it
                    // names the element entered last.
                    Enter(item);
                    ReadComposite(item);
                }
            }
        }
    }

private:
    static bool NameIs(const TXmlNode& aNode, std::u16string_view aName) {
        return SameText(aNode.NodeName(), aName);
    }
    static std::u16string Value(const TXmlNode& aNode) {
        // An empty element has no child and so also reads as empty text, the same as one with
        // several children. Callers cannot tell the two apart.
        if (aNode.ChildCount() != 1) {
            return {};
        }
        const TXmlNode child = aNode.FirstChild();
        return child.IsText() ? child.Text() : std::u16string();
    }
    // Just the word "true", in any case, counts as true. Texts such as "1" or "yes", and empty
    // text, read as false without an error.
    static bool BoolValue(const TXmlNode& aNode) { return SameText(Value(aNode), u"TRUE"); }
    static int32_t IntValue(const TXmlNode& aNode) { return StrToInt(Value(aNode)); }

    // Where an error of the element being read is reported.
    void Enter(const TXmlNode& aNode) { fSet.fLastErrorLocation = aNode.Location(); }

    // Does not return, so the else branches that call it end the whole load and the remaining
    // recipes are not read. aAt is the name of the recipe, member or rule that holds the element,
    // which need not be its direct parent.
    [[noreturn]] static void Unknown(const TXmlNode& aNode, const std::u16string& aAt) {
        TCommonCompositesInstance::StaticClass().RaiseError(u"Unknown attribute <%s> at <%s>",
                                                            {aNode.NodeName(), aAt});
    }

    // Children may come in any order. A repeated single-value element overwrites the earlier one,
    // while "Member" and the two alignment elements add up. The order of the members matters:
    // TComposition::FindComposite compares them with a glyph's components position by position.
    void ReadComposite(const TXmlNode& aNode) {
        auto composite = std::make_unique<TCommonComposite>(&fSet);
        TCommonComposite& c = *composite;
        for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement()) {
                continue;
            }
            Enter(child);
            if (NameIs(child, u"GlyphMapping")) {
                c.fCodePoint = IntValue(child);
            } else if (NameIs(child, u"GlyphName")) {
                c.fGlyphName = Trim(Value(child));
            } else if (NameIs(child, u"InheritLSB")) {
                // On a recipe the inherit elements hold numbers. The elements of the same name
                // inside a "Member" are read as true or false instead.
                c.FInheritLSB = IntValue(child);
            } else if (NameIs(child, u"InheritRSB")) {
                c.FInheritRSB = IntValue(child);
            } else if (NameIs(child, u"InheritSB")) {
                // Two spellings are accepted for the next value and both fill the same field, so
                // the later one wins if a recipe has both.
                c.FInheritSB = IntValue(child);
            } else if (NameIs(child, u"InheritAW") || NameIs(child, u"InheritAdvanceWidth")) {
                c.FInheritAW = IntValue(child);
            } else if (NameIs(child, u"InheritFromGlyphLSB")) {
                c.FInheritFromGlyphLSB = Trim(Value(child));
            } else if (NameIs(child, u"InheritFromGlyphRSB")) {
                c.FInheritFromGlyphRSB = Trim(Value(child));
            } else if (NameIs(child, u"InheritFromGlyphSB")) {
                c.FInheritFromGlyphSB = Trim(Value(child));
            } else if (NameIs(child, u"InheritFromGlyphAW")) {
                c.FInheritFromGlyphAW = Trim(Value(child));
            } else if (NameIs(child, u"LSB")) {
                c.FLSB = IntValue(child);
                // The flag records that the value was given at all, so an explicit 0 can be told
                // from a missing element. The same holds for RSB, SB and AdvanceWidth below.
                c.FSetLSB = true;
            } else if (NameIs(child, u"RSB")) {
                c.FRSB = IntValue(child);
                c.FSetRSB = true;
            } else if (NameIs(child, u"SB")) {
                c.FSB = IntValue(child);
                c.FSetSB = true;
            } else if (NameIs(child, u"AdvanceWidth")) {
                c.FAdvanceWidth = IntValue(child);
                c.FSetAdvanceWidth = true;
            } else if (NameIs(child, u"SwapSB")) {
                c.FSwapSB = BoolValue(child);
            } else if (NameIs(child, u"Member")) {
                c.Add(ReadMember(child));
            } else if (NameIs(child, u"AlignHorizontal")) {
                // Both directions share one reader; the object created here decides which kind of
                // rule results.
                c.AddAlignment(ReadAlign(child, std::make_unique<TCommonCompositeAlignHorizontal>()));
            } else if (NameIs(child, u"AlignVertical")) {
                c.AddAlignment(ReadAlign(child, std::make_unique<TCommonCompositeAlignVertical>()));
            } else {
                Unknown(child, TCommonComposite::GetName());
            }
        }
        // The set takes ownership, and this is reached only after all children were read without
        // an error.
        fSet.Add(std::move(composite));
    }

    std::unique_ptr<TCommonCompositeMember> ReadMember(const TXmlNode& aNode) {
        auto member = std::make_unique<TCommonCompositeMember>();
        TCommonCompositeMember& m = *member;
        const TXmlAttribute only = aNode.FirstAttribute();
        // The id counts only when it is the sole attribute. With a second attribute beside it, or
        // under another name, FObjectId keeps its initial value and no error is raised.
        if (only && !only.Next() && SameText(Utf8ToUtf16(only.NameUtf8()), u"id")) {
            m.FObjectId = Trim(Utf8ToUtf16(only.ValueUtf8()));
        }
        for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement()) {
                continue;
            }
            Enter(child);
            if (NameIs(child, u"GlyphMapping")) {
                // Code points and glyph names pile up as alternatives for one member. Their order
                // counts: the first code point becomes the component's master code point, and
                // TGlyphComposer::FindGlyph takes the first alternative the font has.
                m.fCodePoints.Add(IntValue(child));
            } else if (NameIs(child, u"GlyphName")) {
                m.fGlyphNames.Add(Trim(Value(child)));
            } else if (NameIs(child, u"TreatAsUppercase")) {
                m.FTreatAsUppercase = BoolValue(child);
            } else if (NameIs(child, u"TreatAsLowercase")) {
                m.FTreatAsLowercase = BoolValue(child);
            } else if (NameIs(child, u"Base")) {
                // Base and Pos keep their text as written, spaces included, unlike the glyph names
                // above, which are trimmed.
                m.FBase = Value(child);
            } else if (NameIs(child, u"Pos")) {
                m.FPos = Value(child);
            } else if (NameIs(child, u"XPos")) {
                m.SetXPos(static_cast<int16_t>(IntValue(child)));
            } else if (NameIs(child, u"YPos")) {
                m.SetYPos(static_cast<int16_t>(IntValue(child)));
            } else if (NameIs(child, u"XScale")) {
                m.SetXScale(StrToFloatInvariant(Value(child)));
            } else if (NameIs(child, u"YScale")) {
                m.SetYScale(StrToFloatInvariant(Value(child)));
            } else if (NameIs(child, u"UseMetrics")) {
                m.SetUseMetrics(BoolValue(child));
            } else if (NameIs(child, u"InheritLSB")) {
                m.FInheritLSB = BoolValue(child);
            } else if (NameIs(child, u"InheritRSB")) {
                m.FInheritRSB = BoolValue(child);
            } else {
                Unknown(child, TCommonCompositeMember::GetName());
            }
        }
        return member;
    }

    // Unknown or empty text gives apNone rather than an error. The text is not trimmed, so "Left"
    // and "left" match but " Left" does not.
    static TAlignmentPosition PositionFromText(const std::u16string& aText) {
        struct TPositionName {
            const char16_t* Name;
            TAlignmentPosition Position;
        };
        static constexpr TPositionName kNames[] = {
            {u"Left", TAlignmentPosition::apLeft},
            {u"Right", TAlignmentPosition::apRight},
            {u"Center", TAlignmentPosition::apCenter},
            {u"Top", TAlignmentPosition::apTop},
            {u"Bottom", TAlignmentPosition::apBottom},
            {u"Middle", TAlignmentPosition::apMiddle},
            {u"BaseLine", TAlignmentPosition::apBaseLine},
            {u"0", TAlignmentPosition::apBaseLine},
            {u"xHeight", TAlignmentPosition::apxHeight},
            {u"CapHeight", TAlignmentPosition::apCapHeight},
            {u"WinAscent", TAlignmentPosition::apWinAscent},
            {u"WinDescent", TAlignmentPosition::apWinDescent},
            {u"TypoAscender", TAlignmentPosition::apTypoAscender},
            {u"TypoDescender", TAlignmentPosition::apTypoDescender},
        };
        // "0" is a second name for the baseline, so two entries lead to the same position.
        for (const TPositionName& entry : kNames) {
            if (SameText(aText, entry.Name)) {
                return entry.Position;
            }
        }
        return TAlignmentPosition::apNone;
    }

    // Splits an offset into number and unit. "0.5em" gives 0.5 with aotEm, "12%" gives 0.12 with
    // aotPercentage, and "12" gives 12 with aotValue. A unit counts only at the very end of the
    // text.
    static void ReadOffset(const std::u16string& aText, double& aOffset, TAlignmentOffsetType& aType) {
        const std::u16string lower = LowerCase(aText);
        const size_t em = lower.find(u"em");
        // For "0.5em" the unit is found at 3, and 3 + 2 equals the length 5. With a trailing space
        // the sum falls short and the text goes on to the later cases.
        if (em != std::u16string::npos && em + 2 == lower.size()) {
            aType = TAlignmentOffsetType::aotEm;
            aOffset = StrToFloatInvariant(std::u16string_view(aText).substr(0, em));
            return;
        }
        const size_t percent = aText.find(u'%');
        if (percent != std::u16string::npos && percent + 1 == aText.size()) {
            aType = TAlignmentOffsetType::aotPercentage;
            // Percentages are stored as fractions, so users of the offset must not divide by 100
            // again.
            aOffset = StrToFloatInvariant(std::u16string_view(aText).substr(0, percent)) / 100;
            return;
        }
        aType = TAlignmentOffsetType::aotValue;
        aOffset = StrToFloatInvariant(aText);
    }

    // The children of "Source" or "Dest" into one side of the rule.
    void ReadSide(const TXmlNode& aNode, const std::u16string& aAt, std::u16string& aMember,
                  TAlignmentMemberType& aMemberType, TAlignmentPosition& aPosition, double& aOffset,
                  TAlignmentOffsetType& aOffsetType) {
        // The target fields come in as references so that one loop serves both sides. A field
        // whose element is missing keeps the value the rule object was created with.
        for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement()) {
                continue;
            }
            Enter(child);
            if (NameIs(child, u"Member")) {
                aMember = Value(child);
                // The member type changes only together with a member name; without a "Member"
                // element the rule's initial type stays.
                aMemberType = TAlignmentMemberType::amtCompositeGlyphMember;
            } else if (NameIs(child, u"Position")) {
                aPosition = PositionFromText(Value(child));
            } else if (NameIs(child, u"Offset")) {
                ReadOffset(Value(child), aOffset, aOffsetType);
            } else {
                Unknown(child, aAt);
            }
        }
    }

    std::unique_ptr<TCommonCompositeAlign> ReadAlign(const TXmlNode& aNode,
                                                     std::unique_ptr<TCommonCompositeAlign> aAlign) {
        TCommonCompositeAlign& a = *aAlign;
        // The name is taken once from the concrete rule and also passed down to ReadSide, so
        // errors inside "Source" or "Dest" name the rule and not the side.
        const std::u16string at = a.GetName();
        for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement()) {
                continue;
            }
            Enter(child);
            if (NameIs(child, u"Source")) {
                ReadSide(child, at, a.FSourceMember, a.FSourceMemberType, a.FSourcePosition, a.FSourceOffset,
                         a.FSourceOffsetType);
            } else if (NameIs(child, u"Dest")) {
                ReadSide(child, at, a.FDestMember, a.FDestMemberType, a.FDestPosition, a.FDestOffset,
                         a.FDestOffsetType);
            } else {
                Unknown(child, at);
            }
        }
        return aAlign;
    }

    // Held by reference: the set must outlive the reader, which holds here because LoadFromFile
    // keeps the reader on its own stack.
    TCommonCompositesInstance& fSet;
};

void TCommonCompositesInstance::LoadFromFile(const std::u16string& Filename) {
    // Cleared first so that a failure to load the file itself does not show a location left from
    // an earlier run.
    fLastErrorLocation.clear();
    TXmlDocument document;
    document.LoadFromFile(Filename);
    TCompositeDataReader reader(*this);
    // Recipes are added to whatever the set already holds; nothing is removed here.
    reader.ReadDocument(document.DocumentElement());
    // Reached only on success, so a location still set after a failed load points at the element
    // that was being read.
    fLastErrorLocation.clear();
}

} // namespace qm

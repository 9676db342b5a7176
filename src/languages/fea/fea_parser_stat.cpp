// The STAT table block of the feature-file parser (DesignAxis, AxisValue, ElidedFallbackName and
// ElidedFallbackNameID) and the per-master metric values of the hhea, vhea and OS/2 blocks.
//
// Nothing here changes the font while the source is read: the style attributes, the axes the block
// names and the metrics are table edits, made once the compile succeeded. The edits find axes by tag
// when they run, so an AxisValue may name an axis a DesignAxis statement of the same block adds.
#include "fontcontainer/font_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Reads the STAT block and the metric fields of other table blocks, and turns each statement into
// an edit queued with AddTableEdit. The parsing half runs on the token walker and collects plain
// values: tags, numbers and (language, text) pairs. The edit half is a lambda that holds those
// values by copy and resolves axes again when it runs. The two halves of the STAT block also meet
// in fDesignAxisTags, which a DesignAxis statement fills so that a later AxisValue can name an
// axis the font does not have yet. Statement parsers leave the walker on their last token, and the
// calling loop steps on from there.
constexpr int32_t kWindowsPlatform = 3;

// Widens the tag character by character, because the warning texts take UTF-16 arguments. Nothing
// is trimmed, so a tag padded with spaces keeps them.
std::u16string StatTagText(const TTag& aTag) {
    std::u16string text;
    for (int i = 0; i < aTag.Count(); ++i) {
        text += static_cast<char16_t>(aTag[i]);
    }
    return text;
}

// Metric numbers of the table blocks: 0 .. 19 and 23 .. 28 are fields of the master's metrics, 20 .. 22
// of its extended metrics.
int32_t TVariationMetrics::*MetricField(int32_t aMetric) {
    // The position in this table is the metric number, so the order must not change. The three
    // null entries hold the places of 20 to 22, which live in another structure; without them 23
    // would no longer reach f_vcof.
    static constexpr int32_t TVariationMetrics::*kFields[] = {&TVariationMetrics::f_hasc,
                                                              &TVariationMetrics::f_hdsc,
                                                              &TVariationMetrics::f_hlgp,
                                                              &TVariationMetrics::f_hcla,
                                                              &TVariationMetrics::f_hcld,
                                                              &TVariationMetrics::f_xhgt,
                                                              &TVariationMetrics::f_cpht,
                                                              &TVariationMetrics::f_sbxs,
                                                              &TVariationMetrics::f_sbxo,
                                                              &TVariationMetrics::f_sbys,
                                                              &TVariationMetrics::f_sbyo,
                                                              &TVariationMetrics::f_spxs,
                                                              &TVariationMetrics::f_spxo,
                                                              &TVariationMetrics::f_spys,
                                                              &TVariationMetrics::f_spyo,
                                                              &TVariationMetrics::f_strs,
                                                              &TVariationMetrics::f_stro,
                                                              &TVariationMetrics::f_hcof,
                                                              &TVariationMetrics::f_hcrs,
                                                              &TVariationMetrics::f_hcrn,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              &TVariationMetrics::f_vcof,
                                                              &TVariationMetrics::f_vcrs,
                                                              &TVariationMetrics::f_vcrn,
                                                              &TVariationMetrics::f_vasc,
                                                              &TVariationMetrics::f_vdsc,
                                                              &TVariationMetrics::f_vlgp};
    // Stops the build when an entry is added or removed without adapting the bound in the next
    // line.
    static_assert(std::size(kFields) == 29);
    // The range is tested before the table is read, so a negative number or one from 29 up gives
    // null instead of an access outside the array.
    return aMetric >= 0 && aMetric < 29 ? kFields[aMetric] : nullptr;
}

// Writes one metric into one master. The numbers 20 to 22 go to the extended metrics, the others
// through the member pointer from MetricField; a number without a field changes nothing.
void SetMasterMetric(TFontMaster& aMaster, int32_t aMetric, int32_t aValue) {
    // Only metric 4 changes its sign: a source value of -250 is stored as 250. The flip is made
    // here, at the single place both kinds of edit pass through, so callers hand over the value as
    // written.
    if (aMetric == 4) {
        // The table keeps the descent below the baseline as a positive number.
        aValue = -aValue;
    }
    switch (aMetric) {
    case 20:
        aMaster.MetricsEx()->fAscender = aValue;
        return;
    case 21:
        aMaster.MetricsEx()->fDescender = aValue;
        return;
    case 22:
        aMaster.MetricsEx()->fLineGap = aValue;
        return;
    default:
        // The null test is needed because a null member pointer must not be applied to the
        // metrics.
        if (int32_t TVariationMetrics::*field = MetricField(aMetric)) {
            aMaster.Metrics()->*field = aValue;
        }
    }
}

// What an AxisValue statement gives, stored once the compile succeeded.
struct TStatAxisValueEntry {
    // The STAT axis value format: 1 for one location, 2 for a range, 3 for a linked value, 4 for
    // several axes. It stays 0 until a location is read, and such an entry is not stored.
    uint16_t Format = 0;
    uint16_t Flags = 0;
    // Language id and text of each Windows name record, in source order.
    std::vector<std::pair<int32_t, std::u16string>> Names;
    // Axis tag and nominal value per location. The tag is kept, not the axis, since the axis may
    // be created only by an earlier edit.
    std::vector<std::pair<TTag, double>> Values;
    // The range limits and the linked value are written whatever the format is, so they stay 0
    // where the statement gives none.
    double RangeMin = 0;
    double RangeMax = 0;
    double Linked = 0;
};

} // namespace

// ---- per-master metric values

void TFEAParser::ParseMetricValue(TFEAToken* aToken, int32_t aMetric) {
    // On entry the walker is on the metric's keyword; this moves it to the value, which is either
    // one number for all masters or a parenthesised list with a value per location.
    fWalker->NextCheckEOF();
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    // A null master means every master here. The masters are then listed when the edit runs, not
    // now, while a given master is captured as a pointer and must still exist at that time.
    auto store = [this, aMetric](TFontMaster* aMaster, int32_t aValue) {
        AddTableEdit(u"metrics", [aMaster, aMetric, aValue](TFontContainer& aFont) {
            if (aMaster != nullptr) {
                SetMasterMetric(*aMaster, aMetric, aValue);
                return;
            }
            for (TFontMaster* master : *aFont.FontMasters()) {
                SetMasterMetric(*master, aMetric, aValue);
            }
        });
    };
    if (fWalker->Pivot()->fTokenType != TFEATokenType::ttParenthesisOpen) {
        // A plain number such as 800 goes to all masters, since a metric without locations does
        // not vary.
        store(nullptr, ParseInteger(-32768, 32767));
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        return;
    }
    // The list may give the default master's value once, as a number without a location; this
    // remembers that it was seen.
    bool defaultSet = false;
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisClose) {
            break;
        }
        // A value may open with a dash, so the two dash tokens count as the start of a number too.
        // What starts with neither must be a location.
        if (IsNumberToken() || token->fTokenType == TFEATokenType::ttDash ||
            token->fTokenType == TFEATokenType::ttDashSALeft) {
            if (defaultSet) {
                fErrors->RaiseExpectError(token, u"Can not set value for default instance twice");
            }
            defaultSet = true;
            const int32_t value = ParseInteger(-32768, 32767);
            TFontMaster* master = font != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
            // Without a font there is no default master, and the value is read and left unused.
            // The test also matters because passing null to store would overwrite the metric in
            // every master.
            if (master != nullptr) {
                store(master, value);
            }
            continue;
        }
        if (token->fTokenType != TFEATokenType::ttAt && token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        // ParseLocatedMaster has to end on the first token of the value, because ParseInteger
        // reads from the current token.
        TFontMaster* master = ParseLocatedMaster();
        const int32_t value = ParseInteger(-32768, 32767);
        // The value is read before this test so that the walker moves on even when no master
        // results; null must not reach store, where it stands for all masters.
        if (master != nullptr) {
            store(master, value);
        }
    }
    (void)aToken;
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

// ---- table STAT

void TFEAParser::ParseTableSTAT() {
    if (fIgnoreTables) {
        fErrors->RaiseWarning(fWalker->Pivot(),
                              u"No font to set the STAT table of: the block is read and dropped");
    }
    // Queued ahead of the block's own edits, so that the axis values already in the font go before
    // the new ones are added; queued later, it would remove those as well. Axes and fallback names
    // are not cleared.
    AddTableEdit(u"STAT", [](TFontContainer& aFont) { aFont.StyleAttributes()->StatAxisValues.Clear(); });
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            // Leaves the walker on the token after the closing brace for the caller.
            fWalker->NextCheckEOF();
            return;
        }
        if (token->IsKeyword(TFEAKeyword::kwinclude)) {
            ParseInclude();
            continue;
        }
        if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        const std::u16string& field = token->fValue;
        if (field == u"ElidedFallbackName") {
            ParseStatElidedFallbackName();
        } else if (field == u"ElidedFallbackNameID") {
            fWalker->NextCheckEOF();
            const int32_t nameID = ParseBoundedInteger(fWalker->Pivot(), 0, 65535);
            fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
            // Only the number is captured. The names belonging to it are looked up when the edit
            // runs, so they come from the font as it is then.
            AddTableEdit(u"STAT", [nameID](TFontContainer& aFont) {
                TStyleAttributes& attributes = *aFont.StyleAttributes();
                aFont.AssignNameValuesByID(attributes.ElidedFallbackNames, nameID);
            });
        } else if (field == u"DesignAxis") {
            ParseStatDesignAxis();
        } else if (field == u"AxisValue") {
            ParseStatAxisValue();
        } else {
            fErrors->RaiseUnExpectError(token);
        }
    }
}

// Name statements up to "}", entered on "{"; the Windows records go to aNames as (language, text).
static void ParseStatNames(TFEAParser& aParser, std::vector<std::pair<int32_t, std::u16string>>& aNames) {
    // Each round begins with a step, so the caller must stand on the opening brace. The function
    // returns on the closing brace without passing it.
    TFEATokenWalker& walker = aParser.Walker();
    for (;;) {
        walker.NextCheckEOF();
        TFEAToken* token = walker.Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            return;
        }
        if (token->fTokenType != TFEATokenType::ttIdentifier || token->fValue != u"name") {
            aParser.Errors()->RaiseUnExpectError(token);
        }
        walker.NextCheckEOF();
        // Kept because ParseNameRecord moves the walker, and the warning should point at the start
        // of the record.
        TFEAToken* first = walker.Pivot();
        const TFEANameRecord record = aParser.ParseNameRecord();
        // A record for another platform is read completely and then skipped with a warning, so the
        // names after it are still taken.
        if (record.PlatformId != kWindowsPlatform) {
            aParser.Errors()->RaiseWarning(
                first, u"Ignoring obsolete name platform; only Windows platform (3) is used");
            continue;
        }
        aNames.emplace_back(record.LanguageId, record.Content);
    }
}

// Reads the tag, the ordering number and the braced names. For example, wght 0 { name "Weight"; }
// queues an edit that sets ordering 0 and one name on the axis wght.
void TFEAParser::ParseStatDesignAxis() {
    fWalker->NextExpectType(TFEATokenType::ttIdentifier);
    const TTag tag = ReadTagValue();
    fWalker->NextCheckEOF();
    const int32_t ordering = ReadPlainInteger();
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    std::vector<std::pair<int32_t, std::u16string>> names;
    ParseStatNames(*this, names);
    // Steps from the inner closing brace to the token after it; the loop in ParseTableSTAT then
    // steps past that one.
    fWalker->NextCheckEOF();
    // Recorded while parsing, since the axis itself appears only when the edit runs.
    // ParseStatAxisValue looks here before it warns about an unknown axis, so the DesignAxis
    // statement has to come before the AxisValue that uses it.
    fDesignAxisTags.push_back(tag);
    AddTableEdit(u"STAT", [tag, ordering, names](TFontContainer& aFont) {
        // An axis that already has this tag is reused and only gets its ordering and names, so a
        // variation axis of the font is not doubled.
        TVariationAxis* axis = aFont.VariationAxes()->FindByTag(tag);
        if (axis == nullptr) {
            // An axis of the style attributes only: no master or instance has a coordinate on it.
            axis = aFont.AddVariationAxis(-1, true);
            axis->AxisTag = tag;
        }
        axis->axisOrdering = static_cast<uint16_t>(ordering);
        for (const auto& [language, text] : names) {
            axis->Names.ForceName(language, text);
        }
    });
}

void TFEAParser::ParseStatElidedFallbackName() {
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    std::vector<std::pair<int32_t, std::u16string>> names;
    ParseStatNames(*this, names);
    fWalker->NextCheckEOF();
    // The list is captured by copy because the local one is gone by the time the edit runs.
    AddTableEdit(u"STAT", [names](TFontContainer& aFont) {
        for (const auto& [language, text] : names) {
            aFont.StyleAttributes()->ElidedFallbackNames.ForceName(language, text);
        }
    });
}

// Collects the flag names up to the semicolon and combines their bits; both names together give
// 0x0001 | 0x0002 = 0x0003. An unknown name causes a warning and adds no bit.
uint16_t TFEAParser::ParseStatAxisValueFlags() {
    uint16_t flags = 0;
    for (;;) {
        // Looks ahead without moving, so the walker stays on the last flag name and the semicolon
        // is still to come for the check after the loop.
        const TFEAToken* next = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
        if (next == nullptr || next->fTokenType != TFEATokenType::ttIdentifier) {
            break;
        }
        fWalker->Next();
        const std::u16string& name = fWalker->Pivot()->fValue;
        if (name == u"OlderSiblingFontAttribute") {
            flags |= 0x0001;
        } else if (name == u"ElidableAxisValueName") {
            flags |= 0x0002;
        } else {
            fErrors->RaiseWarning(fWalker->Pivot(), u"axis flag value \"%s\" is not supported", {name});
        }
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    return flags;
}

// Gathers the whole braced statement in one entry and queues a single edit at its end, since
// flags, names and locations may come in any order.
void TFEAParser::ParseStatAxisValue() {
    TStatAxisValueEntry entry;
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            break;
        }
        if (token->IsKeyword(TFEAKeyword::kwinclude)) {
            ParseInclude();
            continue;
        }
        if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        const std::u16string& field = token->fValue;
        if (field == u"flag") {
            entry.Flags = ParseStatAxisValueFlags();
        } else if (field == u"name") {
            fWalker->NextCheckEOF();
            TFEAToken* first = fWalker->Pivot();
            const TFEANameRecord record = ParseNameRecord();
            if (record.PlatformId != kWindowsPlatform) {
                fErrors->RaiseWarning(first,
                                      u"Ignoring obsolete name platform; only Windows platform (3) is used");
            } else {
                entry.Names.emplace_back(record.LanguageId, record.Content);
            }
        } else if (field == u"location") {
            fWalker->NextExpectType(TFEATokenType::ttIdentifier);
            TFEAToken* tagToken = fWalker->Pivot();
            const TTag tag = ReadTagValue();
            // The font's complete axis list is asked as a second source, so an axis FindFontAxis
            // does not return can still supply its limits.
            TVariationAxis* axis = FindFontAxis(tag);
            if (axis == nullptr) {
                TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
                axis = font != nullptr ? font->VariationAxes()->FindByTag(tag) : nullptr;
            }
            const bool designed =
                std::find(fDesignAxisTags.begin(), fDesignAxisTags.end(), tag) != fDesignAxisTags.end();
            // A missing axis is a warning, not an error: the numbers are still read, and the edit
            // decides later whether the value can be stored.
            if (axis == nullptr && !designed) {
                fErrors->RaiseWarning(tagToken, u"Axis %s not found", {StatTagText(tag)});
            }
            // Without an axis there are no limits to hold the numbers to, so infinite bounds let
            // every value through.
            const double minimum = axis != nullptr ? axis->DesignSpaceMin() : -HUGE_VAL;
            const double maximum = axis != nullptr ? axis->DesignSpaceMax() : HUGE_VAL;
            fWalker->NextCheckEOF();
            const double nominal = ParseBoundedDecimal(fWalker->Pivot(), minimum, maximum);
            // Must be set before the value is added: an empty list means this is the first
            // location, format 1, and a further one makes it 4. Two or three numbers in the same
            // statement replace this below.
            entry.Format = entry.Values.empty() ? 1 : 4;
            entry.Values.emplace_back(tag, nominal);
            // The count of numbers decides the meaning, and the token after each number tells
            // whether another follows. Reaching the end of the tokens is left to the semicolon
            // check below.
            const TFEAToken* next = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
            if (next != nullptr && next->fTokenType != TFEATokenType::ttSemicolon) {
                fWalker->NextCheckEOF();
                // Held to the axis limits only on an axis marked as used; otherwise any decimal is
                // accepted.
                const double second = axis != nullptr && axis->axisUsed
                                          ? ParseBoundedDecimal(fWalker->Pivot(), minimum, maximum)
                                          : ParseDecimal(fWalker->Pivot());
                next = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
                if (next != nullptr && next->fTokenType != TFEATokenType::ttSemicolon) {
                    fWalker->NextCheckEOF();
                    const double third = ParseBoundedDecimal(fWalker->Pivot(), minimum, maximum);
                    // Three numbers are nominal, minimum and maximum: 400 350 450 gives a nominal
                    // of 400 in the range 350 to 450.
                    entry.Format = 2;
                    entry.RangeMin = second;
                    entry.RangeMax = third;
                } else {
                    // Two numbers are the nominal and the linked value: 400 700 links 400 to 700.
                    entry.Format = 3;
                    entry.Linked = second;
                }
            }
            fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        } else {
            fErrors->RaiseUnExpectError(token);
        }
    }
    // Remembered before the walker moves on, so that the warning below points at the closing
    // brace.
    TFEAToken* closeToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    if (entry.Values.empty()) {
        // A STAT axis value names the place it describes; without one there is nothing to write.
        fErrors->RaiseWarning(closeToken, u"AxisValue without location dropped");
        return;
    }
    AddTableEdit(u"STAT", [entry](TFontContainer& aFont) {
        // One known axis is enough to store the value. The test comes before AddStatAxisValue, so
        // no empty axis value is left in the table when none of the tags is found.
        const bool anyAxis =
            std::any_of(entry.Values.begin(), entry.Values.end(), [&aFont](const auto& aItem) {
                return aFont.VariationAxes()->FindByTag(aItem.first) != nullptr;
            });
        if (!anyAxis) {
            // Warned about where its axis was named.
            return;
        }
        TStatAxisValue* value = aFont.StyleAttributes()->StatAxisValues.AddStatAxisValue();
        value->format = entry.Format;
        value->SetFlags(entry.Flags);
        for (const auto& [language, text] : entry.Names) {
            value->ValueNames.ForceName(language, text);
        }
        // Looks up each axis anew, since an earlier edit may have added it after the statement was
        // parsed. A tag that still has no axis is left out, and the others are kept.
        for (const auto& [tag, nominal] : entry.Values) {
            if (TVariationAxis* axis = aFont.VariationAxes()->FindByTag(tag)) {
                value->AddAxisValue(axis, nominal);
            }
        }
        DoubleToFixedRec(value->rangeMinValue, entry.RangeMin);
        DoubleToFixedRec(value->rangeMaxValue, entry.RangeMax);
        value->linkedValue = entry.Linked;
    });
}

} // namespace qm

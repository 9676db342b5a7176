// What the fuzz bodies of the layout compilers share: the input as UTF-8 source text (malformed
// sequences read as U+FFFD), compiled through the compiler front into a new feature set and then
// checked, each against a fresh small font (the glyphs a to z with their code points, small caps, f_i,
// a hyphenated name, "uni" names, two marks; a default master).
//
// Feature-file input is cut at NUL bytes: the first part is the main source; parts 2 to 4 become the
// files "1.fea" to "3.fea" of the main source's folder (a private temporary folder), so that include
// statements reach text of the input (and everything else they can name, which they only read).
//
// Every run must end with its outcome: the status is Succeeded or Failed, the last two messages are
// "Elapsed time: ..." and the matching status line, and a new set is handed out exactly when the
// compile succeeded. A syntax check leaves the font's own set as it was (no lookup, no class) and
// changes no glyph. An error of the library's own exception class may leave the compile (an internal
// parser error), but only after the failure was reported. A compiled set is written as text of its
// language again (otlfd or feature file), and that text must compile on a fresh font.
// A finding is any other exception, a crash or hang, or a broken rule above.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/garbage_collector.h"
#include "languages/fea/compiler_front.h"
#include "languages/writers/fea_writer.h"
#include "languages/writers/otlfd_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

namespace layout_compile {

struct TMessage {
    TCompilerMessageLevel Level;
    std::u16string Text;
};

inline std::unique_ptr<TFontContainer> NewFont() {
    auto font = std::make_unique<TFontContainer>();
    // Values and anchors go into the default master's layer.
    font->FontMasters()->AddDefault();
    font->AddGlyph()->fName = u".notdef";
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = std::u16string(1, c);
        font->AddCharacter(c, glyph->GlyphIndex());
    }
    for (const char16_t* name : {u"a.sc", u"b.sc", u"c.sc", u"f_i", u"x-y", u"uni0041", u"uni0042",
                                 u"acutecomb", u"gravecomb", u".null", u"1x"}) {
        font->AddGlyph()->fName = name;
    }
    return font;
}

// A private folder made for the process and removed with it; without one, the temporary folder itself
// (never removed).
struct TFolder {
    std::filesystem::path fPath;
    bool fMade = false;
    TFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_fuzz_fea_XXXXXX").string();
        fMade = ::mkdtemp(pattern.data()) != nullptr;
        fPath = fMade ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
    }
    ~TFolder() {
        if (fMade) {
            std::error_code ec;
            std::filesystem::remove_all(fPath, ec);
        }
    }
};

inline const std::filesystem::path& Folder() {
    static const TFolder folder;
    return folder.fPath;
}

// The main source of a feature-file input; the other parts are written as its include files.
inline std::string_view SplitIncludes(std::string_view aInput) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = aInput.find('\0', start);
        parts.push_back(
            aInput.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos || parts.size() == 4) {
            break;
        }
        start = end + 1;
    }
    for (size_t i = 1; i < 4; ++i) {
        std::ofstream file(Folder() / (std::to_string(i) + ".fea"), std::ios::binary | std::ios::trunc);
        if (i < parts.size()) {
            file << parts[i];
        }
    }
    return parts[0];
}

// The outcome as the messages and the status tell it; empty when they agree.
inline std::string JudgeOutcome(const std::vector<TMessage>& aMessages, TCompileStatus aStatus, bool aHasSet,
                                bool aRaised) {
    if (aStatus != TCompileStatus::csSucceeded && aStatus != TCompileStatus::csFailed) {
        return "the compile ended neither succeeded nor failed";
    }
    if (aRaised && aStatus != TCompileStatus::csFailed) {
        return "an exception left a compile that did not fail";
    }
    if (aHasSet != (aStatus == TCompileStatus::csSucceeded)) {
        return aHasSet ? "a failed compile handed out a set" : "a compile succeeded without a set";
    }
    const size_t n = aMessages.size();
    if (n < 3) {
        return "fewer messages than the job's, the elapsed time's and the status line";
    }
    const std::u16string expected = aStatus == TCompileStatus::csSucceeded ? u"Succeeded" : u"Failed";
    if (aMessages[n - 1].Level != TCompilerMessageLevel::cmlStatus || aMessages[n - 1].Text != expected) {
        return "the last message is not the status line " + Utf16ToUtf8(expected);
    }
    if (aMessages[n - 2].Level != TCompilerMessageLevel::cmlInfo ||
        !aMessages[n - 2].Text.starts_with(u"Elapsed time: ")) {
        return "the status line does not follow the elapsed time";
    }
    for (size_t i = 1; i + 2 < n; ++i) {
        if (aMessages[i].Level == TCompilerMessageLevel::cmlStatus) {
            return "a status line before the end";
        }
    }
    return {};
}

// Runs aJob on a new front over the font; false in aRaised when it returned.
template <class F>
std::string RunJob(TFontContainer& aFont, std::vector<TMessage>& aMessages, bool& aRaised,
                   TCompileStatus& aStatus, F&& aJob) {
    TOpenTypeCompiler front(aFont.FeatureSet());
    front.fFontContainer = &aFont;
    front.fFEAPath = Utf8ToUtf16((Folder() / "main.fea").string());
    front.Output()->SetOnMessage([&aMessages](TCompilerMessageLevel aLevel, const std::u16string& aText,
                                              int32_t, int32_t, const std::u16string&) {
        aMessages.push_back({aLevel, aText});
    });
    aRaised = false;
    try {
        aJob(front);
    } catch (const Exception&) {
        aRaised = true;
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    aStatus = front.CompileStatus();
    return {};
}

// The set's text in its language compiled again on a fresh font: it must succeed.
inline std::string JudgeWrittenSet(TOpenTypeCompilerType aType, TOpenTypeFeatureSet& aSet) {
    // A set that holds nothing (a source of parameter blocks no feature refers to) is written as a text
    // without a statement, which is no source to compile.
    if (aSet.Scripts()->Count() == 0 && aSet.Features()->Count() == 0 && aSet.Lookups()->Count() == 0 &&
        aSet.GlyphClasses()->Count() == 0) {
        return {};
    }
    std::u16string text;
    if (aType == TOpenTypeCompilerType::dcFEA) {
        TFEADecompiler writer(&aSet, u"", u"");
        text = writer.DecompileAll();
    } else {
        TOTLFDDecompiler writer(&aSet, u"", u"");
        text = writer.DecompileAll();
    }
    std::unique_ptr<TFontContainer> font = NewFont();
    std::vector<TMessage> messages;
    bool raised = false;
    TCompileStatus status = TCompileStatus::csInit;
    std::unique_ptr<TOpenTypeFeatureSet> set;
    std::string finding = RunJob(*font, messages, raised, status, [&](TOpenTypeCompiler& aFront) {
        aFront.CompileFeatureSet(aType, text, set);
    });
    if (finding.empty() && status != TCompileStatus::csSucceeded) {
        finding = "refused";
        for (const TMessage& message : messages) {
            if (message.Level == TCompilerMessageLevel::cmlError) {
                finding += ": " + Utf16ToUtf8(message.Text);
                break;
            }
        }
        finding += "\n" + Utf16ToUtf8(text);
    }
    set.reset();
    return finding;
}

inline std::string Judge(TOpenTypeCompilerType aType, const std::u16string& aSource) {
    // Hand-overs are freed at once, before the run's font goes.
    SetGarbageCollectorActive(false);
    std::unique_ptr<TFontContainer> font = NewFont();
    const int32_t glyphCount = font->Count();
    std::vector<TMessage> messages;
    bool raised = false;
    TCompileStatus status = TCompileStatus::csInit;
    std::unique_ptr<TOpenTypeFeatureSet> set;
    std::string finding = RunJob(*font, messages, raised, status, [&](TOpenTypeCompiler& aFront) {
        aFront.CompileFeatureSet(aType, aSource, set);
    });
    if (finding.empty()) {
        finding = JudgeOutcome(messages, status, set != nullptr, raised);
    }
    if (!finding.empty()) {
        return "compile: " + finding;
    }
    // A VOLT text cannot hold every set (its writer marks what it leaves out with "Bummer;" lines), so
    // only the feature-file and otlfd sets are written and compiled again.
    if (set != nullptr && aType != TOpenTypeCompilerType::dcVOLT) {
        finding = JudgeWrittenSet(aType, *set);
        if (!finding.empty()) {
            return "written set: " + finding;
        }
    }
    set.reset();

    font = NewFont();
    messages.clear();
    finding = RunJob(*font, messages, raised, status,
                     [&](TOpenTypeCompiler& aFront) { aFront.SyntaxCheckFeatureSet(aType, aSource); });
    if (finding.empty()) {
        finding = JudgeOutcome(messages, status, status == TCompileStatus::csSucceeded, raised);
    }
    if (finding.empty()) {
        TOpenTypeFeatureSet& own = *font->FeatureSet();
        if (own.Lookups()->Count() != 0 || own.GlyphClasses()->Count() != 0) {
            finding = "the syntax check left a lookup or a class in the font's set";
        } else if (font->Count() != glyphCount) {
            finding = "the syntax check changed the font's glyphs";
        }
    }
    return finding.empty() ? finding : "syntax check: " + finding;
}

} // namespace layout_compile

inline std::string FuzzLayoutCompileInput(TOpenTypeCompilerType aType, const uint8_t* data, size_t size) {
    try {
        std::string_view input(reinterpret_cast<const char*>(data), size);
        if (aType == TOpenTypeCompilerType::dcFEA) {
            input = layout_compile::SplitIncludes(input);
        }
        return layout_compile::Judge(aType, Utf8ToUtf16(input));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz

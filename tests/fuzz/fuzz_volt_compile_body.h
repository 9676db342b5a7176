// One fuzz input through the compiler front as VOLT project source: compiled into a new feature set,
// then syntax-checked, each against a fresh small font; what counts as a finding is in
// fuzz_layout_compile.h. A syntax check must also leave every glyph's name and type as they were.
#pragma once

#include "fuzz_layout_compile.h"

#include "fontdata/kinds/font_data_enums.h"
#include "languages/volt/volt_compiler.h"

namespace qm::fuzz {

inline std::string FuzzVOLTCompileInput(const uint8_t* data, size_t size) {
    RegisterVOLTCompiler();
    std::string finding = FuzzLayoutCompileInput(TOpenTypeCompilerType::dcVOLT, data, size);
    if (!finding.empty()) {
        return finding;
    }
    try {
        SetGarbageCollectorActive(false);
        std::unique_ptr<TFontContainer> font = layout_compile::NewFont();
        std::unique_ptr<TFontContainer> before = layout_compile::NewFont();
        TOpenTypeCompiler front(font->FeatureSet());
        try {
            front.SyntaxCheckFeatureSet(
                TOpenTypeCompilerType::dcVOLT,
                Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
        } catch (const Exception&) {
        }
        for (int32_t i = 0; i < font->Count(); ++i) {
            if (font->Items(i)->fName != before->Items(i)->fName ||
                font->Items(i)->OTType() != before->Items(i)->OTType()) {
                return "syntax check: a glyph's name or type changed";
            }
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz

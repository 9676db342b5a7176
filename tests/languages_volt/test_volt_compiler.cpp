#include "volt_test_support.h"

#include <gtest/gtest.h>

#include <iostream>

namespace QM_UNITY_ID {
namespace {

using qm::TCompileStatus;
using qm::testing::TVOLTTestCompile;

const std::string kGlyphs = qm::testing::VOLTGlyphDefinitions();

TEST(VOLTCompiler, ProbeDump) {
    TVOLTTestCompile t;
    const std::string source =
        kGlyphs +
        "DEF_SCRIPT NAME \"Latin\" TAG \"latn\"\n"
        "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"\n"
        "DEF_FEATURE NAME \"Lig\" TAG \"liga\"\n"
        "LOOKUP \"lig\"\n"
        "END_FEATURE\n"
        "END_LANGSYS\n"
        "END_SCRIPT\n"
        "DEF_GROUP \"ab\" ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM END_GROUP\n"
        "DEF_LOOKUP \"lig\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n"
        "AS_SUBSTITUTION\n"
        "SUB GLYPH \"f\" GLYPH \"i\" WITH GLYPH \"f_i\" END_SUB\n"
        "END_SUBSTITUTION\n"
        "DEF_LOOKUP \"sc\" PROCESS_BASE SKIP_MARKS DIRECTION RTL\n"
        "IN_CONTEXT LEFT GLYPH \"c\" GLYPH \"d\" END_CONTEXT\n"
        "AS_SUBSTITUTION\n"
        "SUB GROUP \"ab\" WITH ENUM GLYPH \"a.sc\" GLYPH \"b.sc\" END_ENUM END_SUB\n"
        "END_SUBSTITUTION\n"
        "DEF_LOOKUP \"kern\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n"
        "AS_POSITION ADJUST_PAIR FIRST GLYPH \"a\" FIRST GLYPH \"b\" SECOND GLYPH \"c\"\n"
        " 1 1 BY POS ADV -10 END_POS POS END_POS 2 1 BY POS DX 5 END_POS POS END_POS\n"
        "END_ADJUST END_POSITION\n"
        "DEF_LOOKUP \"mark\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n"
        "AS_POSITION ATTACH GLYPH \"a\" GLYPH \"e\" TO GLYPH \"acute\" AT ANCHOR \"top\" END_ATTACH "
        "END_POSITION\n"
        "DEF_ANCHOR \"top\" ON 1 GLYPH a COMPONENT 1 AT POS DX 250 DY 450 END_POS END_ANCHOR\n"
        "DEF_ANCHOR \"MARK_top\" ON 9 GLYPH acute COMPONENT 1 AT POS DX 0 DY 400 END_POS END_ANCHOR\n"
        "END\n";
    EXPECT_EQ(t.Compile(source), TCompileStatus::csSucceeded);
    std::cout << t.Messages() << "\n" << t.LookupDump() << t.FeatureDump() << t.GlyphDump() << "\n";
}

} // namespace
} // namespace QM_UNITY_ID

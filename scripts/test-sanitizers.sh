#!/usr/bin/env bash
# The readers of outside bytes under AddressSanitizer and UndefinedBehaviorSanitizer: the library and the
# test folders named below are built in a build folder of their own (ccache keeps it quick), and any
# report fails the run. CI runs this after the test command; the whole suite under sanitizers is
#   cmake --preset asan && cmake --build build-asan && ctest --test-dir build-asan
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${QM_SANITIZER_BUILD_DIR:-build-sanitizers}
folders=${QM_SANITIZER_TEST_FOLDERS:-"rtl;platform;foundation;fontdata;outline;layout;sfnt;fontio;languages;geometry_fuzz;readers_fuzz"}
jobs=$(nproc)
# Suites that spend their time judging what the writers made of whole real fonts against outside tools
# (fontTools, OTS, HarfBuzz) run in the test command only: under the sanitizers they took a fifth of this
# step's tests, and the reading of outside bytes they touch is the fuzz replays' and the readers' own
# tests' here. So do the whole-font judges of the CID-keyed CFF writer and of the outline geometry
# (every glyph's bounds, area, metrics and overlap removal against fontTools), whose code the geometry
# fuzz targets run under the sanitizers.
exclude=${QM_SANITIZER_EXCLUDE:-"SfntExportOracle|LayoutRoundTrip|VariationExportOracle|WOFFOracleTest|PairCrossingsAgainstBooleanOperations|FeaWriterOracle|FEARealLayouts|FEARealPositioning|VOLTRoundTripOracle|FeaSelfRoundTrip|GPOSLookupShapingOracle|GPOSFeaLibOracle|OTLFDOracle|OTLFDRoundTrip|FeaVariableRoundTrip|SfntWriteBackCFF|OutlineElementsReplay|GlyphLayerOverlapOracle|OutlineMetricsOracle"}

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DQM_SANITIZE=address,undefined \
    -DQM_UNITY=ON \
    -DQM_BUILD_BENCH=OFF \
    -DQM_BUILD_UI=OFF \
    -DQM_TEST_FOLDERS="$folders"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -E "$exclude"

#!/usr/bin/env bash
# Tests scripts/check-layering: on fixture trees with one planted include each, and on the real tree.
# Usage: test_check_layering.sh REPOSITORY_ROOT (fixtures|tree)
set -euo pipefail

repo=$1
mode=$2
check="$repo/scripts/check-layering"

if [[ "$mode" == tree ]]; then
    exec "$check" "$repo"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# File, its second line, the exit status expected, a text the output must hold ("" when it passes).
cases=(
    'fontdata/names.cpp|#include "geometry/contour_measures.h"|1|src/fontdata/names.cpp:2: upward include fontdata (2) -> geometry (3): "geometry/contour_measures.h"'
    'foundation/settings.h|  #  include "fontdata/records/font_data_types.h"|1|src/foundation/settings.h:2: upward include foundation (1) -> fontdata (2)'
    'rtl/lists.h|#include "foundation/base_object.h"|1|src/rtl/lists.h:2: upward include rtl (0) -> foundation (1)'
    'layout/model/feature.h|#include "layout/shaping/run.h"|1|src/layout/model/feature.h:2: upward include layout/model (7) -> layout/shaping (9)'
    'geometry/boolean/join.cpp|#include "outline/glyph_layer.h"|1|src/geometry/boolean/join.cpp:2: upward include geometry (3) -> outline (5)'
    'fontdata/smart.cpp|#include "fontcontainer/font_container.h"|1|upward include fontdata (2) -> fontcontainer (5)'
    'geometry/cut.cpp|#include <QPainterPath>|1|src/geometry/cut.cpp:2: geometry (core) includes Qt <QPainterPath>'
    'actions/move.cpp|#include <QtCore/QString>|1|actions (core) includes Qt <QtCore/QString>'
    'newfolder/thing.h|#include "rtl/lists.h"|1|src/newfolder/thing.h: the folder newfolder has no rank'
    'fontdata/blocks.cpp|#include "layout/loose.h"|1|src/fontdata/blocks.cpp:2: fontdata includes "layout/loose.h", whose folder has no rank'
    'fontdata/blocks.cpp|#include "nlohmann/json.hpp"|0|'
    'fontdata/smart.cpp|#include "fontcontainer/glyph_container.h"|0|'
    'geometry/cleanup.cpp|#include "outline/layer_selection.h"|0|'
    'fontdata/scripts.cpp|#include "layout/shaping/unicode_scripts.h"|0|'
    'outline/layer.cpp|#include "fontdata/records/font_data_types.h"|0|'
    'layout/shaping/run.cpp|#include "layout/model/feature_tags.h"|0|'
    'layout/binary/reader.cpp|#include "layout/shaping/run.h"|0|'
    'layout/lookups/gsub/single.cpp|#include "layout/shaping/run/script_segment.h"|0|'
    'layout/lookups/gpos/pair.cpp|#include "layout/binary/table_io/table_optimizer.h"|0|'
    'layout/lookups/gpos/pair.cpp|#include "layout/binary/feature_set_reader.h"|1|src/layout/lookups/gpos/pair.cpp:2: upward include layout/lookups (8) -> layout/binary (9)'
    'layout/shaping/run/segment.cpp|#include "layout/shaping/unicode_scripts.h"|1|upward include layout/shaping/run (7) -> layout/shaping (9)'
    'app/main.cpp|#include "ui/dialogs/options.h"|0|'
    'app/main.cpp|#include <QApplication>|0|'
    'ui/panels/glyph_panel.cpp|#include <QWidget>|0|'
    'fontdata/tables.cpp|#include "qm_build_stamp.h"|0|'
    'fontdata/tables.cpp|// #include "geometry/contour_measures.h"|0|'
    'geometry/curves.cpp|#include <QuadTree.h>|0|'
    'geometry/curves.cpp|#include <queue>|0|'
    'platform/canvas.cpp|#include <QtGui>|1|platform (core) includes Qt <QtGui>'
)

status=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected text <<<"$entry"
    root="$work/case"
    rm -rf "$root"
    mkdir -p "$root/src/$(dirname "$file")" "$root/src/rtl"
    printf '#pragma once\n%s\n' "$line" >"$root/src/$file"
    printf '#pragma once\n' >"$root/src/rtl/strings.h"
    set +e
    output=$("$check" "$root" 2>&1)
    actual=$?
    set -e
    if [[ $actual -ne $expected ]]; then
        echo "FAIL: $file with '$line': exit $actual, expected $expected"
        echo "$output"
        status=1
    elif [[ -n "$text" && "$output" != *"$text"* ]]; then
        echo "FAIL: $file with '$line': the output does not name it ($text)"
        echo "$output"
        status=1
    fi
done

# Several faults are all reported, one line each, and counted.
root="$work/many"
mkdir -p "$root/src/rtl" "$root/src/foundation"
printf '#include "foundation/a.h"\n#include "rtl/b.h"\n#include "fontdata/c.h"\n' >"$root/src/rtl/x.cpp"
printf '#include <QString>\n' >"$root/src/foundation/y.h"
set +e
output=$("$check" "$root" 2>&1)
actual=$?
set -e
expected_lines=(
    'src/foundation/y.h:1: foundation (core) includes Qt <QString>'
    'src/rtl/x.cpp:1: upward include rtl (0) -> foundation (1): "foundation/a.h"'
    'src/rtl/x.cpp:3: upward include rtl (0) -> fontdata (2): "fontdata/c.h"'
    'check-layering: 3 include(s) break the layering'
)
if [[ $actual -ne 1 ]]; then
    echo "FAIL: three faults: exit $actual, expected 1"
    status=1
fi
for want in "${expected_lines[@]}"; do
    if [[ "$output" != *"$want"* ]]; then
        echo "FAIL: three faults: missing '$want' in:"
        echo "$output"
        status=1
    fi
done

# A root without src/ is an error of its own, not a pass.
set +e
"$check" "$work/none" >/dev/null 2>&1
actual=$?
set -e
if [[ $actual -ne 2 ]]; then
    echo "FAIL: a root without src/: exit $actual, expected 2"
    status=1
fi

exit $status

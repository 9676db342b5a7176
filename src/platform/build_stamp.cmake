# Writes the build stamp header: the time of this build (seconds since 1970-01-01 UTC) and the
# program's version numbers. Run at every build; the file is rewritten only when its text changes, so
# only the one source that includes it is compiled again.
#
# In: QM_STAMP_FILE (the header to write), QM_VERSION (major.minor[.release[.build]]).

string(TIMESTAMP qm_stamp_seconds "%s" UTC)

string(REPLACE "." ";" qm_stamp_parts "${QM_VERSION}")
list(LENGTH qm_stamp_parts qm_stamp_count)
while(qm_stamp_count LESS 4)
    list(APPEND qm_stamp_parts 0)
    list(LENGTH qm_stamp_parts qm_stamp_count)
endwhile()
list(GET qm_stamp_parts 0 qm_stamp_major)
list(GET qm_stamp_parts 1 qm_stamp_minor)
list(GET qm_stamp_parts 2 qm_stamp_release)
list(GET qm_stamp_parts 3 qm_stamp_build)

set(qm_stamp_text "// Generated at every build by platform/build_stamp.cmake; do not edit.
#pragma once
#define QM_BUILD_TIME_UNIX ${qm_stamp_seconds}LL
#define QM_VERSION_MAJOR ${qm_stamp_major}
#define QM_VERSION_MINOR ${qm_stamp_minor}
#define QM_VERSION_RELEASE ${qm_stamp_release}
#define QM_VERSION_BUILD ${qm_stamp_build}
")

set(qm_stamp_old "")
if(EXISTS "${QM_STAMP_FILE}")
    file(READ "${QM_STAMP_FILE}" qm_stamp_old)
endif()
if(NOT qm_stamp_old STREQUAL qm_stamp_text)
    file(WRITE "${QM_STAMP_FILE}" "${qm_stamp_text}")
endif()

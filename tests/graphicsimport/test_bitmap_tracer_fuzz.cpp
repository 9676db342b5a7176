// The tracer's fuzz body in the normal build: its committed corpus (tests/fuzz/corpus/bitmap_tracer/)
// replayed, then a short run of inputs made from a fixed seed. What an input must do is in
// tests/fuzz/fuzz_bitmap_tracer_body.h.
#include "fuzz/fuzz_bitmap_tracer_body.h"
#include "support/fuzz_replay.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Error reports of failed runs stay in the test's own folder.
class BitmapTracerFuzz : public qm::testing::TTempHomeFolderTest {
protected:
    // 64 x 64 pixels take 518 bytes.
    const qm::testing::TFuzzTarget fTarget{"bitmap_tracer", qm::fuzz::FuzzBitmapTracerInput, 600};
};

TEST_F(BitmapTracerFuzz, CommittedCorpusReplays) {
    qm::testing::FuzzReplayCorpus(fTarget, 5);
}

TEST_F(BitmapTracerFuzz, InputsFromFixedSeed) {
    qm::testing::FuzzReplaySeeded(fTarget, 0x73cu, std::chrono::milliseconds(600));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm

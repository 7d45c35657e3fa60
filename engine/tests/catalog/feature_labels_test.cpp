#include "tessaphon/engine/catalog/feature_labels.hpp"

#include <gtest/gtest.h>

namespace tessaphon::engine {
namespace {

TEST(FeatureLabels, OnlyWholeKnownLabelsAreReplaced) {
  EXPECT_EQ(neutral_feature_name("d-uviz"), "Rendered (High Quality)");
  for (const char* label : {"D-uviz", "d-uviz ", "", "MusicXML", "Analog Saturation", "Beat Analysis",
                            "Rendered (High Quality)", "polyphonic"})
    EXPECT_EQ(neutral_feature_name(label), label) << label;
}

}  // namespace
}  // namespace tessaphon::engine

#include "tessaphon/behavior/dock_error.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

using tessaphon::behavior::DockError;

TEST(DockError, EachReasonRendersAsItsFixedPhrase) {
  struct Case { DockError error; int value; const char* text; };
  const Case cases[] = {
      {DockError::LimitExceeded, 0, "docking layout exceeds its size or depth limit"},
      {DockError::DuplicatePanel, 1, "panel occurs in more than one docking location"},
      {DockError::MissingPanel, 2, "source panel is not present in the docking layout"},
      {DockError::MissingDestination, 3, "docking destination is no longer present"},
      {DockError::ActiveTabOutOfBounds, 4, "active docking tab is out of bounds"},
      {DockError::InvalidGeometry, 5, "docking geometry is not finite and bounded"},
      {DockError::UnsupportedPlacement, 6, "docking destination does not support this placement"},
      {DockError::OperationNotAllowed, 7,
       "this panel does not allow the requested docking operation"},
      {DockError::NewerVersion, 8, "docking data was saved by a newer version"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.error), c.value) << c.text;
    EXPECT_EQ(tessaphon::behavior::to_text(c.error), c.text);
    EXPECT_EQ(tessaphon::behavior::to_string(c.error), c.text);
    // Formatting adds no padding, full stop or line break of its own.
    EXPECT_EQ(fmt::format("[{}]", c.error), fmt::format("[{}]", c.text));
  }
}

TEST(DockError, FillsTheCallersSentence) {
  EXPECT_EQ(fmt::format("Panel layout could not be restored: {}", DockError::NewerVersion),
            "Panel layout could not be restored: docking data was saved by a newer version");
}

#include "tessaphon/engine/engine.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace tessaphon;

namespace {

TEST(Engine, ModifiedCheckComparesOnlyAfterTheRevisionMoves) {
  engine::Engine e = engine::engine_new(tssn::new_session());
  EXPECT_EQ(e.session->name, "Untitled");
  EXPECT_FALSE(engine::session_modified(e));  // never saved: nothing to differ from

  e.saved = e.session;
  EXPECT_FALSE(engine::session_modified(e));

  auto renamed = std::make_shared<tssn::Session>(*e.session);
  renamed->name = "Take two";
  e.session = renamed;
  EXPECT_FALSE(engine::session_modified(e));  // same revision: the cached answer stands
  ++e.revision;
  EXPECT_TRUE(engine::session_modified(e));
}

}  // namespace

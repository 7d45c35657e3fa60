#pragma once
// One track's rendering within a cycle, as a job that a worker of the offline pool can run.
#include "tessaphon/mix/graph_state.hpp"

namespace tessaphon::mix {

// Shared read-only by every job of a cycle.
struct CycleContext {
  const tssn::Session* session = nullptr;
  const BusMap* buses = nullptr;
  const CycleInputs* inputs = nullptr;
  CyclePosition position;
};

// Renders the item's track with the calling thread's audio-thread mark cleared for the length of
// the job, and puts the mark back afterwards, also when rendering throws.
void render_track_job(const CycleContext& context, const WorkItem& item);

}  // namespace tessaphon::mix

#pragma once

#include "base/datapipeline.h"

namespace report {

// What a report walks. The interface lives below both the engine and the
// card store, which feeds it, so that the store needs no header of the engine.
using DataPipeline = base::DataPipeline;

} // namespace report

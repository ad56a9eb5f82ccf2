#pragma once
// A run kept in memory: each record of the output period is handed to the
// caller as the run makes it, no file is written, and the summaries are made
// from the records as `hamsim run` makes them from its files.
//
// Everything is sized before the time loop from the run's length and its
// rooms; the loop itself allocates nothing.

#include <ostream>
#include <string>

#include "report/result_records.h"
#include "report/room_record_file.h"
#include "report/summary.h"
#include "run/start_up.h"
#include "run/time_loop.h"

namespace hamsim {

/// The records of a run's output period (those of rooms-hourly.csv): one
/// per sub-step of every day after the warm-up.
long OutputRecordCount(const RunParameters& run);

/// The records of a run as its summaries read them: the dates, and the
/// rooms' values rounded as rooms-hourly.csv holds them, so that the
/// summary of a run kept in memory is that of its files to the last digit.
struct KeptRecords {
  ResultRecords records;
  RoomRecordTable rooms;
  RecordSink caller;  // handed each record after it is kept
  long taken = 0;     // records kept
  bool overflow = false;  // the run made more records than it was sized for
};

/// Sizes `kept` for the output period of the started run `s`, and has each
/// of its records kept there and then handed to `sink` (when it has a
/// `take`). Call before the run, whether it writes files or not.
void KeepRecords(StartedRun& s, KeptRecords& kept, const RecordSink& sink);

/// Runs the started building through its days without writing any file,
/// telling its progress as `progress` says (by default not at all).
/// Returns false when the run has to stop; *err then holds the reason, or
/// is empty when it has gone to `console` (a numerical failure).
bool RunInMemory(StartedRun& s, std::ostream& console, std::string* err,
                 const ProgressOptions& progress = {Progress::kNone});

/// The summary of a finished run from its kept records: the figures of the
/// summary.csv that `hamsim run` writes for the same run.
RunSummary SummaryOfKept(const StartedRun& s, const KeptRecords& kept);

}  // namespace hamsim

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RenderJob.h"

#include <iosfwd>
#include <vector>

/** What a batch did, for the summary and the exit code. */
struct BatchSummary
{
    int written = 0;
    int skipped = 0;
    int failed = 0;
    double audioSeconds = 0.0;
    double wallSeconds = 0.0;

    /** Existing outputs were kept on request (--skip-existing): skipping them is no fault. */
    bool skippingRequested = false;

    /** 0 when every file was written (or kept on request), else 1. */
    int exitCode() const noexcept { return failed == 0 && (skipped == 0 || skippingRequested) ? 0 : 1; }
};

/**
    Renders a batch of jobs on options.jobs worker threads, one processor per file in flight.
    Processors are built and destroyed on the calling (message) thread; only the rendering runs
    on the workers. One line per job goes out in the jobs' order whatever the number of workers
    (written files, and outputs kept on request, to out unless quiet; other skipped and failed
    ones to err), then the clipping notes
    and the summary. A progress bar is drawn on err when progress is true.
*/
namespace BatchRunner
{
    BatchSummary run (const RenderOptions& options, const std::vector<RenderJob>& jobs, std::ostream& out, std::ostream& err, bool progress);
} // namespace BatchRunner

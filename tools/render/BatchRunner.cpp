// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRunner.h"

#include <atomic>
#include <memory>
#include <ostream>

namespace
{
    /** One job's slot: its render while in flight, then its result. */
    struct Slot
    {
        // The slot owns its processor only while the job runs on a worker. It is reset on the
        // calling thread as soon as finished reads true, so processors are never built or
        // destroyed on workers.
        std::unique_ptr<PreparedRender> render;
        // The worker writes this before it sets finished, and the calling thread reads it only
        // after finished reads true; the atomic store and load order those accesses.
        JobResult result;
        std::atomic<bool> finished { false };
        bool reported = false;
    };

    class ProgressBar
    {
    public:
        ProgressBar (std::ostream& streamToUse, bool enabled, int totalFiles)
            : stream (streamToUse)
            , isEnabled (enabled)
            , total (totalFiles)
        {
        }

        // Redraws in place, since the leading carriage return goes back to the line start. With 10
        // files and 3 done, 3 × 30 / 10 gives 9 marks and 21 dots; after 12 s the estimate is 12 /
        // 3 × 7 = 28 s. With no files the bar shows full.
        void show (int done, double audioSeconds, double elapsed)
        {
            if (! isEnabled)
                return;

            constexpr int width = 30;
            const auto filled = total > 0 ? done * width / total : width;
            juce::String line ("\r[");
            line << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", width - filled) << "] "
                 << done << "/" << total << " files, " << juce::String (audioSeconds, 1) << " s of audio";

            if (done > 0 && done < total)
                line << ", about " << juce::roundToInt (elapsed / done * (total - done)) << " s left";

            // Trailing spaces cover the end of a longer earlier line, such as one that still
            // carried the time estimate.
            line << "   ";
            stream << line << std::flush;
            visible = true;
        }

        void clear()
        {
            // Blanks the line only when a bar was drawn, so a disabled bar or repeated clears
            // write nothing.
            if (visible)
                stream << "\r" << juce::String::repeatedString (" ", 100) << "\r" << std::flush;

            visible = false;
        }

    private:
        std::ostream& stream;
        const bool isEnabled;
        const int total;
        bool visible = false;
    };
} // namespace

BatchSummary BatchRunner::run (const RenderOptions& options, const std::vector<RenderJob>& jobs, std::ostream& out, std::ostream& err, bool progress)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto count = static_cast<int> (jobs.size());
    std::vector<Slot> slots (jobs.size());

    // The workers signal this event and write into the slots, so both are declared before the
    // pool: the pool is destroyed first and waits for its workers, and only then do they go.
    juce::WaitableEvent somethingFinished;
    // The pool never has more threads than jobs, and has at least one even for an empty batch.
    juce::ThreadPool pool (juce::jmax (1, juce::jmin (options.jobs, count)));
    ProgressBar bar (err, progress, count);
    BatchSummary summary;
    summary.skippingRequested = options.skipExisting;
    juce::StringArray clipNotes, nonFiniteNotes;

    // nextToStart and nextToReport walk the jobs in order. inFlight counts jobs holding a worker,
    // and done counts reported lines.
    int nextToStart = 0, nextToReport = 0, inFlight = 0, done = 0;

    while (nextToReport < count)
    {
        // Start jobs (building their processors here) while workers are free.
        while (nextToStart < count && inFlight < options.jobs)
        {
            const auto index = nextToStart++;
            const auto& job = jobs[static_cast<size_t> (index)];
            auto& slot = slots[static_cast<size_t> (index)];

            // Jobs refused while planning, kept outputs and jobs whose processor could not be
            // prepared finish here without a worker, so this pass goes on to start the next job.
            if (job.problem.isNotEmpty())
            {
                slot.result.message = job.problem;
                slot.finished = true;
                continue;
            }

            if (job.outputExists)
            {
                slot.result.status = JobResult::Status::skipped;
                slot.result.message = RenderPlan::displayPath (job.output)
                                      + (options.skipExisting ? " exists (kept)" : " exists (--force replaces it)");
                slot.finished = true;
                continue;
            }

            slot.render = std::make_unique<PreparedRender> (job, options);

            if (slot.render->getProblem().isNotEmpty())
            {
                slot.result.message = slot.render->getProblem();
                slot.render.reset();
                slot.finished = true;
                continue;
            }

            ++inFlight;
            // The lambda holds references to the slot and the event. slots is never resized after
            // construction, so element addresses stay put, and both outlive the pool.
            pool.addJob ([&slot, &somethingFinished]
                {
                    slot.result = slot.render->run();
                    slot.finished = true;
                    somethingFinished.signal(); });
        }

        // Processors of finished jobs go at once, on this thread, whatever the report order.
        for (auto& slot : slots)
        {
            // Resetting render marks the slot as reaped, so each finished job frees its place in
            // inFlight once and a new job can start on the next pass.
            if (slot.render != nullptr && slot.finished)
            {
                slot.render.reset();
                --inFlight;
            }
        }

        auto reportedAny = false;

        // Lines go out strictly in job order. If job 2 finishes before jobs 0 and 1, it waits
        // until both have finished and been reported.
        while (nextToReport < count && slots[static_cast<size_t> (nextToReport)].finished)
        {
            const auto& job = jobs[static_cast<size_t> (nextToReport)];
            const auto& result = slots[static_cast<size_t> (nextToReport)].result;
            const auto source = job.input == juce::File() ? juce::String ("demo signal") : RenderPlan::displayPath (job.input);
            ++nextToReport;
            ++done;
            reportedAny = true;
            // The bar is cleared before each line so that no message lands in the middle of a
            // drawn bar.
            bar.clear();

            switch (result.status)
            {
                case JobResult::Status::written:
                    ++summary.written;
                    summary.audioSeconds += result.audioSeconds;

                    if (! options.quiet)
                        out << result.message << std::endl;

                    if (result.clippedSamples > 0)
                        clipNotes.add ("clipped: " + juce::String (result.clippedSamples) + " samples in " + RenderPlan::displayPath (job.output));

                    if (result.nonFiniteInputSamples > 0)
                        nonFiniteNotes.add ("non-finite: " + juce::String (result.nonFiniteInputSamples) + " samples in " + source);
                    break;

                case JobResult::Status::skipped:
                    ++summary.skipped;

                    // Without --skip-existing, an existing output counts against the exit code, so
                    // its line goes to err even when quiet. Outputs kept on request go to out
                    // unless quiet.
                    if (! options.skipExisting)
                        err << "skipped " << source << ": " << result.message << std::endl;
                    else if (! options.quiet)
                        out << "skipped " << source << ": " << result.message << std::endl;
                    break;

                case JobResult::Status::failed:
                    ++summary.failed;
                    err << "failed " << source << ": " << result.message << std::endl;
                    break;
            }
        }

        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        // The bar is drawn after each report and on each wake while jobs remain, so the elapsed
        // time and the estimate refresh during long jobs.
        if (reportedAny || nextToReport < count)
            bar.show (done, summary.audioSeconds, elapsed);

        // The wait ends on a worker's signal or after 100 ms, whichever comes first.
        if (nextToReport < count && ! slots[static_cast<size_t> (nextToReport)].finished)
            somethingFinished.wait (100);
    }

    bar.clear();
    summary.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    // Notes gathered while reporting are printed after all per-job lines, in job order.
    for (const auto& note : clipNotes)
        out << note << " (integer output; --bits 32f keeps them)" << std::endl;

    for (const auto& note : nonFiniteNotes)
        out << note << " (NaN or infinity in the input, rendered as silence)" << std::endl;

    // Example: 120 s of audio in 8 s of wall time prints 15.0x. The jmax keeps the division off
    // zero.
    out << summary.written << " written, " << summary.skipped << " skipped, " << summary.failed << " failed; "
        << juce::String (summary.audioSeconds, 2) << " s of audio in " << juce::String (summary.wallSeconds, 2) << " s ("
        << juce::String (summary.audioSeconds / juce::jmax (1.0e-9, summary.wallSeconds), 1) << "x real time)" << std::endl;

    return summary;
}

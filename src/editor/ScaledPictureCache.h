// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    Pictures scaled once to the size they are shown at, shared by every editor of the process.

    A picture is asked for by an identity (the address of its compiled-in bytes) and the pixel
    size of one frame as it lands on the screen; the first request decodes or takes the source,
    scales each frame on its own (so no frame bleeds into its neighbour) and keeps the result.
    Later requests for the same picture and size get the same image without any work. The source
    at full size is not kept. An entry nobody but the cache holds any more is dropped a few
    seconds later, so a closed editor's pictures do not linger, while one reopened at once still
    finds them. Pictures can also be made ahead on worker threads (prepare). Message thread only,
    except for the work prepare hands to its workers.
*/
namespace ScaledPictureCache
{
    /** Produces a source picture on demand for frames of the given size: the full-size one, or
        a smaller one that is still at least that big (less to decode). */
    using Source = std::function<juce::Image (juce::Point<int> frameSize)>;

    /** A picture compiled in as encoded (PNG) bytes. */
    struct Encoded
    {
        const char* data = nullptr;
        int size = 0;
    };

    /** Width and height of an encoded PNG as its header states them, without decoding it;
        (0, 0) for anything that is not a PNG. */
    juce::Point<int> encodedSize (const Encoded& encoded);

    /** Of the same picture compiled in at several sizes, the one to decode for frames of
        `frameSize` (the picture holding `frames` frames): the smallest whose frames are at least
        that big both ways, so that it is only ever shrunk; the largest when none is. */
    Encoded smallestCovering (const std::vector<Encoded>& sizes, int frames, juce::Point<int> frameSize);

    /** A source that decodes the smallest covering one of `sizes`, pictures of `frames` frames
        (see smallestCovering). */
    Source decoding (std::vector<Encoded> sizes, int frames);

    /** A scaled picture of stacked frames, kept only where it is not wholly transparent: the
        columns from `left` on, as wide as `picture`, of frames `frameSize` big. */
    struct Scaled
    {
        juce::Image picture;
        juce::Point<int> frameSize;
        int left = 0;

        bool isValid() const
        {
            return picture.isValid();
        }
    };

    /** The picture `id` with each of its `frames` frames scaled to `frameSize`, its columns that
        are transparent in every frame cut off. Invalid if the source is empty. */
    Scaled get (const void* id, const Source& source, int frames, juce::Point<int> frameSize);

    /** Starts making the picture `id` at `frameSize` on a worker thread unless it is cached or
        under way, so the message thread never waits for a decode it can do without: called
        before an editor's first paint (whose `get` then waits only for what is not done yet) and
        when a resize has settled. `onReady`, if any, runs on the message thread once the picture
        is in the cache (at once if it is already there). Thread-safe for the sources given here,
        which the workers call; message thread. */
    void prepare (const void* id, const Source& source, int frames, juce::Point<int> frameSize, std::function<void()> onReady = nullptr);

    /** Cuts off the columns of `picture` that are transparent from top to bottom. */
    Scaled trimmed (const juce::Image& picture, int frames);

    /** How many scaled pictures are held. */
    int size();

    /** How many pictures are being made on the workers (or wait for their ready call). */
    int numPending();

    /** Drops every picture only the cache holds now, without waiting. */
    void releaseUnused();

    /** Each of `frames` frames of `source` scaled to `frameSize`, stacked (no caching). */
    juce::Image scaleFrames (const juce::Image& source, int frames, juce::Point<int> frameSize);
} // namespace ScaledPictureCache

/** Runs a callback once, a short while after the last of a run of requests: a scaled picture is
    rebuilt when a resize has come to rest, not at every step of a drag. Message thread. */
class SettledCall : private juce::Timer
{
public:
    explicit SettledCall (std::function<void()> callbackToRun, int settleMs = 250)
        : callback (std::move (callbackToRun))
        , delayMs (settleMs)
    {
    }

    ~SettledCall() override
    {
        stopTimer();
    }

    /** (Re)starts the wait. */
    void request()
    {
        startTimer (delayMs);
    }

    bool isPending() const
    {
        return isTimerRunning();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        callback();
    }

    std::function<void()> callback;
    const int delayMs;
};

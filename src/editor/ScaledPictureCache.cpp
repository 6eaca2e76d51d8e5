// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ScaledPictureCache.h"

#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
    #include <malloc.h>
#endif
#include <future>
#include <memory>
#include <vector>

namespace ScaledPictureCache
{
    namespace
    {
        /** One source pixel's share of a destination pixel along one axis. */
        struct Tap
        {
            int index;
            // Fraction of the destination pixel this source pixel supplies; a destination pixel's
            // weights add up to 1.
            float weight;
        };

        /** For each of `destination` pixels, the source pixels it covers when `source` pixels are
            shrunk onto it, each weighted by the part of it that falls inside (an area average). */
        std::vector<std::vector<Tap>> shrinkTaps (int source, int destination)
        {
            // Example: 5 source pixels onto 2 gives a step of 2.5; pixel 0 takes sources 0, 1, 2
            // at 0.4, 0.4, 0.2, and pixel 1 takes sources 2, 3, 4 at 0.2, 0.4, 0.4.
            std::vector<std::vector<Tap>> taps (static_cast<size_t> (destination));
            const auto step = static_cast<double> (source) / destination;

            for (int d = 0; d < destination; ++d)
            {
                // The end is clamped to the source size so rounding in step never reaches past the
                // last pixel.
                const auto start = d * step, end = juce::jmin (static_cast<double> (source), (d + 1) * step);

                for (auto s = static_cast<int> (std::floor (start)); s < end; ++s)
                {
                    const auto covered = juce::jmin (end, s + 1.0) - juce::jmax (start, static_cast<double> (s));

                    if (covered > 0.0)
                        taps[static_cast<size_t> (d)].push_back ({ s, static_cast<float> (covered / step) });
                }
            }

            return taps;
        }

        /** Shrinks every frame of an ARGB strip by area averaging, on premultiplied pixels, which
            keeps edges against transparency clean. Both sizes must shrink (or stay). */
        juce::Image shrinkFrames (const juce::Image& source, int frames, juce::Point<int> frameSize)
        {
            // Integer division: rows below the last whole frame are ignored; the taps are built
            // once and serve every frame, since all frames share one size.
            const auto sourceFrameHeight = source.getHeight() / frames;
            const auto across = shrinkTaps (source.getWidth(), frameSize.x);
            const auto down = shrinkTaps (sourceFrameHeight, frameSize.y);

            // JUCE keeps ARGB pixels premultiplied, so averaging the four stored channels weights
            // colour by coverage and a transparent pixel adds no colour to its neighbours.
            const auto argb = source.convertedToFormat (juce::Image::ARGB);
            // Left uncleared because the loops below write every channel of every pixel.
            juce::Image scaled (juce::Image::ARGB, frameSize.x, frameSize.y * frames, false);
            const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData out (scaled, juce::Image::BitmapData::writeOnly);

            // One frame's rows shrunk across: sourceFrameHeight x frameSize.x pixels of 4 floats.
            std::vector<float> rows (static_cast<size_t> (sourceFrameHeight * frameSize.x * 4));

            // Two passes per frame: each source row is shrunk across into the float buffer, then
            // the buffer's columns are shrunk down into the output; the buffer is reused for every
            // frame. A 3-frame 100 × 300 strip shrunk to 40 × 40 frames gives a 40 × 120 picture.
            for (int frame = 0; frame < frames; ++frame)
            {
                for (int y = 0; y < sourceFrameHeight; ++y)
                {
                    const auto* line = in.getLinePointer (frame * sourceFrameHeight + y);
                    auto* row = rows.data() + static_cast<size_t> (y * frameSize.x * 4);

                    for (int x = 0; x < frameSize.x; ++x)
                    {
                        float sum[4] = {};

                        for (const auto& tap : across[static_cast<size_t> (x)])
                        {
                            // Channels are summed in memory order, and the same order is written
                            // back below.
                            const auto* pixel = line + tap.index * in.pixelStride;

                            for (int c = 0; c < 4; ++c)
                                sum[c] += tap.weight * pixel[c];
                        }

                        // Kept as unrounded floats, so rounding happens once, in the second pass.
                        std::copy (sum, sum + 4, row + x * 4);
                    }
                }

                for (int y = 0; y < frameSize.y; ++y)
                {
                    auto* line = out.getLinePointer (frame * frameSize.y + y);

                    for (int x = 0; x < frameSize.x; ++x)
                    {
                        float sum[4] = {};

                        for (const auto& tap : down[static_cast<size_t> (y)])
                        {
                            // tap.index is a row of this frame's buffer, not of the whole strip.
                            const auto* pixel = rows.data() + static_cast<size_t> ((tap.index * frameSize.x + x) * 4);

                            for (int c = 0; c < 4; ++c)
                                sum[c] += tap.weight * pixel[c];
                        }

                        // Rounded and clamped to a byte, so rounding error in the weights cannot
                        // wrap a channel past 255 or below 0.
                        for (int c = 0; c < 4; ++c)
                            line[x * out.pixelStride + c] = static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (sum[c])));
                    }
                }
            }

            return scaled;
        }

        /** How long an unused picture stays, in milliseconds. */
        constexpr int keepUnusedMs = 5000;

        /** Shrinks or enlarges the source to frames of `frameSize` and trims it: the whole work
            of making a picture, on whichever thread runs it. */
        Scaled build (const Source& source, int frames, juce::Point<int> frameSize)
        {
            // The Source decodes a picture suited to the asked frame size, scaleFrames brings it
            // to that size exactly and trimmed cuts the transparent columns; an invalid decode
            // comes out as an empty Scaled.
            auto picture = trimmed (scaleFrames (source (frameSize), frames, frameSize), frames);

#if defined(__GLIBC__)
            // The decode just freed is far bigger than what is kept; hand its pages back to the
            // system rather than leave them with the allocator for the editor's whole life.
            malloc_trim (0);
#endif

            return picture;
        }

        // Holds the kept pictures and the jobs still being made; the lists have no lock, and
        // workers never touch them, only running build and posting finish back to the message
        // thread.
        class Store : public juce::DeletedAtShutdown
            , private juce::Timer
        {
        public:
            ~Store() override
            {
                // Waits for the picture being made; the queued ones are dropped unmade.
                workers.reset();
                // Clears the instance pointer, so a finish still queued on the message thread
                // finds no store and does nothing.
                clearSingletonInstance();
            }

            // Three ways to an answer: a kept picture (its last use refreshed), a job already
            // queued or running (waited for), or a build on the calling thread, which is then
            // kept.
            Scaled get (const void* id, const Source& source, int frames, juce::Point<int> frameSize)
            {
                if (auto* entry = findEntry (id, frames, frameSize))
                {
                    entry->lastUsed = juce::Time::getMillisecondCounter();
                    return entry->picture;
                }

                if (auto* job = findPending (id, frames, frameSize))
                {
                    // Made on a worker already, or being made: wait for it rather than do it twice.
                    const auto result = job->result.get();
                    // Takes the picture in and posts its callbacks now; the finish the worker
                    // posts later finds no job and returns.
                    finish (id, frames, frameSize);
                    return result;
                }

                auto picture = build (source, frames, frameSize);
                // An invalid picture is not kept, so a failing source is tried again on each call.
                keep (id, frames, frameSize, picture);
                return picture;
            }

            // Never makes the picture on the calling thread; onReady always runs later on the
            // message thread, never inside this call, even when the picture is already kept.
            void prepare (const void* id, const Source& source, int frames, juce::Point<int> frameSize, std::function<void()> onReady)
            {
                if (findEntry (id, frames, frameSize) != nullptr)
                {
                    if (onReady != nullptr)
                        juce::MessageManager::callAsync (std::move (onReady));

                    return;
                }

                // A repeated request for a job in flight only adds its callback, so each picture
                // is made once.
                if (auto* job = findPending (id, frames, frameSize))
                {
                    if (onReady != nullptr)
                        job->onReady.push_back (std::move (onReady));

                    return;
                }

                if (workers == nullptr)
                    workers = std::make_unique<juce::ThreadPool> (workerCount);

                // A packaged_task cannot be copied, so it lives behind a shared pointer that the
                // pool's job lambda can copy.
                auto task = std::make_shared<std::packaged_task<Scaled()>> ([source, frames, frameSize]
                    { return build (source, frames, frameSize); });
                // Shared, so both get and finish can read the result, as often as needed.
                pending.push_back ({ id, frames, frameSize, task->get_future().share(), {} });

                if (onReady != nullptr)
                    pending.back().onReady.push_back (std::move (onReady));

                // The job names its entry only by key, since by the time the finish runs the
                // pending list may have moved or dropped it.
                workers->addJob ([task, id, frames, frameSize]
                    {
                        (*task)();
                        juce::MessageManager::callAsync ([id, frames, frameSize]
                            {
                                if (auto* store = getInstanceWithoutCreating())
                                    store->finish (id, frames, frameSize);
                            }); });
            }

            int size() const
            {
                return static_cast<int> (entries.size());
            }

            int numPending() const
            {
                return static_cast<int> (pending.size());
            }

            // Drops each entry nothing outside the cache holds that has gone unused for at least
            // olderThanMs; the unsigned subtraction stays right when the millisecond counter
            // wraps.
            void release (juce::uint32 olderThanMs)
            {
                const auto now = juce::Time::getMillisecondCounter();

                // The cache's own reference is the only one left when the count is 1.
                entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Entry& entry)
                                   { return entry.picture.picture.getReferenceCount() <= 1 && now - entry.lastUsed >= olderThanMs; }),
                    entries.end());

                // With nothing left to age the timer stops; keep starts it again.
                if (entries.empty())
                    stopTimer();
            }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Store)

        private:
            /** Two workers: the machines this runs on have few cores, and the host's own threads
                need some of them. */
            static constexpr int workerCount = 2;

            // One kept picture, keyed by id, frame count and frame size; the Source is not part of
            // the key, so one id must always stand for the same picture.
            struct Entry
            {
                const void* id;
                int frames;
                juce::Point<int> frameSize;
                Scaled picture;
                // Millisecond counter at its keeping or last get; release ages the entry from it.
                juce::uint32 lastUsed;
            };

            struct Pending
            {
                const void* id;
                int frames;
                juce::Point<int> frameSize;
                std::shared_future<Scaled> result;
                // Callbacks to post once finish takes the picture in.
                std::vector<std::function<void()>> onReady;
            };

            // Linear search; the returned pointer stays valid only until the list next grows or
            // shrinks.
            Entry* findEntry (const void* id, int frames, juce::Point<int> frameSize)
            {
                for (auto& entry : entries)
                    if (entry.id == id && entry.frameSize == frameSize && entry.frames == frames)
                        return &entry;

                return nullptr;
            }

            Pending* findPending (const void* id, int frames, juce::Point<int> frameSize)
            {
                for (auto& job : pending)
                    if (job.id == id && job.frameSize == frameSize && job.frames == frames)
                        return &job;

                return nullptr;
            }

            void keep (const void* id, int frames, juce::Point<int> frameSize, const Scaled& picture)
            {
                // Invalid pictures and keys already kept are ignored, so the first picture kept
                // under a key stays.
                if (! picture.isValid() || findEntry (id, frames, frameSize) != nullptr)
                    return;

                entries.push_back ({ id, frames, frameSize, picture, juce::Time::getMillisecondCounter() });

                // Checking at half the keep time, an unheld picture goes between 5 and 7.5 seconds
                // after its last use.
                if (! isTimerRunning())
                    startTimer (keepUnusedMs / 2);
            }

            /** Takes a finished job's picture into the cache and tells whoever waits for it, after
                this call returns (a paint may be asking). */
            void finish (const void* id, int frames, juce::Point<int> frameSize)
            {
                auto* job = findPending (id, frames, frameSize);

                // Null when get has already taken this job in.
                if (job == nullptr)
                    return;

                // Does not wait: every caller comes after the result has been set.
                keep (id, frames, frameSize, job->result.get());

                for (auto& callback : job->onReady)
                    juce::MessageManager::callAsync (std::move (callback));

                // Erased last, by index from the pointer, since the pointer is dead once the list
                // changes.
                pending.erase (pending.begin() + (job - pending.data()));
            }

            void timerCallback() override
            {
                release (keepUnusedMs);
            }

            std::vector<Entry> entries;
            std::vector<Pending> pending;
            std::unique_ptr<juce::ThreadPool> workers;
        };

        JUCE_IMPLEMENT_SINGLETON (Store)
    } // namespace

    Scaled get (const void* id, const Source& source, int frames, juce::Point<int> frameSize)
    {
        // Creates the store on first use.
        return Store::getInstance()->get (id, source, frames, frameSize);
    }

    void prepare (const void* id, const Source& source, int frames, juce::Point<int> frameSize, std::function<void()> onReady)
    {
        Store::getInstance()->prepare (id, source, frames, frameSize, std::move (onReady));
    }

    // Returns the picture, its full frame size and the count of transparent columns cut from the
    // left; the scan covers the whole strip, so every frame loses the same columns.
    Scaled trimmed (const juce::Image& anyPicture, int frames)
    {
        if (! anyPicture.isValid() || frames <= 0)
            return {};

        // The scan and the copy below read ARGB pixels.
        const auto picture = anyPicture.hasAlphaChannel() && anyPicture.getFormat() != juce::Image::ARGB ? anyPicture.convertedToFormat (juce::Image::ARGB) : anyPicture;

        // Integer division: a height that is not a multiple of frames leaves bottom rows outside
        // every frame.
        const juce::Point<int> frameSize (picture.getWidth(), picture.getHeight() / frames);

        // Without alpha nothing is transparent, so nothing is cut.
        if (! picture.hasAlphaChannel())
            return { picture, frameSize, 0 };

        // Each row narrows the search to the columns outside those already known to be used.
        int first = picture.getWidth(), last = -1;
        {
            const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < pixels.height; ++y)
            {
                const auto* line = pixels.getLinePointer (y);
                const auto alphaAt = [&] (int x)
                { return reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getAlpha(); };

                // Example: on a 10-pixel-wide strip whose first row is opaque from 3 to 6, later
                // rows check only columns 0 to 2 and 9 down to 7.
                for (int x = 0; x < first; ++x)
                    if (alphaAt (x) != 0)
                    {
                        first = x;
                        break;
                    }

                for (int x = pixels.width - 1; x > last; --x)
                    if (alphaAt (x) != 0)
                    {
                        last = x;
                        break;
                    }
            }
        }

        // No opaque pixel at all: a cleared picture one pixel wide is returned, so the result is
        // still valid.
        if (last < first)
            return { juce::Image (juce::Image::ARGB, 1, picture.getHeight(), true), frameSize, 0 };

        // Opaque pixels reach both edges: the picture is returned whole, sharing its pixels.
        if (first == 0 && last == picture.getWidth() - 1)
            return { picture, frameSize, 0 };

        // Row by row: the kept columns are copied as they are (a drawing pass would cost more than
        // the decode of a full-size strip).
        juce::Image kept (juce::Image::ARGB, last + 1 - first, picture.getHeight(), false);
        {
            const juce::Image::BitmapData in (picture, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData out (kept, juce::Image::BitmapData::writeOnly);
            // Bytes per kept row; each is copied from column first of the same source row.
            const auto rowBytes = static_cast<size_t> (out.width * out.pixelStride);

            for (int y = 0; y < out.height; ++y)
                std::memcpy (out.getLinePointer (y), in.getPixelPointer (first, y), rowBytes);
        }

        return { kept, frameSize, first };
    }

    juce::Point<int> encodedSize (const Encoded& encoded)
    {
        // Reads a PNG's size from its header without decoding; anything else, or fewer than 24
        // bytes, gives 0 × 0.
        static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

        // The IHDR chunk comes first: its width and height are big-endian at bytes 16 and 20.
        if (encoded.data == nullptr || encoded.size < 24 || std::memcmp (encoded.data, signature, sizeof (signature)) != 0)
            return {};

        const auto bytes = reinterpret_cast<const juce::uint8*> (encoded.data);
        // The top bit is masked off, so a size never comes out negative.
        const auto at = [bytes] (int offset)
        { return static_cast<int> (juce::ByteOrder::bigEndianInt (bytes + offset) & 0x7fffffff); };
        return { at (16), at (20) };
    }

    // Picks the size with the smallest frame area at least as wide and tall as frameSize, else the
    // largest. With frames 100, 200 and 400 pixels square, 150 × 120 gets 200 and 500 × 500 gets
    // 400. Unreadable entries or no frames are skipped; with none usable, the result has no data.
    Encoded smallestCovering (const std::vector<Encoded>& sizes, int frames, juce::Point<int> frameSize)
    {
        Encoded best, largest;
        juce::Point<int> bestSize, largestSize;

        for (const auto& encoded : sizes)
        {
            const auto whole = encodedSize (encoded);
            const juce::Point<int> frame (whole.x, frames > 0 ? whole.y / frames : 0);

            if (frame.x <= 0 || frame.y <= 0)
                continue;

            // Strict comparisons keep the first of equal areas.
            if (frame.x * frame.y > largestSize.x * largestSize.y)
            {
                largest = encoded;
                largestSize = frame;
            }

            const auto covers = frame.x >= frameSize.x && frame.y >= frameSize.y;

            if (covers && (best.data == nullptr || frame.x * frame.y < bestSize.x * bestSize.y))
            {
                best = encoded;
                bestSize = frame;
            }
        }

        return best.data != nullptr ? best : largest;
    }

    Source decoding (std::vector<Encoded> sizes, int frames)
    {
        // The list is moved into the Source, which owns it; each call picks a size for the frame
        // asked and decodes it on the calling thread, giving an invalid picture when nothing is
        // usable.
        return [sizes = std::move (sizes), frames] (juce::Point<int> frameSize)
        {
            const auto chosen = smallestCovering (sizes, frames, frameSize);
            return chosen.data != nullptr ? juce::ImageFileFormat::loadFrom (chosen.data, static_cast<size_t> (chosen.size)) : juce::Image();
        };
    }

    int size()
    {
        // Does not create the store: with none yet, nothing is kept or pending.
        auto* store = Store::getInstanceWithoutCreating();
        return store != nullptr ? store->size() : 0;
    }

    int numPending()
    {
        auto* store = Store::getInstanceWithoutCreating();
        return store != nullptr ? store->numPending() : 0;
    }

    void releaseUnused()
    {
        // Age 0: every picture no one else holds goes at once.
        if (auto* store = Store::getInstanceWithoutCreating())
            store->release (0);
    }

    // Exact size hands back the source itself; a shrink in both directions takes the area average;
    // if either side grows, each frame is redrawn with high-quality resampling.
    juce::Image scaleFrames (const juce::Image& source, int frames, juce::Point<int> frameSize)
    {
        if (! source.isValid() || frames <= 0 || frameSize.x <= 0 || frameSize.y <= 0)
            return {};

        const auto sourceFrameHeight = source.getHeight() / frames;

        if (source.getWidth() == frameSize.x && sourceFrameHeight == frameSize.y)
            return source;

        if (frameSize.x <= source.getWidth() && frameSize.y <= sourceFrameHeight)
            return shrinkFrames (source, frames, frameSize);

        // Enlarged (a dense display): smooth interpolation between the source pixels.
        juce::Image scaled (juce::Image::ARGB, frameSize.x, frameSize.y * frames, true);
        // The picture was made cleared because drawImage blends onto what is already there.
        juce::Graphics g (scaled);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        for (int frame = 0; frame < frames; ++frame)
        {
            const auto sourceFrame = source.getClippedImage ({ 0, frame * sourceFrameHeight, source.getWidth(), sourceFrameHeight });
            // Each source frame goes to its own slot, frame × frameSize.y pixels down.
            g.drawImage (sourceFrame, 0, frame * frameSize.y, frameSize.x, frameSize.y, 0, 0, sourceFrame.getWidth(), sourceFrame.getHeight());
        }

        return scaled;
    }
} // namespace ScaledPictureCache

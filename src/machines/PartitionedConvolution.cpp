// SPDX-License-Identifier: GPL-3.0-or-later
#include "machines/PartitionedConvolution.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{
    constexpr int directTaps = PartitionedConvolution::directTaps;
    constexpr int partitionGrowth = 8;
    constexpr int largestPartitionSize = 4096;

    // FFTW's planner keeps global tables and is not thread-safe; several processors may be
    // prepared at once on different threads. Executing a finished plan needs no lock.
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // Plans are made without measuring, so the same plan (and the same rounding) comes out on
    // every run, and without buffered algorithms, which allocate scratch memory while executing.
    constexpr unsigned planFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;

    /** Zeroed float storage aligned for FFTW's vector code. */
    class AlignedFloats
    {
    public:
        AlignedFloats() = default;

        explicit AlignedFloats (size_t count)
            : data (fftwf_alloc_real (count)), size (count)
        {
            if (data == nullptr)
                throw std::bad_alloc();

            clear();
        }

        ~AlignedFloats() { fftwf_free (data); }

        AlignedFloats (AlignedFloats&& other) noexcept
            : data (std::exchange (other.data, nullptr)), size (std::exchange (other.size, 0))
        {
        }

        AlignedFloats& operator= (AlignedFloats&& other) noexcept
        {
            std::swap (data, other.data);
            std::swap (size, other.size);
            return *this;
        }

        float* get() const noexcept { return data; }
        size_t bytes() const noexcept { return size * sizeof (float); }
        void clear() noexcept { std::fill (data, data + size, 0.0f); }

    private:
        float* data = nullptr;
        size_t size = 0;

        JUCE_DECLARE_NON_COPYABLE (AlignedFloats)
    };

    /** Floats from the real parts of one spectrum to the next: the size + 1 bins of a transform
        of twice the partition size, rounded up to whole blocks of sixteen bins, which the products'
        loop works in (every spectrum also starts 64-byte aligned). */
    int spectrumStride (int partitionSize) noexcept
    {
        return (partitionSize + 1 + 15) & ~15;
    }

    struct LevelLayout
    {
        int size, offset, count;
    };

    /** Levels for a response of the given length. The level of partition size B starts B samples
        into the response and covers it up to where the next level (8 B) starts, 8 B samples in.
        Moving a stretch of response to the next level saves multiplications per partition but
        costs a larger transform; that pays off once more than one partition of the next level
        would be filled, so shorter tails stay on the smaller level. */
    std::vector<LevelLayout> planLevels (int length)
    {
        std::vector<LevelLayout> layout;
        auto size = directTaps;

        while (size < length)
        {
            const auto offset = size;
            const auto nextSize = size * partitionGrowth;
            const auto opensNext = size < largestPartitionSize && length - nextSize > nextSize;
            const auto end = opensNext ? nextSize : length;
            layout.push_back ({ size, offset, (end - offset + size - 1) / size });

            if (! opensNext)
                break;

            size = nextSize;
        }

        return layout;
    }
} // namespace

//==============================================================================
/** One level of uniform partitions: its plans, the response's spectra and scratch space. */
struct PartitionedConvolution::Level
{
    Level (const LevelLayout& layout, const juce::AudioBuffer<float>& response, int numResponseChannels)
        : size (layout.size)
        , offset (layout.offset)
        , count (layout.count)
        , stride (spectrumStride (layout.size))
        , time (static_cast<size_t> (2 * layout.size))
        , sum (static_cast<size_t> (2 * spectrumStride (layout.size)))
        , interleaved (static_cast<size_t> (2 * (layout.size + 1)))
    {
        {
            const std::lock_guard<std::mutex> lock (plannerMutex());
            forward = fftwf_plan_dft_r2c_1d (2 * size, time.get(), bins(), planFlags);
            inverse = fftwf_plan_dft_c2r_1d (2 * size, bins(), time.get(), planFlags);
        }

        if (forward == nullptr || inverse == nullptr)
        {
            destroyPlans();
            throw std::runtime_error ("FFTW could not plan a transform");
        }

        // The inverse transform is unnormalised: the response is scaled by 1 / (2 size) before
        // its transform, which is exact for a power of two.
        const auto scale = 1.0f / static_cast<float> (2 * size);

        for (int rc = 0; rc < numResponseChannels; ++rc)
        {
            responseSpectra[static_cast<size_t> (rc)] = AlignedFloats (static_cast<size_t> (2 * stride * count));
            const auto* source = response.getReadPointer (rc);

            for (int partition = 0; partition < count; ++partition)
            {
                const auto start = offset + partition * size;
                const auto available = juce::jlimit (0, size, response.getNumSamples() - start);
                time.clear();

                for (int i = 0; i < available; ++i)
                    time.get()[i] = source[start + i] * scale;

                transform (responseSpectra[static_cast<size_t> (rc)].get() + 2 * stride * partition);
            }
        }

        time.clear();
        sum.clear();
    }

    ~Level() { destroyPlans(); }

    void destroyPlans()
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());

        if (forward != nullptr)
            fftwf_destroy_plan (forward);

        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);

        forward = inverse = nullptr;
    }

    float* sumRe() const noexcept { return sum.get(); }
    float* sumIm() const noexcept { return sum.get() + stride; }
    fftwf_complex* bins() const noexcept { return reinterpret_cast<fftwf_complex*> (interleaved.get()); }

    // FFTW's transforms are much faster on interleaved complex numbers than on split real and
    // imaginary arrays, and the spectra are multiplied fastest split: each transform goes through
    // the interleaved scratch and is split or joined on the way, which costs far less than it saves.

    /** The spectrum of time into spectrum (stride real parts, then the imaginary parts). */
    void transform (float* spectrum) const noexcept
    {
        fftwf_execute_dft_r2c (forward, time.get(), bins());
        const auto* source = interleaved.get();
        auto* im = spectrum + stride;

        for (int bin = 0; bin <= size; ++bin)
        {
            spectrum[bin] = source[2 * bin];
            im[bin] = source[2 * bin + 1];
        }
    }

    /** The unnormalised inverse transform of the sum of products into time. */
    void transformSumBack() const noexcept
    {
        auto* target = interleaved.get();
        const auto* re = sumRe();
        const auto* im = sumIm();

        for (int bin = 0; bin <= size; ++bin)
        {
            target[2 * bin] = re[bin];
            target[2 * bin + 1] = im[bin];
        }

        fftwf_execute_dft_c2r (inverse, bins(), time.get());
    }

    size_t bytes() const noexcept
    {
        size_t total = time.bytes() + sum.bytes() + interleaved.bytes();

        for (const auto& spectra : responseSpectra)
            total += spectra.bytes();

        return total;
    }

    const int size, offset, count, stride;
    AlignedFloats time, sum, interleaved;
    std::array<AlignedFloats, maxChannels> responseSpectra;
    fftwf_plan forward = nullptr, inverse = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Level)
};

/** The history of one audio channel. */
struct PartitionedConvolution::ChannelState
{
    ChannelState (const std::vector<std::unique_ptr<Level>>& levels, int inputRingSize, int outputRingSize)
        : window (2 * directTaps)
        , inputRing (static_cast<size_t> (inputRingSize))
        , outputRing (static_cast<size_t> (outputRingSize))
        , slots (levels.size(), 0)
    {
        for (const auto& level : levels)
            inputSpectra.emplace_back (static_cast<size_t> (2 * level->stride * level->count));
    }

    void clear() noexcept
    {
        window.clear();
        inputRing.clear();
        outputRing.clear();

        for (auto& spectra : inputSpectra)
            spectra.clear();

        std::fill (slots.begin(), slots.end(), 0);
        position = 0;
    }

    size_t bytes() const noexcept
    {
        size_t total = window.bytes() + inputRing.bytes() + outputRing.bytes();

        for (const auto& spectra : inputSpectra)
            total += spectra.bytes();

        return total;
    }

    AlignedFloats window; // the previous and the current block of directTaps input samples
    AlignedFloats inputRing; // recent input, as long as the largest partition
    AlignedFloats outputRing; // the partitions' contributions to the coming output samples
    std::vector<AlignedFloats> inputSpectra; // per level: spectra of the last `count` input blocks
    std::vector<int> slots; // per level: where the next input spectrum goes
    int position = 0; // samples processed, modulo the output ring's size

    JUCE_DECLARE_NON_COPYABLE (ChannelState)
};

//==============================================================================
PartitionedConvolution::PartitionedConvolution()
    : loops (&ConvolutionKernels::best())
{
    for (auto& taps : directResponse)
        taps.assign (1, 1.0f);

    for (auto& state : channels)
        state = std::make_unique<ChannelState> (levels, inputRingSize, outputRingSize);
}

PartitionedConvolution::~PartitionedConvolution() = default;

void PartitionedConvolution::releaseAll()
{
    for (auto& state : channels)
        state.reset();

    levels.clear();
}

void PartitionedConvolution::prepare (const juce::AudioBuffer<float>& response)
{
    releaseAll();

    const auto hasSamples = response.getNumSamples() > 0 && response.getNumChannels() > 0;
    juce::AudioBuffer<float> unitImpulse (1, 1);
    unitImpulse.setSample (0, 0, 1.0f);
    const auto& source = hasSamples ? response : unitImpulse;

    numResponseChannels = juce::jmin (source.getNumChannels(), maxChannels);
    responseLength = source.getNumSamples();
    numDirectTaps = juce::jmin (directTaps, responseLength);

    for (int rc = 0; rc < maxChannels; ++rc)
    {
        const auto* taps = source.getReadPointer (juce::jmin (rc, numResponseChannels - 1));
        directResponse[static_cast<size_t> (rc)].assign (taps, taps + numDirectTaps);
    }

    inputRingSize = directTaps;
    outputRingSize = directTaps;

    for (const auto& layout : planLevels (responseLength))
    {
        levels.push_back (std::make_unique<Level> (layout, source, numResponseChannels));
        inputRingSize = juce::jmax (inputRingSize, layout.size);
        outputRingSize = juce::jmax (outputRingSize, juce::nextPowerOfTwo (layout.offset + layout.size));
    }

    for (auto& state : channels)
        state = std::make_unique<ChannelState> (levels, inputRingSize, outputRingSize);
}

void PartitionedConvolution::reset() noexcept
{
    for (auto& state : channels)
        state->clear();
}

std::vector<int> PartitionedConvolution::getPartitionSizes() const
{
    std::vector<int> sizes;

    for (const auto& level : levels)
        sizes.push_back (level->size);

    return sizes;
}

size_t PartitionedConvolution::getAllocatedBytes() const noexcept
{
    size_t total = 0;

    for (const auto& level : levels)
        total += level->bytes();

    for (const auto& state : channels)
        total += state->bytes();

    for (const auto& taps : directResponse)
        total += taps.capacity() * sizeof (float);

    return total;
}

void PartitionedConvolution::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (static_cast<int> (block.getNumChannels()), maxChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        process (channel, block.getChannelPointer (static_cast<size_t> (channel)), static_cast<int> (block.getNumSamples()));
}

void PartitionedConvolution::process (int channel, float* samples, int numSamples) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, maxChannels));
    const auto& state = *channels[static_cast<size_t> (channel)];

    while (numSamples > 0)
    {
        // Chunks never cross the boundary of a block of directTaps samples, where the levels run.
        const auto length = juce::jmin (numSamples, directTaps - (state.position & (directTaps - 1)));
        processChunk (channel, samples, length);
        samples += length;
        numSamples -= length;
    }
}

void PartitionedConvolution::processChunk (int channel, float* samples, int numSamples) noexcept
{
    auto& state = *channels[static_cast<size_t> (channel)];
    const auto& taps = directResponse[static_cast<size_t> (channel)];
    const auto blockStart = state.position & (directTaps - 1);
    auto* window = state.window.get();
    auto* current = window + directTaps + blockStart;

    std::copy (samples, samples + numSamples, current);

    // The direct taps, tap by tap over the chunk: every output sample sums its taps in the same
    // order whatever the chunk's length, and long chunks vectorise across samples.
    float direct[directTaps];
    loops->directTaps (direct, current, taps.data(), numDirectTaps, numSamples);

    auto* pending = state.outputRing.get() + (state.position & (outputRingSize - 1));

    for (int i = 0; i < numSamples; ++i)
    {
        samples[i] = direct[i] + pending[i];
        pending[i] = 0.0f;
    }

    state.position = (state.position + numSamples) & (outputRingSize - 1);

    if ((state.position & (directTaps - 1)) != 0)
        return;

    // A block of directTaps samples is complete: keep it for the levels, run every level whose
    // own block is now complete, and make it the previous block of the direct taps' window.
    auto* completed = window + directTaps;
    std::copy (completed, completed + directTaps, state.inputRing.get() + ((state.position - directTaps) & (inputRingSize - 1)));

    for (size_t level = 0; level < levels.size(); ++level)
        if ((state.position & (levels[level]->size - 1)) == 0)
            runLevel (level, state, channel);

    std::copy (completed, completed + directTaps, window);
}

void PartitionedConvolution::runLevel (size_t levelIndex, ChannelState& state, int channel) noexcept
{
    auto& level = *levels[levelIndex];
    const auto size = level.size;
    const auto stride = level.stride;
    const auto numBins = size + 1;
    auto* time = level.time.get();

    // The block that has just been completed, zero-padded to the transform size.
    const auto* recent = state.inputRing.get() + ((state.position - size) & (inputRingSize - 1));
    std::copy (recent, recent + size, time);
    std::fill (time + size, time + 2 * size, 0.0f);

    auto& slot = state.slots[levelIndex];
    auto* spectra = state.inputSpectra[levelIndex].get();
    level.transform (spectra + 2 * stride * slot);

    // Input block n - j meets response partition j: all their products land on the same
    // stretch of output, which starts offset - size samples after the current position.
    const auto* responseSpectra = level.responseSpectra[static_cast<size_t> (juce::jmin (channel, numResponseChannels - 1))].get();
    loops->multiplyAccumulate (level.sumRe(), spectra, responseSpectra, stride, slot, level.count, numBins);

    level.transformSumBack();

    auto* output = state.outputRing.get();
    const auto mask = outputRingSize - 1;
    const auto start = (state.position + level.offset - size) & mask;
    const auto firstPart = juce::jmin (2 * size, outputRingSize - start);

    juce::FloatVectorOperations::add (output + start, time, firstPart);

    if (firstPart < 2 * size)
        juce::FloatVectorOperations::add (output, time + firstPart, 2 * size - firstPart);

    slot = slot + 1 == level.count ? 0 : slot + 1;
}

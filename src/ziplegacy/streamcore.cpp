#include "ziplegacy/streamcore.h"

namespace tavimo::ziplegacy::detail {

namespace {

// Input joined to kept bytes at a time; more than any one step reads.
constexpr size_t kJoin = 4096;
// No step reads this much: kept input beyond it means the decoder is broken, not the data.
constexpr size_t kMaxKept = 64 * 1024;

} // namespace

RunResult StreamDecoder::runOver(std::span<const uint8_t> data, bool last, const Output& output, size_t* used)
{
    reader_.p = data.data();
    reader_.end = data.data() + data.size();
    const RunResult result = run(last, output);
    *used = size_t(reader_.p - data.data());
    // A step cannot wait for input that will not come.
    if (result == RunResult::NeedInput && last)
        return damaged("the compressed data ends too early");
    return result;
}

Status StreamDecoder::finish(RunResult result, const Output& output)
{
    switch (result) {
    case RunResult::NeedInput: final_ = window_.flush(output) ? Status::NeedInput : Status::Stopped; break;
    case RunResult::Done: final_ = window_.flush(output) ? Status::Done : Status::Stopped; break;
    case RunResult::Damaged:
        // What came before the damage was decoded right; the caller decides what to keep.
        final_ = window_.flush(output) ? Status::Damaged : Status::Stopped;
        break;
    case RunResult::Stopped: final_ = Status::Stopped; break;
    }
    if (final_ != Status::NeedInput)
        pending_ = {};
    return final_;
}

Status StreamDecoder::decode(std::span<const uint8_t> input, bool last, const Output& output)
{
    if (final_ != Status::NeedInput)
        return final_;
    size_t used = 0;
    // The step that ran out of input last time starts in the kept bytes: join the start of this
    // block to them until the decoder is past them.
    while (!pending_.empty() && (last || !input.empty())) {
        const size_t kept = pending_.size();
        const size_t take = std::min(input.size(), kJoin);
        pending_.insert(pending_.end(), input.begin(), input.begin() + take);
        input = input.subspan(take);
        const RunResult result = runOver(pending_, last && input.empty(), output, &used);
        if (result != RunResult::NeedInput)
            return finish(result, output);
        if (used >= kept) {
            // Past the kept bytes: the rest of the block is read where it lies, starting with
            // the joined bytes not used yet.
            const size_t back = pending_.size() - used;
            pending_.clear();
            input = std::span<const uint8_t>(input.data() - back, input.size() + back);
            break;
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
        if (pending_.size() > kMaxKept)
            return finish(damaged("the decoder could not make progress"), output);
    }
    if (pending_.empty() && (last || !input.empty())) {
        const RunResult result = runOver(input, last, output, &used);
        if (result != RunResult::NeedInput)
            return finish(result, output);
        pending_.assign(input.begin() + std::ptrdiff_t(used), input.end());
    }
    return finish(RunResult::NeedInput, output);
}

} // namespace tavimo::ziplegacy::detail

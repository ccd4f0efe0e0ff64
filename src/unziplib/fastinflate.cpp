// Raw Deflate through ISA-L's igzip: see fastinflate.h.
#include "unziplib/fastinflate.h"

#include <isa-l/igzip_lib.h>

#include <string>
#include <vector>

namespace tavimo::unziplib {

namespace {

// Output is handed on in blocks of this size, as the other readers of the data pass do.
constexpr size_t kOutputBlock = 256 * 1024;

class FastInflate : public ziplegacy::Decoder {
public:
    FastInflate() : state_(std::make_unique<inflate_state>()), out_(kOutputBlock)
    {
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_DEFLATE;
    }

    ziplegacy::Status decode(std::span<const uint8_t> input, bool last, const ziplegacy::Output& output) override
    {
        if (done_ != ziplegacy::Status::NeedInput)
            return done_;
        state_->next_in = const_cast<uint8_t*>(input.data());
        state_->avail_in = uint32_t(input.size());
        while (true) {
            state_->next_out = out_.data();
            state_->avail_out = uint32_t(out_.size());
            const int r = isal_inflate(state_.get());
            const size_t produced = out_.size() - state_->avail_out;
            if (produced > 0 && !output({out_.data(), produced}))
                return done_ = ziplegacy::Status::Stopped;
            if (r < 0)
                return damaged(r == ISAL_INVALID_LOOKBACK
                                   ? "its data cannot be decoded: a distance reaches before its start"
                                   : "its data cannot be decoded: an invalid block or code");
            if (state_->block_state == ISAL_BLOCK_FINISH)
                return done_ = ziplegacy::Status::Done;
            // Output space left over means the input is used up (what remains is kept inside).
            if (state_->avail_out > 0 && state_->avail_in == 0)
                break;
        }
        if (last)
            return damaged("its data ends early");
        return ziplegacy::Status::NeedInput;
    }

    std::string error() const override { return error_; }

private:
    ziplegacy::Status damaged(const char* why)
    {
        error_ = why;
        return done_ = ziplegacy::Status::Damaged;
    }

    std::unique_ptr<inflate_state> state_;
    std::vector<uint8_t> out_;
    ziplegacy::Status done_ = ziplegacy::Status::NeedInput;
    std::string error_;
};

} // namespace

std::unique_ptr<ziplegacy::Decoder> makeFastInflate()
{
    return std::make_unique<FastInflate>();
}

} // namespace tavimo::unziplib

// Arbitrary bytes as what a virtual board receives: the decoder never crashes and always moves
// on, so a board can never hang on a bad frame.
#include "FrameDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray buf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (bool final : {false, true}) {
        QByteArray b = buf;
        for (int guard = 0; !b.isEmpty() && guard < 100000; ++guard) {
            const auto r = SimDecoder::Decode(b, final);
            if (r.status == SimDecoder::Status::NeedMore) {
                if (final) std::abort(); // at the end every byte must be read or refused
                break;
            }
            if (r.consumed <= 0 || r.consumed > b.size()) std::abort();
            b.remove(0, r.consumed);
        }
    }
    return 0;
}

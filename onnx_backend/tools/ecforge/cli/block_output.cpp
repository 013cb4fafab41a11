// Block-wise writing through an OutputFile.
#include "block_output.h"

namespace EcforgeCli {

// The reserve leaves 4 KiB past one block, because Flow writes only after an append has taken the
// buffer to kBlockBytes or more; an append of up to about 4 KiB then never grows the string.
BlockOutput::BlockOutput(OutputFile& output) : output(output)
{
    block.reserve(kBlockBytes + 4096);
}

void BlockOutput::Flush()
{
    output.Write(block);
    block.clear();
}

OutputStreamBuffer::OutputStreamBuffer(OutputFile& output) : output(output)
{
    setp(buffer, buffer + sizeof(buffer));
}

void OutputStreamBuffer::Drain()
{
    output.Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer, buffer + sizeof(buffer));
}

OutputStreamBuffer::int_type OutputStreamBuffer::overflow(int_type c)
{
    // The put area is full here, so it is written out whole first, which leaves room for `c`.
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // not_eof reports success, even for an end-of-file `c` that only asked for the drain.
    return traits_type::not_eof(c);
}

int OutputStreamBuffer::sync()
{
    Drain();
    return 0;
}

}  // namespace EcforgeCli

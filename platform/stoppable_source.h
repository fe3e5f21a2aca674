// CStoppableSource: a byte source whose bytes are made by threads of its
// own, ahead of the reader.
#pragma once

#include "platform/byte_source.h"

class CStoppableSource : public CByteSource {
public:
    // Ends the threads: the reader reads no more. True when one was blocked
    // in a read of the input and is left running (see decoder_threads.h):
    // the input must then stay as it is until the process ends.
    virtual bool Stop() = 0;
};

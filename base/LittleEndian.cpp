// The bounded reader's default error.
#include "base/LittleEndian.h"

#include "base/Exceptions.h"

void TByteReader::Overrun() const { throw EReadError(msg::ReadError); }

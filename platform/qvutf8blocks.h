#pragma once
// UTF-8 decoding sixteen bytes at a time, for the streamed decoder of the
// code pages: runs of ASCII and of well-formed one-, two- and three-byte
// sequences (every script of the Basic Multilingual Plane) are decoded with
// vector instructions where the processor has them. It stops where it
// cannot go on alone (a four-byte sequence, an ill-formed byte, the last
// fifteen bytes of the piece), so the caller decodes from there as before
// and the result is the same, unit for unit.

#include <QtGlobal>

namespace qvcodepages::detail {

// Decodes from b[0..length) as far as it can; returns the bytes taken and
// sets *units to the units written to out (at most one per byte).
qint64 DecodeUtf8Blocks(const unsigned char *b, qint64 length, char16_t *out, qint64 *units);

}  // namespace qvcodepages::detail

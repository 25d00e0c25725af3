// Identities of drawing elements and quick shapes: a random 64-bit value and
// the current time in seconds since 1970-01-01 UTC.
#pragma once
#include <cstdint>

uint64_t ShapeNewUid();
int64_t ShapeNowSeconds();

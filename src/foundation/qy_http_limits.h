// The limits of HTTP and FTP answers, by kind, in one place: the platform's
// defaults (plat::DefaultTransferLimit), changed by the settings of section
// "HttpLimits" where a user needs more (or less): "<Kind>MaxMB" (megabytes of
// one answer's body) and "<Kind>TimeOut" (seconds for the whole exchange),
// Kind being "Capabilities", "Tile", "Document" or "Download". A value of 0
// or below keeps the default: no answer is ever without limits.
#pragma once
#include "platform/plat_transfer_limit.h"

class CFile;

plat::TransferLimit QyHttpLimit(plat::TransferKind kind);

// The limits of an answer whose body is written into target. A document
// written into a file on disk is a download: it streams to the file, so the
// download kind's limits bound it, and no more than the disk has free. Tiles,
// small service answers and anything written into memory keep their kind.
plat::TransferLimit QyHttpLimitForTarget(plat::TransferKind kind, const CFile* target);

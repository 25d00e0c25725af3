// Which certificate authorities the HTTPS clients trust: the system's, or
// the authorities of one file set here (tests give their own authority).
#pragma once
#include <string>

namespace plat {

// Every later connection trusts the authorities of the file; an empty name
// returns to the system's. Answers the file set before.
std::string SetTrustedCaFile(const std::string& file);

// Sets a libcurl handle's certificate checks: the peer and its host name
// checked against the trusted authorities unless invalid ones are accepted.
void ApplyCertificateChecks(void* curl, bool acceptInvalid);

}  // namespace plat

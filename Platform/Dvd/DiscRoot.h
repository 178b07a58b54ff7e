// DiscRoot: the host folders behind the disc and the development file system, and the
// resolution of a '/'-separated path below one of them, ignoring case.
#pragma once
#include <string>

namespace discroot {

enum class Lookup { Found, Missing, Refused };

std::string DiscRoot();    // absolute, canonical; "" when none
std::string WriteRoot();   // the write root, else the disc root

// Resolves path below root: each component matches its exact name first, else the
// first name in sorted order that equals it ignoring case. With lastMayBeMissing the
// last component need not exist and keeps the case given. Refused paths (drive names,
// ".." above the root, links out of it) are reported on stderr under the name who.
Lookup Resolve(const std::string& root, const char* path, bool lastMayBeMissing,
               std::string& hostPath, const char* who);

}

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

// Opens hostPath (from Resolve) for reading and keeps the descriptor only when the object
// opened really lies below root: a link swapped in after Resolve is caught here instead
// of being followed out. Never blocks on a pipe or device. -1 (errno EPERM, with a line
// on stderr under who, or the error of open) otherwise. real, when given, receives the
// path the descriptor really leads to (links inside the root followed).
int OpenReadWithin(const std::string& root, const std::string& hostPath, const char* who,
                   std::string* real = nullptr);
// Opens hostPath for writing (O_CREAT plus extraFlags): its folder is opened first and
// must lie below root, then the name is opened inside it without following a link.
int OpenWriteWithin(const std::string& root, const std::string& hostPath, int extraFlags, const char* who);

}

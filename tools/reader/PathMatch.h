// Whether two binary device paths mean the same boot target, as installers need to
// know before they add an entry: the same canonical path, or a short form (starting
// at its HD node) of the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PathMatch : uint8_t {
  Different,
  Equal,      // byte for byte
  Canonical,  // equal once both are in canonical form
  ShortForm,  // one starts at an HD node of the same partition signature and number as
              // the other's, and the file paths after the two HD nodes are equal
              // compared as FAT compares names, without regard to case
};

// A and B each hold one device path ending with the end-of-entire-path node (bytes
// after it are ignored). A path that is not well formed matches only its own bytes.
PathMatch MatchPaths(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B);

// The first device path of a load option's FilePathList (a list of paths back to
// back), or empty when the list does not hold a well-formed one.
std::vector<uint8_t> FirstPathOfList(const uint8_t* List, uint64_t Size);

// The bytes of the path in canonical form (its canonical text read back), or the
// path's own bytes when it has no such form; empty for a path not well formed.
std::vector<uint8_t> CanonicalPathBytes(const std::vector<uint8_t>& Path);

// Whether Path holds an HD node of the partition Drive (an HD node) names: the same
// number, signature type and signature.
bool PathHoldsPartition(const std::vector<uint8_t>& Path, const uint8_t* Drive, uint64_t DriveSize);

// The file name the path's last run of file-path nodes spells, joined and folded as
// the match compares it ("\\EFI\\DEBIAN\\SHIMX64.EFI"); empty when it ends with none.
std::u16string PathFileName(const std::vector<uint8_t>& Path);
// A file name folded as the match compares it.
std::u16string FoldFileName(const std::u16string& Name);

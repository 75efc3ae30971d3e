// The texts of the open failures' reason codes.
#include "check/OpenFailureMeanings.h"

#include "framework/FileException.h"

namespace check {

const char* OpenFailureMeaning(uint32_t reason) {
  switch (reason) {
    case CFileException::fileNotFound:
      return "the file does not exist";
    case CFileException::badPath:
      return "a folder on the path does not exist, or the path is not valid";
    case CFileException::accessDenied:
      return "access is denied, or the path names a folder";
    case CFileException::tooManyOpenFiles:
      return "too many files are open";
    case CFileException::sharingViolation:
      return "another program has the file open for writing";
    case CFileException::lockViolation:
      return "another program has locked part of the file";
    default:
      return nullptr;
  }
}

}  // namespace check

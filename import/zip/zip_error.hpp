// The ZIP layer's own failures. The container knows nothing of workbooks:
// the format reader above it (.xlsx, .ods) says each failure in its own
// words, as a ReaderError; what() is a developer's note, never shown.
#pragma once

#include <stdexcept>

namespace lpr {

enum class ZipFailure {
  NoDirectory,        // no end-of-central-directory record: not a ZIP file
  Damaged,            // a directory, header, size, stream or CRC-32 that does not hold
  Encrypted,          // an entry encrypted with a password
  UnsupportedMethod,  // compressed with a method other than stored or DEFLATE
  ExpandsTooFar,      // would decompress to an outrageous size
  PieceTooLong,       // one unconsumed piece of a streamed entry longer than the stream holds back
};

class ZipError : public std::runtime_error {
 public:
  explicit ZipError(ZipFailure failure) : std::runtime_error(describe(failure)), failure_(failure) {}
  ZipFailure failure() const { return failure_; }

 private:
  static const char* describe(ZipFailure failure) {
    switch (failure) {
      case ZipFailure::NoDirectory:
        return "zip: no end of central directory";
      case ZipFailure::Damaged:
        return "zip: damaged";
      case ZipFailure::Encrypted:
        return "zip: encrypted entry";
      case ZipFailure::UnsupportedMethod:
        return "zip: unsupported compression method";
      case ZipFailure::ExpandsTooFar:
        return "zip: entry expands too far";
      case ZipFailure::PieceTooLong:
        return "zip: piece longer than the stream holds back";
    }
    return "zip";
  }

  ZipFailure failure_;
};

}  // namespace lpr

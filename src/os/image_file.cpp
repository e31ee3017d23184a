// Writing encoded images through the operating-system seam's atomic replace.
#include "os/image_file.h"

#include "base/errors.h"
#include "os/os.h"

namespace {

// The image is fully encoded before this is called, so an encoder that throws leaves the target
// untouched; a nonzero errno becomes the reason in the message.
void WriteImageFile(const std::string& path, const std::string& bytes) {
  if (const int error = OsReplaceFile(path, bytes); error != 0)
    throw EError("Cannot write " + path + ": " + OsErrorText(error));
}

}  // namespace

void WriteBmp(const std::string& path, const TBitmap& image) { WriteImageFile(path, EncodeBmp(image)); }

void WritePng(const std::string& path, const TBitmap& image) { WriteImageFile(path, EncodePng(image)); }

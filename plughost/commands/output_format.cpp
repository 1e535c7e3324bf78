/*
 * Judges an output name by its ending alone, through a wildcard pattern match, without looking at
 * the file itself.
 */
#include "commands/output_format.h"

#include "commands/name_pattern.h"

namespace {

// Letters compare without case in a pattern (name_pattern.h).
bool EndsIn(const std::string& name, const std::string& extension) {
  return NameMatches("*" + extension, name);
}

}  // namespace

bool NamesPng(const std::string& name) { return EndsIn(name, ".png"); }

std::string OtherImageFormat(const std::string& name) {
  for (const std::string extension :
       {".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".gif", ".webp", ".tga"}) {
    // The refusal quotes the ending as it was typed: "scan.JPG" is told "not .JPG".
    if (EndsIn(name, extension))
      return name + ": plughost writes PNG images, not " + name.substr(name.size() - extension.size()) +
             "; name the output .png";
  }
  return "";
}

// What an output's name asks for. plughost writes its images as PNG (and
// curve its table as CSV); the extension, in any case, tells which.
#pragma once

#include <string>

// True when `name` ends in .png, in any case (.png, .PNG, .Png).
bool NamesPng(const std::string& name);

// For an output whose extension names an image format plughost does not
// write (.jpg, .tif, .bmp, ...), in any case, the line that refuses it;
// "" for any other name.
std::string OtherImageFormat(const std::string& name);

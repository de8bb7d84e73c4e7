#pragma once
#include <string>
#include <vector>

namespace fleet {

// A one-page PDF (PDF 1.4, Helvetica) with a title and lines of text; what the PDF export
// hands out. Lines that do not fit on the page are left out.
std::string makePdf(const std::string& title, const std::vector<std::string>& lines);

// A small JPEG (quality 75, like the app's camera photos) of a coloured test pattern, so
// demo attachments decode as real photos. The seed varies the colours.
std::string makeJpegPhoto(int width, int height, unsigned seed);

}  // namespace fleet

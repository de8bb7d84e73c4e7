/*
 * Builds two documents in memory and returns each as a string of bytes: a one-page PDF written by
 * hand as text, and a JPEG encoded through libjpeg. The PDF's page content is made first because
 * its length goes into the last object; the objects are then appended while their byte offsets are
 * noted for the cross-reference table. The JPEG is computed and compressed one row at a time.
 */
#include "fleet-server/Documents.h"

#include <cstdio>
#include <cstdlib>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace fleet {

namespace {

// Makes text fit between the parentheses of a PDF string: a(b) becomes a\(b\). It works on bytes,
// so a two-byte UTF-8 letter comes out as two question marks.
std::string pdfText(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += '?';  // the standard font has no encoding for the rest
        }
    }
    return out;
}

}  // namespace

std::string makePdf(const std::string& title, const std::vector<std::string>& lines) {
    std::string content = "BT\n/F1 16 Tf\n50 790 Td\n(" + pdfText(title) + ") Tj\n/F1 10 Tf\n0 -28 Td\n";
    int y = 762;
    for (const auto& line : lines) {
        if (y < 50) break;
        content += "(" + pdfText(line) + ") Tj\n0 -14 Td\n";
        y -= 14;
    }
    content += "ET\n";

    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Must be taken before the object is appended. The first offset is 9, the length of the
        // header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry is exactly 20 bytes, so the space before the newline has to
        // stay.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string makeJpegPhoto(int width, int height, unsigned seed) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The parameters are fixed and valid, so libjpeg's default error exit never runs.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that has to be set before this call, and the
    // quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    // Seed 1 gives 97, 137 and 191. Red then grows by up to 254 across the width and wraps at 256,
    // and blue alternates between 191 and 64 in squares of 16 pixels.
    const unsigned r0 = (seed * 97u) % 256, g0 = (seed * 57u + 80u) % 256, b0 = (seed * 31u + 160u) % 256;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            const bool stripe = ((x / 16) + (y / 16)) % 2 == 0;
            row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<char>((r0 + x * 255 / width) % 256);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((g0 + y * 255 / height) % 256);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(stripe ? b0 : 255 - b0);
        }
        JSAMPROW rows[] = {reinterpret_cast<JSAMPLE*>(row.data())};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The pointer and size are final only after jpeg_finish_compress. The buffer was allocated by
    // libjpeg's memory destination and is the caller's to free, hence the copy first and the free
    // below.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace fleet
